// The two-bank engine on one thread: crossfade and hold timing, the mix itself, change detection, the user list.
#include <gtest/gtest.h>

#include <malloc.h>
#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <vector>

#include "dsp/AudioProcessor.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace {

// One frame through the engine; returns whether it switched banks.
bool EngineFrame(AudioProcessor& engine, double& l, double& r) {
  double* bufs[2] = {&l, &r};
  return engine.ProcessBlock(1, 2, bufs);
}

void Feed(AudioProcessor& engine, int frames, double value = 0.25) {
  std::vector<double> l(frames, value), r(frames, value);
  double* bufs[2] = {l.data(), r.data()};
  engine.ProcessBlock(frames, 2, bufs);
}

int AddShelf(AudioProcessor& engine, double hz = 1000, double gain = 6) {
  return engine.AddFilter(true, 2, kButterworth, kLowShelf, kBothChannels, hz, 1, gain, 1, false, 0);
}

// From a switch the crossfade takes 1 / step frames; the next change is taken on the frame after the hold.
TEST(Engine, TransitionAndHoldPerRate) {
  struct Case {
    double rate, transitionMs, holdMs;
    double fadeFrames;  // rate * transition / 1000
    int holdFrames;
  };
  const Case cases[] = {
      {48000, 50, 5, 2400, 240}, {44100, 50, 5, 2205, 220},  {96000, 250, 0, 24000, 0},
      {44100, 5, 250, 220.5, 11025}, {192000, 20, 1.3, 3840, 249}, {22050, 7, 3, 154.35, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    AudioProcessor engine;
    engine.SetSampleRate(c.rate);
    engine.SetTransitionTime(c.transitionMs);
    engine.SetTransitionHold(c.holdMs);
    const int index = AddShelf(engine);
    std::vector<long> switches;
    long crossfadeFrames = 0;
    for (long frame = 0; switches.size() < 2; ++frame) {
      ASSERT_LT(frame, 200000);
      double l = 0.1, r = 0.1;
      if (EngineFrame(engine, l, r)) switches.push_back(frame);
      const double p = engine.FadePosition();
      if (switches.size() == 1 && p > 0 && p < 1) ++crossfadeFrames;
      engine.GetFilter(index)->dirty = 1;  // a change is always waiting
    }
    EXPECT_EQ(switches[0], 0);
    EXPECT_GE(crossfadeFrames, std::ceil(c.fadeFrames) - 1);
    EXPECT_LE(crossfadeFrames, std::ceil(c.fadeFrames));
    // Fade, then hold frames, then the frame that takes the change.
    EXPECT_EQ(switches[1] - switches[0] - 1 - crossfadeFrames, c.holdFrames);
  }
}

// Any split of the audio into blocks gives the same output and the same switches as frame-by-frame processing,
// with edits, bypass, mid/side and solo changes arriving between blocks.
TEST(Engine, BlocksEqualFrameByFrame) {
  for (int channels : {2, 1}) {
    SCOPED_TRACE(channels);
    AudioProcessor blocks, frames;
    for (AudioProcessor* e : {&blocks, &frames}) {
      e->SetSampleRate(48000);
      e->SetTransitionTime(5);
      e->SetTransitionHold(1);
      e->AddFilter(true, 4, kButterworth, kBand, kBothChannels, 700, 2, 9, 1, false, 0);
      e->AddFilter(true, 3, kChebyshev1, kLowCut, kLeftMid, 120, 1, 0, 2, false, 0);
      e->AddFilter(true, 6, kButterworth, kHighShelf, kRightSide, 4000, 1, -6, 1, false, 0);
    }
    const int sizes[] = {1, 7, 64, 100, 333, 512, 1024, 2000, 3, 250};
    long at = 0;
    for (int block = 0; block < 60; ++block) {
      const int n = sizes[block % 10];
      std::vector<double> l(n), r(n);
      for (int i = 0; i < n; ++i) {
        l[i] = std::sin(0.013 * (at + i)) + 0.1 * std::cos(0.9 * (at + i));
        r[i] = std::cos(0.021 * (at + i));
      }
      std::vector<double> l2 = l, r2 = r;
      double* bufs[2] = {l.data(), r.data()};
      const bool sw = blocks.ProcessBlock(n, channels, bufs);
      bool sw2 = false;
      for (int i = 0; i < n; ++i) {
        double* one[2] = {&l2[i], &r2[i]};
        sw2 = frames.ProcessBlock(1, channels, one) || sw2;
      }
      ASSERT_EQ(sw, sw2) << "block " << block;
      for (int i = 0; i < n; ++i) {
        ASSERT_EQ(l[i], l2[i]) << "block " << block << " frame " << i;
        if (channels == 2) {
          ASSERT_EQ(r[i], r2[i]) << "block " << block << " frame " << i;
        }
      }
      at += n;
      for (AudioProcessor* e : {&blocks, &frames}) {
        if (block % 3 == 0) {
          e->GetFilter(block % 2)->frequency += 10;
          e->GetFilter(block % 2)->dirty = 1;
        }
        if (block % 7 == 0) e->SetBypass(!e->Bypass());
        if (block % 11 == 0) e->SetMidSide(!e->MidSide());
        if (block % 13 == 0) e->SetSoloIndex(e->SoloIndex() > 0 ? -1 : 1);
      }
    }
  }
}

// Page faults the calling thread has taken so far.
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Every page the audio thread writes is mapped when the engine is made. The first edit copies the whole list into
// the bank that has not run yet; were its memory mapped only then, that block would take a page fault for every
// few kilobytes, a hundred of them for a hundred filters.
TEST(Engine, TheFirstEditTakesNoPageFault) {
  std::vector<double> l(512, 0.25), r(512, -0.25);
  double* bufs[2] = {l.data(), r.data()};
  const auto firstEdit = [&] {
    // Memory freed before goes back to the system, so that the new engine gets pages nothing has written yet.
    malloc_trim(0);
    auto engine = std::make_unique<AudioProcessor>();
    engine->SetSampleRate(48000);
    engine->SetTransitionTime(5);
    engine->SetTransitionHold(0);
    for (int i = 0; i < kMaxFilters; ++i)
      engine->AddFilter(true, kMaxFilterOrder, i % kNumFilterModels, i % kNumFilterTypes, kBothChannels,
                        40.0 * std::pow(400.0, i / 100.0), 2, 3, 1, false, 0);
    for (int block = 0; block < 4; ++block) engine->ProcessBlock(512, 2, bufs);  // the first build and its fade
    engine->GetFilter(50)->frequency += 1;
    engine->GetFilter(50)->dirty = 1;
    const long before = PageFaults();
    EXPECT_TRUE(engine->ProcessBlock(512, 2, bufs));
    return PageFaults() - before;
  };
  firstEdit();  // the code and the tables it reads, mapped once for the process
  EXPECT_LE(firstEdit(), 2);
}

// Bank B fades in from unprocessed audio as (1 - position) x B + position x A, then runs alone.
TEST(Engine, FirstBlockFadesInTheFilteredSignal) {
  AudioProcessor engine;
  engine.SetSampleRate(48000);
  AddShelf(engine, 300, 12);
  engine.AddFilter(true, 8, kChebyshev1, kHighCut, kBothChannels, 5000, 1, 0, 1, false, 0);

  FilterBank alone;  // the same filter set run on its own from the frame after the switch
  alone.SetSoloIndex(-1);
  alone.CopyFilters(engine.Filters());
  alone.Rebuild();

  const int n = 3000;
  std::vector<double> in(n);
  for (int i = 0; i < n; ++i) in[i] = std::sin(0.01 * i) + 0.3 * std::sin(0.37 * i);
  double l = in[0], r = in[0];
  EXPECT_TRUE(EngineFrame(engine, l, r));
  EXPECT_EQ(l, in[0]);  // bank A is empty
  for (int i = 1; i < n; ++i) {
    double el = in[i], er = in[i];
    ASSERT_FALSE(EngineFrame(engine, el, er));
    double bl = in[i], br = in[i];
    alone.ProcessFrame(bl, &br);
    const double p = engine.FadePosition();
    if (p > 0.0) {
      ASSERT_LE(i, 2400);  // 50 ms, give or take the rounding of the accumulated position
      ASSERT_NEAR(el, (1 - p) * bl + p * in[i], 1e-12) << i;
    } else {
      ASSERT_GE(i, 2400);
      ASSERT_EQ(el, bl) << i;
      ASSERT_EQ(er, br) << i;
    }
  }
  EXPECT_EQ(engine.ActiveBank(), 2);
}

// Switching bypass on fades linearly from the filtered signal to the input.
TEST(Engine, BypassFadesOut) {
  AudioProcessor engine;
  engine.SetSampleRate(48000);
  AddShelf(engine, 2000, 12);  // 12 dB at zero frequency
  Feed(engine, 48000, 1.0);
  double l = 1.0, r = 1.0;
  EngineFrame(engine, l, r);
  const double settled = l;
  EXPECT_NEAR(settled, std::pow(10.0, 12.0 / 20), 1e-6);

  engine.SetBypass(true);
  l = r = 1.0;
  EXPECT_TRUE(EngineFrame(engine, l, r));
  for (int i = 1; i <= 2400; ++i) {
    l = r = 1.0;
    EngineFrame(engine, l, r);
    const double p = engine.FadePosition();  // now bank A (bypassed) comes in
    const double expected = (1 - p) * settled + p * 1.0;
    ASSERT_NEAR(l, expected, 1e-7) << i;
  }
  l = r = 1.0;
  EngineFrame(engine, l, r);
  EXPECT_EQ(l, 1.0);
  EXPECT_EQ(engine.ActiveBank(), 1);
}

TEST(Engine, RemovingTheLastFilterPassesAudioUnchanged) {
  AudioProcessor engine;
  engine.SetSampleRate(44100);
  AddShelf(engine, 500, -9);
  Feed(engine, 10000);
  ASSERT_TRUE(engine.RemoveFilter(0));
  Feed(engine, 10000);
  std::vector<double> l(256), r(256);
  for (int i = 0; i < 256; ++i) l[i] = r[i] = std::cos(0.1 * i);
  const std::vector<double> l0 = l;
  double* bufs[2] = {l.data(), r.data()};
  EXPECT_FALSE(engine.ProcessBlock(256, 2, bufs));
  EXPECT_EQ(l, l0);
  EXPECT_EQ(r, l0);
}

// A reader that still holds the bank the next change must go into delays the change; it does not lose it.
TEST(Engine, ChangeWaitsForAReaderOfTheInactiveBank) {
  AudioProcessor engine;
  engine.SetSampleRate(48000);
  const int index = AddShelf(engine, 1000, 6);
  Feed(engine, 100);  // fading from A to B, A still favoured
  FilterBank& held = engine.AcquireDrawingBank();
  ASSERT_EQ(&held, &engine.BankA());
  Feed(engine, 5000);  // fade and hold over: A is now the inactive bank
  ASSERT_EQ(engine.FadePosition(), 0.0);

  engine.GetFilter(index)->frequency = 3000;
  engine.GetFilter(index)->dirty = 1;
  double l = 0.1, r = 0.1;
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(EngineFrame(engine, l, r));
  EXPECT_EQ(engine.GetFilter(index)->dirty, 1);

  engine.ReleaseDrawingBank(held);
  EXPECT_TRUE(EngineFrame(engine, l, r));
  ASSERT_EQ(engine.BankA().Filters().size(), 1u);
  EXPECT_EQ(engine.BankA().Filters()[0].frequency, 3000);
  EXPECT_EQ(engine.GetFilter(index)->dirty, 0);
}

// The drawing side reads the bank the fade favours.
TEST(Engine, DrawingBankFollowsThePosition) {
  AudioProcessor engine;
  engine.SetSampleRate(48000);
  AddShelf(engine);
  {
    DrawingBank bank(engine);
    EXPECT_EQ(&*bank, &engine.BankA());
    EXPECT_TRUE(engine.BankA().InUse());
  }
  EXPECT_FALSE(engine.BankA().InUse());
  Feed(engine, 1300);
  DrawingBank bank(engine);
  EXPECT_EQ(&*bank, &engine.BankB());
  EXPECT_EQ(bank->Filters().size(), 1u);
}

TEST(Engine, UserList) {
  AudioProcessor engine;
  engine.SetSampleRate(48000);
  for (int i = 0; i < kMaxFilters; ++i) ASSERT_EQ(AddShelf(engine, 100 + i), i);
  EXPECT_EQ(AddShelf(engine), -1);
  EXPECT_EQ(engine.FilterCount(), kMaxFilters);
  EXPECT_FALSE(engine.GetFilter(0)->identifier.IsZero());
  EXPECT_NE(engine.GetFilter(0)->identifier, engine.GetFilter(1)->identifier);

  Feed(engine, 4000);  // takes the list
  EXPECT_FALSE(engine.RemoveFilter(kMaxFilters));
  double l = 0, r = 0;
  EXPECT_TRUE(EngineFrame(engine, l, r));  // a bad index still marks the list changed
  EXPECT_TRUE(engine.RemoveFilter(0));
  EXPECT_EQ(engine.FilterCount(), kMaxFilters - 1);
  EXPECT_EQ(engine.GetFilter(0)->frequency, 101);

  FilterId id;
  id.bytes[3] = 7;
  AudioProcessor other;
  other.SetSampleRate(44100);
  const int at = other.AddFilter(true, 30, kBessel, kHighCut, kLeftMid, 30000, 5, 4, 3, true, 4, &id);
  const Filter& f = *other.GetFilter(at);
  EXPECT_EQ(f.identifier, id);
  EXPECT_EQ(f.order, 20);
  EXPECT_EQ(f.frequency, 22049);
  EXPECT_EQ(f.automationChannel, 4);

  // A new rate re-clamps every frequency and takes effect through a switch.
  Feed(other, 5000);
  other.SetSampleRate(22050);
  EXPECT_EQ(other.GetFilter(at)->frequency, 11024);
  double a = 0, b = 0;
  EXPECT_TRUE(EngineFrame(other, a, b));
  EXPECT_EQ(other.BankA().Filters()[0].sampleRate, 22050);
}

// Tiny values are flushed inside the engine's block; the caller's control word comes back unchanged.
TEST(Engine, FlushesDenormalsInsideTheBlockOnly) {
#if defined(__SSE2__)
  AudioProcessor engine;
  engine.SetSampleRate(48000);
  engine.SetBypass(true);  // both banks pass audio unchanged: only the crossfade's mix does arithmetic
  const unsigned before = _mm_getcsr() & ~0x3fu;
  double l = 1.0, r = 1.0;
  EngineFrame(engine, l, r);
  l = r = 1e-310;
  EngineFrame(engine, l, r);
  EXPECT_GT(engine.FadePosition(), 0.0);
  EXPECT_EQ(l, 0.0);
  EXPECT_EQ(_mm_getcsr() & ~0x3fu, before);
  volatile double tiny = 1e-310;
  EXPECT_GT(tiny * 0.5, 0.0);  // outside the block, subnormal arithmetic is back
#endif
}

}  // namespace
