// What a frame takes over from earlier ones: the kept filter curves and the kept background and grids (the editor's
// picture, replayed and copied from what an earlier frame kept, against the same frame drawn call by call, pixel for
// pixel, across changes of everything they are drawn from), and the view left undrawn while its picture stands still
// (and drawn again on every change).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PictureRig.h"
#include "vocab/FreezeAllFlag.h"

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
      {"the view's colour", [&] { Edit(*p.rig.plug, kViewR, 200); }},
      {"the background", [&] { Edit(*p.rig.plug, kBackG, 60); }},
      {"no dB grid", [&] { Edit(*p.rig.plug, kGridBack, 0); }},
      {"no frequency grid", [&] { Edit(*p.rig.plug, kGridBottom, 0); }},
      {"the grids again", [&] {
         Edit(*p.rig.plug, kGridBack, 1);
         Edit(*p.rig.plug, kGridBottom, 1);
       }},
      {"a taller editor", [&] { p.graphics->Resize(1100, 700); }},
      {"not filled", [&] { Edit(*p.rig.plug, kFilledOn, 0); }},
      {"filled again", [&] { Edit(*p.rig.plug, kFilledOn, 1); }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    p.Feed(kSineFrequency, 0.3, 2048);
    p.view.OnFrameTick(25);
    // After a change the first picture is drawn directly, the second keeps the curves, the third replays them.
    for (int picture = 0; picture < 3; ++picture) {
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

// The frame skips clearing under the view because its drawing covers the whole view first: whatever lies beneath
// never shows through, in any state.
TEST_F(CurveReplayTest, TheViewPaintsOverWhateverLiesBeneath) {
  struct State {
    const char* what;
    std::function<void()> make;
  };
  const State states[] = {
      {"as set up", [] {}},
      {"not filled", [&] { Edit(*p.rig.plug, kFilledOn, 0); }},
      {"two channels", [&] { Edit(*p.rig.plug, kTwoChannelsOn, 1); }},
      {"3D", [&] { Edit(*p.rig.plug, k3dMode, 1); }},
      {"bypassed", [&] { Edit(*p.rig.plug, kBypass, 1); }},
  };
  const Rect view = p.view.GetRECT();
  for (const State& state : states) {
    SCOPED_TRACE(state.what);
    state.make();
    p.Feed(kSineFrequency, 0.3, 2048);
    p.view.OnFrameTick(25);
    std::vector<LICE_pixel> pictures[2];
    const LICE_pixel beneath[2] = {kReplayUnderlay, LICE_RGBA(200, 220, 240, 0)};
    for (int i = 0; i < 2; ++i) {
      LICE_Clear(p.graphics->DrawLayer(), beneath[i]);
      p.view.Draw(p.graphics);
      pictures[i] = Pixels();
    }
    const int span = p.graphics->DrawLayer()->getRowSpan();
    for (int y = view.top; y < view.bottom; ++y) {
      for (int x = view.left; x < view.right; ++x) {
        const size_t at = static_cast<size_t>(y) * span + x;
        ASSERT_EQ(pictures[0][at], pictures[1][at]) << x << "," << y;
      }
    }
  }
}

// The view's picture covers all of it, the kept background it copies back included: an update anywhere in the view
// draws it again once it stands still, whatever the frame before drew with calls.
TEST_F(CurveReplayTest, AnUpdateAnywhereInTheViewDrawsItAgain) {
  const Rect view = p.view.GetRECT();
  const auto draw = [&](const Rect& r) {
    DirtyRects update;
    update.Add(r);
    p.graphics->Draw(update);
  };
  p.view.OnFrameTick(25);
  draw(Rect(0, 0, p.graphics->Width(), p.graphics->Height()));
  // The next frame copies the background back.
  p.Feed(kSineFrequency, 0.3, 2048);
  p.view.OnFrameTick(25);
  ASSERT_TRUE(p.view.IsDirty());
  draw(view);
  ASSERT_FALSE(p.view.IsDirty());
  const std::vector<LICE_pixel> drawn = Pixels();
  // Above the spectrum and the handles, left of the faders beside the view.
  const Rect corner(view.left + 40, view.top + 2, view.left + 80, view.top + 30);
  draw(corner);
  const std::vector<LICE_pixel> again = Pixels();
  const int span = p.graphics->DrawLayer()->getRowSpan();
  for (int y = corner.top; y < corner.bottom; ++y) {
    for (int x = corner.left; x < corner.right; ++x) {
      const size_t at = static_cast<size_t>(y) * span + x;
      ASSERT_EQ(again[at], drawn[at]) << x << "," << y;
    }
  }
}

// ---- Whether the view needs drawing -------------------------------------------------------------------------

class AnalyserDirtyTest : public ::testing::Test {
protected:
  void SetUp() override {
    p.view.SetRECT(Rect(0, 0, 1000, 500));
    p.rig.AddFilter(kBand, 1000.0, -9.0, 2.0);
    p.SwitchBanks();
    Settle();
  }
  // Silence until the picture stands still, then drawn once.
  void Settle() {
    for (int i = 0; i < 40; ++i) {
      p.rig.ClearInputs();
      p.rig.Process(1764);
      Tick();
    }
  }
  // A timer tick as the editor runs it: the tick, then the view drawn when it is dirty.
  bool Tick() {
    p.view.OnFrameTick(25);
    const bool dirty = p.view.IsDirty();
    if (dirty) {
      p.view.Draw(p.graphics);
      p.view.MarkDrawn();
    }
    return dirty;
  }

  PictureRig p;
};

TEST_F(AnalyserDirtyTest, StillPicturesAreNotDrawnAgainAndEveryInputRedraws) {
  EXPECT_FALSE(Tick()) << "silence, nothing changed";
  const auto moveBand = [&] {
    {
      IPlugBase::LockGuard lock(p.rig.plug->Mutex());
      p.rig.plug->Engine().GetFilter(0)->SetGain(4.0);
    }
    p.SwitchBanks();
  };
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"a sine plays", [&] { p.Feed(kSineFrequency, 0.5, 4096); }},
      {"a filter moved", moveBand},
      {"the lane's colour", [&] { Edit(*p.rig.plug, kSendColor, 0x30a0f0); }},
      {"blend", [&] { Edit(*p.rig.plug, kBlend, 0.5); }},
      {"the blend method", [&] { Edit(*p.rig.plug, kBlendMethod, 2); }},
      {"the vertical range", [&] { Edit(*p.rig.plug, kVerticalTop, 80); }},
      {"grid off", [&] { Edit(*p.rig.plug, kGridBack, 0); }},
      {"lines not antialiased", [&] { Edit(*p.rig.plug, kAntialiasOn, 0); }},
      {"the curve's fill off", [&] { Edit(*p.rig.plug, kFilledOn, 0); }},
      {"curves hidden", [&] { p.view.SetShowFilterCurves(false); }},
      {"handles hidden", [&] { p.view.SetShowFilterHandles(false); }},
      {"the pointer over the view", [&] { p.view.OnMouseOver(400, 200, MouseMod()); }},
      {"the pointer moved", [&] { p.view.OnMouseOver(401, 200, MouseMod()); }},
      {"the pointer gone", [&] { p.view.OnMouseOut(); }},
      {"a resize", [&] { p.view.SetRECT(Rect(0, 0, 900, 480)); }},
      {"freeze all", [] { FreezeAllFlag::Toggle(); }},
      {"freeze all off", [] { FreezeAllFlag::Toggle(); }},
      {"bypassed", [&] { Edit(*p.rig.plug, kBypass, 1); }},
      {"hidden and shown again", [&] {
         p.view.Hide(true);
         p.view.OnFrameTick(25);
         p.view.Hide(false);
         p.view.MarkDrawn();
       }},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.make();
    EXPECT_TRUE(Tick()) << "the change is drawn";
    // Silence again until the picture stands still: then no more drawing.
    Settle();
    EXPECT_FALSE(Tick());
  }
}

// A drawing between two ticks (another control's redraw takes the view along) shows the state of that moment: a
// change made just before it and undone by the next tick still has the view drawn again.
TEST_F(AnalyserDirtyTest, ADrawingBetweenTicksCountsWhatItShowed) {
  struct Between {
    const char* what;
    std::function<void()> make, undo;
  };
  const Between cases[] = {
      {"a parameter", [&] { Edit(*p.rig.plug, kBlend, 0.5); }, [&] { Edit(*p.rig.plug, kBlend, 0.0); }},
      {"the pointer", [&] { p.view.OnMouseOver(300, 100, MouseMod()); }, [&] { p.view.OnMouseOut(); }},
      {"curves hidden", [&] { p.view.SetShowFilterCurves(false); }, [&] { p.view.SetShowFilterCurves(true); }},
  };
  for (const Between& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Tick());
    p.view.OnFrameTick(25);
    c.make();
    p.view.Draw(p.graphics);
    p.view.MarkDrawn();
    c.undo();
    EXPECT_TRUE(Tick());
    EXPECT_FALSE(Tick());
  }
}

}  // namespace
