#pragma once
// The output level meter: two segmented bars (left and right) showing the RMS of the last 300 ms at full
// brightness, the peak of the last 100 ms at half brightness and a held peak that stays one second and then
// falls; an overload box per channel, numeric read-outs and a dB scale. It is also the fader of "Gain": a
// handle on the scale at the gain, moved further by the gain protection's present reduction.
//
// Threads: AddSample and SetProtectionGain run on the audio thread and take no lock and allocate nothing;
// every value they share with the drawing is a relaxed atomic, read and written whole (a frame may mix values
// of adjacent blocks). SetSampleRate runs on the host's thread while the plug-in is not processing. The
// setters of the parameter mirrors may run on any thread. Everything else runs on the editor's thread.
#include <array>
#include <atomic>
#include <cstdint>

#include "framework/graphics/IControl.h"

class GuiLook;

class KQRmsMeterControl : public IControl {
 public:
  static constexpr int kChannels = 2;
  static constexpr int kBlockSamples = 10;
  // 300 ms up to 192 kHz; above it the window is cut to what the ring holds.
  static constexpr int kMaxRmsBlocks = 5760;
  static constexpr int kMaxPeakBlocks = 19200;
  static constexpr int kOverloadBoxHeight = 10;
  static constexpr int kHandleHeight = 10;

  // Bound to `gainParam` ("Gain"), with no blend; the text style is copied.
  KQRmsMeterControl(IPlugBase* plug, const Rect& rect, int gainParam, const GuiLook* look, const TextStyle& style);

  // ---- Audio thread: no lock, no allocation, constant time --------------------------------------------
  // One output frame (the left sample twice for a mono output).
  void AddSample(double left, double right);
  // The gain protection's present gain in dB (0 or negative), once per block.
  void SetProtectionGain(double db) { mProtectionGain.store(db, std::memory_order_relaxed); }

  // ---- Host thread, while not processing ---------------------------------------------------------------
  // New window lengths from the rate; rings, accumulators, overloads and held peaks cleared. Rates below 1 Hz
  // count as 1 Hz.
  void SetSampleRate(int rate);

  // ---- Mirrors of parameters (any thread) -------------------------------------------------------------
  void SetBypassed(bool on) { mBypassed.store(on ? 1 : 0, std::memory_order_relaxed); }
  void SetTopIndex(int index) { mTopIndex.store(index, std::memory_order_relaxed); }
  void SetSizeIndex(int index) { mSizeIndex.store(index, std::memory_order_relaxed); }

  // ---- Editor thread -----------------------------------------------------------------------------------
  void OnMouseDown(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseUp(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseDrag(int32_t x, int32_t y, int32_t dx, int32_t dy, const MouseMod& mod) override;
  void OnMouseDoubleClick(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOver(int32_t x, int32_t y, const MouseMod& mod) override;
  void OnMouseOut() override;
  bool Draw(IGraphics* graphics) override;
  // Every drawing starts with the background over the whole control.
  bool PaintsOver() const override { return true; }
  // Drawn on every frame.
  bool IsDirty() const override { return true; }

  // The scale and the bars as the present size and scale parameters give them.
  struct Scale {
    double topDb = 6.0, rangeDb = 90.0, bottomDb = -84.0;
    int barLength = 0;  // L: pixels from the bottom the bars may use
    int segments = 0;
    bool tall = false;  // room for the numeric read-outs
    // y of a level, truncated toward zero.
    int Y(double db, int bottom) const;
  };
  Scale GetScale() const;
  // The gain handle: empty when the gain lies outside the scale or the handle would end below the meter.
  Rect HandleRect() const;

  // Levels of one channel in dB, as the drawing reads them (minus infinity for silence).
  struct Levels {
    double rms, peak, hold;
  };
  Levels ChannelLevels(int channel) const;
  bool Overloaded(int channel) const { return mOverload[channel].load(std::memory_order_relaxed) != 0; }
  int SampleRate() const { return mSampleRate; }
  int RmsWindowSamples() const { return mRmsWindow.load(std::memory_order_relaxed); }
  int RmsBlocks() const { return mRmsBlocks; }
  int PeakBlocks() const { return mPeakBlocks.load(std::memory_order_relaxed); }
  bool Bypassed() const { return mBypassed.load(std::memory_order_relaxed) != 0; }
  bool Dragging() const { return mDragging != 0; }
  bool HoverOnHandle() const { return mHoverHandle != 0; }

 private:
  // Running state of one channel that only the audio thread (and SetSampleRate) touches.
  struct Accumulator {
    double blockSum = 0.0;   // squares of the running block
    double blockPeak = 0.0;  // largest magnitude of the running block
    int count = 0;           // samples in the running block
    int rmsPos = 0;
    int peakPos = 0;
    double held = 0.0;       // the held peak (published in mHeldPeak)
    int falling = 0;
    int holdCounter = 0;
  };
  void AddChannel(int c, double x);
  // Editor thread, inside Draw: the held level's read-out in the column r (no allocation).
  void DrawHoldReadOut(IGraphics* g, double hold, Rect r);
  // "Gain" in dB plus the protection's present gain.
  double HandleDb() const;
  double ProtectionGain() const { return mProtectionGain.load(std::memory_order_relaxed); }

  const GuiLook* mLook;
  uint8_t mHoverHandle = 0;
  int mSampleRate = 44100;
  int mHoldSamples = 44100;
  double mFallStep = 0.0;
  int mRmsBlocks = 0;
  std::atomic<int> mRmsWindow{0};
  std::atomic<int> mPeakBlocks{0};
  std::array<Accumulator, kChannels> mAcc{};
  std::array<std::atomic<double>, kChannels> mRunningSum{};
  std::array<std::atomic<double>, kChannels> mHeldPeak{};
  std::array<std::atomic<uint8_t>, kChannels> mOverload{};
  std::array<std::array<std::atomic<double>, kMaxRmsBlocks>, kChannels> mRmsRing{};
  std::array<std::array<std::atomic<double>, kMaxPeakBlocks>, kChannels> mPeakRing{};
  uint8_t mDragging = 0;
  std::atomic<double> mProtectionGain{0.0};
  std::atomic<uint8_t> mBypassed{0};
  std::atomic<int> mTopIndex{0};
  std::atomic<int> mSizeIndex{13};
};
