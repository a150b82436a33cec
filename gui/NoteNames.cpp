#include "gui/NoteNames.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr int kNamedNotes = 120;
// Semitones from C0 up to A4.
constexpr int kA4FromC0 = 57;

using NoteName = std::array<char, 4>;

constexpr std::array<NoteName, kNamedNotes> MakeNoteNames() {
  constexpr const char* kPitch[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  std::array<NoteName, kNamedNotes> names{};
  for (int i = 0; i < kNamedNotes; ++i) {
    const char* p = kPitch[i % 12];
    size_t k = 0;
    while (*p) names[i][k++] = *p++;
    names[i][k++] = static_cast<char>('0' + i / 12);
    names[i][k] = '\0';
  }
  return names;
}

constexpr std::array<NoteName, kNamedNotes> kNoteNames = MakeNoteNames();

}  // namespace

double NoteToFrequency(int octave, int semitone, int cents) {
  static const double kCent = std::pow(2.0, 1.0 / 1200.0);
  double frequency = 440.0 * std::pow(2.0, (12.0 * octave + semitone - kA4FromC0) / 12.0);
  // One step per cent rather than one power: this fixes the rounding of every result.
  const long long steps = cents < 0 ? -static_cast<long long>(cents) : cents;
  for (long long i = 0; i < steps; ++i) {
    frequency = cents > 0 ? frequency * kCent : frequency / kCent;
  }
  return frequency;
}

const char* FrequencyToNote(double frequency, int* cents, bool* below, int* octave, int* semitone) {
  if (!(frequency >= kLowestNamedFrequency && frequency <= kHighestNamedFrequency)) return "";
  static const double kSemitone = std::pow(2.0, 1.0 / 12.0);
  // Semitones from A4, stepped the way a note row is counted: up while the next one is reached, down while
  // the previous one is.
  int n = 0;
  double note = 440.0;
  while (frequency >= note * kSemitone) {
    note *= kSemitone;
    ++n;
  }
  while (frequency <= note / kSemitone) {
    note /= kSemitone;
    --n;
  }
  bool isBelow = frequency < note;
  int c = static_cast<int>(std::lround(std::fabs(1200.0 * std::log2(frequency / note))));
  // A deviation past the half-way point belongs to the neighbouring note.
  if (!isBelow && c > 50) {
    ++n;
    c = 100 - c;
    isBelow = true;
  } else if (isBelow && c >= 50) {
    --n;
    c = 100 - c;
    isBelow = false;
  }
  const int index = std::clamp(n + kA4FromC0, 0, kNamedNotes - 1);
  if (cents) *cents = c;
  if (below) *below = isBelow && c != 0;
  if (octave) *octave = index / 12;
  if (semitone) *semitone = index % 12;
  return kNoteNames[static_cast<size_t>(index)].data();
}

std::string FrequencyNoteText(double frequency) {
  int cents = 0;
  bool below = false;
  std::string text = FrequencyToNote(frequency, &cents, &below);
  if (!text.empty() && cents != 0) text += (below ? '-' : '+') + std::to_string(cents) + "ct";
  return text;
}
