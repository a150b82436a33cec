#pragma once
// A plug-in whose analyser view draws into its editor's layer without a window: audio in, a frame tick, then the
// picture, recorded call by call and drawn. The view's rectangle is set by the test where its size matters.
#include <cmath>
#include <numbers>

#include "RecordingCanvas.h"
#include "analyser/OscControl.h"
#include "framework/graphics/IGraphics.h"
#include "tests/plugin/ChannelSupport.h"
#include "tests/plugin/ProcessRig.h"

// A sine on bin 371 of a 16384-point analysis at 44.1 kHz.
inline constexpr double kSineFrequency = 371.0 * 44100.0 / 16384.0;

class PictureRig {
public:
  PictureRig() : graphics(rig.plug->GetGUI()), view(rig.plug->Analyser()) {
    graphics->CreateLayers();
    rig.Settle();
  }

  // One editor frame: the tick (the filter list copied, the analysis), then the picture through a recorder.
  RecordingCanvas Frame() {
    view.OnFrameTick(25);
    return Draw();
  }
  // The picture of the last tick again.
  RecordingCanvas Draw() {
    GraphicsCanvas layer(graphics);
    RecordingCanvas canvas(&layer, graphics->Height());
    view.DrawFrame(canvas);
    return canvas;
  }

  // `frames` of a sine into both inputs (the left negated when asked), in blocks of 512.
  void Feed(double frequency, double amplitude, int frames = 20000, bool inverted = false) {
    for (int done = 0; done < frames; done += 512) {
      for (int i = 0; i < 512; ++i) {
        const double x = amplitude * std::sin(2.0 * std::numbers::pi * frequency * (phase_ + i) / 44100.0);
        rig.In(0)[i] = inverted ? -x : x;
        rig.In(1)[i] = x;
      }
      phase_ += 512;
      rig.Process(512);
    }
  }
  // Blocks until the engine switched to a bank with the filters as they are now.
  void SwitchBanks() {
    rig.ClearInputs();
    rig.Process(8192);
  }

  ProcessRig rig;
  IGraphics* graphics;
  OscControl& view;

private:
  long phase_ = 0;
};
