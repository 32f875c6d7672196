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

  void add(const uint32_t* row) {
    if (!wantsMore()) return;
    int keptY = crop_ ? y_ : int(int64_t(y_) * out_.height / h_);
    if (keptY != rowAt_) flush();
    rowAt_ = keptY;
    ++rowsIn_;
    for (int x = 0; x < w_; ++x) {
      int kx = columnOf_[size_t(x)];
      if (kx >= out_.width) break;
      uint32_t p = row[x];
      uint64_t* s = &sums_[size_t(kx) * 4];
      s[0] += p >> 24;
      s[1] += p >> 16 & 0xFF;
      s[2] += p >> 8 & 0xFF;
      s[3] += p & 0xFF;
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

// The first frame on the logical screen, row by row; outside the frame the screen is transparent.
// Interlaced frames store their rows in four passes, so their indices (a byte a pixel) are read
// whole first.
std::optional<Bitmap> readGifFrame(GifFileType* gif, const ColorMapObject* map, int transparent, const PictureFit& fit) {
  const GifImageDesc& d = gif->Image;
  std::vector<GifPixelType> indices(size_t(d.Width) * size_t(d.Interlace ? d.Height : 1));
  auto lineAt = [&](int y) { return indices.data() + (d.Interlace ? size_t(y) * size_t(d.Width) : 0); };
  if (d.Interlace) {
    const int passes[4][2] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    for (const auto& pass : passes)
      for (int y = pass[0]; y < d.Height; y += pass[1])
        if (DGifGetLine(gif, lineAt(y), d.Width) != GIF_OK) return std::nullopt;
  }
  RowSink sink = sinkFor(gif->SWidth, gif->SHeight, fit);
  std::vector<uint32_t> row(size_t(gif->SWidth));
  for (int y = 0; y < gif->SHeight && sink.wantsMore(); ++y) {
    std::fill(row.begin(), row.end(), 0u);
    int frameY = y - d.Top;
    if (frameY >= 0 && frameY < d.Height) {
      if (!d.Interlace && DGifGetLine(gif, lineAt(frameY), d.Width) != GIF_OK) return std::nullopt;
      const GifPixelType* line = lineAt(frameY);
      for (int x = 0; x < d.Width; ++x) {
        int index = line[x];
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        row[size_t(d.Left + x)] = premultiplied(c.Red, c.Green, c.Blue, 0xFF);
      }
    }
    sink.add(row.data());
  }
  return sink.finish();
}

// libpng reads from memory through this cursor; reading past the end raises a PNG error.
struct PngInput {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

std::optional<Bitmap> decodePng(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit) {
  // Errors jump back to the setjmp below quietly: a broken download is an ordinary outcome.
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  // Everything the rows need lives outside the jump, so a broken row leaves nothing behind.
  std::optional<RowSink> sink;
  std::optional<GridSink> grid;
  std::vector<uint8_t> rgba;
  std::vector<uint32_t> row;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    why = "a broken PNG";
    return std::nullopt;
  }
  PngInput input{&bytes};
  png_set_read_fn(png, &input, [](png_structp p, png_bytep data, png_size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(p));
    if (n > in->bytes->size() - in->at) png_error(p, "truncated");
    std::memcpy(data, in->bytes->data() + in->at, n);
    in->at += n;
  });
  // Text and other side chunks are held in memory by libpng: keep them small.
  png_set_chunk_malloc_max(png, 1 << 20);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (!sizeAllowed(long(w), long(h), why)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  // Whatever the stored form, read it as 8-bit RGBA.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  const bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  int keptW = 0, keptH = 0;
  fit.keptSize(int(w), int(h), keptW, keptH);
  if (interlaced && (keptW < int(w) || keptH < int(h))) {
    // Kept smaller: the seven passes are read as they are stored, each pixel added where it falls.
    png_read_update_info(png, info);
    grid.emplace(int(w), int(h), keptW, keptH, fit.mode == PictureFit::Mode::Crop);
    rgba.resize(size_t(w) * 4);
    for (int pass = 0; pass < 7; ++pass) {
      png_uint_32 cols = PNG_PASS_COLS(w, pass), passRows = PNG_PASS_ROWS(h, pass);
      if (cols == 0 || passRows == 0) continue;  // libpng skips an empty pass too
      for (png_uint_32 r = 0; r < passRows; ++r) {
        png_read_row(png, rgba.data(), nullptr);
        int y = int(PNG_ROW_FROM_PASS_ROW(r, pass));
        for (png_uint_32 c = 0; c < cols; ++c) {
          const uint8_t* px = &rgba[size_t(c) * 4];
          grid->add(int(PNG_COL_FROM_PASS_COL(c, pass)), y, premultiplied(px[0], px[1], px[2], px[3]));
        }
      }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return grid->finish();
  }
  int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  sink.emplace(int(w), int(h), keptW, keptH, fit.mode == PictureFit::Mode::Crop);
  row.resize(w);
  auto take = [&](const uint8_t* px) {
    for (png_uint_32 x = 0; x < w; ++x) row[x] = premultiplied(px[x * 4], px[x * 4 + 1], px[x * 4 + 2], px[x * 4 + 3]);
    sink->add(row.data());
  };
  if (passes == 1) {
    // One row at a time, folded straight into the kept picture.
    rgba.resize(size_t(w) * 4);
    for (png_uint_32 y = 0; y < h && sink->wantsMore(); ++y) {
      png_read_row(png, rgba.data(), nullptr);
      take(rgba.data());
    }
  } else {
    // Interlaced and kept at its own size: its rows are only whole after the last pass.
    rgba.resize(size_t(w) * h * 4);
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + size_t(y) * w * 4;
    png_read_image(png, rows.data());
    for (png_uint_32 y = 0; y < h && sink->wantsMore(); ++y) take(rows[y]);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  return sink->finish();
}

// libjpeg reports through these: an error, a corrupt-data warning and a scan past the limit all
// end the decode at once.
struct JpegFailure {
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  const char* why = "a broken JPEG";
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

std::optional<Bitmap> decodeJpeg(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit) {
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
  failure.progress.progress_monitor = [](j_common_ptr c) {
    if (reinterpret_cast<j_decompress_ptr>(c)->input_scan_number > kMaxJpegScans) failJpeg(c, "too many scans");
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

std::optional<Bitmap> decodeGif(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit) {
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
      out = readGifFrame(gif, map, transparent, fit);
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

std::optional<Bitmap> decodePicture(const std::vector<uint8_t>& bytes, std::string& why, const PictureFit& fit) {
  why.clear();
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return decodePng(bytes, why, fit);
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpeg(bytes, why, fit);
  if (startsWith(bytes, {'G', 'I', 'F', '8'})) return decodeGif(bytes, why, fit);
  why = "not a picture";
  return std::nullopt;
}

}  // namespace plum
