/*
 * Turns one pass of fills and thick lines into lists of per-pixel operations and applies them
 * again to a layer. A recording runs from Begin through BeginStep, Fill and ThickLine for each
 * column to Finish, which parts the fill pixels that a segment also blends from the rest. Steps
 * hold index ranges into common arrays, so the arrays may grow while recording. Matches depends on
 * ready_, which Begin and Abandon clear and Finish sets only if the recording survived. The layer
 * replayed on needs the row span given in the key, since pixels are stored as plain indexes.
 */
#include "analyser/CurveReplay.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <immintrin.h>

#include "analyser/AnalyserCanvas.h"
#include "analyser/MixTowards.h"

namespace {

// p + up, then − down, each channel held to 0 … 255: the clamped sum when at most one of them is non-zero.
uint32_t AddSaturated(uint32_t p, uint32_t up, uint32_t down) {
  // Saturation works byte by byte, so nothing carries into the next channel: 250 + 10 stays at 255
  // and 5 − 10 stops at 0.
  const __m128i sum = _mm_adds_epu8(_mm_cvtsi32_si128(static_cast<int>(p)), _mm_cvtsi32_si128(static_cast<int>(up)));
  return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_subs_epu8(sum, _mm_cvtsi32_si128(static_cast<int>(down)))));
}

// A delta of r 3, g −4, b 1 packs to 0x030001 here and to 0x000400 in PackDown. Clipping at 255
// loses nothing because the byte addition saturates there, and the zero top byte leaves alpha
// alone.
uint32_t PackUp(const ChannelDelta& d) {
  const auto up = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return up(d.b) | up(d.g) << 8 | up(d.r) << 16;
}
uint32_t PackDown(const ChannelDelta& d) {
  const auto down = [](int v) { return static_cast<uint32_t>(std::clamp(-v, 0, 255)); };
  return down(d.b) | down(d.g) << 8 | down(d.r) << 16;
}


}  // namespace

// The size test comes first so that memcmp stays within values_; a negative column count turns
// into a huge size_t and never matches. Bits are compared, so 0.0 and −0.0 count as different.
bool CurveReplay::Matches(const Key& key, const double* values) const {
  return ready_ && key == key_ && values_.size() == static_cast<size_t>(key.columns) &&
         std::memcmp(values_.data(), values, values_.size() * sizeof(double)) == 0;
}

// The first call with new input stores it and returns false; the next call with the same input
// returns true. This memory is separate from key_ and values_, so a kept recording is not
// disturbed.
bool CurveReplay::Settled(const Key& key, const double* values) {
  const size_t count = static_cast<size_t>(std::max(key.columns, 0));
  const bool same = key == seenKey_ && seenValues_.size() == count &&
                    std::memcmp(seenValues_.data(), values, count * sizeof(double)) == 0;
  if (!same) {
    seenKey_ = key;
    seenValues_.assign(values, values + count);
  }
  return same;
}

void CurveReplay::Begin(const Key& key, const double* values) {
  key_ = key;
  values_.assign(values, values + std::max(key.columns, 0));
  steps_.clear();
  fill_.clear();
  blends_.clear();
  recording_ = true;
  ready_ = false;
}

// With recording_ false, later Fill and ThickLine calls of the pass return early and Finish
// reports false.
void CurveReplay::Abandon() {
  recording_ = false;
  ready_ = false;
}

void CurveReplay::BeginStep(int32_t x, double row) {
  Step step;
  step.x = x;
  step.row = row;
  // Both ranges start empty at the current ends, so a step that gets no fill or no segment replays
  // nothing for it.
  step.fillAt = step.fillEnd = static_cast<uint32_t>(fill_.size());
  step.blendAt = step.blendEnd = static_cast<uint32_t>(blends_.size());
  steps_.push_back(step);
}

bool CurveReplay::Replayable(bool filled, int32_t type, const Color& colour) {
  return (!filled || AdditiveGradientFill(type)) && LICE_GETA(colour.Pixel()) == 255;
}

void CurveReplay::Fill(const LICE_IBitmap* layer, const Rect& clip, const Color& colour, int32_t x, int32_t yCentre,
                       int32_t y1, int32_t y2, int32_t type, double blend) {
  if (!recording_ || steps_.empty()) return;
  deltas_.clear();
  int32_t first = 0, last = -1;
  if (!GradientColumnDeltas(layer, clip, colour, x, yCentre, y1, y2, type, blend, first, last, deltas_)) {
    Abandon();
    return;
  }
  // A step has a single fillFirst, so it takes at most one Fill; entry i of its range belongs to
  // row fillFirst + i.
  Step& step = steps_.back();
  step.fillFirst = first;
  for (const ChannelDelta& d : deltas_) fill_.push_back({PackUp(d), PackDown(d)});
  step.fillEnd = static_cast<uint32_t>(fill_.size());
}

void CurveReplay::ThickLine(AnalyserCanvas& canvas, LICE_IBitmap* layer, const Color& colour, float x1, float y1,
                            float x2, float y2, float width, const Rect& clip) {
  const LICE_pixel pixel = colour.Pixel();
  // A line the drawing would leave out leaves nothing to keep.
  if (!recording_ || steps_.empty() || !std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) ||
      !std::isfinite(y2) || !std::isfinite(width)) {
    return;
  }
  // The weights are read from the alpha channel the line moves from 0 towards the colour's 255.
  if (LICE_GETA(pixel) != 255) {
    Abandon();
    return;
  }
  const int32_t w = layer->getWidth(), h = layer->getHeight(), span = layer->getRowSpan();
  // The segment's pixels lie within half its width of its ends, held inside the layer as the line holds them.
  const double reach = std::fabs(width) / 2.0 + 2.0;
  const auto limit = [](double v, int32_t size) {
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(size - 1)));
  };
  // With x1 = 10.5, x2 = 14 and width 3, reach is 3.5 and the patch covers columns 7 to 18.
  // Clamping as double keeps far-off coordinates from overflowing the conversion to int.
  const int32_t left = limit(std::floor(std::min(x1, x2) - reach), w), right = limit(std::ceil(std::max(x1, x2) + reach), w);
  const int32_t top = limit(std::floor(std::min(y1, y2) - reach), h), bottom = limit(std::ceil(std::max(y1, y2) + reach), h);
  const int32_t cols = right - left + 1;
  patch_.resize(static_cast<size_t>(cols) * static_cast<size_t>(bottom - top + 1));
  LICE_pixel* bits = layer->getBits();
  for (int32_t y = top; y <= bottom; ++y) {
    LICE_pixel* row = bits + static_cast<std::ptrdiff_t>(y) * span + left;
    std::copy(row, row + cols, patch_.begin() + static_cast<std::ptrdiff_t>(y - top) * cols);
    // Alpha already on the layer would otherwise be read back as coverage of the line.
    std::fill(row, row + cols, 0u);
  }
  canvas.ThickLine(colour, x1, y1, x2, y2, width, &clip);
  for (int32_t y = top; y <= bottom; ++y) {
    LICE_pixel* row = bits + static_cast<std::ptrdiff_t>(y) * span + left;
    for (int32_t i = 0; i < cols; ++i) {
      const int alpha = LICE_GETA(row[i]);
      if (alpha != 0) {
        // Alpha 64 is kept as weight 192, and full alpha 255 as weight 1.
        blends_.push_back({static_cast<uint32_t>(y * span + left + i), pixel, static_cast<uint16_t>(256 - alpha)});
      }
    }
    std::copy(patch_.begin() + static_cast<std::ptrdiff_t>(y - top) * cols,
              patch_.begin() + static_cast<std::ptrdiff_t>(y - top + 1) * cols, row);
  }
  // Only the end moves, so several segments in one step form one range in drawing order.
  steps_.back().blendEnd = static_cast<uint32_t>(blends_.size());
}

// A pixel that no segment blends receives fill alone, so its additions can be done early and by
// rows. Where a segment does blend, the step order must hold, because blending and saturating
// addition do not commute.
bool CurveReplay::Finish() {
  ready_ = recording_;
  recording_ = false;
  if (!ready_) return false;
  // Which fill pixels a segment blends too, one bit each, a column's rows side by side (the steps go by columns).
  const uint32_t span = static_cast<uint32_t>(key_.layerSpan), rows = static_cast<uint32_t>(key_.layerHeight);
  const uint32_t left = static_cast<uint32_t>(std::max(key_.left, 0));
  // With left 10, right 13 and 100 rows there are 400 bits in 7 words; column 11, row 5 is bit
  // 105, found as bit 41 of word 1.
  const size_t bits = static_cast<size_t>(std::max(key_.right - key_.left, 0) + 1) * rows;
  touched_.assign((bits + 63) / 64, 0);
  const auto bit = [&](uint32_t x, uint32_t y) -> size_t {
    return x >= left && x - left <= static_cast<uint32_t>(key_.right - key_.left) ? (x - left) * size_t{rows} + y
                                                                                     : SIZE_MAX;
  };
  for (const PixelBlend& b : blends_) {
    const size_t at = bit(b.offset % span, b.offset / span);
    if (at != SIZE_MAX) touched_[at >> 6] |= uint64_t{1} << (at & 63);
  }
  const auto isTouched = [&](uint32_t x, uint32_t y) {
    const size_t at = bit(x, y);
    // A pixel outside the mapped columns counts as touched and so takes the step-ordered path,
    // which is right either way.
    return at == SIZE_MAX || ((touched_[at >> 6] >> (at & 63)) & 1u) != 0;
  };
  // Counted per row, then placed: the steps run left to right, so each row's pixels come in column order.
  rowCount_.assign(static_cast<size_t>(rows) + 1, 0);
  shared_.clear();
  for (Step& step : steps_) {
    step.sharedAt = static_cast<uint32_t>(shared_.size());
    const uint32_t x = static_cast<uint32_t>(step.x);
    for (uint32_t i = step.fillAt; i < step.fillEnd; ++i) {
      const uint32_t y = static_cast<uint32_t>(step.fillFirst) + (i - step.fillAt);
      if (isTouched(x, y)) {
        shared_.push_back({y * span + x, fill_[i]});
      } else {
        ++rowCount_[y + 1];
      }
    }
    step.sharedEnd = static_cast<uint32_t>(shared_.size());
  }
  // Rows with 2, 0 and 3 untouched pixels have stored 0, 2, 0, 3; the running sum 0, 2, 2, 5 gives
  // each row's start and, last, the total.
  for (size_t y = 1; y < rowCount_.size(); ++y) rowCount_[y] += rowCount_[y - 1];
  const size_t untouched = rowCount_.back();
  rowFill_.resize(untouched);
  rowColumn_.resize(untouched);
  for (const Step& step : steps_) {
    const uint32_t x = static_cast<uint32_t>(step.x);
    for (uint32_t i = step.fillAt; i < step.fillEnd; ++i) {
      const uint32_t y = static_cast<uint32_t>(step.fillFirst) + (i - step.fillAt);
      if (isTouched(x, y)) continue;
      const uint32_t at = rowCount_[y]++;
      rowFill_[at] = fill_[i];
      rowColumn_[at] = x;
    }
  }
  // rowCount_[y] now ends row y; runs of neighbouring columns become spans.
  spans_.clear();
  uint32_t at = 0;
  for (uint32_t y = 0; y < rows; ++y) {
    const uint32_t end = rowCount_[y];
    while (at < end) {
      uint32_t next = at + 1;
      while (next < end && rowColumn_[next] == rowColumn_[next - 1] + 1) ++next;
      // Columns 4, 5, 6 and 9 of a row give one span of 3 and one of 1.
      spans_.push_back({y * span + rowColumn_[at], next - at, at});
      at = next;
    }
  }
  return true;
}

// Adds the whole column, touched pixels included, so it must not be combined with ApplyRows or
// ApplyShared, which would add the fill twice.
void CurveReplay::ApplyFill(LICE_IBitmap* layer, const Step& step) const {
  const int32_t span = layer->getRowSpan();
  LICE_pixel* p = layer->getBits() + static_cast<std::ptrdiff_t>(step.fillFirst) * span + step.x;
  for (uint32_t i = step.fillAt; i < step.fillEnd; ++i, p += span) *p = AddSaturated(*p, fill_[i].up, fill_[i].down);
}

// Entries run in drawing order, since a later segment over the same pixel blends what the earlier
// one left.
void CurveReplay::ApplyBlends(LICE_IBitmap* layer, const Step& step) const {
  LICE_pixel* bits = layer->getBits();
  for (uint32_t i = step.blendAt; i < step.blendEnd; ++i) {
    const PixelBlend& b = blends_[i];
    bits[b.offset] = MixTowards(bits[b.offset], b.colour, b.weight);
  }
}

// Has to run before ApplyBlends of the same step, as the line lies over its own fill.
void CurveReplay::ApplyShared(LICE_IBitmap* layer, const Step& step) const {
  LICE_pixel* bits = layer->getBits();
  for (uint32_t i = step.sharedAt; i < step.sharedEnd; ++i) {
    const PixelFill& f = shared_[i];
    bits[f.offset] = AddSaturated(bits[f.offset], f.add.up, f.add.down);
  }
}

void CurveReplay::ApplyRows(LICE_IBitmap* layer) const {
  LICE_pixel* bits = layer->getBits();
  for (const RowSpan& s : spans_) {
    LICE_pixel* p = bits + s.offset;
    const FillRow* add = rowFill_.data() + s.at;
    uint32_t i = 0;
    for (; i + 4 <= s.count; i += 4) {
      // Four pixels: their up parts, then their down parts, gathered from the interleaved pairs.
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(add + i + 2));
      // a holds up0, down0, up1, down1 and becomes up0, up1, down0, down1. With b treated alike,
      // the 64-bit unpacks yield four ups and four downs.
      const __m128i lo = _mm_shuffle_epi32(a, _MM_SHUFFLE(3, 1, 2, 0)), hi = _mm_shuffle_epi32(b, _MM_SHUFFLE(3, 1, 2, 0));
      const __m128i up = _mm_unpacklo_epi64(lo, hi), down = _mm_unpackhi_epi64(lo, hi);
      __m128i* px = reinterpret_cast<__m128i*>(p + i);
      _mm_storeu_si128(px, _mm_subs_epu8(_mm_adds_epu8(_mm_loadu_si128(px), up), down));
    }
    for (; i < s.count; ++i) p[i] = AddSaturated(p[i], add[i].up, add[i].down);
  }
}
