#pragma once
// Cutting texts to a byte or character limit without splitting a UTF-8 sequence: a split sequence would make
// the whole text invalid UTF-8, and the text drawing would then show every byte as a character of its own. The
// fixed-size text fields of the records and the editor's text inputs both cut this way. No state; any thread.
#include <cstddef>
#include <cstring>

// The length of the longest prefix of `text` (`length` bytes) of at most `maxBytes` bytes that ends on a
// character boundary.
inline std::size_t Utf8CutBytes(const char* text, std::size_t length, std::size_t maxBytes) {
  if (length <= maxBytes) return length;
  std::size_t n = maxBytes;
  // Continuation bytes (10xxxxxx) belong to the character that started before them.
  while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

// The length in bytes of the first `maxChars` characters of `text` (`length` bytes).
inline std::size_t Utf8CutChars(const char* text, std::size_t length, std::size_t maxChars) {
  std::size_t n = 0;
  for (std::size_t chars = 0; n < length && chars < maxChars; ++chars) {
    ++n;
    while (n < length && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) ++n;
  }
  return n;
}
