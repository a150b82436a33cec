#pragma once
// The user's filter list as the bank copies it, built from a table of settings, and the noise the bank tests feed.
#include <cstddef>
#include <memory>
#include <random>
#include <vector>

#include "dsp/Filter.h"

using UserList = std::vector<std::unique_ptr<Filter>>;

struct Spec {
  int type, model, order;
  double frequency, gain, quality;
  int channel = kBothChannels;
  bool enabled = true;
};

inline UserList MakeList(const std::vector<Spec>& specs, double rate = 48000) {
  UserList list;
  for (const Spec& s : specs) {
    auto f = std::make_unique<Filter>();
    f->SetAll(rate, s.enabled, s.order, s.model, s.type, s.channel, s.frequency, s.quality, s.gain, 1.0, false, 0,
              nullptr);
    list.push_back(std::move(f));
  }
  return list;
}

// Uniform in [-1, 1).
inline std::vector<double> Noise(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> d(-1.0, 1.0);
  std::vector<double> v(n);
  for (double& x : v) x = d(gen);
  return v;
}
