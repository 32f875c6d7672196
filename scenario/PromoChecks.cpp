// Checks of the promotion machinery: the rate prompt.

#include <cstdio>
#include <cstdlib>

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

  // `expect PATH pixel X Y RRGGBB`: a pixel of the element as drawn in its own coordinates (its
  // origin at the top left, one unit per pixel), compared opaque within a small tolerance.
  ScenarioProperty pixel;
  pixel.name = "pixel";
  pixel.args = 3;
  pixel.readsPixels = true;
  pixel.check = [](ScenarioContext& ctx, const Command& c, Clip* clip) {
    double x = 0, y = 0;
    if (!ctx.number(c, 3, x) || !ctx.number(c, 4, y)) return;
    unsigned want = 0;
    std::string wantText = ctx.value(c.words[5]);
    if (wantText.size() != 6 || std::sscanf(wantText.c_str(), "%6x", &want) != 1)
      return ctx.fail(c.line, "a colour RRGGBB", "\"" + wantText + "\"");
    int px = int(x), py = int(y);
    Bitmap picture = ctx.devices().painter.paint(*clip, px + 1, py + 1, 0xFF000000);
    if (picture.width <= px || picture.height <= py) return ctx.fail(c.line, "a pixel inside the picture", "none");
    uint32_t got = picture.at(px, py) & 0xFFFFFF;
    auto close = [](uint32_t a, uint32_t b) {
      for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 3) return false;
      return true;
    };
    char gotText[8];
    std::snprintf(gotText, sizeof gotText, "%06X", got);
    if (!close(got, want)) ctx.fail(c.line, c.words[1].text + " pixel " + c.words[3].text + " " + c.words[4].text + " " + wantText, gotText);
  };
  t.properties.push_back(pixel);
}

}  // namespace plum
