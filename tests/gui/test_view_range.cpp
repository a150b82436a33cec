// The analyser's zoom window: read from its two faders, kept valid, and pushed back to them.
#include <gtest/gtest.h>

#include <vector>

#include "framework/IPlugBase.h"
#include "framework/graphics/IControl.h"
#include "gui/ViewRange.h"

namespace {

enum { kLeft = 0, kRight = 1 };

// Two percent parameters, as "Spectrum horizontal left" and "… right"; records what the editor changed.
class ZoomPlug : public IPlugBase {
public:
  ZoomPlug() : IPlugBase(Config(), PlugInstanceInfo{}) {
    Params()[kLeft].InitDouble("Spectrum horizontal left", 10, 0, 100, 0.01);
    Params()[kRight].InitDouble("Spectrum horizontal right", 100, 0, 100, 0.01);
  }
  static IPlugConfig Config() {
    IPlugConfig c;
    c.nParams = 2;
    c.channelIOStr = "2-2";
    return c;
  }
  void HandleParamChange(int idx, bool, bool, bool) override { changed.push_back(idx); }
  double Value(int idx) const { return GetParam(idx)->Value(); }
  void Put(int idx, double value) { GetParam(idx)->Set(value); }
  std::vector<int> changed;
};

class Fader : public IControl {
public:
  Fader(IPlugBase* plug, int param) : IControl(plug, Rect(0, 0, 10, 100), param) {}
  bool Draw(IGraphics*) override { return true; }
};

TEST(ViewRangeTest, FadersAreReadAndTheWindowKeptValid) {
  ZoomPlug plug;
  Fader left(&plug, kLeft), right(&plug, kRight);
  ViewRange range;
  range.SetControls(&left, &right);
  const struct {
    double left, right, start, end;
  } cases[] = {
      {10, 100, 10, 100}, {60, 40, 60, 65}, {98, 99, 95, 100}, {100, 100, 95, 100}, {0, 2, 0, 5}, {30, 30.5, 30, 35},
  };
  for (const auto& c : cases) {
    plug.Put(kLeft, c.left);
    plug.Put(kRight, c.right);
    range.Update(true);
    EXPECT_DOUBLE_EQ(range.start, c.start) << c.left << " " << c.right;
    EXPECT_DOUBLE_EQ(range.end, c.end) << c.left << " " << c.right;
    EXPECT_DOUBLE_EQ(range.width, c.end - c.start);
  }
  // Reading never writes back.
  EXPECT_TRUE(plug.changed.empty());
}

TEST(ViewRangeTest, ChangesOnTheAnalyserGoBackThroughTheFaders) {
  ZoomPlug plug;
  Fader left(&plug, kLeft), right(&plug, kRight);
  ViewRange range;
  range.SetControls(&left, &right);
  // A drag that went past the left end.
  range.start = -10;
  range.end = 40;
  range.Update(false);
  EXPECT_EQ(range.start, 0);
  EXPECT_EQ(range.end, 40);
  EXPECT_DOUBLE_EQ(plug.Value(kLeft), 0);
  EXPECT_DOUBLE_EQ(plug.Value(kRight), 40);
  EXPECT_EQ(plug.changed, (std::vector<int>{kLeft, kRight}));
}

TEST(ViewRangeTest, WithoutFaders) {
  ZoomPlug plug;
  // Nothing bound (the faders it had, unbound again): only the stored values are validated, and the plug-in
  // behind the old faders hears nothing.
  Fader left(&plug, kLeft), right(&plug, kRight);
  ViewRange alone;
  alone.SetControls(&left, &right);
  alone.SetControls(nullptr, nullptr);
  alone.start = 50;
  alone.end = 52;
  alone.Update(true);
  EXPECT_EQ(alone.start, 50);
  EXPECT_EQ(alone.end, 55);
  alone.Update(false);
  EXPECT_TRUE(plug.changed.empty());
  // Bound to the parameters: they stand in for the faders both ways.
  ViewRange range;
  range.SetParams(&plug, kLeft, kRight);
  range.Update(true);
  EXPECT_DOUBLE_EQ(range.start, 10);
  EXPECT_DOUBLE_EQ(range.end, 100);
  range.start = 70;
  range.end = 71;
  range.Update(false);
  EXPECT_DOUBLE_EQ(plug.Value(kLeft), 70);
  EXPECT_DOUBLE_EQ(plug.Value(kRight), 75);
  EXPECT_EQ(plug.changed, (std::vector<int>{kLeft, kRight}));
}

}  // namespace
