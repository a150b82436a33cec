// The limiter's per-frame work. Audio thread: no lock, no allocation.
#include "plugin/GainProtection.h"

#include <cmath>

namespace {
constexpr double kDbPerNeper = 8.685889638065037;      // 20 / ln 10
constexpr double kNeperPerDb = 0.1151292546497;        // ln 10 / 20
}  // namespace

void GainProtection::Process(int frames, double* left, double* right) {
  auto peakAt = [&](int i) { return right ? std::fmax(std::fabs(left[i]), std::fabs(right[i])) : std::fabs(left[i]); };
  // A non-finite peak would drive the gain to -inf and the release to inf - inf; it is not a level.
  auto over = [&](double peak) { return peak > threshold && std::isfinite(peak); };
  // exp() of the same gain gives the same factor; hold and idle keep the gain for many frames.
  double factorGain = 0.0, factor = 1.0;
  for (int i = 0; i < frames; ++i) {
    if (state == kIdle && gain == 0.0 && step == 0.0) {
      // Idle at unity changes nothing until a peak goes over the level.
      if (enabled == 0.0) return;
      while (i < frames && !over(peakAt(i))) ++i;
      if (i == frames) return;
    }
    double& l = left[i];
    double* r = right ? right + i : nullptr;
    if (enabled != 0.0) {
      const double peak = peakAt(i);
      if (over(peak)) {
        const double desired = level - std::log(peak) * kDbPerNeper;
        const double reference = state == kAttack ? target : gain;
        if (desired < reference) {
          target = desired;
          int32_t n;
          if (state == kAttack) {
            n = attackSamples - counter;
          } else {
            counter = 0;
            state = kAttack;
            n = attackSamples;
          }
          // A rate low enough to make the attack 0 samples still takes one step.
          if (n < 1) n = 1;
          step = (desired - gain) / n;
        }
      }
    }
    gain += step;
    if (gain < 0.0) {
      ++loweredFrames;
      lowest = std::fmin(lowest, gain);
    }
    // Idle never reads the counter; left running it would overflow after 2^31 samples.
    if (state != kIdle) ++counter;
    if (gain != 0.0) {
      if (gain != factorGain) {
        factorGain = gain;
        factor = std::exp(gain * kNeperPerDb);
      }
      l *= factor;
      if (r) *r *= factor;
    }
    switch (state) {
      case kAttack:
        if (counter >= attackSamples) {
          counter = 0;
          step = 0.0;
          state = kHold;
        }
        break;
      case kHold:
        if (counter >= holdSamples) {
          step = releaseSamples > 0 ? -gain / releaseSamples : -gain;
          counter = 0;
          target = 0.0;
          state = kRelease;
        }
        break;
      case kRelease:
        if (counter >= releaseSamples) {
          state = kIdle;
          counter = 0;
          step = 0.0;
          gain = 0.0;
        }
        break;
      default:
        break;
    }
  }
}
