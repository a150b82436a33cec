// Embedded image lookup and the decoded-bitmap cache.
#include "lice/lice_resources.h"

#include <map>
#include <memory>
#include <mutex>

#include "lice/lice_png.h"

namespace lice_detail {
// Without extern, these const names would have internal linkage and could not refer to definitions
// elsewhere.
extern const LICE_EmbeddedImage kEmbeddedImages[];
extern const size_t kEmbeddedImageCount;
}  // namespace lice_detail

namespace {

struct BitmapCache {
  std::mutex lock;
  // Owns the bitmaps. Entries are added but not replaced or erased, which keeps the pointers
  // handed out valid.
  std::map<int, std::unique_ptr<LICE_IBitmap>> bitmaps;
};

BitmapCache& Cache() {
  // Constructed on first use, once even when threads race, so it does not depend on the
  // initialisation order of other globals.
  static BitmapCache cache;
  return cache;
}

}  // namespace

const LICE_EmbeddedImage* LICE_EmbeddedImages(size_t* count) {
  if (count) *count = lice_detail::kEmbeddedImageCount;
  return lice_detail::kEmbeddedImages;
}

const LICE_EmbeddedImage* LICE_FindEmbeddedImage(int resId) {
  // A linear scan: if two entries shared an id, the first would win.
  for (size_t i = 0; i < lice_detail::kEmbeddedImageCount; ++i)
    if (lice_detail::kEmbeddedImages[i].id == resId) return &lice_detail::kEmbeddedImages[i];
  return nullptr;
}

const LICE_IBitmap* LICE_LoadResourceBitmap(int resId) {
  BitmapCache& cache = Cache();
  std::lock_guard<std::mutex> guard(cache.lock);
  auto it = cache.bitmaps.find(resId);
  if (it != cache.bitmaps.end()) return it->second.get();
  const LICE_EmbeddedImage* image = LICE_FindEmbeddedImage(resId);
  if (!image) return nullptr;
  // Decoding under the lock: a second caller waits for the first decode instead of repeating it.
  std::unique_ptr<LICE_IBitmap> bm = LICE_LoadPNGFromMemory(image->data, image->size);
  if (!bm) return nullptr;
  // Taken before the move empties `bm`; the bitmap itself stays at the same address.
  const LICE_IBitmap* result = bm.get();
  cache.bitmaps.emplace(resId, std::move(bm));
  return result;
}
