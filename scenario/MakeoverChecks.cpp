// Scenario commands and checks for the make-up and end screens: setting a frame that only a
// station's own code sets (a style the styling tools would give a strand), and reading back the
// saved picture as the file a player would get.

#include <cstdio>
#include <cstdlib>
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

// expect saved-pixel X Y RRGGBB: the pixel (X, Y) of the last picture offered to the save
// dialog, decoded as the player's file would be, is that colour within 8 a channel (JPEG's own
// error). A pixel check: skipped where the build paints none.
void savedPixel(ScenarioContext& ctx, const Command& c) {
  if (!kScenarioPixels) return ctx.skipPixels(c);
  double x = 0, y = 0;
  if (!ctx.number(c, 2, x) || !ctx.number(c, 3, y)) return;
  unsigned want = 0;
  const std::string wantText = ctx.value(c.words[4]);
  if (wantText.size() != 6 || std::sscanf(wantText.c_str(), "%6x", &want) != 1)
    return ctx.fail(c.line, "a colour RRGGBB", "\"" + wantText + "\"");
  const auto& offers = ctx.devices().saver.offers;
  if (offers.empty()) return ctx.fail(c.line, "a saved picture", "nothing saved");
  std::string why;
  auto picture = decodePicture(offers.back().bytes, why);
  if (!picture) return ctx.fail(c.line, "a saved picture", "one that does not decode (" + why + ")");
  const int px = int(x), py = int(y);
  if (px < 0 || py < 0 || px >= picture->width || py >= picture->height)
    return ctx.fail(c.line, "a pixel inside the saved picture", "none at " + std::to_string(px) + " " + std::to_string(py));
  const uint32_t got = picture->at(px, py) & 0xFFFFFF;
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((got >> shift) & 0xFF) - int((want >> shift) & 0xFF)) > 8) {
      char gotText[8];
      std::snprintf(gotText, sizeof gotText, "%06X", unsigned(got));
      return ctx.fail(c.line, "saved-pixel " + std::to_string(px) + " " + std::to_string(py) + " " + wantText, gotText);
    }
  }
}

}  // namespace

void addMakeoverChecks(ScenarioTables& t) {
  t.commands.push_back({"show", 2, 2, When::Started, show});
  t.checks.push_back({"saved-jpeg", 2, savedJpeg});
  t.checks.push_back({"saved-pixel", 3, savedPixel});
}

}  // namespace plum
