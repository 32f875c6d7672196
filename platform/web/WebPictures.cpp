/*
 * Sends picture jobs to the page and carries its answers back to the decoder. The page answers
 * through the C functions at the end, which reach their object through gCollecting; that is set
 * only during a collect, and outside one they do nothing. A decoded picture takes begin(), the
 * page's writing of the pixels, then done(), while a refusal needs refused() alone.
 */
#include "WebPictures.h"

#include <string>
#include <utility>

#include "Browser.h"

namespace plum::web {

namespace {
PagePictures* gCollecting = nullptr;  // the pictures whose pump() takes the page's answers
}  // namespace

PagePictures::PagePictures()
    : decoder_(PictureDecoder::Outside{
          [](PictureDecoder::Ticket ticket, const std::vector<uint8_t>& bytes, const PictureFit& fit) {
            pw_picture_decode(ticket, bytes.data(), int(bytes.size()), int(fit.mode), fit.width, fit.height,
                              kMaxPictureSide, kMaxJpegScans, kMaxDecodeMs);
          },
          [](PictureDecoder::Ticket ticket) { pw_picture_forget(ticket); },
          [this] {
            PagePictures* outer = std::exchange(gCollecting, this);
            pw_picture_collect();
            // Putting the earlier value back lets a collect nested in another return the page's
            // calls to the outer object.
            gCollecting = outer;
          }}) {}

uint32_t* PagePictures::begin(PictureDecoder::Ticket ticket, int w, int h) {
  if (w < 1 || h < 1 || w > kMaxPictureSide || h > kMaxPictureSide) return nullptr;
  filling_ = ticket;
  // The pointer handed out is good only until the next begin() replaces this bitmap or done()
  // moves it on.
  picture_ = Bitmap(w, h);
  return picture_.pixels.data();
}

void PagePictures::done(PictureDecoder::Ticket ticket) {
  // Only the ticket begun last can finish, as its pixels are the ones in picture_.
  if (ticket != filling_) return;
  filling_ = 0;
  decoder_.answer(ticket, std::exchange(picture_, Bitmap()), "");
}

void PagePictures::refused(PictureDecoder::Ticket ticket, int code, int w, int h) {
  // The desktop decoder's words for the same refusals.
  std::string why;
  switch (code) {
    case 1: why = "not a picture"; break;
    case 2: why = "an empty picture"; break;
    // A 9000 x 20 picture refused with this code reads "too large: 9000 x 20".
    case 3: why = "too large: " + std::to_string(w) + " x " + std::to_string(h); break;
    case 4: why = "too many scans"; break;
    case 5: why = "took too long"; break;
    default: why = "a broken picture"; break;
  }
  decoder_.answer(ticket, std::nullopt, why);
}

}  // namespace plum::web

extern "C" uint32_t* plum_web_picture_begin(unsigned ticket, int w, int h) {
  return plum::web::gCollecting ? plum::web::gCollecting->begin(ticket, w, h) : nullptr;
}

extern "C" void plum_web_picture_done(unsigned ticket) {
  if (plum::web::gCollecting) plum::web::gCollecting->done(ticket);
}

extern "C" void plum_web_picture_refused(unsigned ticket, int code, int w, int h) {
  if (plum::web::gCollecting) plum::web::gCollecting->refused(ticket, code, w, h);
}
