// The picture worker: results only inside pump(), cancelled tickets never answered, a clean end.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/image/PictureDecoder.h"
#include "platform/net/LoopbackServer.h"

namespace plum {
namespace {

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Pumps until nothing is pending; bounded, so a lost result fails instead of hanging.
void settle(PictureDecoder& decoder) {
  for (int i = 0; i < 500 && decoder.pending() > 0; ++i) {
    decoder.waitForResult(20);
    decoder.pump();
  }
}

TEST(PictureDecoderTest, ResultsComeOnlyFromPumpInTheOrderGiven) {
  PictureDecoder decoder;
  std::vector<std::string> seen;
  decoder.decode(bytesOf(makeOpaquePng(4096, 2048)), PictureFit::scaleInto(800, 600),
                 [&](std::optional<Bitmap> p, const std::string&) { seen.push_back(p ? std::to_string(p->width) : "none"); });
  decoder.decode(bytesOf("not a picture"), PictureFit::whole(),
                 [&](std::optional<Bitmap> p, const std::string& why) { seen.push_back(p ? "a picture" : why); });
  EXPECT_EQ(decoder.pending(), 2u);
  EXPECT_TRUE(seen.empty()) << "nothing is handed out inside decode()";
  // Without a pump nothing arrives, however long the worker has had.
  for (int i = 0; i < 100 && seen.empty(); ++i) decoder.waitForResult(20);
  EXPECT_TRUE(seen.empty());
  settle(decoder);
  EXPECT_EQ(seen, (std::vector<std::string>{"800", "not a picture"}));
  EXPECT_EQ(decoder.pending(), 0u);
}

TEST(PictureDecoderTest, ACancelledTicketIsNeverAnswered) {
  PictureDecoder decoder;
  int answered = 0, kept = 0;
  auto big = bytesOf(makeOpaquePng(2000, 2000));
  // One cancelled while queued or under way, one cancelled after its decode has ended.
  auto first = decoder.decode(big, PictureFit::whole(), [&](std::optional<Bitmap>, const std::string&) { ++answered; });
  auto second = decoder.decode(big, PictureFit::whole(), [&](std::optional<Bitmap>, const std::string&) { ++answered; });
  decoder.decode(bytesOf(makeOpaquePng(10, 10)), PictureFit::whole(), [&](std::optional<Bitmap> p, const std::string&) {
    kept += p ? 1 : 0;
  });
  decoder.cancel(first);
  while (kept == 0) {
    decoder.waitForResult(20);
    if (decoder.pending() == 2) {  // the second has ended: cancel it before its result is pumped
      decoder.cancel(second);
    }
    decoder.pump();
    if (decoder.pending() == 0) break;
  }
  decoder.cancel(second);
  settle(decoder);
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(kept, 1);
  decoder.cancel(12345);  // unknown: ignored
}

TEST(PictureDecoderTest, EndsWithDecodesStillQueued) {
  int answered = 0;
  {
    PictureDecoder decoder;
    auto big = bytesOf(makeOpaquePng(4096, 4096));
    for (int i = 0; i < 4; ++i)
      decoder.decode(big, PictureFit::scaleInto(800, 600), [&](std::optional<Bitmap>, const std::string&) { ++answered; });
  }
  EXPECT_EQ(answered, 0) << "no handler runs once the decoder has gone";
}

}  // namespace
}  // namespace plum
