#include "TestPictures.h"

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <memory>
#include <vector>

#include <jpeglib.h>

namespace plum {

namespace {
constexpr int kMaxPngSide = 4096;
}  // namespace

std::string makePng(int width, int height, const PngLook& look) {
  if (width < 1 || height < 1 || width > kMaxPngSide || height > kMaxPngSide) return {};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return {};
  png_infop info = png_create_info_struct(png);
  // Both live on the heap: libpng reports errors by longjmp, which must not leave a changed
  // local object behind.
  auto out = std::make_unique<std::string>();
  // An opaque picture is written without alpha at all.
  const size_t channels = look.transparentCorners ? 4 : 3;
  auto row = std::make_unique<std::vector<png_byte>>(size_t(width) * channels);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(
      png, out.get(),
      [](png_structp p, png_bytep data, png_size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               look.transparentCorners ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               look.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Interlaced, every row is given once for each pass; libpng takes the pass's pixels from it.
  const int passes = png_set_interlace_handling(png);
  // A corner is a square a tenth of the shorter side (at least one pixel).
  const int corner = std::max(1, std::min(width, height) / 10);
  for (int rowIndex = 0; rowIndex < passes * height; ++rowIndex) {
    const int y = rowIndex % height;
    for (int x = 0; x < width; ++x) {
      png_byte* px = &(*row)[size_t(x) * channels];
      if (look.colour) {
        // The picture's four quarters (a sprite sheet's four tiles) in four colours: the one
        // given, its channels turned once and twice, and its inverse.
        int r = int(*look.colour >> 16) & 0xFF, g = int(*look.colour >> 8) & 0xFF, b = int(*look.colour) & 0xFF;
        int quarter = (y * 2 / height) * 2 + x * 2 / width;
        int rgb[4][3] = {{r, g, b}, {g, b, r}, {b, r, g}, {255 - r, 255 - g, 255 - b}};
        px[0] = png_byte(rgb[quarter][0]);
        px[1] = png_byte(rgb[quarter][1]);
        px[2] = png_byte(rgb[quarter][2]);
      } else {
        // Broad diagonal bands of pink and cream: plain enough to compress, clear enough to see.
        bool band = ((x + y) / 24) % 2 == 0;
        px[0] = 0xFF;
        px[1] = band ? 0x8F : 0xF5;
        px[2] = band ? 0xB1 : 0xE6;
      }
      bool inCorner = (x < corner || x >= width - corner) && (y < corner || y >= height - corner);
      if (look.transparentCorners) px[3] = inCorner ? 0 : 0xFF;
    }
    png_write_row(png, row->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return std::move(*out);
}

std::string makeOpaquePng(int width, int height) { return makePng(width, height, {}); }

namespace {

// Encodes a soft gradient of width x height with `prepare` setting the compression up; errors
// cannot happen with these settings and abort the test that made them.
template <class Prepare>
std::string encodeGradient(int width, int height, Prepare prepare) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(width);
  cinfo.image_height = JDIMENSION(height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  prepare(cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(size_t(width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    int y = int(cinfo.next_scanline);
    for (int x = 0; x < width; ++x) {
      row[size_t(x) * 3] = JSAMPLE(255);
      row[size_t(x) * 3 + 1] = JSAMPLE(0x80 + (x * 0x70 / width));
      row[size_t(x) * 3 + 2] = JSAMPLE(0x90 + (y * 0x60 / height));
    }
    JSAMPROW line = row.data();
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  free(buffer);
  return out;
}

}  // namespace

std::string makeJpegClaiming(int claimedWidth, int claimedHeight) {
  std::string jpeg = encodeGradient(64, 64, [](jpeg_compress_struct&) {});
  // The baseline frame header: FF C0, its length, the precision, then height and width.
  for (size_t i = 2; i + 8 < jpeg.size(); ++i)
    if (uint8_t(jpeg[i]) == 0xFF && uint8_t(jpeg[i + 1]) == 0xC0) {
      jpeg[i + 5] = char(claimedHeight >> 8);
      jpeg[i + 6] = char(claimedHeight);
      jpeg[i + 7] = char(claimedWidth >> 8);
      jpeg[i + 8] = char(claimedWidth);
      break;
    }
  return jpeg;
}

std::string makeProgressiveJpeg(int width, int height, int scans, bool fullColour) {
  constexpr int kComponents = 3, kCoefficients = 63, kMaxAl = 10;
  std::vector<jpeg_scan_info> script;
  if (scans >= 2 + kComponents * kCoefficients) {
    // The DC of all components in two scans, then each AC coefficient of each component on its
    // own: a first scan at some bit and one refinement scan for each lower bit.
    std::vector<int> bits(kComponents * kCoefficients, 0);
    for (int extra = scans - 2 - kComponents * kCoefficients, i = 0; extra > 0 && i < kMaxAl * int(bits.size()); ++i) {
      int& b = bits[size_t(i) % bits.size()];
      if (b < kMaxAl) {
        ++b;
        --extra;
      }
    }
    script.push_back({kComponents, {0, 1, 2, 0}, 0, 0, 0, 1});
    script.push_back({kComponents, {0, 1, 2, 0}, 0, 0, 1, 0});
    for (int c = 0; c < kComponents; ++c)
      for (int k = 1; k <= kCoefficients; ++k) {
        int al = bits[size_t(c * kCoefficients + k - 1)];
        script.push_back({1, {c, 0, 0, 0}, k, k, 0, al});
        for (int ah = al; ah > 0; --ah) script.push_back({1, {c, 0, 0, 0}, k, k, ah, ah - 1});
      }
  }
  return encodeGradient(width, height, [&script, fullColour](jpeg_compress_struct& cinfo) {
    if (fullColour)
      for (int c = 0; c < cinfo.num_components; ++c) cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (script.empty()) {
      jpeg_simple_progression(&cinfo);
    } else {
      cinfo.scan_info = script.data();
      cinfo.num_scans = int(script.size());
    }
  });
}

namespace {

void putChunk(std::string& out, const char* type, const std::string& data) {
  auto be32 = [&out](uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(char(v >> shift));
  };
  be32(uint32_t(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  be32(uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

}  // namespace

std::string makePngWithSurplus(int width, int height, uint64_t surplus) {
  if (width < 1 || height < 1 || width > kMaxPngSide || height > kMaxPngSide) return {};
  std::string ihdr;
  for (uint32_t v : {uint32_t(width), uint32_t(height)})
    for (int shift = 24; shift >= 0; shift -= 8) ihdr.push_back(char(v >> shift));
  ihdr += std::string{8, 0, 0, 0, 0};  // 8-bit grey, no interlace
  // The rows (a filter byte of none, then the grey) and the surplus, fed to deflate a slice at
  // a time so that not even the rows' bytes are held whole.
  z_stream z{};
  deflateInit(&z, Z_BEST_COMPRESSION);
  std::string idat;
  std::vector<Bytef> in(1 << 20), out(1 << 16);
  auto feed = [&](size_t n, int flush) {
    z.next_in = in.data();
    z.avail_in = uInt(n);
    do {
      z.next_out = out.data();
      z.avail_out = uInt(out.size());
      deflate(&z, flush);
      idat.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  };
  std::vector<Bytef> row(size_t(width) + 1, 0x80);
  row[0] = 0;
  for (int y = 0; y < height; ++y) {
    std::copy(row.begin(), row.end(), in.begin());
    feed(row.size(), Z_NO_FLUSH);
  }
  std::fill(in.begin(), in.end(), 0);
  for (uint64_t left = surplus; left > 0;) {
    size_t n = size_t(std::min<uint64_t>(left, in.size()));
    feed(n, Z_NO_FLUSH);
    left -= n;
  }
  feed(0, Z_FINISH);
  deflateEnd(&z);
  std::string png = "\x89PNG\r\n\x1a\n";
  putChunk(png, "IHDR", ihdr);
  putChunk(png, "IDAT", idat);
  putChunk(png, "IEND", {});
  return png;
}

std::string makeGifOnScreen(int screenWidth, int screenHeight, int frameWidth, int frameHeight) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, [](GifFileType* g, const GifByteType* d, int n) {
    static_cast<std::string*>(g->UserData)->append(reinterpret_cast<const char*>(d), size_t(n));
    return n;
  }, &error);
  if (!gif) return {};
  GifColorType colours[2] = {{0xFF, 0x8F, 0xB1}, {0x7B, 0x3F, 0x8C}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifPutScreenDesc(gif, screenWidth, screenHeight, 1, 0, map);
  EGifPutImageDesc(gif, 0, 0, frameWidth, frameHeight, false, nullptr);
  std::vector<GifPixelType> line(size_t(std::max(frameWidth, 1)), 0);
  for (int y = 0; y < frameHeight; ++y) EGifPutLine(gif, line.data(), frameWidth);
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

}  // namespace plum
