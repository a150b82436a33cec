// PNG reading and writing through libpng's simplified interface (no longjmp reaches our code).
#include "lice/lice_png.h"

#include <png.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// Expects a read already begun on `image`. Only the header has been parsed by now, so an oversized
// picture is refused before pixel memory is allocated.
std::unique_ptr<LICE_MemBitmap> FinishRead(png_image& image) {
  if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(LICE_MAX_SIDE) ||
      image.height > static_cast<png_uint_32>(LICE_MAX_SIDE) ||
      static_cast<long long>(image.width) * image.height > LICE_MAX_PIXELS) {
    png_image_free(&image);
    return nullptr;
  }
  image.format = PNG_FORMAT_BGRA;  // 8-bit sRGB formats are straight (not premultiplied) alpha
  auto bm = std::make_unique<LICE_MemBitmap>(static_cast<int>(image.width), static_cast<int>(image.height));
  // libpng wants the stride in components, which are bytes in this format, while getRowSpan counts
  // pixels: a span of 10 becomes 40. A successful finish also releases libpng's own state, so only
  // the failure paths free it.
  const png_int_32 stride = bm->getRowSpan() * static_cast<png_int_32>(sizeof(LICE_pixel));
  if (!png_image_finish_read(&image, nullptr, bm->getBits(), stride, nullptr)) {
    png_image_free(&image);
    return nullptr;
  }
  return bm;
}

// Fills `image` for writing `bm` and points `pixels`/`stride` at the data to write: the bitmap's own rows, or
// for an opaque PNG a packed B, G, R copy in `scratch`.
bool PrepareWrite(png_image& image, const LICE_IBitmap* bm, bool opaque, std::vector<uint8_t>& scratch,
                  const void*& pixels, png_int_32& stride) {
  if (!bm || bm->getWidth() <= 0 || bm->getHeight() <= 0) return false;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(bm->getWidth());
  image.height = static_cast<png_uint_32>(bm->getHeight());
  if (!opaque) {
    image.format = PNG_FORMAT_BGRA;
    // Borrowed, not copied: the bitmap must stay alive and unchanged until the caller has finished
    // writing.
    pixels = bm->getBits();
    stride = bm->getRowSpan() * static_cast<png_int_32>(sizeof(LICE_pixel));
    return true;
  }
  image.format = PNG_FORMAT_BGR;
  const int w = bm->getWidth(), h = bm->getHeight();
  scratch.resize(static_cast<size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    const LICE_pixel* row = bm->row(y);
    uint8_t* out = scratch.data() + static_cast<size_t>(y) * w * 3;
    for (int x = 0; x < w; ++x) {
      // Colours are copied as they are, not scaled by alpha, so a pixel with alpha 0 keeps its
      // colour in the file.
      out[3 * x] = static_cast<uint8_t>(LICE_GETB(row[x]));
      out[3 * x + 1] = static_cast<uint8_t>(LICE_GETG(row[x]));
      out[3 * x + 2] = static_cast<uint8_t>(LICE_GETR(row[x]));
    }
  }
  // `pixels` now points into the caller's `scratch`, which must outlive the write. Rows are packed
  // without padding, so a width of 5 gives a stride of 15.
  pixels = scratch.data();
  stride = w * 3;
  return true;
}

}  // namespace

std::unique_ptr<LICE_MemBitmap> LICE_LoadPNGFromMemory(const void* data, size_t size) {
  if (!data || size == 0) return nullptr;
  png_image image;
  // libpng requires a cleared structure with its version set before a read begins.
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) {
    png_image_free(&image);
    return nullptr;
  }
  return FinishRead(image);
}

std::unique_ptr<LICE_MemBitmap> LICE_LoadPNG(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  // Reads the whole file first; an empty one yields size 0, which the memory loader turns into
  // nullptr.
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return LICE_LoadPNGFromMemory(bytes.data(), bytes.size());
}

bool LICE_WritePNG(const std::string& path, const LICE_IBitmap* bm, bool opaque) {
  png_image image;
  std::vector<uint8_t> scratch;
  const void* pixels = nullptr;
  png_int_32 stride = 0;
  if (!PrepareWrite(image, bm, opaque, scratch, pixels, stride)) return false;
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, stride, nullptr) != 0;
  png_image_free(&image);
  if (!ok) std::remove(path.c_str());
  return ok;
}

std::vector<uint8_t> LICE_EncodePNG(const LICE_IBitmap* bm, bool opaque) {
  png_image image;
  std::vector<uint8_t> scratch;
  const void* pixels = nullptr;
  png_int_32 stride = 0;
  if (!PrepareWrite(image, bm, opaque, scratch, pixels, stride)) return {};
  png_alloc_size_t size = 0;
  // This is a macro that adds the & to `image` and `size` itself, unlike the call below. With no
  // buffer to fill, it runs the encoder only to learn the size.
  if (!png_image_write_get_memory_size(image, size, 0, pixels, stride, nullptr)) {
    png_image_free(&image);
    return {};
  }
  std::vector<uint8_t> out(size);
  const bool ok = png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, nullptr) != 0;
  png_image_free(&image);
  if (!ok) return {};
  // The second pass sets `size` to the bytes it wrote, so the vector is cut to exactly the PNG
  // data.
  out.resize(size);
  return out;
}
