// The images built into the kit, and the process-wide cache of their decoded bitmaps.
#pragma once

#include <cstddef>

#include "lice/lice.h"

struct LICE_EmbeddedImage {
  int id;                     // resource number
  const char* name;           // file name in resources/img
  const unsigned char* data;  // the PNG file's bytes
  size_t size;
};

// The embedded image with this resource number, or nullptr.
const LICE_EmbeddedImage* LICE_FindEmbeddedImage(int resId);
// All embedded images; *count receives their number.
const LICE_EmbeddedImage* LICE_EmbeddedImages(size_t* count);

// The decoded bitmap of a resource number, decoded on first use and shared by every caller in the process
// until it ends (never freed, never changed: treat it as read-only). Safe from any thread. nullptr when the
// number is unknown or its image does not decode; a failed decode is retried on the next call.
const LICE_IBitmap* LICE_LoadResourceBitmap(int resId);
