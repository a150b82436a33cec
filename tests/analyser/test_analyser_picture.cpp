// The analyser's 2D picture inside the plug-in: what each lane draws, when the grids, captions, read-out, banners
// and correlation meters show, and that nothing leaves the view or its lane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "PictureRig.h"
#include "vocab/FreezeAllFlag.h"

namespace {


int Count(const std::vector<std::string>& texts, const std::string& text) {
  return static_cast<int>(std::count(texts.begin(), texts.end(), text));
}

bool StartsWithAny(const std::vector<std::string>& texts, const std::string& prefix) {
  return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.rfind(prefix, 0) == 0; });
}

// Bars of the correlation meter: each begins with a segment in (250, 50, 50).
int Bars(const RecordingCanvas& canvas) {
  int n = 0;
  for (const DrawCall& c : canvas.Of("fill")) n += c.colour == Color(255, 250, 50, 50) ? 1 : 0;
  return n;
}

class AnalyserPictureTest : public ::testing::Test {
protected:
  void SetUp() override {
    Edit(*p.rig.plug, kAnalyserWindow, kRectangle);
    Edit(*p.rig.plug, kSmoothWidth, 0);
    Edit(*p.rig.plug, kFftAverage, 1);
    p.view.SetRECT(Rect(20, 30, 1020, 430));
  }
  PictureRig p;
};

TEST_F(AnalyserPictureTest, WhileBypassedOnlyTheBackgroundAndTheBanners) {
  Edit(*p.rig.plug, kBypass, 1);
  FreezeAllFlag::Toggle();
  const RecordingCanvas canvas = p.Frame();
  FreezeAllFlag::Toggle();
  ASSERT_EQ(canvas.calls.size(), 3u);
  EXPECT_EQ(canvas.calls[0].kind, "fill");
  EXPECT_EQ(canvas.calls[0].colour, p.rig.plug->Look().background);
  // Drawn twice, dark red, then light red one pixel up and left, above the view's bottom.
  EXPECT_EQ(canvas.calls[1].text, "FREEZE ALL");
  EXPECT_EQ(canvas.calls[1].colour, Color(255, 100, 0, 0));
  EXPECT_EQ(canvas.calls[2].colour, Color(255, 200, 100, 100));
  EXPECT_EQ(canvas.calls[1].x1, 40);
  EXPECT_EQ(canvas.calls[1].y1, 430 - 29);
  EXPECT_EQ(canvas.calls[2].x1, 39);
  EXPECT_EQ(canvas.calls[2].y1, 430 - 30);
}

TEST_F(AnalyserPictureTest, FrequencyLabelsNeedAViewEightHundredPixelsWide) {
  for (int width : {799, 800}) {
    p.view.SetRECT(Rect(0, 0, width, 400));
    const std::vector<std::string> texts = p.Frame().Texts();
    EXPECT_EQ(Count(texts, "1K"), width >= 800 ? 1 : 0) << width;
    EXPECT_EQ(Count(texts, "100"), width >= 800 ? 1 : 0) << width;
  }
}

TEST_F(AnalyserPictureTest, TheDbGridOnceAFrameAndCaptionsOnlyForStackedLanes) {
  PictureRig sender;
  Edit(*sender.rig.plug, kChannelSend, 17);
  ASSERT_TRUE(Channel(17).SetName("Bass"));
  sender.Feed(200.0, 0.5, 4096);
  Edit(*p.rig.plug, ReceiveSlotParamIndex(2, kReceiveChannelField), 17);
  Edit(*p.rig.plug, kSideChainHideOn, 0);
  p.Feed(kSineFrequency, 0.5, 4096);

  // Overlaid: three lanes share the view; the grid is drawn by the first, no lane is captioned.
  const std::vector<std::string> overlaid = p.Frame().Texts();
  EXPECT_EQ(Count(overlaid, "0 dB"), 2);  // left and right
  EXPECT_EQ(Count(overlaid, "-12 dB"), 2);
  EXPECT_FALSE(StartsWithAny(overlaid, "R2/17"));

  // Stacked, two channels: a caption per lane and band, no dB grid.
  Edit(*p.rig.plug, kParallelOn, 1);
  Edit(*p.rig.plug, kTwoChannelsOn, 1);
  const std::vector<std::string> stacked = p.Frame().Texts();
  EXPECT_EQ(Count(stacked, "0 dB"), 0);
  EXPECT_EQ(Count(stacked, "R2/17: Bass (L)"), 2);  // shadow and caption
  EXPECT_EQ(Count(stacked, "R2/17: Bass (R)"), 2);
  EXPECT_EQ(Count(stacked, "SC: - (L)"), 2);
  EXPECT_EQ(Count(stacked, "M: - (R)"), 2);
  // The slot's own name, when one is typed, wins over the channel's; mid/side names the bands M and S.
  Edit(*p.rig.plug, kMidSideOn, 1);
  EXPECT_EQ(Count(p.Frame().Texts(), "R2/17: Bass (S)"), 2);
  Edit(*sender.rig.plug, kChannelSend, 0);
}

TEST_F(AnalyserPictureTest, ShowPostSwitchesTheMainLanesInputCurve) {
  Edit(*p.rig.plug, kSendColor, 0x204080);  // red 128, green 64, blue 32
  p.Feed(kSineFrequency, 0.5);
  const Color base(255, 128, 64, 32);
  for (bool post : {true, false}) {
    Edit(*p.rig.plug, kShowPost, post ? 1 : 0);
    int input = 0, output = 0;
    for (const DrawCall& c : p.Frame().Of("line")) {
      // Spectrum segments run one column right; grid lines are vertical or horizontal.
      if (c.x2 - c.x1 != 1) continue;
      input += c.colour == base ? 1 : 0;
      output += c.colour != base ? 1 : 0;
    }
    EXPECT_EQ(input > 0, post);
    EXPECT_GT(output, 900) << "the output curve always";
  }
}

TEST_F(AnalyserPictureTest, TheReadOutShowsTheRowsGainAndTheColumnsLevelAndNote) {
  // 361 rows: the -18 … +18 dB range over 360 of them, 0 dB 180 rows above the bottom row.
  p.view.SetRECT(Rect(20, 30, 1020, 391));
  p.Feed(kSineFrequency, 1.0);
  // The pointer on the sine's column, on the 0 dB row.
  int32_t column = 0;
  double frequency = 0.0;
  p.view.AnalyseFrame(1000, false, [&](const AnalyserFrame& f) {
    double loudest = 0.0;
    for (int32_t s = 0; s < f.spectrumCount; ++s) {
      if (!f.spectra[s].output) continue;
      for (int32_t c = 0; c < f.columns; ++c) {
        if (f.spectra[s].values[c] > loudest) {
          loudest = f.spectra[s].values[c];
          column = c;
          frequency = f.frequencies[c];
        }
      }
    }
  });
  p.view.OnFrameTick(25);
  const int32_t x = 20 + column;
  p.view.OnMouseOver(x, 390 - 180, MouseMod());
  const RecordingCanvas canvas = p.Draw();
  // A full-scale sine reads as its curve shows it: -6.02 dB, 50 % of full scale.
  EXPECT_TRUE(canvas.HasText("0.00 dB / 100.00 % (-6.02 dB / 50.00 %)")) << testing::PrintToString(canvas.Texts());
  char note[32];
  std::snprintf(note, sizeof note, "%.2f Hz / B5 +", frequency);
  EXPECT_TRUE(StartsWithAny(canvas.Texts(), note)) << note;
  // The cross-hair through the pointer, in three quarters of the view colour.
  const Color crossHair = p.rig.plug->Look().viewThreeQuarters;
  int vertical = 0, horizontal = 0;
  for (const DrawCall& c : canvas.Of("line")) {
    if (c.colour != crossHair) continue;
    vertical += c.x1 == x && c.x2 == x && c.y1 == 30 && c.y2 == 390 ? 1 : 0;
    horizontal += c.y1 == 210 && c.y2 == 210 && c.x1 == 20 && c.x2 == 1019 ? 1 : 0;
  }
  EXPECT_EQ(vertical, 1);
  EXPECT_EQ(horizontal, 1);
  // Out of the view: no read-out.
  p.view.OnMouseOut();
  EXPECT_FALSE(StartsWithAny(p.Draw().Texts(), "1000.98 Hz"));
}

TEST_F(AnalyserPictureTest, CorrelationMetersFollowTheLanes) {
  Edit(*p.rig.plug, kSideChainHideOn, 0);
  p.Feed(kSineFrequency, 0.5, 4096);
  EXPECT_EQ(Bars(p.Frame()), 0) << "the correlator is off";
  Edit(*p.rig.plug, kCorrelator, 1);
  EXPECT_EQ(Bars(p.Frame()), 1) << "overlaid lanes: the main lane's meter alone";
  Edit(*p.rig.plug, kParallelOn, 1);
  EXPECT_EQ(Bars(p.Frame()), 2) << "stacked: one per lane";
  Edit(*p.rig.plug, kSendHideOn, 1);
  EXPECT_EQ(Bars(p.Frame()), 1) << "a hidden main lane has none";
  Edit(*p.rig.plug, kSendHideOn, 0);
  p.graphics->Resize(1024, 349);
  EXPECT_EQ(Bars(p.Frame()), 0) << "an editor 349 pixels high shows none";
  p.graphics->Resize(1024, 350);
  EXPECT_EQ(Bars(p.Frame()), 2);
}

// Every lane kind, fill, curve, handle, box, meter and the pointer at the view's corners, at sizes down to lanes a
// few pixels high, in a layer whose pixels outside the view must stay as they were.
TEST_F(AnalyserPictureTest, NothingIsDrawnOutsideTheView) {
  PictureRig sender;
  Edit(*sender.rig.plug, kChannelSend, 23);
  sender.rig.AddFilter(kBand, 12000.0, 30.0);
  sender.rig.AddFilter(kLowCut, 15.0);
  sender.SwitchBanks();
  sender.Feed(3000.0, 0.9, 4096);
  Edit(*p.rig.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 23);
  Edit(*p.rig.plug, ReceiveSlotParamIndex(4, kReceiveChannelField), 23);
  for (int index : {kSideChainHideOn, kCorrelator, kFilledOn, kExternFill, kFilterInfoOn, kAudioMuteOn, kPhaseOn,
                    kMonoOn, kSwapLROn}) {
    Edit(*p.rig.plug, index, 1);
  }
  Edit(*p.rig.plug, kOutputGain, -3);
  Edit(*p.rig.plug, kMixPan, 100);
  p.rig.AddFilter(kLowShelf, 12.0, 30.0);     // below the view, above the range
  p.rig.AddFilter(kHighShelf, 21000.0, -40.0);
  p.rig.AddFilter(kNotch, 1000.0, 0.0, 2.0, 2, kButterworth, kRightSide);
  p.SwitchBanks();
  p.Feed(kSineFrequency, 1.0, 4096);
  LICE_IBitmap* layer = p.graphics->DrawLayer();
  constexpr LICE_pixel kOutside = LICE_RGBA(1, 2, 3, 4);
  struct Case {
    Rect view;
    bool parallel, twoChannels;
    double verticalBottom = 40.0;
  };
  const Case cases[] = {
      {Rect(30, 40, 990, 560), false, false}, {Rect(30, 40, 990, 560), true, true},
      {Rect(50, 60, 400, 200), true, true},   {Rect(50, 60, 52, 90), true, true},
      {Rect(10, 10, 700, 41), true, false},   {Rect(100, 100, 900, 110), false, true},
      // Ranges whose top end (18 dB) falls on a dB grid line that the arithmetic puts a hair above the view; the
      // first is where a click on the lower zoom fader of the default editor leaves it.
      {Rect(43, 28, 967, 437), false, false, 600.0 / 43.0}, {Rect(43, 28, 967, 437), false, false, 0.42},
      {Rect(20, 30, 1020, 429), false, false, 0.95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view.left << "," << c.view.top << " " << c.view.W() << "x" << c.view.H()
                                    << (c.parallel ? " stacked" : "") << (c.twoChannels ? " two channels" : "")
                                    << " vertical bottom " << c.verticalBottom);
    Edit(*p.rig.plug, kParallelOn, c.parallel ? 1 : 0);
    Edit(*p.rig.plug, kTwoChannelsOn, c.twoChannels ? 1 : 0);
    Edit(*p.rig.plug, kVerticalBottom, c.verticalBottom);
    p.view.SetRECT(c.view);
    p.view.OnFrameTick(25);
    for (const auto& [x, y] : {std::pair{c.view.left, c.view.top}, std::pair{c.view.right - 1, c.view.bottom - 1},
                               std::pair{(c.view.left + c.view.right) / 2, c.view.bottom - 2}}) {
      p.view.OnMouseOver(x, y, MouseMod());
      LICE_Clear(layer, kOutside);
      const RecordingCanvas canvas = p.Draw();
      EXPECT_GT(canvas.calls.size(), 5u);
      for (int py = 0; py < layer->getHeight(); ++py) {
        for (int px = 0; px < layer->getWidth(); ++px) {
          if (c.view.Contains(px, py)) continue;
          ASSERT_EQ(LICE_GetPixel(layer, px, py), kOutside) << "pixel " << px << "," << py;
        }
      }
    }
  }
  Edit(*sender.rig.plug, kChannelSend, 0);
}

TEST_F(AnalyserPictureTest, TheViewFillsAWindowOfTheLargestSize) {
  // Display mode 2 gives the analyser the whole window (without the meter): 5120 pixels, 5121 columns.
  Edit(*p.rig.plug, kDisplayMode, 2);
  Edit(*p.rig.plug, kShowRmsMeter, 0);
  p.graphics->Resize(5120, 2880);
  ASSERT_EQ(p.view.GetRECT(), Rect(0, 0, 5120, 2880));
  p.rig.AddFilter(kHighShelf, 20000.0, 6.0);
  p.SwitchBanks();
  p.Feed(kSineFrequency, 0.5, 4096);
  const RecordingCanvas canvas = p.Frame();
  float rightmost = 0;
  for (const DrawCall& c : canvas.Of("line")) rightmost = std::max(rightmost, std::max(c.x1, c.x2));
  EXPECT_EQ(rightmost, 5119.0f) << "the spectrum reaches the last pixel column, and no further";
  ASSERT_EQ(p.view.OwnHandleCount(), 1);
  const FilterHandle& handle = p.view.OwnHandles()[0];
  EXPECT_TRUE(handle.shown[0]);
  EXPECT_EQ(handle.rect[0].left, 5120 - 16 - 15) << "the handle of a filter at the top end, held inside";
}

}  // namespace
