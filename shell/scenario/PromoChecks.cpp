// Checks of the promotion machinery: the rate prompt.

#include "ScenarioContext.h"

namespace plum {

void addPromoChecks(ScenarioTables& t) {
  auto counter = [](const char* label, int (RatePrompt::*get)() const) {
    return [label, get](ScenarioContext& ctx, const Command& c) {
      double want = 0;
      int got = (ctx.game()->root.promo().ratePrompt.*get)();
      if (!parseScenarioNumber(ctx.value(c.words[2]), want) || int(want) != got)
        ctx.fail(c.line, std::string(label) + " " + c.words[2].text, std::to_string(got));
    };
  };
  // Shown N times, and created N times, since the start (a run creates it at most once).
  t.checks.push_back({"rate-prompt", 1, counter("rate-prompt", &RatePrompt::shown)});
  t.checks.push_back({"rate-created", 1, counter("rate-created", &RatePrompt::created)});
}

}  // namespace plum
