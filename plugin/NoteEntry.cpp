/*
 * Reads a typed note left to right from an upper-cased copy without blanks, building a semitone
 * from 0 to 11, an octave and cents that NoteToFrequency turns into the result.
 */
#include "plugin/NoteEntry.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "gui/NoteNames.h"

bool ParseNoteEntry(std::string_view text, double* frequency) {
  std::string s;
  for (char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (s.size() < 2) return false;
  int semitone = 0;
  switch (s[0]) {
    case 'C': semitone = 0; break;
    case 'D': semitone = 2; break;
    case 'E': semitone = 4; break;
    case 'F': semitone = 5; break;
    case 'G': semitone = 7; break;
    case 'A': semitone = 9; break;
    case 'B':
    case 'H': semitone = 11; break;
    default: return false;
  }
  size_t p = 1;
  if (s[p] == '#') {
    if (semitone >= 11) return false;
    ++semitone;
    ++p;
  } else if (s[p] == 'B') {
    // Upper-casing has made the flat sign a B: "Bb2" arrives as "BB2" and gives semitone 10,
    // octave 2.
    if (semitone == 0) return false;
    --semitone;
    ++p;
  }
  if (p >= s.size() || !std::isdigit(static_cast<unsigned char>(s[p]))) return false;
  const int octave = s[p++] - '0';
  if (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) return false;
  int cents = 0;
  if (p < s.size() && (s[p] == '+' || s[p] == '-')) {
    const int sign = s[p] == '-' ? -1 : 1;
    const size_t first = p + 1;
    size_t end = first;
    while (end < s.size() && end - first < 2 && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
    // A sign without digits leaves 0 cents; "A4-75" is held to -49. Two digits at most keep stoi
    // in range.
    if (end > first) cents = std::clamp(sign * std::stoi(s.substr(first, end - first)), -49, 50);
  }
  *frequency = NoteToFrequency(octave, semitone, cents);
  return true;
}
