// The commands that set up and play the game: settings, start, time, pointer, keys, output.

#include <fstream>
#include <string_view>

#include "ScenarioContext.h"
#ifdef PLUM_SCENARIO_DESKTOP
#include "scenario/Snapshot.h"
#endif

namespace plum {

namespace {

using When = ScenarioCommand::When;

// An exact comparison: when the pointer is already at p no move is sent, so a press there brings
// no extra move event with it.
void pointerTo(Stage& stage, Point p) {
  if (p.x != stage.pointer().x || p.y != stage.pointer().y) stage.pointerMove(p);
}

// A new press while an earlier one was never released: that finger went up unheard, so the way
// to the new place is made with the pointer up, as it is for a real finger.
void liftForPress(Stage& stage, std::string_view cmd) {
  // The release commands need the earlier press still held, and so does `moveto`: `pressat`,
  // `moveto`, `releaseat` in a row make a drag. The other commands begin a new press.
  if (cmd != "release" && cmd != "releaseat" && cmd != "moveto" && stage.pointerIsDown()) stage.forgetPress();
}

// press, release, click PATH: at the centre of the element's stage bounding box.
void pointerOnElement(ScenarioContext& ctx, const Command& c) {
  Clip* clip = ctx.element(c, ctx.value(c.words[1]), true);
  if (!clip) return;
  Stage& stage = ctx.game()->stage;
  const std::string& cmd = c.words[0].text;
  // The centre is worked out once, before any event is sent, so a handler that moves the element
  // does not shift the rest of a click. A separate `release` works it out afresh and can land
  // elsewhere than its `press` did.
  Point p = clip->stageBounds().centre();
  liftForPress(stage, cmd);
  pointerTo(stage, p);
  // Only three names are registered for this function, so the two exclusions are enough: `click`
  // passes both tests and sends down, then up, at the same point.
  if (cmd != "release") stage.pointerDown(p);
  if (cmd != "press") stage.pointerUp(p);
  ctx.syncAudio();
}

void pointerAt(ScenarioContext& ctx, const Command& c) {
  double x = 0, y = 0;
  // Both numbers are read before the stage is touched, so a bad one leaves the pointer and any
  // held press as they were.
  if (!ctx.number(c, 1, x) || !ctx.number(c, 2, y)) return;
  Stage& stage = ctx.game()->stage;
  const std::string& cmd = c.words[0].text;
  Point p{x, y};
  liftForPress(stage, cmd);
  // `moveto` sends its move even when the pointer is already at that place, where pointerTo would
  // send none.
  if (cmd == "moveto") stage.pointerMove(p);
  else pointerTo(stage, p);
  if (cmd == "pressat" || cmd == "clickat") stage.pointerDown(p);
  if (cmd == "releaseat" || cmd == "clickat") stage.pointerUp(p);
  ctx.syncAudio();
}

void moveOver(ScenarioContext& ctx, const Command& c) {
  // A hidden element is accepted here, unlike for `press` and `click`.
  Clip* clip = ctx.element(c, ctx.value(c.words[1]), false);
  if (!clip) return;
  double n = 1;
  // The count is optional and stays 1 when left out.
  if (c.words.size() > 2 && !ctx.number(c, 2, n)) return;
  Stage& stage = ctx.game()->stage;
  Point centre = clip->stageBounds().centre();
  Point right{centre.x + 1, centre.y};
  // Alternate between the centre and one unit to its right, so that every move is a real one.
  bool toRight = stage.pointer().x == centre.x && stage.pointer().y == centre.y;
  // With the centre at x = 100 and three moves, a pointer already on the centre goes to 101, 100,
  // 101; one that starts elsewhere goes to 100, 101, 100. A fraction in the count is dropped, and
  // zero or less sends no move.
  for (long i = 0; i < long(n); ++i) {
    stage.pointerMove(toRight ? right : centre);
    toRight = !toRight;
  }
  ctx.syncAudio();
}

void start(ScenarioContext& ctx, const Command& c) {
  // The game exists only after this call, and its library must be filled before the launch looks
  // for the root symbol in it.
  ctx.startGame();
  Game& game = *ctx.game();
  LoadReport report = loadContent(game.library);
  // Each load error is a failure of its own, but the launch is still tried, so one run can report
  // both.
  for (auto& e : report.errors) ctx.fail(c.line, "content that loads", e);
  if (!game.root.launch()) {
    ctx.fail(c.line, "a GameRoot symbol in the content", "none");
    ctx.abandon();
  }
  ctx.syncAudio();
}

void let(ScenarioContext& ctx, const Command& c) {
  Clip* clip = ctx.element(c, ctx.value(c.words[2]), false);
  if (!clip) return;
  const ScenarioProperty* p = scenarioTables().property(c.words[3].text);
  // Some properties can be checked but not kept: they have no value function, and calling an empty
  // one would throw.
  if (!p || !p->value) return ctx.fail(c.line, "a property to keep", "\"" + c.words[3].text + "\"");
  // The text is taken now, so later changes to the element do not alter it. Using the same name
  // again replaces the earlier value.
  ctx.lets[c.words[1].text] = p->value(ctx, *clip);
}

}  // namespace

void addPlayCommands(ScenarioTables& t) {
  auto& cmds = t.commands;
  cmds.push_back({"setting", 2, 2, When::BeforeStart, [](ScenarioContext& ctx, const Command& c) {
                    // Only an accepted setting is noted as given. The network start hook reads
                    // that set and leaves a given settingsHost or webHost alone, even an empty
                    // one.
                    if (ctx.settings.set(c.words[1].text, ctx.value(c.words[2])))
                      ctx.settingsGiven.insert(c.words[1].text);
                    else
                      ctx.fail(c.line, "a known setting", c.words[1].text);
                  }});
  cmds.push_back({"screen", 2, 2, When::BeforeStart, [](ScenarioContext& ctx, const Command& c) {
                    double w = 0, h = 0;
                    if (!ctx.number(c, 1, w) || !ctx.number(c, 2, h)) return;
                    // Fractions are dropped first, then the side is raised to at least 1: 0.5
                    // becomes 0 and then 1.
                    ctx.screenWidth = std::max(1, int(w));
                    ctx.screenHeight = std::max(1, int(h));
                  }});
  cmds.push_back({"seed", 1, 1, When::BeforeStart, [](ScenarioContext& ctx, const Command& c) {
                    double n = 0;
                    if (ctx.number(c, 1, n)) ctx.seed = uint32_t(n);
                  }});
  cmds.push_back({"start", 0, 0, When::BeforeStart, start});
  cmds.push_back({"wait", 1, 1, When::Started, [](ScenarioContext& ctx, const Command& c) {
                    double ms = 0;
                    if (ctx.number(c, 1, ms)) ctx.game()->stage.advance(ms);
                    ctx.syncAudio();
                  }});
  cmds.push_back({"frames", 1, 1, When::Started, [](ScenarioContext& ctx, const Command& c) {
                    double n = 0;
                    // Counts whole frames, where `wait` takes milliseconds; 2.9 advances two.
                    if (ctx.number(c, 1, n)) ctx.game()->stage.clock().advanceFrames(int(n));
                    ctx.syncAudio();
                  }});
  for (const char* name : {"press", "release", "click"}) cmds.push_back({name, 1, 1, When::Started, pointerOnElement});
  for (const char* name : {"pressat", "releaseat", "clickat", "moveto"})
    cmds.push_back({name, 2, 2, When::Started, pointerAt});
  cmds.push_back({"move", 1, 2, When::Started, moveOver});
  cmds.push_back({"key", 1, 1, When::Started, [](ScenarioContext& ctx, const Command& c) {
                    if (c.words[1].text != "back") return ctx.fail(c.line, "key back", "key " + c.words[1].text);
                    ctx.game()->stage.keyBack();
                    ctx.syncAudio();
                  }});
  cmds.push_back({"deactivate", 0, 0, When::Started,
                  [](ScenarioContext& ctx, const Command&) { ctx.game()->stage.setActive(false); }});
  cmds.push_back({"activate", 0, 0, When::Started,
                  [](ScenarioContext& ctx, const Command&) { ctx.game()->stage.setActive(true); }});
  // Checks after this see only what happens from here on: until a new picture is offered, `expect
  // saved-jpeg` reports that nothing was saved.
  cmds.push_back({"clear", 0, 0, When::Started, [](ScenarioContext& ctx, const Command&) {
                    ctx.devices().audio.clear();
                    ctx.devices().links.opened.clear();
                    ctx.devices().saver.offers.clear();
                  }});
  cmds.push_back({"let", 3, 3, When::Started, let});
  cmds.push_back({"screenshot", 1, 1, When::Started, [](ScenarioContext& ctx, const Command& c) {
#ifdef PLUM_SCENARIO_DESKTOP
                    std::string error;
                    if (!writeScreenshot(ctx.game()->stage, ctx.screenWidth, ctx.screenHeight, ctx.value(c.words[1]), error))
                      ctx.fail(c.line, "a screenshot in " + c.words[1].text, error);
#else
                    // Reported and counted as skipped, not failed, so the same scenario can run on
                    // both builds.
                    ctx.skipPixels(c);
#endif
                  }});
  cmds.push_back({"dump-save", 1, 1, When::Started, [](ScenarioContext& ctx, const Command& c) {
                    const auto& offers = ctx.devices().saver.offers;
                    if (offers.empty()) return ctx.fail(c.line, "a saved picture to dump", "none saved");
                    // Binary mode keeps the picture's bytes unchanged on platforms that translate
                    // line ends.
                    std::ofstream f(ctx.value(c.words[1]), std::ios::binary);
                    f.write(reinterpret_cast<const char*>(offers.back().bytes.data()),
                            std::streamsize(offers.back().bytes.size()));
                    // A file that could not be opened is caught here too, since writing to it
                    // leaves the stream failed.
                    if (!f) ctx.fail(c.line, "the picture written to " + c.words[1].text, "a write error");
                  }});
  // `expect` dispatches to the check tables; its arguments are validated there.
  cmds.push_back({"expect", 2, 6, When::Started, [](ScenarioContext& ctx, const Command& c) {
                    const auto& tables = scenarioTables();
                    const std::string& what = c.words[1].text;
                    // Words after the one that follows `expect`. The minimum of two arguments
                    // keeps words[2] present and args - 1 below from wrapping round.
                    size_t args = c.words.size() - 2;
                    // Name and count must both match; otherwise the word is taken as an element's
                    // path. `expect PATH pixel 3 4 FF0000` has six words, so args is 4, and args -
                    // 1 equals the 3 that `pixel` takes.
                    if (const ScenarioCheck* check = tables.check(what); check && check->args == args) {
                      ctx.countCheck();
                      return check->run(ctx, c);
                    }
                    const ScenarioProperty* p = tables.property(c.words[2].text);
                    if (!p || p->args != args - 1)
                      return ctx.fail(c.line, "a known check", "expect " + what + " " + c.words[2].text);
                    // This comes before the count, so a file whose checks are all skipped ends
                    // with none run and is reported as having checked nothing.
                    if (p->readsPixels && !kScenarioPixels) return ctx.skipPixels(c);
                    ctx.countCheck();
                    Clip* clip = what == "GameRoot" ? ctx.game()->stage.root() : ctx.game()->root.find(ctx.value(c.words[1]));
                    // `exists` alone is handed a null clip, because a missing element is an answer
                    // for it and not an error.
                    if (!clip && p->name != "exists") return ctx.fail(c.line, what + " to exist", "no such element");
                    p->check(ctx, c, clip);
                  }});
}

}  // namespace plum
