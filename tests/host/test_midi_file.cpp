// The host's MIDI files: the lines it reads or refuses, and the schedule that cuts blocks where messages fall due.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/MidiFile.h"
#include "tests/common/AllocationCounter.h"

namespace {

TEST(MidiFileTest, ReadsMessagesInDecimalAndHexWithComments) {
  const std::string text =
      "# controller moves\n"
      "\n"
      "0     0xB0 7 127   # full\n"
      "\t1.25\t176\t0x07\t0X40\n"
      "2 0x9F 60 100\n";
  std::vector<TimedMidi> messages;
  std::string error;
  ASSERT_TRUE(ParseMidiText(text, "cues.txt", &messages, &error)) << error;
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].seconds, 0.0);
  EXPECT_EQ(messages[1].seconds, 1.25);
  // The second message is written with tabs, a decimal status and an upper-case 0X prefix, so 176
  // must come out as 0xB0 and 0X40 as 64.
  EXPECT_EQ(messages[1].status, 0xB0);
  EXPECT_EQ(messages[1].data1, 7);
  EXPECT_EQ(messages[1].data2, 0x40);
  EXPECT_EQ(messages[2].status, 0x9F);
}

TEST(MidiFileTest, RefusesALineThatIsNoMessageWithItsPlace) {
  const struct {
    const char* line;
    const char* says;
  } cases[] = {
      {"1 0xB0 7", "wants SECONDS STATUS DATA1 DATA2"},
      {"1 0xB0 7 1 1", "wants SECONDS STATUS DATA1 DATA2"},
      {"-0.5 0xB0 7 1", "SECONDS"},
      {"soon 0xB0 7 1", "SECONDS"},
      {"inf 0xB0 7 1", "SECONDS"},
      {"1 0x7F 7 1", "STATUS"},   // a data byte
      {"1 0xF0 7 1", "STATUS"},   // a system message
      {"1 0xG0 7 1", "STATUS"},
      {"1 0xB0 128 1", "DATA1 and DATA2"},
      {"1 0xB0 7 0x80", "DATA1 and DATA2"},
      {"1 0xB0 7 -1", "DATA1 and DATA2"},
  };
  for (const auto& c : cases) {
    std::vector<TimedMidi> messages;
    std::string error;
    EXPECT_FALSE(ParseMidiText(std::string("0 0xB0 1 1\n") + c.line + "\n", "cues.txt", &messages, &error)) << c.line;
    EXPECT_NE(error.find("cues.txt:2: "), std::string::npos) << c.line << ": " << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.line << ": " << error;
  }
}

struct Piece {
  int offset, length;
  std::vector<int> controllers;  // data 1 of each message, in order
  // Memberwise equality lets a whole expected vector of pieces be compared with what the schedule
  // produced.
  bool operator==(const Piece&) const = default;
};

// Runs one block through the schedule and records each piece it hands out. Since a block is cut
// where a message falls due, every event must sit at offset 0 of its piece.
std::vector<Piece> Advance(MidiSchedule& schedule, int frames) {
  std::vector<Piece> pieces;
  schedule.Advance(frames, [&](int offset, int length, const VmdEvent* events, int count) {
    Piece piece{offset, length, {}};
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(events[i].type, VMD_EVENT_MIDI);
      EXPECT_EQ(events[i].offset, 0);
      piece.controllers.push_back(events[i].midi[1]);
    }
    pieces.push_back(piece);
  });
  return pieces;
}

TimedMidi At(double seconds, int controller) { return TimedMidi{seconds, 0xB0, static_cast<uint8_t>(controller), 0}; }

TEST(MidiScheduleTest, CutsBlocksWhereMessagesFallDueInFileOrder) {
  // 1 kHz: a millisecond a sample. Out of order in the file; two at 100 keep their order.
  MidiSchedule schedule({At(0.7, 4), At(0.1, 2), At(0.0, 1), At(0.1, 3), At(5.0, 9)}, 1000.0);
  EXPECT_EQ(Advance(schedule, 512), (std::vector<Piece>{{0, 100, {1}}, {100, 412, {2, 3}}}));
  // This block starts at sample 512, so the message at 0.7 s falls at 700 - 512 = 188 and leaves
  // 324 samples after it. The one at 5 s lies past sample 1024, hence four delivered.
  EXPECT_EQ(Advance(schedule, 512), (std::vector<Piece>{{0, 188, {}}, {188, 324, {4}}}));
  EXPECT_EQ(schedule.Delivered(), 4);
  // A message on a block's first sample does not cut it.
  MidiSchedule onEdge({At(0.512, 5)}, 1000.0);
  // The message is due at sample 512, one past the end of this block, so it must wait for the next
  // call and arrive there without an empty piece before it.
  Advance(onEdge, 512);
  EXPECT_EQ(Advance(onEdge, 100), (std::vector<Piece>{{0, 100, {5}}}));
}

TEST(MidiScheduleTest, TimesGoToTheNearestSample) {
  // 0.1 s is 4410.000000000001 samples at 44.1 kHz, 0.0227 s is 1001.07.
  MidiSchedule schedule({At(0.1, 1), At(0.0227, 2)}, 44100.0);
  // Rounding up would put the first message at 4411 instead of 4410. The lengths are the gaps
  // between cuts: 4410 - 1001 = 3409 and 8192 - 4410 = 3782.
  EXPECT_EQ(Advance(schedule, 8192), (std::vector<Piece>{{0, 1001, {}}, {1001, 3409, {2}}, {4410, 3782, {1}}}));
}

TEST(MidiScheduleTest, LoopedMessagesComeAgainWithEveryLoop) {
  // A 300-sample loop: the message at 50 comes every loop, the one at 400 never.
  MidiSchedule schedule({At(0.05, 1), At(0.4, 2)}, 1000.0, 300);
  // Loops begin at 0, 300 and 600, and each start cuts the block even though no message is due
  // there. The message therefore falls at 50, 350 and 650.
  EXPECT_EQ(Advance(schedule, 700), (std::vector<Piece>{{0, 50, {}},
                                                        {50, 250, {1}},
                                                        {300, 50, {}},
                                                        {350, 250, {1}},
                                                        {600, 50, {}},
                                                        {650, 50, {1}}}));
  EXPECT_EQ(schedule.Delivered(), 3);
}

TEST(MidiScheduleTest, AdvancingAllocatesNothing) {
  MidiSchedule schedule({At(0.01, 1), At(0.02, 2)}, 1000.0, 64);
  int pieces = 0;
  const long before = AllocationCount();
  {
    const CountAllocations counting;
    for (int block = 0; block < 8; ++block) {
      // The callback only counts, because the Advance helper above would allocate for its vectors.
      // Eight blocks of 48 frames make 384, six full loops of 64, so wrapping is covered too.
      schedule.Advance(48, [&pieces](int, int, const VmdEvent*, int) { ++pieces; });
    }
  }
  EXPECT_EQ(AllocationCount(), before);
  // More pieces than blocks shows that messages or loop starts really cut them, so the allocation
  // check did not pass on an idle schedule.
  EXPECT_GT(pieces, 8);
}

}  // namespace
