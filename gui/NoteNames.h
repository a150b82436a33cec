#pragma once
// Note and frequency conversions with A4 = 440 Hz, octaves in scientific pitch notation (C0 to B9).
// No state; any thread.
#include <string>

// Semitone counts from C (0 = C, 2 = D, 4 = E, 5 = F, 7 = G, 9 = A, 11 = B). The cents are applied as
// |cents| repeated steps of 2^(1/1200), not as one power.
double NoteToFrequency(int octave, int semitone, int cents);

// The lowest and highest frequency that has a name: C0 and B9.
inline constexpr double kLowestNamedFrequency = 16.35;
inline constexpr double kHighestNamedFrequency = 15804.266;

// The nearest note's name with its octave ("A4", "C#3"; sharps only), or "" outside the named range.
// `cents` gets the distance to that note (0 .. 50), `below` whether the frequency lies below it; `octave`
// and `semitone` are written when given. The outputs are untouched for an unnamed frequency.
const char* FrequencyToNote(double frequency, int* cents, bool* below, int* octave = nullptr,
                            int* semitone = nullptr);

// What a note field shows for a frequency: the note's name, then, off the note, '+' (above) or '-' (below),
// the cents and "ct", with nothing between ("A4", "A4+20ct", "C#3-7ct"); "" outside the named range.
std::string FrequencyNoteText(double frequency);
