// The level meter: what it measures from the samples it is fed (RMS, peak, hold and fall, overload), its
// scale, its drawing, and the gain handle it offers.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>

#include "GuiFixture.h"
#include "gui/KQRmsMeterControl.h"
#include "tests/common/AllocationCounter.h"

namespace {

// A meter outside any editor, for what it measures.
std::unique_ptr<KQRmsMeterControl> BareMeter(int rate, const GuiLook* look) {
  auto meter = std::make_unique<KQRmsMeterControl>(nullptr, Rect(0, 0, 44, 400), -1, look, TextStyle());
  meter->SetSampleRate(rate);
  return meter;
}

void FeedSine(KQRmsMeterControl& m, int rate, double amplitude, double seconds, double hz = 1000.0) {
  const int n = static_cast<int>(rate * seconds);
  for (int i = 0; i < n; ++i) {
    const double x = amplitude * std::sin(2.0 * std::numbers::pi * hz * i / rate);
    m.AddSample(x, x);
  }
}

void FeedSilence(KQRmsMeterControl& m, int samples) {
  for (int i = 0; i < samples; ++i) m.AddSample(0.0, 0.0);
}

TEST(MeterLevels, FullScaleSineReadsMinusThreeRmsAndZeroPeakWithoutOverload) {
  GuiLook look;
  for (int rate : {44100, 48000, 96000, 192000}) {
    auto m = BareMeter(rate, &look);
    FeedSine(*m, rate, 1.0, 0.5);
    for (int c = 0; c < 2; ++c) {
      const auto lv = m->ChannelLevels(c);
      EXPECT_NEAR(lv.rms, -3.0103, 0.01) << rate;
      EXPECT_NEAR(lv.peak, 0.0, 0.01) << rate;
      EXPECT_NEAR(lv.hold, 0.0, 0.01) << rate;
      EXPECT_FALSE(m->Overloaded(c)) << rate;
    }
  }
}

TEST(MeterLevels, OverloadOnlyAboveFullScaleAndPerChannel) {
  GuiLook look;
  struct Case {
    double left, right;
    bool leftOver, rightOver;
  };
  const Case cases[] = {{1.0, -1.0, false, false}, {1.0001, 0.5, true, false}, {0.0, -1.0001, false, true}};
  for (const Case& c : cases) {
    auto m = BareMeter(44100, &look);
    m->AddSample(c.left, c.right);
    FeedSilence(*m, 9);  // completes the block
    EXPECT_EQ(m->Overloaded(0), c.leftOver) << c.left;
    EXPECT_EQ(m->Overloaded(1), c.rightOver) << c.right;
    // The flag stays with silence after it.
    FeedSilence(*m, 44100);
    EXPECT_EQ(m->Overloaded(0), c.leftOver) << c.left;
  }
}

TEST(MeterLevels, HeldPeakStaysOneSecondThenFallsToNothingInThreeMore) {
  GuiLook look;
  const int rate = 44100;
  auto m = BareMeter(rate, &look);
  m->AddSample(1.0, 0.5);
  FeedSilence(*m, rate - 2);  // the hold counter reaches one second on the next sample
  EXPECT_DOUBLE_EQ(m->ChannelLevels(0).hold, 0.0);
  EXPECT_NEAR(m->ChannelLevels(1).hold, -6.0206, 1e-3);
  FeedSilence(*m, rate * 3 / 2 + 1);  // half way down
  EXPECT_NEAR(m->ChannelLevels(0).hold, 20 * std::log10(0.5), 0.01);
  // The peak window is long gone; only the falling hold is left.
  EXPECT_TRUE(std::isinf(m->ChannelLevels(0).peak));
  FeedSilence(*m, rate * 3 / 2 + 2);
  EXPECT_TRUE(std::isinf(m->ChannelLevels(0).hold));
  EXPECT_TRUE(std::isinf(m->ChannelLevels(1).hold));
}

TEST(MeterLevels, BypassedAccumulatesNothing) {
  GuiLook look;
  auto m = BareMeter(44100, &look);
  m->SetBypassed(true);
  FeedSine(*m, 44100, 2.0, 0.2);
  const auto lv = m->ChannelLevels(0);
  EXPECT_TRUE(std::isinf(lv.rms) && std::isinf(lv.peak) && std::isinf(lv.hold));
  EXPECT_FALSE(m->Overloaded(0));
  m->SetBypassed(false);
  FeedSine(*m, 44100, 0.5, 0.4);
  EXPECT_NEAR(m->ChannelLevels(0).rms, -9.03, 0.01);
}

TEST(MeterLevels, RatesOutsideTheRingsAreBounded) {
  GuiLook look;
  struct Case {
    int rate;
    int window, blocks, peakBlocks;
  };
  const Case cases[] = {
      {44100, 13230, 1323, 441},
      {192000, 57600, 5760, 1920},
      {384000, 57600, 5760, 3840},    // the RMS window is cut to the ring: 150 ms
      {3000000, 57600, 5760, 19200},  // both rings full
      {40, 12, 1, 1},
      {0, 10, 1, 1},                  // as 1 Hz
  };
  for (const Case& c : cases) {
    auto m = BareMeter(c.rate, &look);
    EXPECT_EQ(m->RmsWindowSamples(), c.window) << c.rate;
    EXPECT_EQ(m->RmsBlocks(), c.blocks) << c.rate;
    EXPECT_EQ(m->PeakBlocks(), c.peakBlocks) << c.rate;
    // Both rings written round and wrapped (ASan watches their ends).
    const int rate = std::max(c.rate, 1);
    const int samples = 2 * std::max(c.window, 10 * c.peakBlocks) + 10;
    FeedSine(*m, rate, 1.0, static_cast<double>(samples) / rate, rate / 40.0);
    const auto lv = m->ChannelLevels(0);
    if (c.window >= 100) {
      EXPECT_NEAR(lv.rms, -3.01, 0.05) << c.rate;
    } else {
      EXPECT_TRUE(std::isfinite(lv.rms)) << c.rate;  // a window of one block sees part of a period
    }
    EXPECT_LE(lv.peak, 0.0) << c.rate;
  }
}

TEST(MeterLevels, ARunningSumRoundedBelowZeroReadsAsSilence) {
  GuiLook look;
  auto m = BareMeter(40, &look);  // a window of one block
  ASSERT_EQ(m->RmsBlocks(), 1);
  // 10 + 1e-17 - 10 rounds to 0, so the tiny block leaves -1e-17 behind when it goes.
  for (double x : {1.0, 1e-9, 0.0}) {
    for (int i = 0; i < 10; ++i) m->AddSample(x, x);
  }
  const auto lv = m->ChannelLevels(0);
  EXPECT_FALSE(std::isnan(lv.rms));
  EXPECT_TRUE(std::isinf(lv.rms) && lv.rms < 0);
}

TEST(MeterLevels, NewRateClearsEverything) {
  GuiLook look;
  auto m = BareMeter(44100, &look);
  FeedSine(*m, 44100, 1.5, 0.4);
  ASSERT_TRUE(m->Overloaded(0));
  m->SetSampleRate(96000);
  EXPECT_EQ(m->SampleRate(), 96000);
  EXPECT_EQ(m->RmsWindowSamples(), 28800);
  const auto lv = m->ChannelLevels(0);
  EXPECT_TRUE(std::isinf(lv.rms) && std::isinf(lv.peak) && std::isinf(lv.hold));
  EXPECT_FALSE(m->Overloaded(0));
}

TEST(MeterLevels, TheAudioThreadsCallsNeverAllocate) {
  GuiLook look;
  auto m = BareMeter(48000, &look);
  const long before = AllocationCount();
  {
    CountAllocations count;
    for (int i = 0; i < 48000; ++i) m->AddSample(std::sin(i * 0.01), std::cos(i * 0.01) * 1.2);
    m->SetProtectionGain(-3.0);
    m->SetBypassed(true);
    m->AddSample(1.0, 1.0);
    m->SetTopIndex(2);
    m->SetSizeIndex(5);
  }
  EXPECT_EQ(AllocationCount(), before);
}

TEST(MeterScale, FollowsTheTopAndSizeIndicesAndTheHeight) {
  GuiLook look;
  struct Case {
    int top, size, height;
    double topDb, bottomDb;
    int barLength, segments;
    bool tall;
  };
  const Case cases[] = {
      {0, 13, 400, 6, -84, 375, 75, true},
      {11, 0, 400, -60, -72, 375, 75, true},
      {3, 5, 170, -12, -54, 145, 29, true},
      {0, 13, 165, 6, -84, 150, 30, false},
      {0, 13, 15, 6, -84, 0, 0, false},
  };
  for (const Case& c : cases) {
    KQRmsMeterControl m(nullptr, Rect(10, 20, 54, 20 + c.height), -1, &look, TextStyle());
    m.SetTopIndex(c.top);
    m.SetSizeIndex(c.size);
    const auto s = m.GetScale();
    EXPECT_DOUBLE_EQ(s.topDb, c.topDb) << c.top << "/" << c.size;
    EXPECT_DOUBLE_EQ(s.bottomDb, c.bottomDb) << c.top << "/" << c.size;
    EXPECT_EQ(s.barLength, c.barLength) << c.height;
    EXPECT_EQ(s.segments, c.segments) << c.height;
    EXPECT_EQ(s.tall, c.tall) << c.height;
  }
}

// ---- In the editor ------------------------------------------------------------------------------------

class MeterTest : public GuiFixture {
 protected:
  KQRmsMeterControl* OpenWithMeter(const Rect& r) {
    Open(200, 460);
    Look()->SetBackgroundColor(12, 12, 12);
    meter = Add(new KQRmsMeterControl(plug.get(), r, kGuiGain, Look(), TextStyle("Tahoma", 12, Look()->main, kStyleBold)));
    meter->SetEntryDisabled(false);
    meter->SetSampleRate(48000);
    return meter;
  }
  // The colour of a segment standing for `v` dB at a share of brightness (1, 0.5 or 0.25) with its cap.
  static LICE_pixel Segment(double v, double share, int cap) {
    int r = 255, g = 75, b = 75;  // red at 0 dB and above
    if (v < 0.0 && v >= -6.0) {
      g = 255;  // yellow
    } else if (v < -6.0) {
      const double k = std::max(0.1, (v + 90.0) / 120.0 + 0.25);
      r = static_cast<int>(75 * k);
      g = static_cast<int>(255 * k);
      b = static_cast<int>(75 * k);
    }
    auto ch = [&](int x) { return std::min(cap, static_cast<int>(x * 0.7f * static_cast<float>(share))); };
    return LICE_RGBA(ch(r), ch(g), ch(b), 255);
  }
  // The middle of segment j of the left column.
  LICE_pixel SegmentAt(int j) {
    const Rect& r = meter->GetRECT();
    return editor->PixelAt(r.left + r.W() / 4, r.bottom - 5 * j - 2) | 0xFF000000u;
  }
  KQRmsMeterControl* meter = nullptr;
};

TEST_F(MeterTest, SegmentsShowRmsFullPeakHalfAndTheRestQuarter) {
  OpenWithMeter(Rect(20, 20, 64, 420));  // L = 375, 75 segments of 1.2 dB from -84 dB
  FeedSine(*meter, 48000, 0.5, 0.4);      // RMS -9.03 dB, peak -6.02 dB
  editor->Tick();
  const auto s = meter->GetScale();
  const double segDb = s.rangeDb / s.segments;
  auto segmentOf = [&](double db) { return static_cast<int>((db - s.bottomDb) / segDb); };
  auto levelOf = [&](int j) { return s.bottomDb + j * segDb; };
  struct Case {
    const char* what;
    double db;
    double share;
    int cap;
  };
  const Case cases[] = {
      {"below the RMS", -60.0, 1.0, 255},         {"just below the RMS", -9.1, 1.0, 255},
      {"between RMS and peak", -7.5, 0.5, 127},   {"holds the held peak", -6.02, 1.0, 255},
      {"above the held peak", -3.0, 0.25, 63},    {"over 0 dB", 3.0, 0.25, 63},
  };
  for (const Case& c : cases) {
    const int j = segmentOf(c.db);
    EXPECT_EQ(SegmentAt(j), Segment(levelOf(j), c.share, c.cap)) << c.what;
  }
  // The segments' corners are half of their colour; the row between two segments is background.
  const Rect& r = meter->GetRECT();
  const LICE_pixel full = Segment(levelOf(segmentOf(-60.0)), 1.0, 255);
  const int y = r.bottom - 5 * segmentOf(-60.0) - 1;
  EXPECT_EQ(editor->PixelAt(r.left, y) | 0xFF000000u,
            LICE_RGBA(LICE_GETR(full) / 2, LICE_GETG(full) / 2, LICE_GETB(full) / 2, 255));
  EXPECT_EQ(editor->PixelAt(r.left + 5, y - 4) | 0xFF000000u, LICE_RGBA(12, 12, 12, 255));
}

TEST_F(MeterTest, SilenceLeavesOnlyQuarterBrightSegments) {
  OpenWithMeter(Rect(20, 20, 64, 420));
  editor->Tick();
  const auto s = meter->GetScale();
  for (int j = 0; j < s.segments; j += 7) EXPECT_EQ(SegmentAt(j), Segment(s.bottomDb + j * s.rangeDb / s.segments, 0.25, 63)) << j;
}

TEST_F(MeterTest, BypassedShowsTheBackgroundOnly) {
  OpenWithMeter(Rect(20, 20, 64, 420));
  FeedSine(*meter, 48000, 1.5, 0.2);
  meter->SetBypassed(true);
  editor->Tick();
  const Rect& r = meter->GetRECT();
  const LICE_MemBitmap& picture = editor->Picture();
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) ASSERT_EQ(LICE_GetPixel(&picture, x, y) | 0xFF000000u, LICE_RGBA(12, 12, 12, 255));
}

// The frame does not clear under the meter, as its drawing covers the whole meter first: what lies beneath never
// shows through, playing, overloaded or bypassed.
TEST_F(MeterTest, TheMeterPaintsOverWhateverLiesBeneath) {
  OpenWithMeter(Rect(20, 20, 64, 420));
  FeedSine(*meter, 48000, 0.5, 1.5);
  IGraphics* graphics = plug->GetGUI();
  const Rect& r = meter->GetRECT();
  for (const bool bypassed : {false, true}) {
    meter->SetBypassed(bypassed);
    std::vector<LICE_pixel> pictures[2];
    const LICE_pixel beneath[2] = {LICE_RGBA(1, 2, 3, 4), LICE_RGBA(250, 240, 230, 255)};
    for (int i = 0; i < 2; ++i) {
      LICE_Clear(graphics->DrawLayer(), beneath[i]);
      meter->Draw(graphics);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) pictures[i].push_back(LICE_GetPixel(graphics->DrawLayer(), x, y));
    }
    EXPECT_EQ(pictures[0], pictures[1]) << "bypassed " << bypassed;
  }
}

TEST_F(MeterTest, OverloadBoxTurnsRedAndAClickClearsItsSideOnly) {
  OpenWithMeter(Rect(20, 20, 64, 420));
  FeedSine(*meter, 48000, 1.2, 0.05);
  editor->Tick();
  const LICE_pixel red = LICE_RGBA(255, 50, 50, 255);
  EXPECT_EQ(editor->PixelAt(25, 25) | 0xFF000000u, red);
  EXPECT_EQ(editor->PixelAt(55, 25) | 0xFF000000u, red);
  editor->Click(30, 22);
  editor->Tick();
  EXPECT_FALSE(meter->Overloaded(0));
  EXPECT_TRUE(meter->Overloaded(1));
  EXPECT_NE(editor->PixelAt(25, 25) | 0xFF000000u, red);
  EXPECT_EQ(editor->PixelAt(55, 25) | 0xFF000000u, red);
  EXPECT_DOUBLE_EQ(Value(kGuiGain), 0.0);  // a click on the box is no gain change
}

// Pixels of the look's main colour in rows [from, to) of the meter: only text is drawn in it.
int MainColourPixels(HeadlessEditor& e, const Rect& r, int from, int to, const Color& main) {
  const LICE_MemBitmap& picture = e.Picture();
  int n = 0;
  for (int y = from; y < to; ++y)
    for (int x = r.left; x < r.right; ++x) n += (LICE_GetPixel(&picture, x, y) | 0xFF000000u) == main.Pixel();
  return n;
}

TEST_F(MeterTest, ReadOutsOnlyWhenTallAndScaleLabelsOnlyAbove250Pixels) {
  struct Case {
    int height;
    bool readOut, labels;
  };
  const Case cases[] = {{170, true, false}, {165, false, false}, {280, true, true}, {270, true, false}};
  for (const Case& c : cases) {
    OpenWithMeter(Rect(20, 20, 64, 20 + c.height));
    FeedSine(*meter, 48000, 0.5, 0.2);
    editor->Tick();
    const Rect& r = meter->GetRECT();
    const Color& main = Look()->main;
    // The read-outs sit above the bars of a tall meter; a short meter's bars start there.
    if (c.readOut) {
      EXPECT_GT(MainColourPixels(*editor, r, r.top + 15, r.top + 25, main), 0) << c.height;
    }
    EXPECT_EQ(MainColourPixels(*editor, r, r.top + 50, r.bottom, main) > 0, c.labels) << c.height;
  }
}

// Loud material in a narrow meter: each read-out stays in its column (centred there, so one that ran into the
// other column would run past the meter's edge as well), and something is written in both.
TEST_F(MeterTest, HoldReadOutsStayInsideTheMeter) {
  struct Case {
    int width;
    double amplitude;  // 0: silence
  };
  const Case cases[] = {{44, 0.64}, {44, 0.0069}, {30, 0.64}, {30, 0.0069}, {22, 0.0069}, {14, 0.64}, {30, 0.0}};
  for (const Case& c : cases) {
    const Rect at(60, 20, 60 + c.width, 220);
    OpenWithMeter(at);
    if (c.amplitude > 0) FeedSine(*meter, 48000, c.amplitude, 0.2);
    editor->Tick();
    const std::string what = std::to_string(c.width) + " px, amplitude " + std::to_string(c.amplitude);
    int outside = 0, left = 0, right = 0;
    // One paint for the whole scan: PixelAt paints the editor on every call.
    const LICE_MemBitmap& picture = editor->Picture();
    const auto pixel = [&](int x, int y) { return LICE_GetPixel(&picture, x, y) | 0xFF000000u; };
    for (int y = at.top + 11; y < at.top + 35; ++y) {
      const LICE_pixel empty = pixel(2, y);
      const LICE_pixel back = pixel(at.left + 1, at.top + 12);
      for (int x = at.left - 30; x < at.right + 30; ++x) {
        const LICE_pixel p = pixel(x, y);
        if (x < at.left || x >= at.right) {
          outside += p != empty;
        } else if (y < at.top + 25) {
          (x < at.left + c.width / 2 ? left : right) += p != back;
        }
      }
    }
    EXPECT_EQ(outside, 0) << what;
    EXPECT_GT(left, 0) << what;
    EXPECT_GT(right, 0) << what;
  }
}

TEST_F(MeterTest, HandleSitsAtTheGainMovedByTheProtectionsReduction) {
  OpenWithMeter(Rect(20, 20, 64, 420));
  struct Case {
    double gain, protection;
    bool shown;
  };
  const Case cases[] = {{0, 0, true}, {0, -3, true}, {-20, -1.5, true}, {6, 0, true}, {-30, -60, false}};
  const auto s = meter->GetScale();
  for (const Case& c : cases) {
    plug->GetParam(kGuiGain)->Set(c.gain);
    meter->SetProtectionGain(c.protection);
    const Rect h = meter->HandleRect();
    ASSERT_EQ(!h.Empty(), c.shown) << c.gain << " " << c.protection;
    if (!c.shown) continue;
    EXPECT_EQ(h.top, s.Y(c.gain + c.protection, 420)) << c.gain << " " << c.protection;
    EXPECT_EQ(h.H(), 10);
    EXPECT_EQ(h.right, 63);
  }
  // Reducing: a red frame.
  plug->GetParam(kGuiGain)->Set(0.0);
  meter->SetProtectionGain(-3.0);
  editor->Tick();
  const Rect h = meter->HandleRect();
  const LICE_pixel edge = editor->PixelAt(h.left + 5, h.top) | 0xFF000000u;
  EXPECT_GT(LICE_GETR(edge), 200u);
  EXPECT_LT(LICE_GETG(edge), 80u);
}

TEST_F(MeterTest, DraggingTheHandleSetsGainAndADoubleClickResetsIt) {
  OpenWithMeter(Rect(20, 20, 64, 420));
  meter->SetProtectionGain(-2.0);
  const auto s = meter->GetScale();
  Rect h = meter->HandleRect();
  editor->MouseDown(40, h.top + 4);
  EXPECT_TRUE(meter->Dragging());
  const int y = 150;
  editor->MouseMove(40, y);
  const double expected = s.bottomDb + (420 - y) * s.rangeDb / s.barLength;
  EXPECT_NEAR(Value(kGuiGain), expected, 0.006);
  // Below the bars the handle stays 10 pixels above the bottom; the parameter's range holds too.
  editor->MouseMove(40, 500);
  EXPECT_NEAR(Value(kGuiGain), -30.0, 1e-9);
  editor->MouseUp(40, 500);
  EXPECT_FALSE(meter->Dragging());
  editor->MouseMove(40, 50);
  EXPECT_FALSE(meter->Dragging()) << "moving without the button drags nothing";
  EXPECT_NEAR(Value(kGuiGain), -30.0, 1e-9);
  EXPECT_EQ(host.log, (std::vector<std::string>{"begin 0", "end 0"}));

  h = meter->HandleRect();
  editor->Click(40, h.top + 3);
  editor->DoubleClick(40, h.top + 3);
  editor->MouseUp(40, h.top + 3);
  EXPECT_DOUBLE_EQ(Value(kGuiGain), 0.0);
  // Pressing elsewhere on the meter does not move the gain.
  editor->MouseDown(40, 100);
  editor->MouseMove(40, 200);
  editor->MouseUp(40, 200);
  EXPECT_DOUBLE_EQ(Value(kGuiGain), 0.0);
}

TEST_F(MeterTest, HoverOnTheHandleShowsTheGainInsteadOfTheScale) {
  OpenWithMeter(Rect(20, 20, 64, 420));
  plug->GetParam(kGuiGain)->Set(-12.5);
  const Rect h = meter->HandleRect();
  editor->MouseMove(40, h.top + 5);
  EXPECT_TRUE(meter->HoverOnHandle());
  editor->Tick();
  const Rect& r = meter->GetRECT();
  EXPECT_GT(MainColourPixels(*editor, r, h.top, h.bottom, Look()->main), 0);
  EXPECT_EQ(MainColourPixels(*editor, r, r.top + 50, h.top - 2, Look()->main), 0);
  editor->Leave();
  EXPECT_FALSE(meter->HoverOnHandle());
}

}  // namespace
