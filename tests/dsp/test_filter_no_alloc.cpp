// Design runs on the audio thread in ZERO LATENCY mode: it must never allocate.
#include <gtest/gtest.h>

#include "dsp/Filter.h"
#include "tests/common/AllocationCounter.h"

namespace {

TEST(FilterNoAlloc, DesignAndResponsesNeverAllocate) {
  Filter f;
  long designs = 0;
  const long before = AllocationCount();
  {
    // The inner braces end this object's lifetime before EXPECT_EQ runs, so building the failure
    // message falls outside it. The zero covers the design and response calls alone.
    CountAllocations counting(CountAllocations::kEveryThread);
    for (int type = 0; type < kNumFilterTypes; ++type)
      for (int model = 0; model < kNumFilterModels; ++model)
        for (int order = 1; order <= kMaxFilterOrder; ++order)
          for (double gain : {-60.0, 0.0, 36.0}) {
            f.SetAll(48000, true, order, model, type, kBothChannels, 700, 3, gain, 6, false, 0, nullptr);
            // Written straight to the field because SetAll has no argument for it. Orders 3, 6, 9
            // and so on run inverted.
            f.soloInvert = order % 3 == 0;
            f.Design();
            Complex num(1, 0), den(1, 0);
            f.MultiplyResponse(0, Complex(0.6, -0.8), Complex(-0.28, -0.96), num, den);
            (void)f.CascadeResponse(0.01);
            ++designs;
          }
  }
  EXPECT_EQ(AllocationCount() - before, 0) << "over " << designs << " designs";
}

}  // namespace
