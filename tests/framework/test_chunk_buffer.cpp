/*
 * Writes mixed values into a ChunkBuffer and reads them back by passing each returned position to
 * the next read, where -1 marks a failure that later reads carry on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/ChunkBuffer.h"

namespace {

TEST(ChunkBufferTest, ValuesRoundTripLittleEndian) {
  ChunkBuffer chunk;
  chunk.PutBytes("ZMSR", 4);
  chunk.Put(uint32_t{0x00010600});
  chunk.Put(-2.5);
  chunk.PutStr("preset");
  // 0x00010600 with its lowest byte first, found at offset 4 behind the four magic bytes.
  const uint8_t versionBytes[4] = {0x00, 0x06, 0x01, 0x00};
  EXPECT_EQ(std::memcmp(chunk.Data() + 4, versionBytes, 4), 0);

  char magic[4];
  uint32_t version = 0;
  double value = 0;
  std::string name;
  int pos = chunk.GetBytes(magic, 4, 0);
  pos = chunk.Get(&version, pos);
  pos = chunk.Get(&value, pos);
  pos = chunk.GetStr(&name, pos);
  EXPECT_EQ(pos, chunk.Size());
  EXPECT_EQ(version, 0x00010600u);
  EXPECT_EQ(value, -2.5);
  EXPECT_EQ(name, "preset");
}

TEST(ChunkBufferTest, ReadsThatDoNotFitFailStickyAndLeaveTheTarget) {
  ChunkBuffer chunk;
  chunk.Put(int32_t{7});
  chunk.PutBytes("ab", 2);
  int32_t first = 0, second = 99;
  int pos = chunk.Get(&first, 0);
  EXPECT_EQ(pos, 4);
  pos = chunk.Get(&second, pos);  // only 2 bytes left
  EXPECT_EQ(pos, -1);
  EXPECT_EQ(second, 99);
  double after = 1.0;
  EXPECT_EQ(chunk.Get(&after, pos), -1);  // a failed chain stays failed
  EXPECT_EQ(after, 1.0);
  // Position 6 is the end of the data, so a four-byte read cannot fit there.
  EXPECT_EQ(chunk.Get(&first, chunk.Size()), -1);
  EXPECT_EQ(chunk.GetBytes(&first, 0, chunk.Size()), chunk.Size());  // an empty read at the end fits
}

TEST(ChunkBufferTest, HostileStringLengthsAreRefused) {
  // A negative length, one beyond the three bytes present, and one so large that adding it to
  // position 4 would overflow a 32-bit int.
  for (int32_t length : {-1, 100, 0x7FFFFFFF}) {
    ChunkBuffer chunk;
    chunk.Put(length);
    chunk.PutBytes("abc", 3);
    std::string text = "kept";
    EXPECT_EQ(chunk.GetStr(&text, 0), -1) << length;
    EXPECT_EQ(text, "kept");
  }
}

}  // namespace
