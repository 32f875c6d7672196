#pragma once
// Downloaded pictures decoded by the browser, off the page's thread: each job goes to a worker of
// its own on the page (pictures.js), which checks the bytes as the desktop's decoder does before
// any pixel is made (a PNG, JPEG or GIF by its first bytes; its size from its header, 1 to
// kMaxPictureSide each way; a JPEG of at most kMaxJpegScans scans; a PNG whose data inflates to
// no more than its rows need, inflated no further than that), has the browser decode it at
// the size its fit gives, and hands back premultiplied ARGB words. A job not answered within
// kMaxDecodeMs is refused ("took too long") and its worker ended. Answers wait on the page and
// reach the game only through the decoder's pump(), between frames, like a network answer.
//
//   web::PagePictures pictures;
//   Devices{…, pictures.decoder()};
//   loop.addBetweenFrames([&] { pictures.decoder().pump(); });

#include "platform/image/PictureDecoder.h"

namespace plum::web {

class PagePictures {
 public:
  PagePictures();
  PagePictures(const PagePictures&) = delete;
  PagePictures& operator=(const PagePictures&) = delete;

  PictureDecoder& decoder() { return decoder_; }

  /// The page's answer for `ticket` (called by the page inside pump()): a picture of w x h
  /// whose pixels the page writes into the returned words before calling done(); nullptr when
  /// the ticket is no longer wanted.
  uint32_t* begin(PictureDecoder::Ticket ticket, int w, int h);
  void done(PictureDecoder::Ticket ticket);
  /// A refusal: `code` says why, as the desktop's decoder words it (`w` and `h` for a picture
  /// too large).
  void refused(PictureDecoder::Ticket ticket, int code, int w, int h);

 private:
  PictureDecoder decoder_;
  PictureDecoder::Ticket filling_ = 0;
  Bitmap picture_;
};

}  // namespace plum::web
