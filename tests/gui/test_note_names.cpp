// Frequencies to note names with cents, A4 = 440 Hz, and back.
#include <gtest/gtest.h>

#include <string>

#include "gui/NoteNames.h"

namespace {

// The deviation comes back as a size in cents plus a flag for flat, so 430 Hz reads A4, 40, below.
// A tie goes to the lower note: 50 cents under A4 is G#4 plus 50. Only C0 to B9 have names: 16000
// Hz is refused though it lies just 21 cents above B9.
TEST(FrequencyToNote, NamesTheNearestNoteWithItsCents) {
  const struct {
    double hz;
    const char* name;
    int cents;
    bool below;
  } cases[] = {
      {440.0, "A4", 0, false},
      {450.0, "A4", 39, false},
      {430.0, "A4", 40, true},
      {261.6256, "C4", 0, false},
      {16.35, "C0", 0, false},
      {15804.266, "B9", 0, false},
      // Past the half-way point the neighbour is nearer; exactly half way up stays.
      {NoteToFrequency(4, 9, 50), "A4", 50, false},
      {NoteToFrequency(4, 9, 51), "A#4", 49, true},
      {NoteToFrequency(4, 9, -49), "A4", 49, true},
      {NoteToFrequency(4, 9, -50), "G#4", 50, false},
      {16.3, "", -1, false},
      {16000.0, "", -1, false},
      {0.0, "", -1, false},
      {-440.0, "", -1, false},
  };
  for (const auto& c : cases) {
    // Refused rows also expect -1, so they pass whether the call leaves the cents alone or writes
    // -1.
    int cents = -1;
    bool below = false;
    EXPECT_STREQ(FrequencyToNote(c.hz, &cents, &below), c.name) << c.hz;
    EXPECT_EQ(cents, c.cents) << c.hz;
    EXPECT_EQ(below, c.below) << c.hz;
  }
}

TEST(FrequencyToNote, EveryNamedNoteComesBackFromItsFrequency) {
  const char* pitch[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  for (int octave = 0; octave <= 9; ++octave) {
    for (int semitone = 0; semitone < 12; ++semitone) {
      // No valid result is -1, so an output the call fails to fill in shows up at once.
      int cents = -1, o = -1, s = -1;
      bool below = true;
      const std::string name = FrequencyToNote(NoteToFrequency(octave, semitone, 0), &cents, &below, &o, &s);
      EXPECT_EQ(name, pitch[semitone] + std::to_string(octave));
      EXPECT_EQ(cents, 0) << name;
      EXPECT_EQ(o, octave);
      EXPECT_EQ(s, semitone);
    }
  }
}

}  // namespace
