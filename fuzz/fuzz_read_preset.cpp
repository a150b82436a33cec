// libFuzzer target for the preset-file reader: every input is read as a slot, a preset and a quick-preset
// file, and the chunk of each accepted file by the state-chunk reader, without a crash, an overrun or a hang.
// A record read must come out terminated and read back unchanged.
//
// With VAROMINDEL_FUZZ_WRITE_SEEDS=<folder> set, the binary writes a few valid files there and exits.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/FuzzSeeds.h"
#include "vocab/PresetFiles.h"
#include "vocab/StateChunk.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "preset file: %s\n", what);
  std::abort();
}

std::vector<uint8_t> Chunk() {
  StateChunk state;
  std::memcpy(state.header.presetCode.data(), "UBC", 4);
  StateFilterRecord filter;
  filter.type = 5;
  filter.hasId = true;
  state.filters.push_back(filter);
  std::vector<uint8_t> bytes;
  WriteStateChunk(state, bytes);
  StateParamValues values{};
  WriteStateParamValues(values, bytes);
  return bytes;
}

FuzzSeeds Seeds() {
  PresetRecord preset = PresetRecord::Preset();
  preset.SetName("Seed");
  preset.SetDescription("two\r\nlines");
  const std::vector<uint8_t> chunk = Chunk();
  const auto slot = PresetRecord::Slot().Bytes();
  return {
      {"slot", std::vector<uint8_t>(slot.begin(), slot.end())},
      {"preset", PresetFileBytes(preset, chunk)},
      {"quick", chunk},
      {"short", {'Z', 'M', 'S', 'R', 0}},
  };
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  WriteSeedsWhenAsked(Seeds);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  for (PresetFileKind kind : {PresetFileKind::kSlot, PresetFileKind::kPreset, PresetFileKind::kQuickPreset}) {
    PresetRecord record = PresetRecord::Preset();
    std::span<const uint8_t> chunk;
    if (ParsePresetFile(kind, file, &record, &chunk) != PresetFileStatus::kOk) continue;
    Check(chunk.data() >= data && chunk.data() + chunk.size() == data + size, "chunk outside the file");
    Check(record.Name().size() < PresetRecord::kNameSize && record.Description().size() < PresetRecord::kDescriptionSize,
          "text not terminated within its field");
    const auto bytes = record.Bytes();
    Check(PresetRecord::FromBytes(bytes) == record, "record changed when read back");
    if (kind == PresetFileKind::kSlot) continue;

    StateChunk state;
    const int end = ReadStateChunk(chunk, 0, state);
    Check(end == -1 || (end >= 0 && static_cast<size_t>(end) <= chunk.size()), "chunk end outside the chunk");
    Check(state.filters.size() <= kStateMaxFilters, "too many filters");
    StateParamValues values{};
    int numRead = 0;
    const int paramsEnd = ReadStateParamValues(chunk, end, values, numRead);
    Check(paramsEnd == -1 || static_cast<size_t>(paramsEnd) <= chunk.size(), "values end outside the chunk");
  }
  return 0;
}
