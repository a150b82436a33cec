// Host restores on the host's thread while the editor draws and the user steps through presets on the
// editor's: the restore only stores the code under the framework lock, and the editor's next frame shows the
// header and name of whatever code the state holds last.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "PresetBench.h"

namespace {

using PresetRestoreThreads = PresetBench;

TEST_F(PresetRestoreThreads, TheNameFollowsTheLastRestoreOnTheNextFrame) {
  std::vector<ChunkBuffer> chunks;
  for (const char* code : {"FBC", "FCA", "FDB"}) {
    std::vector<uint8_t> chunk;
    ASSERT_EQ(ReadPresetChunk(PresetFilePathFromCode(code), chunk), PresetFileStatus::kOk);
    chunks.emplace_back(chunk.data(), static_cast<int>(chunk.size()));
  }
  std::atomic<bool> done{false};
  std::thread host([&] {
    for (int round = 0; round < 12; ++round) {
      const ChunkBuffer& chunk = chunks[static_cast<size_t>(round) % chunks.size()];
      EXPECT_EQ(plug->HostReadState(&chunk, 0), chunk.Size());
      ChunkBuffer written;
      EXPECT_TRUE(plug->HostWriteState(&written));
    }
    done = true;
  });
  int frames = 0;
  while (!done || frames < 3) {
    editor->Tick();
    if (frames % 4 == 1) ClickOn(Tagged(kTagNextPreset));
    ++frames;
  }
  host.join();
  editor->Tick();
  const std::string code = StateCode();
  EXPECT_EQ(pm->CurrentCode(), code);
  EXPECT_EQ(PresetName().substr(0, 4), code + " ");
}

}  // namespace
