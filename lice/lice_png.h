// PNG files to and from bitmaps (straight, non-premultiplied BGRA either way).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lice/lice.h"

// nullptr for anything that is not a readable PNG or is larger than a bitmap may be (lice.h).
std::unique_ptr<LICE_MemBitmap> LICE_LoadPNGFromMemory(const void* data, size_t size);
std::unique_ptr<LICE_MemBitmap> LICE_LoadPNG(const std::string& path);

// Writes the whole bitmap with its alpha channel, or with `opaque` without one (red, green and blue only, as a
// window shows the bitmap: screenshots of the editor, whose untouched pixels have alpha 0). False when the
// file cannot be written (no partial file is left).
bool LICE_WritePNG(const std::string& path, const LICE_IBitmap* bm, bool opaque = false);
// The same PNG into memory; empty on failure.
std::vector<uint8_t> LICE_EncodePNG(const LICE_IBitmap* bm, bool opaque = false);
