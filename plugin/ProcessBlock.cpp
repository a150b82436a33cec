// The audio path of one host block: channel mapping, captures, filter engine, output stage, gain protection.
// Audio thread, under the framework lock: no allocation, no wait for a channel's lock, no I/O.
#include <algorithm>
#include <cmath>

#include "dsp/FilterMode.h"
#include "dsp/FlushDenormals.h"
#include "dsp/NonFinite.h"
#include "gui/KQRmsMeterControl.h"
#include "plugin/Varomindel.h"
#include "vocab/FreezeAllFlag.h"

namespace {

// Main input into the output. NaN and infinity would stay in the filters' state for good, and a subnormal is
// silence anyway, so every such sample enters the path as 0.
void CopyInput(const double* in, double* out, int frames) {
  for (int i = 0; i < frames; ++i) out[i] = std::isnormal(in[i]) ? in[i] : 0.0;
}

}  // namespace

int Varomindel::GetAudioDelay() const { return GetFilterModeInfo(GetParam(kFilterMode)->Int()).delay; }

bool Varomindel::GetProtectionReport(VmdProtectionReport* report) const {
  report->lowestGain = mProtectionLowest.load(std::memory_order_relaxed);
  report->loweredFrames = mProtectionLowered.load(std::memory_order_relaxed);
  return true;
}

void Varomindel::ProcessBlock(double** inputs, double** outputs, int nFrames) {
  const FlushDenormals denormals;
  // Main: connected inputs whose output of the same index is connected; side chain: connected inputs
  // without one.
  int main[2] = {-1, -1}, side[2] = {-1, -1};
  int nMain = 0, nSide = 0;
  for (int ch = 0; ch < NInChannels() && ch < 4; ++ch) {
    if (!IsInChannelConnected(ch)) continue;
    if (IsOutChannelConnected(ch)) {
      if (nMain < 2) main[nMain++] = ch;
    } else if (nSide < 2) {
      side[nSide++] = ch;
    }
  }
  if (mLatencyPending) {
    mLatencyPending = false;
    ChangeLatency(mLatency);
  }
  QueryHostTimeInfo(&mHostTime);
  // A bounce waits for a pending FIR build; real time never does.
  mEngine->SetOffline(IsRenderingOffline());
  RetryPendingMidiEdits();
  if (nMain == 0 || nFrames <= 0) return;

  double* left = outputs[main[0]];
  double* right = nMain == 2 ? outputs[main[1]] : nullptr;
  CopyInput(inputs[main[0]], left, nFrames);
  if (right) CopyInput(inputs[main[1]], right, nFrames);
  // With one main channel the right-hand roles take the left channel.
  const double* rightOrLeft = right ? right : left;
  double* mainOuts[2] = {left, right};

  if (!mBypass) {
    if (!mFreeze) {
      const double* sideLeft = nSide > 0 ? inputs[side[0]] : nullptr;
      const double* sideRight = nSide > 1 ? inputs[side[1]] : sideLeft;
      mCapture->CaptureInput(nFrames, left, rightOrLeft, sideLeft, sideRight);
    }
    ApplyChannelRequests();
  }
  const bool switched = mEngine->ProcessBlock(nFrames, nMain, mainOuts);
  if (!mBypass && switched) PublishFilterList();
  mPost->ProcessBlock(nFrames, nMain, mainOuts);
  // The banks silence what the audio path cannot carry; the output gain could still lift a huge sample past it.
  SilenceUncarried(left, nFrames);
  if (right) SilenceUncarried(right, nFrames);
  if (mBypass) return;

  mGainProtection->Process(nFrames, left, right);
  if (mMeter) mMeter->SetProtectionGain(mGainProtection->gain);
  mProtectionLowest.store(mGainProtection->lowest, std::memory_order_relaxed);
  mProtectionLowered.store(mGainProtection->loweredFrames, std::memory_order_relaxed);
  if (mMeterShown && !mFreeze && !FreezeAllFlag::IsSet()) {
    for (int i = 0; i < nFrames; ++i) FeedMeter(left[i], rightOrLeft[i]);
  }
  if (mFreeze) return;
  mCapture->CaptureOutput(nFrames, left, rightOrLeft);
  SendOutput(nFrames, left, rightOrLeft);
}

// One output frame into the level meter's accumulators. Audio thread: no lock, no allocation.
void Varomindel::FeedMeter(double left, double right) {
  if (mMeter) mMeter->AddSample(left, right);
}
