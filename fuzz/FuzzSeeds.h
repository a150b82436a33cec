#pragma once
// Seed files for a fuzz target: with VAROMINDEL_FUZZ_WRITE_SEEDS=<folder> set, the target writes its seeds
// there as seed_<name> and exits instead of fuzzing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

using FuzzSeeds = std::vector<std::pair<const char*, std::vector<uint8_t>>>;

// Called from LLVMFuzzerInitialize; `makeSeeds` runs only when seeds are asked for. Exits with status 1 when a
// seed cannot be written.
template <class MakeSeeds>
void WriteSeedsWhenAsked(MakeSeeds makeSeeds) {
  const char* folder = std::getenv("VAROMINDEL_FUZZ_WRITE_SEEDS");
  if (!folder) return;
  for (const auto& [name, bytes] : makeSeeds()) {
    const std::string path = std::string(folder) + "/seed_" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() || std::fclose(file) != 0) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      std::exit(1);
    }
  }
  std::exit(0);
}
