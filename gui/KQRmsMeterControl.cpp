/*
 * Measures the output signal on the audio thread and draws it as bars that double as the gain
 * fader. AddChannel gathers samples into blocks and publishes each finished block to the rings,
 * the running sum and, if needed, the overload flag; the held peak is published on every sample.
 * ChannelLevels turns those atomics into dB when Draw asks for them. Draw, HandleRect and
 * OnMouseDrag all take their geometry from GetScale, so bars, handle and pointer agree on where a
 * level lies. SetSampleRate sizes the windows and has to run before samples of a new rate are fed.
 */
#include "gui/KQRmsMeterControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/IPlugBase.h"
#include "framework/PlugParam.h"
#include "framework/graphics/IGraphics.h"
#include "gui/GuiLook.h"
#include "gui/KQDraw.h"

namespace {

constexpr std::memory_order kRelaxed = std::memory_order_relaxed;
constexpr double kMinusInf = -std::numeric_limits<double>::infinity();

double ToDb(double linear) { return linear > 0.0 ? 20.0 * std::log10(linear) : kMinusInf; }

// Window of `ms` milliseconds at `rate`, in whole samples and in blocks of kBlockSamples. The block count
// stays within 1 .. maxBlocks; where it had to be bounded the window is the blocks' length, so the level
// is still the mean over what the ring holds.
struct Window {
  int samples, blocks;
};
Window WindowFor(int rate, int ms, int maxBlocks) {
  // At 44100 Hz and 300 ms this gives 13230 samples in 1323 blocks; 192000 Hz gives exactly the
  // 5760 blocks the RMS ring has. The product is taken in 64 bits because rate * 300 would
  // overflow an int above about 7 million Hz.
  const int64_t samples = static_cast<int64_t>(rate) * ms / 1000;
  const int64_t blocks = samples / KQRmsMeterControl::kBlockSamples;
  if (blocks >= 1 && blocks <= maxBlocks) return {static_cast<int>(samples), static_cast<int>(blocks)};
  const int bounded = static_cast<int>(std::clamp<int64_t>(blocks, 1, maxBlocks));
  return {bounded * KQRmsMeterControl::kBlockSamples, bounded};
}

// The base colour of a segment standing for `v` dB, before any brightness.
Color SegmentBase(double v) {
  if (v >= 0.0) return Color(255, 255, 75, 75);
  if (v >= -6.0) return Color(255, 255, 255, 75);
  // At -30 dB, k is 60 / 120 + 0.25 = 0.75, giving (56, 191, 56). The floor of 0.1 takes over
  // below -108 dB and keeps the factor from turning negative.
  const double k = std::max(0.1, (v + 90.0) / 120.0 + 0.25);
  return Color(255, static_cast<int>(75 * k), static_cast<int>(255 * k), static_cast<int>(75 * k));
}

// Each channel times the look's brightness (in single precision, as the factor is), then by the share and
// truncated and capped: full (1, 255), half (0.5, 127), quarter (0.25, 63).
Color Brightened(const Color& base, float brightness, float share, int cap) {
  auto ch = [&](int v) { return std::min(cap, static_cast<int>(static_cast<float>(v) * brightness * share)); };
  return Color(255, ch(base.R), ch(base.G), ch(base.B));
}

}  // namespace

KQRmsMeterControl::KQRmsMeterControl(IPlugBase* plug, const Rect& rect, int gainParam, const GuiLook* look,
                                     const TextStyle& style)
    : IControl(plug, rect, gainParam), mLook(look) {
  mText = style;
  SetSampleRate(44100);
}

// ---- Audio thread -----------------------------------------------------------------------------------------

void KQRmsMeterControl::SetSampleRate(int rate) {
  rate = std::max(1, rate);
  mSampleRate = rate;
  mHoldSamples = rate;
  // The held peak falls linearly in amplitude, not in dB: from 1.0 to 0 in three seconds, or 1 /
  // 132300 per sample at 44100 Hz.
  mFallStep = 1.0 / (rate * 3000.0 / 1000.0);
  const Window rms = WindowFor(rate, 300, kMaxRmsBlocks);
  const Window peak = WindowFor(rate, 100, kMaxPeakBlocks);
  // The rings are cleared before the new lengths are published, so a reader never meets old entries
  // within the new window; both lengths stay inside the rings whatever it reads.
  const int usedRms = std::max(mRmsBlocks, rms.blocks);
  // Going from 192000 to 44100 Hz clears 1920 peak slots, not just the 441 of the new window, so
  // nothing old stays beyond the new length.
  const int usedPeak = std::max(mPeakBlocks.load(kRelaxed), peak.blocks);
  for (int c = 0; c < kChannels; ++c) {
    for (int i = 0; i < usedRms; ++i) mRmsRing[c][i].store(0.0, kRelaxed);
    for (int i = 0; i < usedPeak; ++i) mPeakRing[c][i].store(0.0, kRelaxed);
    mAcc[c] = Accumulator{};
    mRunningSum[c].store(0.0, kRelaxed);
    mHeldPeak[c].store(0.0, kRelaxed);
    mOverload[c].store(0, kRelaxed);
  }
  mRmsBlocks = rms.blocks;
  mRmsWindow.store(rms.samples, kRelaxed);
  mPeakBlocks.store(peak.blocks, kRelaxed);
}

void KQRmsMeterControl::AddSample(double left, double right) {
  // Bypass freezes the measurement instead of clearing it: sums, rings and held peaks stay as they
  // were and carry on when it ends.
  if (mBypassed.load(kRelaxed)) return;
  AddChannel(0, left);
  AddChannel(1, right);
}

void KQRmsMeterControl::AddChannel(int c, double x) {
  Accumulator& a = mAcc[c];
  const double magnitude = std::fabs(x);
  a.blockSum += x * x;
  a.blockPeak = std::max(a.blockPeak, magnitude);
  if (++a.count == kBlockSamples) {
    // The running sum gains the new block and loses the one it overwrites, so the cost does not
    // grow with the window. A separate load and store is enough because only this thread writes
    // the sum while samples are processed.
    std::atomic<double>& oldest = mRmsRing[c][a.rmsPos];
    mRunningSum[c].store(mRunningSum[c].load(kRelaxed) + a.blockSum - oldest.load(kRelaxed), kRelaxed);
    oldest.store(a.blockSum, kRelaxed);
    if (++a.rmsPos >= mRmsBlocks) a.rmsPos = 0;
    mPeakRing[c][a.peakPos].store(a.blockPeak, kRelaxed);
    if (++a.peakPos >= mPeakBlocks.load(kRelaxed)) a.peakPos = 0;
    if (a.blockPeak > 1.0) mOverload[c].store(1, kRelaxed);
    a.blockSum = 0.0;
    a.blockPeak = 0.0;
    a.count = 0;
  }
  // An equal magnitude restarts the hold too, so a signal that keeps returning to the same peak
  // does not let it fall. In silence 0 <= 0 does this on every sample and the level rests at zero.
  if (a.held <= magnitude) {
    a.held = magnitude;
    a.falling = 0;
    a.holdCounter = 0;
  }
  // The sample that sets the peak already counts towards the hold. Once mHoldSamples have passed,
  // each further sample lowers the level by mFallStep until the signal reaches it again.
  if (a.falling) {
    a.held = std::max(0.0, a.held - mFallStep);
  } else if (++a.holdCounter >= mHoldSamples) {
    a.falling = 1;
    a.holdCounter = 0;
  }
  mHeldPeak[c].store(a.held, kRelaxed);
}

// ---- Levels and geometry ----------------------------------------------------------------------------------

KQRmsMeterControl::Levels KQRmsMeterControl::ChannelLevels(int c) const {
  // Running sums can drift a little below zero as blocks leave; silence is silence, never a NaN.
  const double sum = std::max(0.0, mRunningSum[c].load(kRelaxed));
  const int window = std::max(1, mRmsWindow.load(kRelaxed));
  Levels l;
  // A constant 0.5 gives sum / window = 0.25, root 0.5, about -6.02 dB.
  l.rms = ToDb(std::sqrt(sum / window));
  double peak = 0.0;
  const int blocks = mPeakBlocks.load(kRelaxed);
  for (int i = 0; i < blocks; ++i) peak = std::max(peak, mPeakRing[c][i].load(kRelaxed));
  l.peak = ToDb(peak);
  // The held value can drop under a recent peak: with 1.0 at time 0 and 0.99 at 0.99 s, it is
  // about 0.983 at 1.05 s while 0.99 is still in the 100 ms window. The larger one is shown.
  l.hold = std::max(ToDb(mHeldPeak[c].load(kRelaxed)), l.peak);
  return l;
}

int KQRmsMeterControl::Scale::Y(double db, int bottom) const {
  // With 90 dB over 270 pixels and the bottom at -84 dB, 0 dB lies 84 * 270 / 90 = 252 pixels
  // above the bottom.
  return bottom - static_cast<int>((db - bottomDb) * barLength / rangeDb);
}

KQRmsMeterControl::Scale KQRmsMeterControl::GetScale() const {
  Scale s;
  s.topDb = 6.0 - 6.0 * mTopIndex.load(kRelaxed);
  s.rangeDb = (mSizeIndex.load(kRelaxed) + 2) * 6.0;
  s.bottomDb = s.topDb - s.rangeDb;
  s.barLength = mRECT.H() - 15;
  // Heights above 165 give up ten more pixels at the top for the read-out: 295 leaves 270 pixels
  // and 54 segments, 165 leaves 150 and 30.
  if (s.barLength > 150) {
    s.tall = true;
    s.barLength = mRECT.H() - 25;
  }
  s.segments = std::max(0, s.barLength / 5);
  return s;
}

double KQRmsMeterControl::HandleDb() const {
  const PlugParam* p = GetParam();
  return (p ? p->Value() : 0.0) + ProtectionGain();
}

Rect KQRmsMeterControl::HandleRect() const {
  const Scale s = GetScale();
  const double h = HandleDb();
  if (s.barLength <= 0 || h < s.bottomDb || h > s.topDb) return Rect();
  const int y = s.Y(h, mRECT.bottom);
  // y is the handle's top edge, so a level less than the handle's height above the bottom gives no
  // handle; at 270 pixels for 90 dB that is about the lowest 3.3 dB.
  if (y + kHandleHeight > mRECT.bottom) return Rect();
  return Rect(mRECT.left, y, mRECT.right - 1, y + kHandleHeight);
}

// ---- Drawing ----------------------------------------------------------------------------------------------

bool KQRmsMeterControl::Draw(IGraphics* g) {
  g->FillRect(mLook->background, mRECT);
  if (Bypassed()) return true;
  mText.size = 10;
  mText.color = mLook->main;
  const Scale s = GetScale();
  const int w = mRECT.W();
  const int top = mRECT.top, bottom = mRECT.bottom;
  const double segDb = s.segments > 0 ? s.rangeDb / s.segments : s.rangeDb;
  char text[32];

  for (int c = 0; c < kChannels; ++c) {
    const int colL = c == 0 ? mRECT.left : mRECT.right + 1 - w / 2;
    const int colR = c == 0 ? mRECT.left + w / 2 - 1 : mRECT.right;
    const Levels lv = ChannelLevels(c);
    if (s.tall) {
      DrawHoldReadOut(g, lv.hold, Rect(colL, top + 15, colR, top + 25));
    }
    for (int j = 0; j < s.segments; ++j) {
      const double v = s.bottomDb + j * segDb;
      // A held level above the scale lights the top segment, so it stays visible.
      const bool holds = (lv.hold >= v && lv.hold < v + segDb) || (j == s.segments - 1 && lv.hold >= v + segDb);
      Color col;
      if (holds || v <= lv.rms) {
        col = Brightened(SegmentBase(v), mLook->brightness, 1.0f, 255);
      } else if (v <= lv.peak) {
        col = Brightened(SegmentBase(v), mLook->brightness, 0.5f, 127);
      } else {
        col = Brightened(SegmentBase(v), mLook->brightness, 0.25f, 63);
      }
      const int segBottom = bottom - 5 * j;  // exclusive: the segment's rows are segBottom - 4 .. segBottom - 1
      g->FillRect(col, Rect(colL, segBottom - 4, colR, segBottom));
      const Color corner(255, col.R / 2, col.G / 2, col.B / 2);
      g->DrawPoint(corner, colL, segBottom - 4);
      g->DrawPoint(corner, colR - 1, segBottom - 4);
      g->DrawPoint(corner, colL, segBottom - 1);
      g->DrawPoint(corner, colR - 1, segBottom - 1);
    }
    Rect label(colL, top + (s.tall ? 35 : 25), colR, top + (s.tall ? 45 : 35));
    g->DrawText(mText, c == 0 ? "L" : "R", label);
    if (Overloaded(c)) g->FillRect(Color(255, 255, 50, 50), Rect(colL, top, colR, top + kOverloadBoxHeight));
    g->DrawRect(mLook->mainHalf, Rect(colL, top, colR - 1, top + kOverloadBoxHeight - 1));
  }

  if (!mHoverHandle && s.barLength > 250) {
    for (int v = -150; v <= 6; v += 6) {
      if (v <= s.bottomDb || v >= s.topDb) continue;
      const int y = s.Y(v, bottom);
      std::snprintf(text, sizeof(text), "%d", v);
      Rect r(mRECT.left, y + 2, mRECT.right, y + 12);
      g->DrawText(mText, text, r);
    }
  }

  const Rect handle = HandleRect();
  if (!handle.Empty()) {
    const bool reducing = ProtectionGain() != 0.0;
    const Color fill = reducing ? Color(255, 50, 25, 25) : Color(255, 25, 25, 25);
    const Blend add(kBlendAdd, IsGrayed() ? 0.25f : 1.0f);
    const int times = 1 + (mHoverHandle ? 1 : 0) + (mDragging ? 1 : 0);
    for (int i = 0; i < times; ++i) g->FillRect(fill, KQInner(handle), &add);
    if (mHoverHandle) {
      const PlugParam* p = GetParam();
      // The text shows the parameter alone, while the handle's position includes the protection's
      // gain.
      std::snprintf(text, sizeof(text), "%.1f", p ? p->Value() : 0.0);
      Rect r = handle;
      g->DrawText(mText, text, r);
    }
    g->DrawBevelRect(reducing ? Color(255, 255, 50, 50) : mLook->mainHalf, handle);
  }
  return true;
}

// One decimal at the meter's text size where it fits the column. Where it would run into the other column or past
// the meter's edge (loud material in a narrow meter): whole dB, then the font stepped down to 7 points, and at the
// last clipped to the column.
void KQRmsMeterControl::DrawHoldReadOut(IGraphics* g, double hold, Rect r) {
  constexpr int32_t kSmallestSize = 7;
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", hold);
  const auto fits = [&] {
    Rect m = r;
    g->MeasureText(mText, text, m);
    return m.W() <= r.W();
  };
  const int32_t size = mText.size;
  const uint8_t clip = mText.clip;
  if (!fits()) {
    const double whole = std::round(hold);
    std::snprintf(text, sizeof(text), "%.0f", whole == 0.0 ? 0.0 : whole);  // no "-0"
    while (!fits() && mText.size > kSmallestSize) --mText.size;
    if (!fits()) {
      // Clipped to the column's sides; the band is deepened so no descent is cut.
      mText.clip = 1;
      r.bottom += mText.size;
    }
  }
  g->DrawText(mText, text, r);
  // Draw goes on using mText for the labels, so the size and clip changed here are put back.
  mText.clip = clip;
  mText.size = size;
}

// ---- Mouse ------------------------------------------------------------------------------------------------

void KQRmsMeterControl::OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) {
  // The box is tested first, so a click there clears the overload and does not take hold of a
  // handle lying under it.
  if (y < mRECT.top + kOverloadBoxHeight) {
    const int c = x < mRECT.left + (mRECT.right - mRECT.left) / 2 ? 0 : 1;
    mOverload[c].store(0, kRelaxed);
    return;
  }
  if (mod.L && HandleRect().Contains(x, y)) mDragging = 1;
  if (mod.R) PromptValueEntry();
}

void KQRmsMeterControl::OnMouseDrag(int32_t, int32_t y, int32_t, int32_t, const MouseMod&) {
  if (!mDragging) return;
  PlugParam* p = GetParam();
  const Scale s = GetScale();
  if (!p || s.barLength <= 0) return;
  const int bottom = mRECT.bottom;
  // Limits the pointer to the lowest top edge the handle can have: with 270 pixels for 90 dB from
  // -84 dB, that is -84 + 10 * 90 / 270, about -80.7 dB.
  const double v = s.bottomDb + (bottom - std::min(bottom - kHandleHeight, y)) * s.rangeDb / s.barLength;
  SetValueFromUser(p->ToNormalized(std::clamp(v, p->GetMin(), p->GetMax())));
}

void KQRmsMeterControl::OnMouseUp(int32_t, int32_t, const MouseMod&) {
  mDragging = 0;
  MarkDirty(false);
}

void KQRmsMeterControl::OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod&) {
  // A negative mDefaultValue counts as no default, and the double click then does nothing.
  if (!HandleRect().Contains(x, y) || mDefaultValue < 0.0) return;
  mValue = mDefaultValue;
  MarkDirty(true);
}

void KQRmsMeterControl::OnMouseOver(int32_t x, int32_t y, const MouseMod&) {
  mHoverHandle = HandleRect().Contains(x, y) ? 1 : 0;
  MarkDirty(false);
}

void KQRmsMeterControl::OnMouseOut() {
  mHoverHandle = 0;
  MarkDirty(false);
}
