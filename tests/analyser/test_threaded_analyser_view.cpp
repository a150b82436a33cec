// The analyser's frames on the editor's thread beside the audio threads: host automation of the analyser's
// settings during blocks, resizes from the editor while blocks write the rings, a received channel written by its
// owner's audio thread. Nothing may race, deadlock or read outside a ring.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <numbers>
#include <thread>

#include "analyser/OscControl.h"
#include "tests/plugin/ChannelSupport.h"
#include "tests/plugin/ProcessRig.h"

namespace {

// Blocks of a sine with host automation of the analyser's settings in between, until told to stop.
void RunAudio(ProcessRig& rig, const std::atomic<bool>& stop, bool automate) {
  long phase = 0;
  for (int block = 0; !stop.load(); ++block) {
    for (int i = 0; i < 256; ++i) {
      rig.In(0)[i] = rig.In(1)[i] = std::sin(2.0 * std::numbers::pi * 1000.0 * static_cast<double>(phase++) / 44100.0);
    }
    if (automate) {
      rig.Set(kAnalyserWindow, block % kNumWindowFunctions);
      rig.Set(kAnalyserTilt, (block % 13) - 6);
      rig.Set(kNyquistMode, block / 7 % 2);
      rig.Set(kSpectrumLeft, block % 50);
      rig.Set(kFftSize, block % 10);  // ignored from the host
    }
    rig.Process(256);
  }
}

TEST(ThreadedAnalyserViewTest, FramesResizesAndBlocksRunSideBySide) {
  ProcessRig rig, sender;
  Edit(*sender.plug, kChannelSend, 11);
  Edit(*rig.plug, ReceiveSlotParamIndex(1, kReceiveChannelField), 11);
  Edit(*rig.plug, kSideChainHideOn, 0);
  std::atomic<bool> stop{false};
  std::thread audio([&] { RunAudio(rig, stop, true); });
  std::thread senderAudio([&] { RunAudio(sender, stop, false); });

  // The editor: frames of several widths, and FFT sizes from 128 to 4096 that shrink the rings under the
  // positions the audio thread writes.
  int64_t spectra = 0;
  for (int frame = 0; frame < 60; ++frame) {
    if (frame % 5 == 0) Edit(*rig.plug, kFftSize, (frame / 5) % 6);
    if (frame % 9 == 0) Edit(*rig.plug, kTwoChannelsOn, frame % 2);
    rig.plug->Analyser().AnalyseFrame(200 + 37 * (frame % 7), frame % 11 == 0, [&](const AnalyserFrame& f) {
      spectra += f.spectrumCount;
      for (int32_t s = 0; s < f.spectrumCount; ++s) {
        for (int32_t c = 0; c < f.columns; ++c) ASSERT_TRUE(std::isfinite(f.spectra[s].smoothed[c]));
      }
    });
  }
  stop = true;
  audio.join();
  senderAudio.join();
  EXPECT_GT(spectra, 0);
  Edit(*sender.plug, kChannelSend, 0);
}

}  // namespace
