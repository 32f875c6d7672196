// The picture worker: results only inside pump(), cancelled tickets never answered, a clean end.

#include <gtest/gtest.h>

#include <memory>

#include "platform/image/PictureDecoder.h"
#include "platform/image/TestPictures.h"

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
  PictureDecoder decoder(0);  // never given up: a loaded machine may take its time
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
  int answered = 0;
  auto count = [&](std::optional<Bitmap>, const std::string&) { ++answered; };
  // Ended on the worker, cancelled before a pump hands it out.
  auto ended = decoder.decode(bytesOf(makeOpaquePng(10, 10)), PictureFit::whole(), count);
  decoder.waitForResult(5000);
  decoder.cancel(ended);
  decoder.pump();
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(decoder.pending(), 0u);
  // Under way and queued when cancelled; one given after them still answers.
  auto big = bytesOf(makeOpaquePng(2000, 2000));
  auto first = decoder.decode(big, PictureFit::whole(), count);
  auto second = decoder.decode(big, PictureFit::whole(), count);
  int kept = 0;
  decoder.decode(bytesOf(makeOpaquePng(10, 10)), PictureFit::whole(),
                 [&](std::optional<Bitmap> p, const std::string&) { kept += p ? 1 : 0; });
  decoder.cancel(first);
  decoder.cancel(second);
  EXPECT_EQ(decoder.pending(), 1u);
  settle(decoder);
  EXPECT_EQ(answered, 0);
  EXPECT_EQ(kept, 1);
  decoder.cancel(12345);  // unknown: ignored
  decoder.cancel(ended);  // ended: ignored
}

// The end of a run with one decode under way and three queued: the destructor drops the queue,
// lets the decode under way end and joins the worker. A hang fails by the test's time-out, a
// leaked picture or job under the sanitizers.
TEST(PictureDecoderTest, EndsWithDecodesStillQueued) {
  auto decoder = std::make_unique<PictureDecoder>();
  auto big = bytesOf(makeOpaquePng(4096, 4096));
  for (int i = 0; i < 4; ++i)
    decoder->decode(big, PictureFit::scaleInto(800, 600), [](std::optional<Bitmap>, const std::string&) {});
  decoder.reset();
}

// A decode that runs past its time is given up and says so; the picture after it is not held
// back. The large picture takes hundreds of milliseconds, far past the millisecond it is given.
TEST(PictureDecoderTest, ADecodePastItsTimeIsGivenUp) {
  PictureDecoder decoder(1);
  std::vector<std::string> seen;
  auto note = [&](std::optional<Bitmap> p, const std::string& why) { seen.push_back(p ? std::to_string(p->width) : why); };
  decoder.decode(bytesOf(makeOpaquePng(1500, 1500)), PictureFit::whole(), note);
  decoder.decode(bytesOf(makeOpaquePng(10, 10)), PictureFit::whole(), note);
  settle(decoder);
  EXPECT_EQ(seen, (std::vector<std::string>{"took too long", "10"}));
}

// A page's own decoder: each job goes out as it is queued, answers come back whenever the page
// has them, and they are handed out only by pump(), in the order they came; a cancelled ticket
// is forgotten outside too, and its late answer is dropped.
TEST(PictureDecoderTest, AnOutsideDecoderAnswersThroughPump) {
  std::vector<PictureDecoder::Ticket> started, forgotten;
  std::vector<std::pair<PictureDecoder::Ticket, int>> waiting;  // the page's answers, by width
  PictureDecoder* self = nullptr;
  PictureDecoder decoder(PictureDecoder::Outside{
      [&](PictureDecoder::Ticket t, const std::vector<uint8_t>&, const PictureFit& fit) {
        started.push_back(t);
        EXPECT_EQ(fit.width, 800);
      },
      [&](PictureDecoder::Ticket t) { forgotten.push_back(t); },
      [&] {
        for (auto [t, w] : waiting) self->answer(t, w ? std::optional<Bitmap>(Bitmap(w, 1)) : std::nullopt, w ? "" : "too large");
        waiting.clear();
      }});
  self = &decoder;
  std::vector<std::string> seen;
  auto note = [&](std::optional<Bitmap> p, const std::string& why) { seen.push_back(p ? std::to_string(p->width) : why); };
  auto a = decoder.decode(bytesOf("a"), PictureFit::scaleInto(800, 600), note);
  auto b = decoder.decode(bytesOf("b"), PictureFit::scaleInto(800, 600), note);
  auto c = decoder.decode(bytesOf("c"), PictureFit::scaleInto(800, 600), note);
  EXPECT_EQ(started, (std::vector<PictureDecoder::Ticket>{a, b, c}));
  decoder.cancel(b);
  EXPECT_EQ(forgotten, (std::vector<PictureDecoder::Ticket>{b}));
  decoder.waitForResult(10000);  // returns at once: nothing can come while it waits
  waiting = {{c, 0}, {b, 7}, {a, 300}};
  EXPECT_TRUE(seen.empty());
  decoder.pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"too large", "300"}));
  EXPECT_EQ(decoder.pending(), 0u);
  decoder.answer(a, Bitmap(1, 1), "");  // answered already: ignored
  decoder.pump();
  EXPECT_EQ(seen.size(), 2u);
}

}  // namespace
}  // namespace plum
