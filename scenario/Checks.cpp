// The checks: `expect WHAT …` on the game as a whole, and `expect PATH PROPERTY …` on one element.

#include <cmath>

#include "ScenarioContext.h"

namespace plum {

namespace {

// Flags are compared as these exact words, so an operand that ends up as `true` or `Yes` matches
// neither state and fails the check.
std::string yesNo(bool b) { return b ? "yes" : "no"; }

// A whole-number check: "label N" against what the game shows.
void count(ScenarioContext& ctx, const Command& c, const std::string& label, long got, const Token& want) {
  double n = 0;
  // An operand that is not a number has to end the check here. Otherwise `n` could still be 0 and
  // pass against a count of 0.
  if (!parseScenarioNumber(ctx.value(want), n)) return ctx.fail(c.line, label + " as a number", "\"" + want.text + "\"");
  if (long(n) != got) ctx.fail(c.line, label + " " + ctx.value(want), std::to_string(got));
}

// A one-word state check such as "cursor shown".
void word(ScenarioContext& ctx, const Command& c, const std::string& got) {
  // Word 0 is the command, word 1 the check's name and word 2 the wanted state. The state is taken
  // as written, without going through `ctx.value`.
  const std::string& want = c.words[2].text;
  if (got != want) ctx.fail(c.line, c.words[1].text + " " + want, got);
}

// A property compared as text ("frame 3", "visible yes").
ScenarioProperty textProperty(std::string name, std::function<std::string(ScenarioContext&, Clip&)> get) {
  ScenarioProperty p;
  p.name = name;
  p.value = get;
  // `name` and `get` are captured by copy because the property is stored in the tables and runs
  // long after this call has returned. The words are the command, the path, the property and the
  // wanted value, so the operand is word 3.
  p.check = [name, get](ScenarioContext& ctx, const Command& c, Clip* clip) {
    std::string want = ctx.value(c.words[3]);
    // `clip` is dereferenced without a test, so the caller must pass an element that was found.
    // Only `exists` below accepts null.
    std::string got = get(ctx, *clip);
    if (got == want) return;
    // Quotes go into the failure message only, so that an empty text or outer spaces can be seen
    // there. The comparison above uses the bare strings.
    bool quote = name == "text";
    ctx.fail(c.line, c.words[1].text + " " + name + " " + (quote ? "\"" + want + "\"" : want),
             quote ? "\"" + got + "\"" : got);
  };
  return p;
}

// A property compared as a number within 0.01.
ScenarioProperty numberProperty(std::string name, std::function<double(ScenarioContext&, Clip&)> get) {
  ScenarioProperty p;
  p.name = name;
  // `value` hands out the number already formatted as text, so both kinds of property offer the
  // same string interface.
  p.value = [get](ScenarioContext& ctx, Clip& clip) { return scenarioNumber(get(ctx, clip)); };
  p.check = [name, get](ScenarioContext& ctx, const Command& c, Clip* clip) {
    double want = 0;
    if (!parseScenarioNumber(ctx.value(c.words[3]), want))
      return ctx.fail(c.line, c.words[1].text + " " + name + " as a number", "\"" + c.words[3].text + "\"");
    double got = get(ctx, *clip);
    // Written as "not within" rather than "greater than" so that a NaN fails, since every
    // comparison with NaN is false. Wanting 5, a value of 5.005 passes and 5.02 fails.
    if (!(std::fabs(got - want) <= 0.01)) ctx.fail(c.line, c.words[1].text + " " + name + " " + c.words[3].text, scenarioNumber(got));
  };
  return p;
}

// A field by its established name, from the lists beside each state's definition.
std::optional<FieldValue> gameField(GameRoot& root, const std::string& name) {
  const Promo& promo = root.promo();
  // All the lookups run before the loop starts, and the first one that found something wins. If
  // two lists ever share a name, their order here decides which one a scenario reads, with the
  // playthrough's fields first.
  for (auto found : {playthroughField(root.playthrough, name), findField(kRootFields, root, name),
                     findField(kSoundFields, root.sound(), name), findField(kGateFields, promo.gate, name),
                     findField(kAdFields, promo.ads, name), findField(kRateFields, promo.ratePrompt, name),
                     findField(kFeedFields, promo.feeds, name), findField(kImageFields, promo.images, name)})
    if (found) return found;
  return std::nullopt;
}

void field(ScenarioContext& ctx, const Command& c) {
  const auto& w = c.words;
  auto value = gameField(ctx.game()->root, w[2].text);
  if (!value) return ctx.fail(c.line, "a field named " + w[2].text, "no such field");
  std::string got = formatField(*value);
  // A quoted operand keeps its quotes and skips `ctx.value`, so a script can ask for a text as
  // opposed to a number or a named value.
  std::string want = w[3].quoted ? "\"" + w[3].text + "\"" : ctx.value(w[3]);
  double a = 0, b = 0;
  // Equal spelling is enough. Failing that, an unquoted operand may match a numeric field by
  // value, so 2.0 matches a field printed as 2. The number is parsed back from the printed form,
  // so the check is no finer than what `formatField` writes.
  bool same = got == want || (!w[3].quoted && std::holds_alternative<double>(*value) && parseScenarioNumber(want, b) &&
                              parseScenarioNumber(got, a) && std::fabs(a - b) < 1e-9);
  if (!same) ctx.fail(c.line, "field " + w[2].text + " " + want, got);
}

void sound(ScenarioContext& ctx, const Command& c) {
  // Every start the game asked for counts, also one the mixer had no free channel for.
  long starts = 0;
  // Each matching start adds 1, so a sound that was never started counts 0 and `expect sound NAME
  // 0` can assert that.
  for (const auto& st : ctx.devices().audio.starts()) starts += st.name == c.words[2].text;
  count(ctx, c, "sound " + c.words[2].text, starts, c.words[3]);
}

void handler(ScenarioContext& ctx, const Command& c) {
  // A stage-wide pointer handler by its name ("mousedown1"), of any event type.
  bool has = false;
  // One match under any of these types is enough. A new pointer event type must be added to this
  // list, or handlers registered for it alone are reported as `no`.
  for (auto type : {PointerEventType::Press, PointerEventType::Release, PointerEventType::Click,
                    PointerEventType::Move, PointerEventType::RollOver, PointerEventType::RollOut})
    has = has || ctx.game()->stage.hasHandler(type, c.words[2].text);
  if (yesNo(has) != c.words[3].text) ctx.fail(c.line, "handler " + c.words[2].text + " " + c.words[3].text, yesNo(has));
}

void savedLast(ScenarioContext& ctx, const Command& c) {
  const auto& offers = ctx.devices().saver.offers;
  // Width, height and name are joined into one string and compared as a whole, so the sizes must
  // be spelled just as `std::to_string` spells them. The name is used as written.
  std::string want = ctx.value(c.words[2]) + " " + ctx.value(c.words[3]) + " \"" + c.words[4].text + "\"";
  // With no offers the result has no quotes, while the wanted string always ends in one, so this
  // case fails whatever the operands are.
  std::string got = offers.empty() ? "nothing saved"
                                   : std::to_string(offers.back().width) + " " + std::to_string(offers.back().height) +
                                         " \"" + offers.back().name + "\"";
  if (got != want) ctx.fail(c.line, "saved-last " + want, got);
}

}  // namespace

// Fills the tables that the scenario runner looks names up in. The number beside each check is how
// many operands follow its name: `saved-last` has 3 and reads words 2 to 4. The functions index
// `c.words` without testing its size, so the number and the highest index used must change
// together.
void addChecks(ScenarioTables& t) {
  auto& checks = t.checks;
  checks.push_back({"screen", 1, [](ScenarioContext& ctx, const Command& c) {
                      count(ctx, c, "screen", ctx.game()->stage.root()->currentFrame(), c.words[2]);
                    }});
  checks.push_back({"field", 2, field});
  checks.push_back({"handler", 2, handler});
  checks.push_back({"sound", 2, sound});
  checks.push_back({"music", 1, [](ScenarioContext& ctx, const Command& c) {
                      // Only the background channel is asked, so other sounds that are playing do
                      // not count as music.
                      bool playing = ctx.devices().audio.isPlaying(ctx.game()->root.sound().bgChannel);
                      word(ctx, c, playing ? "playing" : "stopped");
                    }});
  checks.push_back({"volume", 1, [](ScenarioContext& ctx, const Command& c) {
                      double want = 0, got = ctx.devices().audio.globalVolume();
                      // An operand that is not a number fails with the same message as a wrong
                      // volume, because the parse is tested first in the same condition.
                      if (!parseScenarioNumber(ctx.value(c.words[2]), want) || std::fabs(got - want) > 0.01)
                        ctx.fail(c.line, "volume " + c.words[2].text, scenarioNumber(got));
                    }});
  checks.push_back({"cursor", 1, [](ScenarioContext& ctx, const Command& c) {
                      word(ctx, c, ctx.game()->stage.cursorShown() ? "shown" : "hidden");
                    }});
  checks.push_back({"opened", 1, [](ScenarioContext& ctx, const Command& c) {
                      count(ctx, c, "opened", long(ctx.devices().links.opened.size()), c.words[2]);
                    }});
  checks.push_back({"opened-last", 1, [](ScenarioContext& ctx, const Command& c) {
                      const auto& opened = ctx.devices().links.opened;
                      // `nothing` stays unquoted while the wanted link is always quoted, so even
                      // `expect opened-last nothing` fails when no link was opened.
                      std::string got = opened.empty() ? "nothing" : "\"" + opened.back() + "\"";
                      // A named value, not a temporary: GCC 12 misreads `"\"" + temporary` as overlapping copies.
                      const std::string link = ctx.value(c.words[2]);
                      std::string want = "\"" + link + "\"";
                      if (got != want) ctx.fail(c.line, "opened-last " + want, got);
                    }});
  checks.push_back({"saved", 1, [](ScenarioContext& ctx, const Command& c) {
                      count(ctx, c, "saved", long(ctx.devices().saver.offers.size()), c.words[2]);
                    }});
  checks.push_back({"saved-last", 3, savedLast});
  checks.push_back({"exited", 1, [](ScenarioContext& ctx, const Command& c) {
                      word(ctx, c, yesNo(ctx.devices().exit.exited));
                    }});

  auto& props = t.properties;
  props.push_back(textProperty("frame", [](ScenarioContext&, Clip& c) { return std::to_string(c.currentFrame()); }));
  props.push_back(textProperty("visible", [](ScenarioContext&, Clip& c) { return yesNo(c.visible); }));
  props.push_back(textProperty("playing", [](ScenarioContext&, Clip& c) { return yesNo(c.isPlaying()); }));
  // The name `text` is also what switches on the quotes in `textProperty`'s messages, so renaming
  // it here alone would lose them.
  props.push_back(textProperty("text", [](ScenarioContext&, Clip& c) { return c.text(); }));
  props.push_back(textProperty("buttonMode", [](ScenarioContext&, Clip& c) { return yesNo(c.buttonMode); }));
  props.push_back(textProperty("mouseChildren", [](ScenarioContext&, Clip& c) { return yesNo(c.mouseChildren); }));
  props.push_back(textProperty("filters", [](ScenarioContext&, Clip& c) { return std::to_string(c.filters.size()); }));
  props.push_back(textProperty("dragging", [](ScenarioContext& ctx, Clip& c) {
    // Compares addresses, so it is `yes` only for the very clip being dragged, not for its parent
    // or children.
    return yesNo(ctx.game()->stage.dragged() == &c);
  }));
  props.push_back(numberProperty("x", [](ScenarioContext&, Clip& c) { return c.x; }));
  props.push_back(numberProperty("y", [](ScenarioContext&, Clip& c) { return c.y; }));
  props.push_back(numberProperty("scaleX", [](ScenarioContext&, Clip& c) { return c.scaleX; }));
  props.push_back(numberProperty("scaleY", [](ScenarioContext&, Clip& c) { return c.scaleY; }));
  props.push_back(numberProperty("alpha", [](ScenarioContext&, Clip& c) { return c.alpha; }));
  // Width and height are read from the stage bounds, whereas x, y, the scales and alpha are the
  // clip's own fields.
  props.push_back(numberProperty("width", [](ScenarioContext&, Clip& c) { return c.stageBounds().width; }));
  props.push_back(numberProperty("height", [](ScenarioContext&, Clip& c) { return c.stageBounds().height; }));
  // Built by hand because `textProperty` needs a clip to read from, while here a null `clip` is a
  // valid answer: it means `no`. It sets no `value`, so it can only be checked, not read.
  ScenarioProperty exists;
  exists.name = "exists";
  exists.check = [](ScenarioContext& ctx, const Command& c, Clip* clip) {
    if (yesNo(clip != nullptr) != c.words[3].text)
      ctx.fail(c.line, c.words[1].text + " exists " + c.words[3].text, yesNo(clip != nullptr));
  };
  props.push_back(exists);
}

}  // namespace plum
