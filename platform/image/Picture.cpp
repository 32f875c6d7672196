#include "Picture.h"

#include <gif_lib.h>
#include <png.h>
#include <turbojpeg.h>

#include <bit>
#include <csetjmp>
#include <cstring>

namespace plum {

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

// libpng reads from memory through this cursor; reading past the end raises a PNG error.
struct PngInput {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

std::optional<Bitmap> decodePng(const std::vector<uint8_t>& bytes, std::string& why) {
  // Errors jump back to the setjmp below quietly: a broken download is an ordinary outcome.
  png_structp png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
      [](png_structp, png_const_charp) {});
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  std::optional<Bitmap> out;
  std::vector<png_bytep> rows;
  Bitmap* picture = nullptr;
  std::vector<uint8_t> rgba;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    why = "a broken PNG";
    return std::nullopt;
  }
  PngInput input{&bytes};
  png_set_read_fn(png, &input, [](png_structp p, png_bytep data, png_size_t n) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(p));
    if (in->at + n > in->bytes->size()) png_error(p, "truncated");
    std::memcpy(data, in->bytes->data() + in->at, n);
    in->at += n;
  });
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
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  rgba.resize(size_t(w) * h * 4);
  rows.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = rgba.data() + size_t(y) * w * 4;
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  out.emplace(int(w), int(h));
  picture = &*out;
  for (size_t i = 0; i < size_t(w) * h; ++i)
    picture->pixels[i] = premultiplied(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
  return out;
}

std::optional<Bitmap> decodeJpeg(const std::vector<uint8_t>& bytes, std::string& why) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return std::nullopt;
  int w = 0, h = 0, sub = 0, space = 0;
  std::optional<Bitmap> out;
  if (tjDecompressHeader3(tj, bytes.data(), (unsigned long)bytes.size(), &w, &h, &sub, &space) != 0) {
    why = "a broken JPEG";
  } else if (sizeAllowed(w, h, why)) {
    Bitmap picture(w, h);
    // Opaque pixels are the same premultiplied or not: decode straight into 0xFFRRGGBB words.
    int format = std::endian::native == std::endian::little ? TJPF_BGRA : TJPF_ARGB;
    if (tjDecompress2(tj, bytes.data(), (unsigned long)bytes.size(), reinterpret_cast<unsigned char*>(picture.pixels.data()),
                      w, w * 4, h, format, 0) == 0) {
      for (auto& p : picture.pixels) p |= 0xFF000000u;
      out = std::move(picture);
    } else {
      why = "a broken JPEG";
    }
  }
  tjDestroy(tj);
  return out;
}

struct GifInput {
  const std::vector<uint8_t>* bytes;
  size_t at = 0;
};

std::optional<Bitmap> decodeGif(const std::vector<uint8_t>& bytes, std::string& why) {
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
      Bitmap picture(gif->SWidth, gif->SHeight, 0);
      std::vector<GifPixelType> line(size_t(d.Width));
      // Interlaced frames store their rows in four passes.
      std::vector<int> order;
      if (d.Interlace) {
        for (int start : {0, 4, 2, 1})
          for (int y = start; y < d.Height; y += (start == 0 ? 8 : start == 4 ? 8 : start == 2 ? 4 : 2)) order.push_back(y);
      } else {
        for (int y = 0; y < d.Height; ++y) order.push_back(y);
      }
      bool ok = true;
      for (int y : order) {
        if (DGifGetLine(gif, line.data(), d.Width) != GIF_OK) {
          ok = false;
          break;
        }
        for (int x = 0; x < d.Width; ++x) {
          int index = line[size_t(x)];
          if (index == transparent || index >= map->ColorCount) continue;
          const GifColorType& c = map->Colors[index];
          picture.at(d.Left + x, d.Top + y) = premultiplied(c.Red, c.Green, c.Blue, 0xFF);
        }
      }
      if (ok) out = std::move(picture);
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

std::optional<Bitmap> decodePicture(const std::vector<uint8_t>& bytes, std::string& why) {
  why.clear();
  if (startsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return decodePng(bytes, why);
  if (startsWith(bytes, {0xFF, 0xD8, 0xFF})) return decodeJpeg(bytes, why);
  if (startsWith(bytes, {'G', 'I', 'F', '8'})) return decodeGif(bytes, why);
  why = "not a picture";
  return std::nullopt;
}

}  // namespace plum
