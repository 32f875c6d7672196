// Scenario commands and checks for her album: looks left by an earlier run, how the save dialog
// answers, and what the album holds.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/image/Jpeg.h"
#include "platform/image/Picture.h"
#include "ScenarioContext.h"

namespace plum {

namespace {

using When = ScenarioCommand::When;

bool colourOf(const std::string& text, unsigned& colour) {
  return text.size() == 6 && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos &&
         std::sscanf(text.c_str(), "%6x", &colour) == 1;
}

// album-look RRGGBB: a look of one colour joins the album, as one saved in an earlier run.
void albumLook(ScenarioContext& ctx, const Command& c) {
  unsigned colour = 0;
  std::string text = ctx.value(c.words[1]);
  if (!colourOf(text, colour)) return ctx.fail(c.line, "a colour RRGGBB", "\"" + text + "\"");
  Bitmap picture(AlbumStore::kLookWidth, AlbumStore::kLookHeight, 0xFF000000u | colour);
  if (!ctx.devices().album.add(encodeJpeg(picture, 90))) ctx.fail(c.line, "the album to keep the look", "refused");
}

// save-dialog keep|cancel: how the save dialog answers from now on.
void saveDialog(ScenarioContext& ctx, const Command& c) {
  const std::string& answer = c.words[1].text;
  if (answer != "keep" && answer != "cancel") return ctx.fail(c.line, "save-dialog keep|cancel", "save-dialog " + answer);
  ctx.devices().saver.cancelling = answer == "cancel";
}

// expect album N
void albumCount(ScenarioContext& ctx, const Command& c) {
  double n = 0;
  if (!ctx.number(c, 2, n)) return;
  size_t got = ctx.devices().album.looks().size();
  if (got != size_t(n)) ctx.fail(c.line, "album " + ctx.value(c.words[2]), std::to_string(got));
}

// expect album-look N RRGGBB|saved-last: the album's Nth newest look (1 the newest) is of that
// colour at its centre (within 8 a channel, as a JPEG keeps it), or is the very file last offered
// to the save dialog.
void albumLookCheck(ScenarioContext& ctx, const Command& c) {
  double n = 0;
  if (!ctx.number(c, 2, n)) return;
  std::string want = ctx.value(c.words[3]);
  std::string label = "album-look " + ctx.value(c.words[2]) + " " + want;
  auto ids = ctx.devices().album.looks();
  if (n < 1 || size_t(n) > ids.size()) return ctx.fail(c.line, label, std::to_string(ids.size()) + " looks");
  std::vector<uint8_t> jpeg = ctx.devices().album.read(ids[size_t(n) - 1]);
  if (want == "saved-last") {
    const auto& offers = ctx.devices().saver.offers;
    if (offers.empty()) return ctx.fail(c.line, label, "nothing saved");
    if (jpeg != offers.back().bytes) ctx.fail(c.line, label, "another picture");
    return;
  }
  unsigned colour = 0;
  if (!colourOf(want, colour)) return ctx.fail(c.line, "a colour RRGGBB or saved-last", "\"" + want + "\"");
  std::string why;
  auto picture = decodePicture(jpeg, why);
  if (!picture) return ctx.fail(c.line, label, "a look that does not decode (" + why + ")");
  uint32_t got = picture->at(picture->width / 2, picture->height / 2) & 0xFFFFFF;
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int((got >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 8) {
      char text[8];
      std::snprintf(text, sizeof text, "%06X", got);
      return ctx.fail(c.line, label, text);
    }
  }
}

}  // namespace

void addAlbumCommands(ScenarioTables& t) {
  t.commands.push_back({"album-look", 1, 1, When::Started, albumLook});
  t.commands.push_back({"save-dialog", 1, 1, When::Started, saveDialog});
  t.checks.push_back({"album", 1, albumCount});
  t.checks.push_back({"album-look", 2, albumLookCheck});
}

}  // namespace plum
