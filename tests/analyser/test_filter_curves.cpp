// The filter curves and handles: the dB range and where values and gains land in a band, where a handle goes, the
// response of published filters; then in the plug-in: curve colours per band, how far a curve reaches, handle
// frames and weights, the copy of the filter list the frame draws from, and the limit on received handles.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "PictureRig.h"
#include "analyser/FilterCurves.h"
#include "analyser/SpectrumMath.h"

namespace {

TEST(VerticalDbRangeTest, FromTheTwoFaders) {
  struct Case {
    double top, bottom, low, high;
  };
  const Case cases[] = {
      {60, 40, -18, 18},   // the defaults
      {40, 60, -18, 18},   // swapped
      {100, 0, -90, 90},   // everything
      {50, 50, 0, 1.8},    // equal: the top pulled up by 1 %
      {100, 100, 88.2, 90},  // equal at the top: the bottom pulled down
  };
  for (const Case& c : cases) {
    const DbRange r = VerticalDbRange(c.top, c.bottom);
    EXPECT_NEAR(r.low, c.low, 1e-9) << c.top << " " << c.bottom;
    EXPECT_NEAR(r.high, c.high, 1e-9) << c.top << " " << c.bottom;
  }
}

TEST(CurveRowsTest, ValuesAndGainsInEachBand) {
  const DbRange range = VerticalDbRange(60, 40);  // -18 … +18 dB
  const Rect lane(0, 100, 10, 201);                // rows 100 … 200
  const auto value = [](double db) { return (db + 90.0) / 90.0 * 0.5; };
  struct Case {
    int band;
    double db, row;
  };
  const Case cases[] = {
      {2, 0, 150},  {2, 18, 100}, {2, -18, 200}, {2, 40, 100}, {2, -60, 200},
      {0, 0, 125},  {0, 18, 100}, {0, -18, 150},  // the upper half
      {1, 0, 175},  {1, 18, 150}, {1, -18, 200},  // the lower half
  };
  for (const Case& c : cases) EXPECT_NEAR(CurveRow(value(c.db), range, c.band, lane), c.row, 1e-9) << c.band << " " << c.db;
  EXPECT_NEAR(ZeroDbRow(range, 2, lane), 150, 1e-9);
  EXPECT_NEAR(ZeroDbRow(range, 0, lane), 125, 1e-9);
  // The 0 dB row is the band's bottom when the range lies above 0 dB, its top when below.
  EXPECT_NEAR(ZeroDbRow(VerticalDbRange(100, 60), 2, lane), 200, 1e-9);
  EXPECT_NEAR(ZeroDbRow(VerticalDbRange(40, 0), 2, lane), 100, 1e-9);

  EXPECT_EQ(GainBand(lane, 0).top, 100);
  EXPECT_EQ(GainBand(lane, 0).bottom, 150);
  EXPECT_EQ(GainBand(lane, 1).top, 150);
  EXPECT_EQ(GainBand(lane, 1).bottom, 200);
  EXPECT_EQ(GainBand(lane, 2).top, 100);
  EXPECT_EQ(GainBand(lane, 2).bottom, 200);
}

TEST(PlaceHandleTest, WhereHandlesGoAndWhenTheyArePulledInside) {
  // A view zoomed to 1 kHz … 10 kHz over columns 0 … 1000.
  std::vector<double> frequencies(1001);
  for (int j = 0; j <= 1000; ++j) frequencies[j] = 1000.0 * std::pow(10.0, j / 1000.0);
  const DbRange range = VerticalDbRange(60, 40);
  const BandRows band{100, 300};
  struct Case {
    const char* what;
    double frequency, gain;
    BandRows rows;
    int x, y;
    bool clamped;
  };
  const Case cases[] = {
      {"inside", 3162.3, 9.0, band, 501, 150, false},
      {"below the view", 100.0, 0.0, band, 15, 200, true},
      {"above the view", 20000.0, 0.0, band, 1000 - 16, 200, true},
      {"near the left edge", 1010.0, 0.0, band, 15, 200, true},
      {"above the range", 3162.3, 30.0, band, 501, 115, true},
      {"below the range", 3162.3, -30.0, band, 501, 300 - 16, true},
      {"a band too low for the margins", 3162.3, 18.0, BandRows{100, 120}, 501, 110, true},
  };
  for (const Case& c : cases) {
    const HandlePlace p = PlaceHandle(frequencies.data(), 1001, 0, 1000, c.rows, range, c.frequency, c.gain);
    EXPECT_EQ(p.x, c.x) << c.what;
    EXPECT_EQ(p.y, c.y) << c.what;
    EXPECT_EQ(p.clamped, c.clamped) << c.what;
  }
  // A NOTCH sits on the 0 dB row whatever its gain; a shelf shows its gain.
  EXPECT_EQ(HandleGain(kNotch, 12.0), 0.0);
  EXPECT_EQ(HandleGain(kLowCut, -6.0), 0.0);
  EXPECT_EQ(HandleGain(kHighShelf, -6.0), -6.0);
  EXPECT_EQ(HandleGain(kBand, 3.0), 3.0);
}

ChannelFilter Published(double b0, int channel = kBothChannels, bool enabled = true) {
  ChannelFilter f;
  f.enabled = enabled ? 1 : 0;
  f.channel = channel;
  f.stageCount = 1;
  f.stages[0][2] = b0;  // a1, a2, b0, b1, b2
  return f;
}

TEST(RemoteFilterMagnitudeTest, PublishedStagesPerBand) {
  const ChannelFilter both = Published(0.5), left = Published(0.25, kLeftMid), off = Published(0.1, kBothChannels, false);
  const ChannelFilter list[] = {both, left, off};
  EXPECT_EQ(RemoteFilterMagnitude(list, 0, 2, 0.1), 1.0) << "no filters: 0 dB";
  EXPECT_NEAR(RemoteFilterMagnitude(list, 3, 0, 0.1), 0.125, 1e-12) << "both channels and left, not the disabled";
  EXPECT_NEAR(RemoteFilterMagnitude(list, 3, 1, 0.1), 0.5, 1e-12);
  EXPECT_NEAR(RemoteFilterMagnitude(list, 3, 2, 0.1), 0.5, 1e-12);
  // A one-pole low-pass: (1 - a)/(1 - a·z^-1), 1 at 0 Hz and (1 - a)/(1 + a) at half the rate.
  ChannelFilter pole = Published(0.2);
  pole.stages[0][0] = -0.8;
  EXPECT_NEAR(RemoteFilterMagnitude(&pole, 1, 2, 0.0), 1.0, 1e-12);
  EXPECT_NEAR(RemoteFilterMagnitude(&pole, 1, 2, 0.5), 0.2 / 1.8, 1e-12);
  ChannelFilter broken = Published(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(RemoteFilterMagnitude(&broken, 1, 2, 0.1), 0.0) << "not a number: 0";
  // A hundred steep filters of twenty stages each stay a number.
  std::vector<ChannelFilter> steep(100, Published(1e-3));
  for (ChannelFilter& f : steep) {
    f.stageCount = 20;
    for (int s = 0; s < 20; ++s) f.stages[s][2] = 1e-3;
  }
  EXPECT_TRUE(std::isfinite(RemoteFilterMagnitude(steep.data(), 100, 2, 0.1)));
}

// ---- In the plug-in ------------------------------------------------------------------------------------------

class FilterPictureTest : public ::testing::Test {
protected:
  void SetUp() override { p.view.SetRECT(Rect(0, 0, 1000, 400)); }
  // The colours of the thick lines (the own curves) of a frame.
  std::vector<Color> CurveColours() {
    std::vector<Color> colours;
    for (const DrawCall& c : p.Frame().Of("thick")) {
      if (colours.empty() || colours.back() != c.colour) colours.push_back(c.colour);
    }
    return colours;
  }
  PictureRig p;
};

TEST_F(FilterPictureTest, CurveColoursPerBand) {
  EXPECT_TRUE(CurveColours().empty()) << "an empty filter list draws no curve";
  p.rig.AddFilter(kBand, 1000.0, 6.0);
  p.SwitchBanks();
  Edit(*p.rig.plug, kSendColor, 0x204080);
  const Color main(255, 128, 64, 32), green(255, 100, 255, 100), red(255, 255, 100, 100), yellow(255, 255, 255, 100),
      blue(255, 100, 100, 255);
  // One lane: both channels' curves in the lane's colour.
  EXPECT_EQ(CurveColours(), (std::vector<Color>{main}));
  Edit(*p.rig.plug, kTwoChannelsOn, 1);
  EXPECT_EQ(CurveColours(), (std::vector<Color>{green, red}));
  Edit(*p.rig.plug, kMidSideOn, 1);
  EXPECT_EQ(CurveColours(), (std::vector<Color>{yellow, blue}));
  // Hidden curves, or a hidden main lane: none.
  p.view.SetShowFilterCurves(false);
  EXPECT_TRUE(CurveColours().empty());
  p.view.SetShowFilterCurves(true);
  Edit(*p.rig.plug, kSideChainHideOn, 0);
  Edit(*p.rig.plug, kSendHideOn, 1);
  EXPECT_TRUE(CurveColours().empty());
}

// The hover circle sits on the curve of the band under the pointer only: in two-channel display the upper band's
// curve (green) or the lower band's (red), in one lane both channels' curves.
TEST_F(FilterPictureTest, TheHoverCircleMarksTheCurveOfTheBandUnderThePointer) {
  p.rig.AddFilter(kBand, 1000.0, 6.0);
  p.SwitchBanks();
  Edit(*p.rig.plug, kSendColor, 0x204080);
  const Color green(255, 100, 255, 100), red(255, 255, 100, 100), main(255, 128, 64, 32);
  const struct {
    const char* where;
    bool twoChannels;
    int y;
    int green, red, main;
  } kCases[] = {
      {"upper band", true, 60, 1, 0, 0},
      {"lower band", true, 340, 0, 1, 0},
      {"one lane", false, 200, 0, 0, 2},
  };
  for (const auto& c : kCases) {
    Edit(*p.rig.plug, kTwoChannelsOn, c.twoChannels ? 1 : 0);
    p.view.OnMouseOver(500, c.y, MouseMod());
    const std::vector<DrawCall> circles = p.Frame().Of("circle");
    const auto count = [&](const Color& colour) {
      return std::count_if(circles.begin(), circles.end(), [&](const DrawCall& d) { return d.colour == colour; });
    };
    EXPECT_EQ(count(green), c.green) << c.where;
    EXPECT_EQ(count(red), c.red) << c.where;
    EXPECT_EQ(count(main), c.main) << c.where;
  }
}

TEST_F(FilterPictureTest, TheCurveFollowsTheBankAndTheView) {
  p.rig.AddFilter(kBand, 1000.0, 12.0, 1.0);
  p.SwitchBanks();
  const auto peakRow = [&] {
    float top = 1e9f;
    for (const DrawCall& c : p.Frame().Of("thick")) top = std::min(top, std::min(c.y1, c.y2));
    return top;
  };
  const float before = peakRow();
  {
    IPlugBase::LockGuard lock(p.rig.plug->Mutex());
    p.rig.plug->Engine().GetFilter(0)->SetGain(-12.0);
  }
  EXPECT_EQ(peakRow(), before) << "still the running bank's curve";
  p.SwitchBanks();
  EXPECT_GT(peakRow(), before + 50) << "the new bank's";
  // A taller view: recomputed for its columns and rows.
  p.view.SetRECT(Rect(0, 0, 600, 800));
  EXPECT_GT(peakRow(), 2 * before + 50);
}

TEST_F(FilterPictureTest, HandleFramesWeightsAndMarks) {
  Edit(*p.rig.plug, kSendColor, 0x204080);
  p.rig.AddFilter(kBand, 1000.0, 6.0);                                           // both channels
  p.rig.AddFilter(kLowShelf, 300.0, -6.0, 1.0, 2, kButterworth, kLeftMid);       // left
  p.rig.AddFilter(kNotch, 5000.0, 0.0, 2.0, 2, kButterworth, kRightSide);        // right
  {
    IPlugBase::LockGuard lock(p.rig.plug->Mutex());
    AudioProcessor& engine = p.rig.plug->Engine();
    engine.GetFilter(0)->selected = 1;
    engine.GetFilter(1)->enabled = 0;
    engine.GetFilter(2)->locked = 1;
  }
  p.SwitchBanks();
  const RecordingCanvas canvas = p.Frame();
  const std::vector<DrawCall> bitmaps = canvas.Of("bitmap");
  ASSERT_EQ(bitmaps.size(), 3u);
  // Frames from 1: both channels 1 (selected: 6), left 2, right 3.
  EXPECT_EQ(bitmaps[0].frame, 6);
  EXPECT_EQ(bitmaps[1].frame, 2);
  EXPECT_EQ(bitmaps[2].frame, 3);
  EXPECT_FLOAT_EQ(bitmaps[0].weight, 0.8f);
  EXPECT_FLOAT_EQ(bitmaps[1].weight, 0.5f) << "disabled";
  EXPECT_FLOAT_EQ(bitmaps[2].weight, 0.8f);
  // The notch on the 0 dB row (half-way down rows 0 … 397 of a 400-row view), its box 29 pixels square.
  EXPECT_NEAR(bitmaps[2].y1 + 14, 198.5, 0.5);
  EXPECT_EQ(bitmaps[2].y2 - bitmaps[2].y1, 29);
  EXPECT_TRUE(canvas.HasText("BA"));
  EXPECT_TRUE(canvas.HasText("LS"));
  EXPECT_TRUE(canvas.HasText("NT"));
  // The lock's two bars above and below the label; the selected handle's two circling dots.
  int bars = 0;
  for (const DrawCall& c : canvas.Of("line")) bars += c.y1 == c.y2 && c.x2 - c.x1 == 11 ? 1 : 0;
  EXPECT_EQ(bars, 2);
  int dots = 0;
  for (const DrawCall& c : canvas.Of("disc")) dots += c.x2 == 3.0f && c.colour == Color(255, 128, 64, 32) ? 1 : 0;
  EXPECT_EQ(dots, 2);
  // Mid/side shows the mid and side frames.
  Edit(*p.rig.plug, kMidSideOn, 1);
  const std::vector<DrawCall> ms = p.Frame().Of("bitmap");
  EXPECT_EQ(ms[1].frame, 4);
  EXPECT_EQ(ms[2].frame, 5);
}

TEST_F(FilterPictureTest, HandlesOfMidiMappedFiltersCarryAMark) {
  PictureRig sender;
  Edit(*sender.rig.plug, kChannelSend, 33);
  sender.rig.AddFilter(kBand, 5000.0, 6.0);
  sender.rig.AddFilter(kBand, 8000.0, -6.0);
  sender.SwitchBanks();
  Edit(*p.rig.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 33);
  Edit(*p.rig.plug, ReceiveSlotParamIndex(1, kReceiveColorField), 0x0000FF);  // red
  Edit(*p.rig.plug, kSendColor, 0x204080);
  p.rig.AddFilter(kBand, 200.0, 6.0);
  p.rig.AddFilter(kBand, 1000.0, -6.0);
  p.SwitchBanks();
  const auto idOf = [](PictureRig& r, int index) {
    IPlugBase::LockGuard lock(r.rig.plug->Mutex());
    Guid id{};
    const FilterId& f = r.rig.plug->Engine().GetFilter(index)->identifier;
    std::copy(std::begin(f.bytes), std::end(f.bytes), id.begin());
    return id;
  };
  // Mapped in use: the own filter 1 and the received filter 0; a mapping not in use marks nothing.
  MidiMapping mappings[3];
  mappings[0] = {1, 0, idOf(p, 1), 1, 7};
  mappings[1] = {0, 0, idOf(p, 0), 1, 8};
  mappings[2] = {1, 0, idOf(sender, 0), 2, 9};
  p.view.SetMidiMappings(mappings, 3);
  const RecordingCanvas canvas = p.Frame();
  ASSERT_EQ(p.view.OwnHandleCount(), 2);
  ASSERT_EQ(p.view.ReceivedHandleCount(), 2);
  EXPECT_FALSE(p.view.OwnHandles()[0].midiMapped);
  EXPECT_TRUE(p.view.OwnHandles()[1].midiMapped);
  EXPECT_TRUE(p.view.ReceivedHandles()[0].midiMapped);
  EXPECT_FALSE(p.view.ReceivedHandles()[1].midiMapped);
  // The marks: small discs beside the handle's top right, in the lane's colour.
  std::vector<DrawCall> marks;
  for (const DrawCall& c : canvas.Of("disc")) {
    if (c.x2 == 1.5f) marks.push_back(c);
  }
  ASSERT_EQ(marks.size(), 2u);
  const ReceivedHandle& received = p.view.ReceivedHandles()[0];
  EXPECT_EQ(marks[0].colour, Color(255, 255, 0, 0));
  EXPECT_EQ(marks[0].x1, received.x + 7.0f);
  EXPECT_EQ(marks[0].y1, received.y - 10.0f);
  const Rect own = p.view.OwnHandles()[1].rect[0];
  EXPECT_EQ(marks[1].colour, Color(255, 128, 64, 32));
  EXPECT_EQ(marks[1].x1, own.left + 15 + 9.0f);
  EXPECT_EQ(marks[1].y1, own.top + 15 - 10.0f);
  p.view.SetMidiMappings(p.rig.plug->MidiMappings().data(), kNumMidiMappings);
  Edit(*sender.rig.plug, kChannelSend, 0);
}

TEST_F(FilterPictureTest, AHandleOutsideAZoomedViewIsHeldAtItsEdge) {
  // 1 kHz … 10 kHz: the zoom faders' percent of the 10 Hz … 20 kHz axis.
  const double decade = std::log(10.0) / std::log(2000.0) * 100.0;
  Edit(*p.rig.plug, kSpectrumLeft, 2 * decade);
  Edit(*p.rig.plug, kSpectrumRight, 3 * decade);
  p.rig.AddFilter(kBand, 100.0, 0.0);
  p.SwitchBanks();
  const std::vector<DrawCall> bitmaps = p.Frame().Of("bitmap");
  ASSERT_EQ(bitmaps.size(), 1u);
  EXPECT_EQ(bitmaps[0].x1, 15 - 14);
  EXPECT_FLOAT_EQ(bitmaps[0].weight, 0.5f);
  EXPECT_TRUE(p.view.OwnHandles()[0].clamped[0]);
}

TEST_F(FilterPictureTest, HandlesAreDrawnFromTheCopyTakenAtTheTick) {
  p.rig.AddFilter(kBand, 500.0, 3.0);
  p.rig.AddFilter(kBand, 5000.0, -3.0);
  p.SwitchBanks();
  p.Frame();
  const Rect drawn = p.view.OwnHandles()[1].rect[0];
  // The audio thread deletes a filter between the tick and the picture (a receiving instance's request): the
  // picture still shows the two it copied, and the next tick the one that is left.
  {
    IPlugBase::LockGuard lock(p.rig.plug->Mutex());
    ASSERT_TRUE(p.rig.plug->Engine().RemoveFilter(0));
  }
  EXPECT_EQ(p.Draw().Of("bitmap").size(), 2u);
  EXPECT_EQ(p.Frame().Of("bitmap").size(), 1u);
  // The place the frame drew went back to the filter itself, found by its identifier.
  p.view.OnFrameTick(25);
  IPlugBase::LockGuard lock(p.rig.plug->Mutex());
  const Filter& f = *p.rig.plug->Engine().GetFilter(0);
  EXPECT_EQ(Rect(f.handleRect[0][0], f.handleRect[0][1], f.handleRect[0][2], f.handleRect[0][3]), drawn);
  EXPECT_EQ(f.handleShown[0], 1);
}

// A curve reaches every column of the view, as its thick line (and fill) are clipped to the view instead of
// ending short of its edges, and reaches nothing beyond it: flat, or steep where it meets the edges; drawn call by
// call or kept and replayed; the own lane's filled or not, and a received lane's.
TEST(FilterCurveReach, EveryColumnOfTheViewAndNothingBeyond) {
  constexpr LICE_pixel kOutside = LICE_RGBA(1, 2, 3, 4);
  const Rect view(40, 30, 940, 430);
  // The view's pixels, curves shown or not, on a layer cleared to kOutside; kept: the third picture of the same
  // tick, which replays what the second kept.
  const auto picture = [&](PictureRig& rig, bool kept, bool curves) {
    rig.view.SetShowFilterCurves(curves);
    LICE_IBitmap* layer = rig.graphics->DrawLayer();
    LICE_Clear(layer, kOutside);
    if (kept) {
      GraphicsCanvas canvas(rig.graphics);
      for (int i = 0; i < 3; ++i) rig.view.DrawFrame(canvas);
    } else {
      rig.Draw();
    }
    return std::vector<LICE_pixel>(layer->getBits(), layer->getBits() + static_cast<size_t>(layer->getRowSpan()) *
                                                                            layer->getHeight());
  };
  const struct {
    const char* what;
    bool steep;
  } shapes[] = {{"flat", false}, {"steep at both edges", true}};
  const struct {
    const char* what;
    bool received, kept, filled;
  } draws[] = {
      {"own, drawn", false, false, true},     {"own, kept", false, true, true},
      {"own unfilled, kept", false, true, false}, {"received, drawn", true, false, false},
      {"received, kept", true, true, false},
  };
  for (const auto& shape : shapes) {
    PictureRig owner, listener;
    if (shape.steep) {
      owner.rig.AddFilter(kLowCut, 30.0, 0.0, 1.0, 4);
      owner.rig.AddFilter(kHighCut, 18000.0, 0.0, 1.0, 4);
    } else {
      owner.rig.AddFilter(kBand, 1000.0, 0.0);
    }
    owner.SwitchBanks();
    Edit(*owner.rig.plug, kChannelSend, 34);
    Edit(*listener.rig.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 34);
    for (const auto& d : draws) {
      SCOPED_TRACE(testing::Message() << shape.what << ", " << d.what);
      PictureRig& rig = d.received ? listener : owner;
      Edit(*rig.rig.plug, kFilledOn, d.filled ? 1 : 0);
      rig.view.SetRECT(view);
      rig.view.OnFrameTick(25);
      const std::vector<LICE_pixel> shown = picture(rig, d.kept, true), hidden = picture(rig, d.kept, false);
      const int span = rig.graphics->DrawLayer()->getRowSpan(), width = rig.graphics->DrawLayer()->getWidth();
      std::vector<bool> lit(static_cast<size_t>(span), false);
      for (size_t i = 0; i < shown.size(); ++i) {
        const int x = static_cast<int>(i % span), y = static_cast<int>(i / span);
        if (x >= width) continue;
        if (!view.Contains(x, y)) {
          ASSERT_EQ(shown[i], kOutside) << "pixel " << x << "," << y;
        } else if (shown[i] != hidden[i]) {
          lit[static_cast<size_t>(x)] = true;
        }
      }
      for (int x = view.left; x < view.right; ++x) EXPECT_TRUE(lit[static_cast<size_t>(x)]) << "column " << x;
    }
    Edit(*owner.rig.plug, kChannelSend, 0);
  }
}

TEST_F(FilterPictureTest, ReceivedCurvesFollowTheirChannelAndAtMostAHundredHandlesAreRecorded) {
  PictureRig first, second;
  Edit(*first.rig.plug, kChannelSend, 31);
  Edit(*second.rig.plug, kChannelSend, 32);
  for (int i = 0; i < 100; ++i) first.rig.AddFilter(kBand, 100.0 + 150.0 * i, 3.0);
  second.rig.AddFilter(kHighShelf, 2000.0, -12.0);
  first.SwitchBanks();
  second.SwitchBanks();
  Edit(*p.rig.plug, kSendColor, 0x204080);
  Edit(*p.rig.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 31);
  Edit(*p.rig.plug, ReceiveSlotParamIndex(1, kReceiveColorField), 0x0000FF);  // red
  const Color red(255, 255, 0, 0);
  const auto receivedCurve = [&] {
    std::vector<float> rows;
    for (const DrawCall& c : p.Frame().Of("thick")) {
      if (c.colour == red) rows.push_back(c.y2);
    }
    return rows;
  };
  const std::vector<float> of31 = receivedCurve();
  ASSERT_FALSE(of31.empty());
  EXPECT_EQ(p.view.ReceivedHandleCount(), 100);
  // The same slot moved to another channel shows that channel's curve at once.
  Edit(*p.rig.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 32);
  const std::vector<float> of32 = receivedCurve();
  ASSERT_EQ(of32.size(), of31.size());
  EXPECT_NE(of32, of31);
  EXPECT_EQ(p.view.ReceivedHandleCount(), 1);
  // Two slots on the 100-filter channel: the 101st handle of the frame is not recorded.
  Edit(*p.rig.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 31);
  Edit(*p.rig.plug, ReceiveSlotParamIndex(2, kReceiveChannelField), 31);
  Edit(*p.rig.plug, kParallelOn, 1);
  p.Frame();
  EXPECT_EQ(p.view.ReceivedHandleCount(), kMaxReceivedHandles);
  Edit(*first.rig.plug, kChannelSend, 0);
  Edit(*second.rig.plug, kChannelSend, 0);
}

}  // namespace
