// The scene table's helper (scripts/scenes.sh):
//
//   scene-check signal OUT.wav           a fixed 0.6 s stereo test signal (44.1 kHz, 16 bit): noise, a sine sweep
//                                        and a chord, so that every lane's spectrum has something to draw
//   scene-check compare BASE NEW         compares the PNG files of two folders pixel for pixel; prints every
//                                        scene (file name) that differs, with the count of differing pixels and
//                                        their bounding box, or is missing on one side; exit status 1 then, 0 when
//                                        the folders show the same pictures, 2 on wrong use
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>

#include "lice/lice.h"
#include "lice/lice_png.h"

namespace {

namespace fs = std::filesystem;

void Put16(std::FILE* f, uint16_t v) {
  const unsigned char b[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>(v >> 8)};
  std::fwrite(b, 1, 2, f);
}
void Put32(std::FILE* f, uint32_t v) {
  Put16(f, static_cast<uint16_t>(v & 0xFFFF));
  Put16(f, static_cast<uint16_t>(v >> 16));
}

int WriteSignal(const std::string& path) {
  constexpr uint32_t kRate = 44100, kFrames = kRate * 6 / 10;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    std::fprintf(stderr, "scene-check: cannot write %s\n", path.c_str());
    return 1;
  }
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + kFrames * 4);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);  // PCM
  Put16(f, 2);
  Put32(f, kRate);
  Put32(f, kRate * 4);
  Put16(f, 4);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, kFrames * 4);
  // A fixed linear congruential generator: the same noise on every machine.
  uint32_t seed = 12345;
  const auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<double>(seed >> 8) / static_cast<double>(1u << 24) * 2.0 - 1.0;
  };
  const double pi = std::numbers::pi;
  for (uint32_t i = 0; i < kFrames; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double sweep = 0.25 * std::sin(2.0 * pi * 50.0 * std::pow(300.0, t / 0.6) * 0.6 / std::log(300.0));
    const double chord = 0.1 * (std::sin(2.0 * pi * 220.0 * t) + std::sin(2.0 * pi * 277.2 * t) +
                                std::sin(2.0 * pi * 3300.0 * t));
    const double left = 0.15 * noise() + sweep + chord;
    const double right = 0.15 * noise() + 0.5 * sweep - chord;
    for (double v : {left, right}) Put16(f, static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0, 1.0) * 32000.0))));
  }
  return std::fclose(f) == 0 ? 0 : 1;
}

std::set<std::string> Pictures(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  return names;
}

int Compare(const fs::path& base, const fs::path& next) {
  if (!fs::is_directory(base) || !fs::is_directory(next)) {
    std::fprintf(stderr, "scene-check: compare wants two folders\n");
    return 2;
  }
  const std::set<std::string> a = Pictures(base), b = Pictures(next);
  std::set<std::string> all = a;
  all.insert(b.begin(), b.end());
  int differing = 0;
  for (const std::string& name : all) {
    if (!a.count(name) || !b.count(name)) {
      std::printf("%s: only in %s\n", name.c_str(), (a.count(name) ? base : next).c_str());
      ++differing;
      continue;
    }
    const auto pa = LICE_LoadPNG((base / name).string()), pb = LICE_LoadPNG((next / name).string());
    if (!pa || !pb) {
      std::printf("%s: cannot be read\n", name.c_str());
      ++differing;
      continue;
    }
    if (pa->getWidth() != pb->getWidth() || pa->getHeight() != pb->getHeight()) {
      std::printf("%s: %d x %d against %d x %d\n", name.c_str(), pa->getWidth(), pa->getHeight(), pb->getWidth(),
                  pb->getHeight());
      ++differing;
      continue;
    }
    int64_t count = 0;
    int left = pa->getWidth(), top = pa->getHeight(), right = -1, bottom = -1;
    for (int y = 0; y < pa->getHeight(); ++y) {
      const LICE_pixel* ra = pa->row(y);
      const LICE_pixel* rb = pb->row(y);
      for (int x = 0; x < pa->getWidth(); ++x) {
        if (ra[x] == rb[x]) continue;
        ++count;
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (count == 0) continue;
    ++differing;
    std::printf("%s: %lld pixels differ, within x %d..%d, y %d..%d\n", name.c_str(), static_cast<long long>(count),
                left, right, top, bottom);
  }
  std::printf("%zu scenes, %d differ\n", all.size(), differing);
  return differing ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "signal" && argc == 3) return WriteSignal(argv[2]);
  if (command == "compare" && argc == 4) return Compare(argv[2], argv[3]);
  std::fprintf(stderr, "usage: scene-check signal OUT.wav | scene-check compare BASE_FOLDER NEW_FOLDER\n");
  return 2;
}
