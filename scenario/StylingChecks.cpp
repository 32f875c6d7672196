/*
 * Adds the dryer check, which compares whether the dryer's sound channel is playing with the state
 * the scenario asks for.
 */
#include "ScenarioContext.h"

namespace plum {

void addStylingChecks(ScenarioTables& t) {
  t.checks.push_back({"dryer", 1, [](ScenarioContext& ctx, const Command& c) {
                        const std::string& want = c.words[2].text;
                        // A misspelt state gets its own message, or it would read as a wrong
                        // dryer.
                        if (want != "playing" && want != "stopped")
                          return ctx.fail(c.line, "dryer playing or stopped", "\"" + want + "\"");
                        bool playing = ctx.devices().audio.isPlaying(ctx.game()->root.sound().dryerChannel);
                        std::string got = playing ? "playing" : "stopped";
                        if (got != want) ctx.fail(c.line, "dryer " + want, got);
                      }});
}

}  // namespace plum
