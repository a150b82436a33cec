// The analyser's 3D picture is the same, pixel for pixel, whether the renderer shares it out to threads or not.
#include <gtest/gtest.h>

#include <vector>

#include "PictureRig.h"

namespace {

// Draws one prepared scene four times, switching only the threading setting in between, and
// compares the copied pixels. Sound, frame tick and mouse position are set once before the loop,
// so that they add no difference of their own.
std::vector<LICE_pixel> Pixels(LICE_IBitmap* layer) {
  std::vector<LICE_pixel> out;
  for (int y = 0; y < layer->getHeight(); ++y) {
    for (int x = 0; x < layer->getWidth(); ++x) out.push_back(LICE_GetPixel(layer, x, y));
  }
  return out;
}

TEST(ThreadedAnalyser3D, ThreadingDrawsTheSamePicture) {
  PictureRig p;
  for (const auto& [index, value] : {std::pair{k3dMode, 1.0}, {kSideChainHideOn, 0.0}, {kParallelOn, 1.0},
                                     {kTwoChannelsOn, 1.0}, {kRotationX, 25.0}, {kRotationY, 330.0},
                                     {kExternFill, 1.0}, {kGridBottom, 1.0}}) {
    Edit(*p.rig.plug, index, value);
  }
  p.rig.AddFilter(kBand, 2000.0, 9.0, 2.0);
  p.SwitchBanks();
  p.Feed(440.0, 0.7, 8192);
  p.view.SetRECT(Rect(0, 0, 1024, 600));
  p.view.OnFrameTick(25);
  p.view.OnMouseOver(500, 300, MouseMod());
  LICE_IBitmap* layer = p.graphics->DrawLayer();
  std::vector<std::vector<LICE_pixel>> pictures;
  // Going back to 0 and 1 also catches a picture that changes from one draw to the next, or state
  // left behind by switching.
  for (const double threading : {0.0, 1.0, 0.0, 1.0}) {
    Edit(*p.rig.plug, kThreading, threading);
    p.Draw();
    // The pixels must be copied out, since the next draw goes to the same layer.
    pictures.push_back(Pixels(layer));
  }
  for (size_t i = 1; i < pictures.size(); ++i) EXPECT_TRUE(pictures[i] == pictures[0]) << "picture " << i;
}

}  // namespace
