// Scenario commands and checks for the make-up and end screens: setting a frame that only a
// station's own code sets (a style the styling tools would give a strand), and reading back the
// saved picture as the file a player would get.

#include <string>

#include "platform/image/Picture.h"
#include "ScenarioContext.h"

namespace plum {

namespace {

using When = ScenarioCommand::When;

// show PATH N: the element shows frame N, exactly as game code would show it (its frame
// action runs).
void show(ScenarioContext& ctx, const Command& c) {
  Clip* clip = ctx.element(c, ctx.value(c.words[1]), false);
  double frame = 0;
  if (!clip || !ctx.number(c, 2, frame)) return;
  clip->showFrame(int(frame));
  ctx.syncAudio();
}

// expect saved-jpeg W H: the last picture offered to the save dialog is a JPEG file that decodes
// to W x H pixels.
void savedJpeg(ScenarioContext& ctx, const Command& c) {
  std::string want = "a JPEG of " + ctx.value(c.words[2]) + " x " + ctx.value(c.words[3]);
  const auto& offers = ctx.devices().saver.offers;
  if (offers.empty()) return ctx.fail(c.line, want, "nothing saved");
  const std::vector<uint8_t>& bytes = offers.back().bytes;
  if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xD8) return ctx.fail(c.line, want, "bytes that are no JPEG");
  std::string why;
  auto picture = decodePicture(bytes, why);
  if (!picture) return ctx.fail(c.line, want, "a picture that does not decode (" + why + ")");
  std::string got = "a JPEG of " + std::to_string(picture->width) + " x " + std::to_string(picture->height);
  if (got != want) ctx.fail(c.line, want, got);
}

}  // namespace

void addMakeoverChecks(ScenarioTables& t) {
  t.commands.push_back({"show", 2, 2, When::Started, show});
  t.checks.push_back({"saved-jpeg", 2, savedJpeg});
}

}  // namespace plum
