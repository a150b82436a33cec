#pragma once
// A note typed into the filter info window ("a4", "D#3+12", "Bb 2") as a frequency, A4 = 440 Hz.
#include <string_view>

// Blanks are ignored and letters may be lower case: a note letter (H is B), an optional "#" or "b", exactly one
// octave digit, then optionally "+" or "-" and one or two digits of cents (held to -49 … 50). False, leaving
// `frequency` alone, for anything else, and for a sharp of B or a flat of C.
bool ParseNoteEntry(std::string_view text, double* frequency);
