#pragma once
// The 16-byte identifier that names a filter across saves, MIDI mappings, link groups and send channels. Any thread.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>

struct FilterId {
  uint8_t bytes[16] = {};

  bool IsZero() const {
    for (uint8_t b : bytes)
      if (b) return false;
    return true;
  }
  friend bool operator==(const FilterId&, const FilterId&) = default;
};

// A fresh identifier from `engine`. Never all zero: a zero identifier would collide with every unset one.
inline FilterId NewFilterId(std::mt19937_64& engine) {
  FilterId id;
  do {
    for (int i = 0; i < 16; i += 8) {
      const uint64_t v = engine();
      std::memcpy(id.bytes + i, &v, 8);
    }
  } while (id.IsZero());
  return id;
}

// A fresh random identifier from a generator seeded once per thread (the seeding allocates).
inline FilterId NewFilterId() {
  thread_local std::mt19937_64 engine = [] {
    std::random_device device;
    std::seed_seq seed{static_cast<uint64_t>(device()), static_cast<uint64_t>(device()),
                       static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count())};
    return std::mt19937_64(seed);
  }();
  return NewFilterId(engine);
}
