#pragma once
// The bottom of the 2D picture, kept as pixels: the background, the frequency grid with its labels and the dB grid
// of a single lane, which everything else is drawn over and which only the view's size, look, axis and range change.
// A frame whose key matches copies them back instead of drawing them. Editor thread.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analyser/FilterCurves.h"
#include "framework/graphics/GraphicsTypes.h"

class ViewUnderlay {
public:
  // Views larger than this many pixels are drawn every frame: the copy would cost about what the drawing does.
  static constexpr int64_t kMaxPixels = 2560 * 1600;

  struct Key {
    Rect view;
    int32_t layerWidth = 0, layerHeight = 0, layerSpan = 0, editorHeight = 0, columns = 0;
    Color background, grid, gridLine, dbLine;
    bool gridBottom = false, gridBack = false, dbGrid = false;
    DbRange range;
    bool operator==(const Key&) const = default;
  };

  // Whether what is kept was drawn for key and these column frequencies.
  bool Matches(const Key& key, const double* frequencies) const {
    return kept_ && key == key_ && std::memcmp(frequencies_.data(), frequencies, frequencies_.size() * sizeof(double)) == 0;
  }
  // Keeps the view's pixels of the layer, as drawn for key.
  void Keep(const LICE_IBitmap* layer, const Key& key, const double* frequencies) {
    key_ = key;
    frequencies_.assign(frequencies, frequencies + std::max(key.columns, 0));
    size_t total = 0;
    ForEachRow(layer, [&](int32_t, int32_t, int32_t count, size_t) { total += static_cast<size_t>(count); });
    pixels_.resize(total);
    const LICE_pixel* bits = layer->getBits();
    ForEachRow(layer, [&](int32_t y, int32_t left, int32_t count, size_t at) {
      const LICE_pixel* row = bits + static_cast<std::ptrdiff_t>(y) * layer->getRowSpan() + left;
      std::copy(row, row + count, pixels_.begin() + static_cast<std::ptrdiff_t>(at));
    });
    kept_ = true;
  }
  // The kept pixels back onto the layer.
  void Restore(LICE_IBitmap* layer) const {
    LICE_pixel* bits = layer->getBits();
    ForEachRow(layer, [&](int32_t y, int32_t left, int32_t count, size_t at) {
      std::copy(pixels_.begin() + static_cast<std::ptrdiff_t>(at), pixels_.begin() + static_cast<std::ptrdiff_t>(at) + count,
                bits + static_cast<std::ptrdiff_t>(y) * layer->getRowSpan() + left);
    });
  }

private:
  // The view's rows inside the layer: fn(y, left, count, index into pixels_).
  template <class Fn>
  void ForEachRow(const LICE_IBitmap* layer, Fn&& fn) const {
    const int32_t left = std::max(key_.view.left, 0), right = std::min(key_.view.right, layer->getWidth());
    const int32_t top = std::max(key_.view.top, 0), bottom = std::min(key_.view.bottom, layer->getHeight());
    size_t at = 0;
    for (int32_t y = top; y < bottom && left < right; ++y, at += static_cast<size_t>(right - left)) fn(y, left, right - left, at);
  }
  Key key_;
  std::vector<double> frequencies_;
  std::vector<LICE_pixel> pixels_;
  bool kept_ = false;
};
