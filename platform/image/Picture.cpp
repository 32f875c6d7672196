#include "Picture.h"

#include <cstdio>  // before jpeglib.h, which uses FILE
#include <gif_lib.h>
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csetjmp>
#include <cstring>

namespace plum {

void PictureFit::keptSize(int w, int h, int& keptW, int& keptH) const {
  keptW = w;
  keptH = h;
  // A bound below one pixel is taken as one: something is always kept of a picture.
  const int boundW = std::max(width, 1), boundH = std::max(height, 1);
  if (mode == Mode::Crop) {
    keptW = std::min(w, boundW);
    keptH = std::min(h, boundH);
  } else if (mode == Mode::Scale && (w > boundW || h > boundH)) {
    double scale = std::min(double(boundW) / w, double(boundH) / h);
    keptW = std::clamp(int(std::lround(w * scale)), 1, boundW);
    keptH = std::clamp(int(std::lround(h * scale)), 1, boundH);
  }
}

namespace {

bool startsWith(const std::vector<uint8_t>& b, std::initializer_list<uint8_t> magic) {
  if (b.size() < magic.size()) return false;
  return std::equal(magic.begin(), magic.end(), b.begin());
}

bool sizeAllowed(long w, long h, std::string& why) {
  if (w < 1 || h < 1) {
    why = "an empty picture";
    return false;
  }
  if (w > kMaxPictureSide || h > kMaxPictureSide) {
    why = "too large: " + std::to_string(w) + " x " + std::to_string(h);
    return false;
  }
  return true;
}

uint32_t premultiplied(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  auto mul = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
  return uint32_t(a) << 24 | mul(r) << 16 | mul(g) << 8 | mul(b);
}

// Takes the rows of a w x h picture in order and keeps them at the kept size: copied as they are,
// cut at the crop, or folded into a smaller picture where each kept pixel is the mean of the
// source pixels that fall on it. Only one kept row of sums is held at a time.
class RowSink {
 public:
  RowSink(int w, int h, int keptW, int keptH, bool crop)
      : w_(w), h_(h), crop_(crop), out_(keptW, keptH), sums_(size_t(keptW) * 4), columnOf_(size_t(w)),
        columnCount_(size_t(keptW)) {
    for (int x = 0; x < w; ++x) {
      columnOf_[size_t(x)] = crop ? x : int(int64_t(x) * keptW / w);
      if (columnOf_[size_t(x)] < keptW) ++columnCount_[size_t(columnOf_[size_t(x)])];
    }
  }

  /// False once the rows still to come cannot change the kept picture.
  bool wantsMore() const { return y_ < h_ && (!crop_ || y_ < out_.height); }

  /// The next row; only its pixels from `from` to before `to` are read, the rest are transparent.
  /// A row with nothing in it (to <= from) costs nothing but the count.
  void add(const uint32_t* row, int from = 0, int to = -1) {
    if (!wantsMore()) return;
    if (to < 0 || to > w_) to = w_;
    int keptY = crop_ ? y_ : int(int64_t(y_) * out_.height / h_);
    if (keptY != rowAt_) flush();
    rowAt_ = keptY;
    ++rowsIn_;
    for (int x = std::max(from, 0); x < to; ++x) {
      int kx = columnOf_[size_t(x)];
      if (kx >= out_.width) break;
      uint32_t p = row[x];
      uint64_t* s = &sums_[size_t(kx) * 4];
      s[0] += p >> 24;
      s[1] += p >> 16 & 0xFF;
      s[2] += p >> 8 & 0xFF;
      s[3] += p & 0xFF;
      inked_ = true;
    }
    ++y_;
  }

  Bitmap finish() {
    flush();
    return std::move(out_);
  }

 private:
  void flush() {
    if (rowsIn_ == 0 || rowAt_ < 0 || rowAt_ >= out_.height) return;
    // A kept row that nothing was added to stays transparent, as the picture began.
    if (!inked_) {
      rowsIn_ = 0;
      return;
    }
    inked_ = false;
    for (int kx = 0; kx < out_.width; ++kx) {
      uint64_t n = uint64_t(columnCount_[size_t(kx)]) * rowsIn_;
      uint64_t* s = &sums_[size_t(kx) * 4];
      auto mean = [n](uint64_t v) { return uint32_t(n ? (v + n / 2) / n : 0); };
      out_.at(kx, rowAt_) = mean(s[0]) << 24 | mean(s[1]) << 16 | mean(s[2]) << 8 | mean(s[3]);
      s[0] = s[1] = s[2] = s[3] = 0;
    }
    rowsIn_ = 0;
  }

  int w_, h_;
  bool crop_;
  Bitmap out_;
  std::vector<uint64_t> sums_;
  std::vector<int> columnOf_;
  std::vector<int> columnCount_;
  int y_ = 0;
  int rowAt_ = -1;
  int rowsIn_ = 0;
  bool inked_ = false;  // a pixel was added to the kept row under way
};

// Pixels in any order (an interlaced picture's passes): each is added to the kept pixel it falls
// on, so a large interlaced picture is never held at its full size either.
class GridSink {
 public:
  GridSink(int w, int h, int keptW, int keptH, bool crop)
      : w_(w), h_(h), crop_(crop), out_(keptW, keptH), sums_(size_t(keptW) * keptH * 4), counts_(size_t(keptW) * keptH) {}

  void add(int x, int y, uint32_t p) {
    int kx = crop_ ? x : int(int64_t(x) * out_.width / w_);
    int ky = crop_ ? y : int(int64_t(y) * out_.height / h_);
    if (kx >= out_.width || ky >= out_.height) return;
    size_t i = size_t(ky) * out_.width + kx;
    uint64_t* s = &sums_[i * 4];
    s[0] += p >> 24;
    s[1] += p >> 16 & 0xFF;
    s[2] += p >> 8 & 0xFF;
    s[3] += p & 0xFF;
    ++counts_[i];
  }

  Bitmap finish() {
    for (size_t i = 0; i < counts_.size(); ++i) {
      uint64_t n = counts_[i];
      const uint64_t* s = &sums_[i * 4];
      auto mean = [n](uint64_t v) { return uint32_t(n ? (v + n / 2) / n : 0); };
      out_.pixels[i] = mean(s[0]) << 24 | mean(s[1]) << 16 | mean(s[2]) << 8 | mean(s[3]);
    }
    return std::move(out_);
  }

 private:
  int w_, h_;
  bool crop_;
  Bitmap out_;
  std::vector<uint64_t> sums_;
  std::vector<uint32_t> counts_;
};

RowSink sinkFor(int w, int h, const PictureFit& fit) {
  int keptW = 0, keptH = 0;
  fit.keptSize(w, h, keptW, keptH);
  return RowSink(w, h, keptW, keptH, fit.mode == PictureFit::Mode::Crop);
}

// The first frame on the logical screen, row by row; outside the frame the screen is transparent,
// and only the frame's own pixels cost work: a screen far larger than its frame (the header's
// claim) costs only the kept picture. Interlaced frames store their rows in four passes, so their
// indices (a byte a pixel) are read whole first.
std::optional<Bitmap> readGifFrame(GifFileType* gif, const ColorMapObject* map, int transparent, const PictureFit& fit,
                                   const GiveUp& giveUp, std::string& why) {
  const GifImageDesc& d = gif->Image;
  std::vector<GifPixelType> indices(size_t(d.Width) * size_t(d.Interlace ? d.Height : 1));
  auto lineAt = [&](int y) { return indices.data() + (d.Interlace ? size_t(y) * size_t(d.Width) : 0); };
  auto gaveUp = [&](int y) {
    if ((y & 63) != 0 || !giveUp || !giveUp()) return false;
    why = "given up";
    return true;
  };
  if (d.Interlace) {
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes)
      for (int y = pass[0]; y < d.Height; y += pass[1])
        if (gaveUp(y) || DGifGetLine(gif, lineAt(y), d.Width) != GIF_OK) return std::nullopt;
  }
  RowSink sink = sinkFor(gif->SWidth, gif->SHeight, fit);
  std::vector<uint32_t> row(size_t(gif->SWidth));
  for (int y = 0; y < gif->SHeight && sink.wantsMore(); ++y) {
    int frameY = y - d.Top;
    if (frameY < 0 || frameY >= d.Height) {
      sink.add(row.data(), 0, 0);
      continue;
    }
    if (gaveUp(frameY)) return std::nullopt;
    if (!d.Interlace && DGifGetLine(gif, lineAt(frameY), d.Width) != GIF_OK) return std::nullopt;
    const GifPixelType* line = lineAt(frameY);
    for (int x = 0; x < d.Width; ++x) {
      int index = line[x];
      bool shown = index != transparent && index < map->ColorCount;
      const GifColorType& c = map->Colors[shown ? index : 0];
      row[size_t(d.Left + x)] = shown ? premultiplied(c.Red, c.Green, c.Blue, 0xFF) : 0u;
    }
    sink.add(row.data(), d.Left, d.Left + d.Width);
  }
  return sink.finish();
}

// A PNG read with libpng's progressive reader: the bytes are handed over a piece at a time and
// the rows come back through callbacks, so the reading stops where the picture does. The
// sequential reader would inflate every byte of compressed data after the last row to check the
// stream's end, and a few megabytes of zeros inflate to gigabytes.
class PngRead {
 public:
  // Small enough that the rows of one piece cost little, large enough that the calls are few.
  static constexpr size_t kPiece = 16 << 10;

  PngRead(std::string& why, const PictureFit& fit, const GiveUp& giveUp) : why_(why), fit_(fit), giveUp_(giveUp) {}

  std::optional<Bitmap> read(const std::vector<uint8_t>& bytes) {
    // Errors jump back to the setjmp below quietly: a broken download is an ordinary outcome.
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
                                  [](png_structp p, png_const_charp message) { self(p)->warned(message); });
    if (!png_) return std::nullopt;
    info_ = png_create_info_struct(png_);
    if (!info_ || setjmp(png_jmpbuf(png_))) {
      png_destroy_read_struct(&png_, &info_, nullptr);
      if (enough()) return sink_->finish();  // ended on purpose: the kept rows are whole
      if (why_.empty()) why_ = "a broken PNG";
      return std::nullopt;
    }
    // Side chunks are never used: libpng skips them unread (text, profiles and the like would
    // otherwise be inflated and held in memory).
    png_set_keep_unknown_chunks(png_, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_set_chunk_malloc_max(png_, 1 << 20);
    png_set_progressive_read_fn(
        png_, this, [](png_structp p, png_infop) { self(p)->header(); },
        [](png_structp p, png_bytep row, png_uint_32 n, int pass) { self(p)->row(row, n, pass); },
        [](png_structp p, png_infop) { self(p)->ended_ = true; });
    for (size_t at = 0; at < bytes.size() && !ended_; at += kPiece) {
      if (giveUp_ && giveUp_()) fail("given up");
      png_process_data(png_, info_, const_cast<png_bytep>(bytes.data() + at), std::min(kPiece, bytes.size() - at));
      if (surplus_) fail("a broken PNG");
    }
    if (!rowsDone()) fail("a broken PNG");  // the data ended before the picture
    png_destroy_read_struct(&png_, &info_, nullptr);
    if (grid_) return grid_->finish();
    if (sink_) return sink_->finish();
    return std::move(whole_);
  }

 private:
  static PngRead* self(png_structp p) { return static_cast<PngRead*>(png_get_error_ptr(p)); }

  [[noreturn]] void fail(const char* why) {
    why_ = why;
    png_error(png_, why);
  }

  void warned(png_const_charp message) {
    // After the last row the reader inflates at most one row more; what comes out there is data
    // the picture does not hold, and the picture is broken. (libpng tells it only by this warning.)
    if (rowsDone() && std::strcmp(message, "Extra compressed data in IDAT") == 0) surplus_ = true;
  }

  void header() {
    w_ = png_get_image_width(png_, info_);
    h_ = png_get_image_height(png_, info_);
    if (!sizeAllowed(long(w_), long(h_), why_)) png_error(png_, "size");
    // Whatever the stored form, read it as 8-bit RGBA.
    png_set_expand(png_);
    png_set_strip_16(png_);
    png_set_gray_to_rgb(png_);
    png_set_add_alpha(png_, 0xFF, PNG_FILLER_AFTER);
    int keptW = 0, keptH = 0;
    fit_.keptSize(int(w_), int(h_), keptW, keptH);
    const bool crop = fit_.mode == PictureFit::Mode::Crop;
    interlaced_ = png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE;
    // Rows come as they are stored: an interlaced picture's seven passes each at the pass's own
    // width, each pixel put where it falls.
    if (!interlaced_) {
      sink_.emplace(int(w_), int(h_), keptW, keptH, crop);
      rowsWanted_ = h_;
    } else {
      if (keptW < int(w_) || keptH < int(h_)) {
        grid_.emplace(int(w_), int(h_), keptW, keptH, crop);
      } else {
        whole_ = Bitmap(keptW, keptH);
      }
      for (int pass = 0; pass < 7; ++pass)
        if (PNG_PASS_COLS(w_, pass) > 0) rowsWanted_ += PNG_PASS_ROWS(h_, pass);
    }
    png_start_read_image(png_);
    line_.resize(size_t(w_));
  }

  void row(png_bytep px, png_uint_32 n, int pass) {
    if (!px || rowsDone()) return;
    ++rowsIn_;
    if ((rowsIn_ & 63) == 0 && giveUp_ && giveUp_()) fail("given up");
    if (!interlaced_) {
      for (png_uint_32 x = 0; x < w_; ++x) line_[x] = premultiplied(px[x * 4], px[x * 4 + 1], px[x * 4 + 2], px[x * 4 + 3]);
      sink_->add(line_.data());
      // The kept picture is whole before the picture's rows end (a crop's top rows): the reading
      // ends here, by the error jump, and the rest is never inflated.
      if (enough()) png_error(png_, "enough");
      return;
    }
    const png_uint_32 cols = PNG_PASS_COLS(w_, pass);
    const int y = int(PNG_ROW_FROM_PASS_ROW(n, pass));
    for (png_uint_32 c = 0; c < cols; ++c) {
      const uint8_t* p = px + size_t(c) * 4;
      const uint32_t argb = premultiplied(p[0], p[1], p[2], p[3]);
      const int x = int(PNG_COL_FROM_PASS_COL(c, pass));
      if (grid_) {
        grid_->add(x, y, argb);
      } else if (x < whole_.width && y < whole_.height) {
        whole_.at(x, y) = argb;
      }
    }
  }

  bool rowsDone() const { return rowsWanted_ > 0 && rowsIn_ >= rowsWanted_; }
  bool enough() const { return sink_ && !sink_->wantsMore() && !rowsDone(); }

  std::string& why_;
  const PictureFit& fit_;
  const GiveUp& giveUp_;
  png_structp png_ = nullptr;
  png_infop info_ = nullptr;
  png_uint_32 w_ = 0, h_ = 0;
  bool interlaced_ = false;
  std::optional<RowSink> sink_;
  std::optional<GridSink> grid_;
  Bitmap whole_;
  std::vector<uint32_t> line_;
  size_t rowsWanted_ = 0, rowsIn_ = 0;
  bool ended_ = false, surplus_ = false;
};

std::optional<Bitmap> decodePng(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit,
                                const GiveUp& giveUp) {
  return PngRead(why, fit, giveUp).read(bytes);
}

// libjpeg reports through these: an error, a corrupt-data warning and a scan past the limit all
// end the decode at once.
struct JpegFailure {
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  const char* why = "a broken JPEG";
  const GiveUp* giveUp = nullptr;
};

[[noreturn]] void failJpeg(j_common_ptr cinfo, const char* why) {
  auto* failure = reinterpret_cast<JpegFailure*>(cinfo->err);
  failure->why = why;
  std::longjmp(failure->jump, 1);
}

// Points libjpeg's reports at `failure`: errors and corrupt-data warnings end the read there.
void reportInto(jpeg_decompress_struct& cinfo, JpegFailure& failure) {
  cinfo.err = jpeg_std_error(&failure.errors);
  // A decode that would need more working memory than the limit ends as the library asks for the
  // backing store it does not have.
  failure.errors.error_exit = [](j_common_ptr c) {
    failJpeg(c, c->err->msg_code == JERR_NO_BACKING_STORE ? "needs too much memory" : "a broken JPEG");
  };
  failure.errors.emit_message = [](j_common_ptr c, int level) {
    if (level < 0) failJpeg(c, "a broken JPEG");  // a warning: the data is corrupt
  };
  failure.errors.output_message = [](j_common_ptr) {};
}

std::optional<Bitmap> decodeJpeg(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit,
                                 const GiveUp& giveUp) {
  jpeg_decompress_struct cinfo;
  JpegFailure failure;
  reportInto(cinfo, failure);
  std::optional<RowSink> sink;
  std::vector<uint32_t> row;
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&cinfo);
    why = failure.why;
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxJpegWorkBytes;
  failure.giveUp = &giveUp;
  // Called now and then while the decoder works, also while it reads a progressive picture's
  // scans whole.
  failure.progress.progress_monitor = [](j_common_ptr c) {
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxJpegScans) failJpeg(c, "too many scans");
    const GiveUp* giveUp = reinterpret_cast<JpegFailure*>(c->err)->giveUp;
    if (*giveUp && (*giveUp)()) failJpeg(c, "given up");
  };
  cinfo.progress = &failure.progress;
  jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  if (!sizeAllowed(long(cinfo.image_width), long(cinfo.image_height), why)) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  int keptW = 0, keptH = 0;
  fit.keptSize(int(cinfo.image_width), int(cinfo.image_height), keptW, keptH);
  if (fit.mode == PictureFit::Mode::Scale) {
    // The decoder itself scales by 1/2, 1/4 or 1/8: the largest step that stays at least as
    // large as the kept size; the rest is folded by the sink.
    for (unsigned d : {8u, 4u, 2u}) {
      if ((cinfo.image_width + d - 1) / d >= unsigned(keptW) && (cinfo.image_height + d - 1) / d >= unsigned(keptH)) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = d;
        break;
      }
    }
  }
  // Opaque pixels are the same premultiplied or not: decode straight into 0xFFRRGGBB words.
  cinfo.out_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&cinfo);
  int w = int(cinfo.output_width), h = int(cinfo.output_height);
  if (fit.mode == PictureFit::Mode::Scale)
    sink.emplace(w, h, std::min(keptW, w), std::min(keptH, h), false);
  else
    sink.emplace(sinkFor(w, h, fit));
  row.resize(size_t(w));
  while (cinfo.output_scanline < cinfo.output_height && sink->wantsMore()) {
    JSAMPROW line = reinterpret_cast<JSAMPROW>(row.data());
    if (jpeg_read_scanlines(&cinfo, &line, 1) != 1) failJpeg(reinterpret_cast<j_common_ptr>(&cinfo), "a broken JPEG");
    for (auto& p : row) p |= 0xFF000000u;
    sink->add(row.data());
  }
  jpeg_destroy_decompress(&cinfo);
  return sink->finish();
}

struct GifInput {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

std::optional<Bitmap> decodeGif(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit,
                                const GiveUp& giveUp) {
  GifInput input{&bytes};
  int error = 0;
  GifFileType* gif = DGifOpen(&input, [](GifFileType* g, GifByteType* data, int n) {
    auto* in = static_cast<GifInput*>(g->UserData);
    size_t take = std::min(size_t(n), in->bytes->size() - in->at);
    std::memcpy(data, in->bytes->data() + in->at, take);
    in->at += take;
    return int(take);
  }, &error);
  if (!gif) {
    why = "a broken GIF";
    return std::nullopt;
  }
  std::optional<Bitmap> out;
  if (!sizeAllowed(gif->SWidth, gif->SHeight, why)) {
    DGifCloseFile(gif, &error);
    return std::nullopt;
  }
  // Only the first frame counts: read records until its image, then stop.
  int transparent = -1;
  GifRecordType record;
  bool done = false;
  while (!done && DGifGetRecordType(gif, &record) == GIF_OK) {
    if (record == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif, &code, &ext) != GIF_OK) break;
      if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4 && (ext[1] & 1)) transparent = ext[4];
      while (ext && DGifGetExtensionNext(gif, &ext) == GIF_OK && ext) {}
    } else if (record == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) != GIF_OK) break;
      const GifImageDesc& d = gif->Image;
      ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
      if (!map || d.Width < 1 || d.Height < 1 || d.Left + d.Width > gif->SWidth || d.Top + d.Height > gif->SHeight) break;
      out = readGifFrame(gif, map, transparent, fit, giveUp, why);
      done = true;
    } else {
      break;
    }
  }
  DGifCloseFile(gif, &error);
  if (!out && why.empty()) why = "a broken GIF";
  return out;
}

}  // namespace

bool jpegSize(const std::vector<uint8_t>& bytes, int& width, int& height) {
  if (!startsWith(bytes, {0xFF, 0xD8, 0xFF})) return false;
  jpeg_decompress_struct cinfo;
  JpegFailure failure;
  reportInto(cinfo, failure);
  if (setjmp(failure.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), (unsigned long)bytes.size());
  jpeg_read_header(&cinfo, TRUE);
  width = int(cinfo.image_width);
  height = int(cinfo.image_height);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

std::optional<Bitmap> decodePicture(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit,
                                    const GiveUp& giveUp) {
  why.clear();
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return decodePng(bytes, why, fit, giveUp);
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpeg(bytes, why, fit, giveUp);
  if (startsWith(bytes, {'G', 'I', 'F', '8'})) return decodeGif(bytes, why, fit, giveUp);
  why = "not a picture";
  return std::nullopt;
}

}  // namespace plum
