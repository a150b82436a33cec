// The kept filter curves: the editor's picture (curves replayed from what an earlier frame kept) against the same
// frame drawn call by call, pixel for pixel, across changes of everything a curve is drawn from.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PictureRig.h"

namespace {

constexpr LICE_pixel kReplayUnderlay = LICE_RGBA(30, 20, 10, 255);

class CurveReplayTest : public ::testing::Test {
protected:
  void SetUp() override {
    p.view.SetRECT(Rect(0, 0, 1000, 500));
    p.rig.AddFilter(kLowCut, 80.0, 0.0, 1.0, 4);
    p.rig.AddFilter(kBand, 1000.0, -9.0, 2.0);
    p.rig.AddFilter(kHighShelf, 8000.0, 4.0);
    p.SwitchBanks();
    p.Feed(kSineFrequency, 0.3, 8192);
  }

  std::vector<LICE_pixel> Pixels() const {
    const LICE_IBitmap* layer = p.graphics->DrawLayer();
    return std::vector<LICE_pixel>(layer->getBits(),
                                   layer->getBits() + static_cast<size_t>(layer->getRowSpan()) * layer->getHeight());
  }
  // The last tick's picture as the editor draws it.
  std::vector<LICE_pixel> EditorPicture() {
    LICE_Clear(p.graphics->DrawLayer(), kReplayUnderlay);
    GraphicsCanvas canvas(p.graphics);
    p.view.DrawFrame(canvas);
    return Pixels();
  }
  // The same through a recorder, which takes every call as it comes.
  std::vector<LICE_pixel> CalledPicture() {
    LICE_Clear(p.graphics->DrawLayer(), kReplayUnderlay);
    p.Draw();
    return Pixels();
  }
  // The first differing pixel as text, or empty.
  std::string FirstDifference(const std::vector<LICE_pixel>& a, const std::vector<LICE_pixel>& b) const {
    const int span = p.graphics->DrawLayer()->getRowSpan();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
      if (a[i] != b[i]) {
        return "at " + std::to_string(i % span) + "," + std::to_string(i / span) + ": " + std::to_string(a[i]) +
               " instead of " + std::to_string(b[i]);
      }
    }
    return a.size() == b.size() ? "" : "sizes differ";
  }

  PictureRig p;
};

TEST_F(CurveReplayTest, EveryChangeRedrawsTheCurvesAsTheCallsDo) {
  const auto moveBand = [&](double gain) {
    {
      IPlugBase::LockGuard lock(p.rig.plug->Mutex());
      p.rig.plug->Engine().GetFilter(1)->SetGain(gain);
    }
    p.SwitchBanks();
  };
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"first frames", [] {}},
      {"a filter moved", [&] { moveBand(6.0); }},
      {"moved back", [&] { moveBand(-9.0); }},
      {"a narrower view", [&] { p.view.SetRECT(Rect(0, 0, 733, 500)); }},
      {"a lower view", [&] { p.view.SetRECT(Rect(0, 0, 733, 301)); }},
      {"the lane's colour", [&] { Edit(*p.rig.plug, kSendColor, 0x30a0f0); }},
      {"the vertical range", [&] { Edit(*p.rig.plug, kVerticalTop, 75); }},
      {"blend", [&] { Edit(*p.rig.plug, kBlend, 0.4); }},
      {"blend below zero", [&] { Edit(*p.rig.plug, kBlend, -0.7); }},
      {"TYPE 2", [&] { Edit(*p.rig.plug, kBlendMethod, 1); }},
      {"TYPE 3", [&] { Edit(*p.rig.plug, kBlendMethod, 2); }},
      {"TYPE 4", [&] { Edit(*p.rig.plug, kBlendMethod, 3); }},
      {"TYPE 5", [&] { Edit(*p.rig.plug, kBlendMethod, 4); }},
      {"TYPE 1 again", [&] {
         Edit(*p.rig.plug, kBlendMethod, 0);
         Edit(*p.rig.plug, kBlend, 0.0);
       }},
      {"two channels", [&] { Edit(*p.rig.plug, kTwoChannelsOn, 1); }},
      {"mid and side", [&] { Edit(*p.rig.plug, kMidSideOn, 1); }},
      {"one channel again", [&] { Edit(*p.rig.plug, kTwoChannelsOn, 0); }},
      {"the pointer on the curve", [&] {
         p.view.OnMouseOver(300, 150, MouseMod());
       }},
      {"the pointer gone", [&] { p.view.OnMouseOut(); }},
      {"not filled", [&] { Edit(*p.rig.plug, kFilledOn, 0); }},
      {"filled again", [&] { Edit(*p.rig.plug, kFilledOn, 1); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    p.Feed(kSineFrequency, 0.3, 2048);
    p.view.OnFrameTick(25);
    // The first picture after the change keeps the curves anew, the second replays them.
    for (int picture = 0; picture < 2; ++picture) {
      const std::vector<LICE_pixel> editor = EditorPicture();
      EXPECT_EQ(FirstDifference(editor, CalledPicture()), "") << "picture " << picture;
    }
  }
}

// The pointer's marker on a curve sits over fill columns drawn after it: with it the kept steps go in order.
TEST_F(CurveReplayTest, TheMarkerOnAKeptCurve) {
  p.view.OnFrameTick(25);
  EditorPicture();
  for (const int x : {5, 120, 480, 996}) {
    SCOPED_TRACE(x);
    for (const int y : {40, 250, 460}) {
      p.view.OnMouseOver(x, y, MouseMod());
      p.view.OnFrameTick(25);
      const std::vector<LICE_pixel> editor = EditorPicture();
      EXPECT_EQ(FirstDifference(editor, CalledPicture()), "") << "y " << y;
    }
  }
}

}  // namespace
