// The analyser's 3D view inside the plug-in: it draws only inside the view, keeps its depth buffer only while it
// draws in 3D, leaves out the parts that only make sense flat, shows the filter curve, and the camera gestures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "PictureRig.h"
#include "lice/lice_png.h"

namespace {


// Counts a half-open rectangle: the right and bottom edges are left out, as in Rect. Both sides
// are masked to their low 24 bits, so a pixel matches whatever its top byte holds. A check that
// must see a change in the top byte too has to compare whole pixels, as
// NothingIsDrawnOutsideTheView does.
int CountPixels(LICE_IBitmap* layer, const Rect& r, LICE_pixel colour) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) n += (LICE_GetPixel(layer, x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
  }
  return n;
}

class Analyser3DTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Every test starts in 3D; a test that needs the flat picture switches the mode itself.
    Edit(*p.rig.plug, k3dMode, 1);
    Edit(*p.rig.plug, kAnalyserWindow, kRectangle);
    Edit(*p.rig.plug, kFftAverage, 1);
    p.view.SetRECT(kView);
  }
  double Value(int index) const { return p.rig.plug->GetParam(index)->Value(); }

  // 800 x 450 pixels, set off from the layer's corner so that there are pixels around it to check.
  const Rect kView = Rect(40, 30, 840, 480);
  PictureRig p;
};

TEST_F(Analyser3DTest, TheDepthBufferCoversTheViewOnlyWhileItDrawsIn3D) {
  p.Feed(kSineFrequency, 0.5, 4096);
  p.Frame();
  EXPECT_EQ(p.view.Renderer().DepthSize(), static_cast<size_t>(kView.W()) * kView.H()) << "the view, no more";
  Edit(*p.rig.plug, k3dMode, 0);
  p.Frame();
  EXPECT_EQ(p.view.Renderer().DepthSize(), 0u) << "2D frees it";
  Edit(*p.rig.plug, k3dMode, 1);
  p.Frame();
  // The buffer has to be back first, or the zero left by the 2D frame would satisfy the
  // hidden-view check below.
  ASSERT_GT(p.view.Renderer().DepthSize(), 0u);
  p.view.Hide(true);
  // Nothing is drawn after Hide, so the buffer must be gone after the tick alone.
  p.view.OnFrameTick(25);
  EXPECT_EQ(p.view.Renderer().DepthSize(), 0u) << "a hidden view frees it";
}

TEST_F(Analyser3DTest, NothingIsDrawnOutsideTheView) {
  // Views inside the layer and one filling it; cameras close enough that the lanes reach far past every edge.
  p.rig.AddFilter(kBand, 1000.0, 12.0);
  p.SwitchBanks();
  Edit(*p.rig.plug, kSideChainHideOn, 0);
  Edit(*p.rig.plug, kParallelOn, 1);
  Edit(*p.rig.plug, kSpread, 2.0);
  p.Feed(kSineFrequency, 1.0, 4096);
  LICE_IBitmap* layer = p.graphics->DrawLayer();
  // An unlikely colour, compared below as a whole 32-bit pixel, so a write that changes only the
  // alpha shows as well.
  constexpr LICE_pixel kOutside = LICE_RGBA(1, 2, 3, 4);
  struct Case {
    Rect view;
    double z, rotationX, rotationY;
  };
  // A z of 100 is the nearest the camera can come. Angles run round the circle: 340 is 20 degrees
  // the other way.
  const Case cases[] = {
      {Rect(40, 30, 840, 480), 100, 0, 0},
      {Rect(40, 30, 840, 480), 150, 340, 30},
      {Rect(300, 200, 500, 260), 420, 20, 330},
      {Rect(0, 0, 1024, 600), 100, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.view.left << "," << c.view.top << " " << c.view.W() << "x" << c.view.H()
                                    << " z " << c.z);
    Edit(*p.rig.plug, kPositionZ, c.z);
    Edit(*p.rig.plug, kRotationX, c.rotationX);
    Edit(*p.rig.plug, kRotationY, c.rotationY);
    p.view.SetRECT(c.view);
    p.view.OnFrameTick(25);
    p.view.OnMouseOver((c.view.left + c.view.right) / 2, c.view.bottom - 2, MouseMod());
    // Cleared after the settings, the tick and the pointer, directly before the drawing, so that
    // the scan below judges what Draw wrote and nothing earlier.
    LICE_Clear(layer, kOutside);
    p.Draw();
    // The view's area less its background pixels. The smallest view has 200 * 60 = 12000 pixels,
    // of which more than 1000 must differ from the background.
    ASSERT_GT(c.view.W() * c.view.H() - CountPixels(layer, c.view, p.rig.plug->Look().background.Pixel()), 1000)
        << "the lanes show";
    for (int py = 0; py < layer->getHeight(); ++py) {
      for (int px = 0; px < layer->getWidth(); ++px) {
        if (c.view.Contains(px, py)) continue;
        // ASSERT ends the test at the first stray pixel instead of reporting thousands of them.
        ASSERT_EQ(LICE_GetPixel(layer, px, py), kOutside) << "pixel " << px << "," << py;
      }
    }
  }
}

TEST_F(Analyser3DTest, FlatPartsAreLeftOutAndTheGridLabelsStayInsideTheView) {
  Edit(*p.rig.plug, kSideChainHideOn, 0);
  for (int index : {kFilterInfoOn, kAudioMuteOn, kGridBack, kGridBottom}) Edit(*p.rig.plug, index, 1);
  p.Feed(kSineFrequency, 0.5, 4096);
  for (const bool stacked : {true, false}) {
    SCOPED_TRACE(stacked ? "stacked" : "overlaid");
    Edit(*p.rig.plug, kParallelOn, stacked ? 1 : 0);
    p.view.OnFrameTick(25);
    p.view.OnMouseOver(400, 200, MouseMod());
    Edit(*p.rig.plug, k3dMode, 0);
    // Both pictures come from the same tick and pointer position, with only the mode changed
    // between them. The flat one proves that the parts are there to be left out; without it the 3D
    // checks could pass on a picture that never had them.
    const RecordingCanvas flat = p.Draw();
    Edit(*p.rig.plug, k3dMode, 1);
    const RecordingCanvas deep = p.Draw();
    // Flat: the mute mark, the cross-hair and the grid lines, captions when stacked. In 3D none of them: the grids
    // and the pointer's plane are renderer lines.
    ASSERT_TRUE(flat.HasText("M")) << "the status box's mute mark";
    ASSERT_EQ(flat.HasText("M: -"), stacked);
    ASSERT_FALSE(flat.Of("line").empty());
    EXPECT_FALSE(deep.HasText("M"));
    EXPECT_FALSE(deep.HasText("M: -"));
    EXPECT_FALSE(deep.HasText("SC: -"));
    EXPECT_TRUE(deep.Of("line").empty());
    // Grid labels where the renderer put them, each wholly inside the view; the dB grid's only while overlaid.
    int frequencies = 0, levels = 0;
    for (const DrawCall& c : deep.Of("text")) {
      // The length test comes first because size() - 3 would wrap round for a short label such as
      // "1K", and compare throws on a start past the end. "-12 dB" compares its last three
      // characters from position 3.
      const bool level = c.text.size() > 3 && c.text.compare(c.text.size() - 3, 3, " dB") == 0;
      if (!level && c.text != "30" && c.text != "100" && c.text != "1K" && c.text != "10K") continue;
      (level ? levels : frequencies) += 1;
      // Strict on all four sides: a label that merely touches the view's edge fails.
      EXPECT_TRUE(c.x1 > kView.left && c.y1 > kView.top && c.x2 < kView.right && c.y2 < kView.bottom) << c.text;
    }
    EXPECT_GE(frequencies, 4);
    EXPECT_EQ(levels > 0, !stacked);
  }
}

TEST_F(Analyser3DTest, TheOwnFilterCurveIsDrawnInItsColourAtTheMainLane) {
  // Two channels: the upper band's curve is green (100, 255, 100), a colour nothing else in the picture has.
  Edit(*p.rig.plug, kTwoChannelsOn, 1);
  // Blended edge pixels would have in-between colours, which the exact match in CountPixels
  // misses.
  Edit(*p.rig.plug, kAntialiasOn, 0);
  p.rig.AddFilter(kBand, 1000.0, 12.0, 1.0);
  p.SwitchBanks();
  p.Feed(kSineFrequency, 0.5, 4096);
  LICE_IBitmap* layer = p.graphics->DrawLayer();
  const LICE_pixel green = LICE_RGBA(100, 255, 100, 255);
  p.Frame();
  EXPECT_GT(CountPixels(layer, kView, green), 400) << "about a pixel per column";
  p.view.SetShowFilterCurves(false);
  p.Frame();
  // With the curve off no green is left, which shows that the pixels counted before were the
  // curve's.
  EXPECT_EQ(CountPixels(layer, kView, green), 0);
}

TEST_F(Analyser3DTest, TheCameraGesturesMoveAndTurnTheViewOnlyIn3D) {
  // `after` is the value expected in 3D; in 2D the parameter must still hold `before`. A non-zero
  // `notches` makes the row a wheel gesture.
  struct Case {
    const char* gesture;
    int index;
    double before;
    int dX, dY, notches;
    bool ctrl;
    double after;
  };
  // Positions stop at their range, angles wrap: 790 + 30 stops at 800, while 350 + 40 / 2 = 370
  // becomes 10 and 5 - 20 / 2 = -5 becomes 355. With ctrl both directions count: 100 + (10 + 6) /
  // 2 = 108. The wheel gives 420 + 3 * 6 = 438.
  const Case cases[] = {
      {"left drag moves x", kPositionX, 10, 5, 0, 0, false, 15},
      {"left drag moves y against the pointer", kPositionY, 10, 0, 7, 0, false, 3},
      {"left drag stops at the range", kPositionX, 790, 30, 0, 0, false, 800},
      {"right drag turns about y by half", kRotationY, 350, 40, 0, 0, false, 10},
      {"right drag turns about x by half", kRotationX, 5, 0, -20, 0, false, 355},
      {"right drag with ctrl turns about z", kRotationZ, 100, 10, 6, 0, true, 108},
      {"the wheel moves z by 6 a notch", kPositionZ, 420, 0, 0, 3, false, 438},
      {"the wheel stops at the nearest", kPositionZ, 110, 0, 0, -5, false, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.gesture);
    for (const bool threeD : {false, true}) {
      Edit(*p.rig.plug, k3dMode, threeD ? 1 : 0);
      // Set anew in each pass, so the 3D pass doesn't depend on what the 2D pass left.
      p.rig.plug->GetParam(c.index)->Set(c.before);
      bool taken = false;
      // The wheel is tested first because z is neither x nor y: a z row with no notches would fall
      // through to the turning branch.
      if (c.notches != 0) {
        taken = p.view.Dolly3DCamera(c.notches);
      } else if (c.index == kPositionX || c.index == kPositionY) {
        taken = p.view.Move3DCamera(c.dX, c.dY);
      } else {
        taken = p.view.Turn3DView(c.dX, c.dY, c.ctrl);
      }
      EXPECT_EQ(taken, threeD);
      EXPECT_NEAR(Value(c.index), threeD ? c.after : c.before, 1e-9) << (threeD ? "3D" : "2D");
    }
  }
}

// Chords of a few harmonics on both inputs and the side chain, different for each instance (seed).
void FeedChord(PictureRig& rig, int seed, int frames = 8192) {
  const double roots[] = {55.0, 82.4, 110.0, 146.8, 196.0, 261.6, 329.6, 440.0, 587.3, 784.0};
  // Seeds wrap at ten, so seed 10 would sound like seed 0; the seed must not be negative.
  const double root = roots[seed % 10];
  // Feeds whole blocks: 8192 frames are 16 of them, and 1000 would be rounded up to 1024.
  for (int done = 0; done < frames; done += 512) {
    for (int i = 0; i < 512; ++i) {
      const double t = (done + i) / 44100.0;
      double x = 0.0;
      for (int h = 1; h <= 6; ++h) {
        // A major chord whose harmonics fall off with the square of their number: 0.25 for the
        // first, 0.0625 for the second. The highest possible partial, 784 * 1.5 * 6 = 7056 Hz,
        // stays well below half the rate.
        for (const double ratio : {1.0, 1.26, 1.5}) x += std::sin(2.0 * std::numbers::pi * root * ratio * h * t) / (h * h * 4.0);
      }
      // The side chain gets the chord multiplied by a 3000 Hz sine, which moves each partial f to
      // 3000 - f and 3000 + f, so its lane looks different from the main one.
      for (int ch = 0; ch < 4; ++ch) rig.rig.In(ch)[i] = ch < 2 ? x : 0.5 * std::sin(2.0 * std::numbers::pi * 3000.0 * t) * x;
    }
    rig.rig.Process(512);
  }
}

// Ten lanes (side chain, eight received channels, the main lane) of chords, one behind the other in a 1920 x 1080
// view, turned, for looking at: written to the test's scratch folder.
TEST(Analyser3DPictures, TenLanesRenderToAPicture) {
  PictureRig p;
  // Holds the senders until the end of the test, each at a fixed address while the vector grows.
  std::vector<std::unique_ptr<PictureRig>> senders;
  for (int slot = 1; slot <= 8; ++slot) {
    senders.push_back(std::make_unique<PictureRig>());
    // Channels 61 to 68, one per slot. The channel is set before the feeding, so that the blocks
    // go out on it.
    Edit(*senders.back()->rig.plug, kChannelSend, 60 + slot);
    FeedChord(*senders.back(), slot);
    Edit(*p.rig.plug, ReceiveSlotParamIndex(slot, kReceiveChannelField), 60 + slot);
  }
  // The first element names the pair type, from which the list's type is deduced; the plain braces
  // after it follow.
  for (const auto& [index, value] : {std::pair{k3dMode, 1.0}, {kSideChainHideOn, 0.0}, {kParallelOn, 0.0},
                                     {kRotationX, 20.0}, {kRotationY, 350.0}, {kPositionZ, 750.0},
                                     {kChannelGap, 50.0}, {kFilledOn, 1.0}, {kExternFill, 1.0}}) {
    Edit(*p.rig.plug, index, value);
  }
  p.rig.AddFilter(kBand, 1000.0, 9.0, 2.0);
  p.SwitchBanks();
  FeedChord(p, 0);
  p.graphics->Resize(1920, 1080);
  // Must come after Resize, which lays the view out anew.
  p.view.SetRECT(Rect(0, 0, 1920, 1080));
  p.Frame();
  ASSERT_EQ(p.view.Renderer().DepthSize(), 1920u * 1080u);
  LICE_IBitmap* layer = p.graphics->DrawLayer();
  const LICE_pixel background = p.rig.plug->Look().background.Pixel();
  // Evaluated from the left in integers: 2073600 * 19 / 20 = 1969920, so more than a twentieth of
  // the picture must differ from the background.
  EXPECT_LT(CountPixels(layer, Rect(0, 0, 1920, 1080), background), 1920 * 1080 * 19 / 20) << "the lanes show";
  const char* dir = std::getenv("VAROMINDEL_TEST_TMP");
  // Without the variable the picture goes to the system's temporary folder.
  const std::filesystem::path folder = dir ? dir : std::filesystem::temp_directory_path();
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(LICE_WritePNG((folder / "analyser_3d_10_lanes.png").string(), layer, true));
  // Channels are shared between instances, so each sender gives its own back.
  for (int slot = 1; slot <= 8; ++slot) Edit(*senders[static_cast<size_t>(slot - 1)]->rig.plug, kChannelSend, 0);
}

}  // namespace
