/*
 * Checks how audio is stored for the analyser, from the locked stereo buffer up to the capture
 * rings inside a running plug-in. Input and side chain are written together at one shared
 * position, while the output ring keeps its own. Reads name an end position and a frame count, and
 * get back the frames just before that end in the order they were written. The last test drives
 * the rings through ProcessRig, so that block processing meets a ring of length zero.
 */
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "ProcessRig.h"
#include "analyser/AnalyserCapture.h"
#include "vocab/LockedStereoBuffer.h"

namespace {

using Ring = AnalyserCapture::Ring;

TEST(LockedStereoBufferTest, EmptyLocksNothingAndResizeZeroesOnlyOnChange) {
  LockedStereoBuffer buffer;
  // A non-null junk address and a size of 7 make it visible that a failed Lock still overwrites
  // all three arguments.
  double* left = reinterpret_cast<double*>(1);
  double* right = left;
  int32_t size = 7;
  EXPECT_FALSE(buffer.Lock(left, right, size));
  EXPECT_EQ(left, nullptr);
  EXPECT_EQ(right, nullptr);
  EXPECT_EQ(size, 0);

  // Nothing was left locked: resizing takes the lock.
  buffer.Resize(4);
  ASSERT_TRUE(buffer.Lock(left, right, size));
  EXPECT_EQ(size, 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(left[i], 0.0);
    EXPECT_EQ(right[i], 0.0);
    left[i] = right[i] = i + 1.0;
  }
  buffer.Unlock();

  buffer.Resize(4);  // same size: the samples stay
  ASSERT_TRUE(buffer.Lock(left, right, size));
  EXPECT_EQ(left[3], 4.0);
  buffer.Unlock();

  buffer.Resize(6);  // new size: new zeroed arrays
  ASSERT_TRUE(buffer.Lock(left, right, size));
  EXPECT_EQ(size, 6);
  EXPECT_EQ(left[3], 0.0);
  buffer.Unlock();

  for (int n : {0, -5}) {
    // Refilled on each pass, so that -5 also starts from a buffer with samples and not from the
    // one 0 has just emptied.
    buffer.Resize(6);
    buffer.Resize(n);
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_FALSE(buffer.Lock(left, right, size));
  }
}

TEST(AnalyserCaptureTest, RingLengthsFollowTheFftSize) {
  AnalyserCapture capture;
  EXPECT_EQ(capture.FftSize(), 16384);
  const struct {
    // The input rings are 9216 frames longer than the FFT size, for example 128 + 9216 = 9344,
    // while the post ring matches it exactly.
    int n, pre, post;
  } cases[] = {{128, 9344, 128}, {16384, 25600, 16384}, {65536, 74752, 65536}};
  for (const auto& c : cases) {
    capture.SetFftSize(c.n);
    EXPECT_EQ(capture.Buffer(Ring::kPre).Size(), c.pre);
    EXPECT_EQ(capture.Buffer(Ring::kSideChain).Size(), c.pre);
    EXPECT_EQ(capture.Buffer(Ring::kPost).Size(), c.post);
  }
  capture.SetSampleRate(22050);
  EXPECT_EQ(capture.AnalysisRate(), 44100);
  capture.SetSampleRate(96000);
  EXPECT_EQ(capture.AnalysisRate(), 96000);
}

TEST(AnalyserCaptureTest, WritesWrapAndReadsComeBackInOrder) {
  AnalyserCapture capture;
  capture.SetFftSize(128);  // post ring 128, input rings 9344
  std::vector<double> left(300), right(300);
  for (int i = 0; i < 300; ++i) {
    left[i] = i / 1000.0;
    right[i] = -i / 1000.0;
  }
  ASSERT_TRUE(capture.CaptureOutput(300, left.data(), right.data()));
  // 300 frames go round the 128-frame ring twice, and the remaining 44 are where the next write
  // starts.
  EXPECT_EQ(capture.PostWritePos(), 300 - 256);
  // The last 100 written, read across the ring's end.
  std::vector<double> l(100), r(100);
  // Ending at 44, these 100 frames begin at slot 72, run to slot 127 and continue from 0 to 43.
  // Source frame 200 sits in slot 200 % 128 = 72.
  ASSERT_TRUE(capture.ReadRing(Ring::kPost, capture.PostWritePos(), 100, l.data(), r.data()));
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(l[i], left[200 + i]);
    EXPECT_EQ(r[i], right[200 + i]);
  }
  // More than the ring holds: nothing.
  std::vector<double> big(129);
  EXPECT_FALSE(capture.ReadRing(Ring::kPost, 0, 129, big.data(), big.data()));

  // The input and side-chain rings share one position, wrapping at the shorter of the two.
  capture.Buffer(Ring::kSideChain).Resize(100);
  // The input ring still has 9344 slots, but the shared position wraps at 100, so 150 frames end
  // at 50 and slot 0 of both rings holds frame 100.
  ASSERT_TRUE(capture.CaptureInput(150, left.data(), right.data(), nullptr, nullptr));
  EXPECT_EQ(capture.CaptureWritePos(), 50);
  EXPECT_EQ(capture.LastCaptureWritePos(), 50);
  ASSERT_TRUE(capture.ReadRing(Ring::kPre, 50, 50, l.data(), r.data()));
  EXPECT_EQ(l[0], left[100]);
  ASSERT_TRUE(capture.ReadRing(Ring::kSideChain, 50, 50, l.data(), r.data()));
  EXPECT_EQ(l[0], 0.0);  // no side chain: silence

  // After a resize to a shorter ring the next capture wraps the old position first.
  capture.Buffer(Ring::kPre).Resize(40);
  capture.Buffer(Ring::kSideChain).Resize(40);
  ASSERT_TRUE(capture.CaptureInput(1, left.data() + 7, right.data() + 7, nullptr, nullptr));
  // The old position 50 lies outside the new length of 40 and restarts at 0, not at 50 % 40 = 10,
  // so one frame leaves it at 1.
  EXPECT_EQ(capture.CaptureWritePos(), 1);
}

TEST(AnalyserCaptureTest, EverySampleIsStoredWithinFullScale) {
  AnalyserCapture capture;
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const double in[] = {1.7, -2.0, 0.5, nan, inf, -inf, -1.0, 1.0};
  // NaN becomes silence, while the infinities are limited to full scale like other loud samples.
  const double stored[] = {1.0, -1.0, 0.5, 0.0, 1.0, -1.0, -1.0, 1.0};
  ASSERT_TRUE(capture.CaptureInput(8, in, in, in, in));
  ASSERT_TRUE(capture.CaptureOutput(8, in, in));
  double l[8], r[8];
  for (Ring ring : {Ring::kPre, Ring::kSideChain, Ring::kPost}) {
    // Both positions started at 0 and moved by 8, so an end of 8 fits all three rings.
    ASSERT_TRUE(capture.ReadRing(ring, 8, 8, l, r));
    for (int i = 0; i < 8; ++i) {
      EXPECT_EQ(l[i], stored[i]) << i;
      EXPECT_EQ(r[i], stored[i]) << i;
    }
  }
}

TEST(AnalyserCaptureTest, AnEmptyRingIsNeverWrittenThrough) {
  ProcessRig rig;
  AnalyserCapture& capture = rig.plug->Capture();
  std::fill(rig.In(0), rig.In(0) + 256, 0.5);
  rig.Process(100);
  for (Ring ring : {Ring::kSideChain, Ring::kPost}) {
    capture.Buffer(ring).Resize(0);
    // Taken after the resize and before the block, so the differences below come from that one
    // block.
    const int pre = capture.CaptureWritePos(), post = capture.PostWritePos();
    rig.Process(100);
    // An empty side chain stops the shared input capture; an empty post ring stops only itself.
    EXPECT_EQ(capture.CaptureWritePos(), ring == Ring::kPost ? pre + 100 : pre);
    EXPECT_EQ(capture.PostWritePos(), ring == Ring::kPost ? post : post + 100);
    // Restores the emptied ring. Otherwise the side chain, still at length zero, would hold back
    // the input capture that the kPost pass expects to advance by 100.
    capture.ResizeRings();
  }
}

}  // namespace
