#pragma once
// UTF-8, the encoding of the system's file names and of every text the plug-in and the host keep: one character
// decoded or encoded, and texts cut on character boundaries (a split sequence would make the whole text invalid,
// and the text drawing would then show every byte as a character of its own). What becomes of bytes that do not
// decode is each caller's rule, so the decoder says what it found and leaves the choice. No state; any thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A byte 10xxxxxx, which continues the character that started before it.
inline bool Utf8IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

enum class Utf8Fault : uint8_t {
  kNone,
  kNotALead,       // a continuation byte, or one of 0xF8..0xFF, where a character should start
  kTruncated,      // the text ends, or a byte that is no continuation comes, before the lead's count of bytes
  kOverlong,       // more bytes than the code needs
  kSurrogate,      // 0xD800..0xDFFF, a half of a UTF-16 pair
  kBeyondUnicode,  // past 0x10FFFF
};

struct Utf8Char {
  uint32_t code = 0;
  std::size_t length = 0;  // bytes read, at least one
  Utf8Fault fault = Utf8Fault::kNone;
};

// The character at the front of `text` (not empty). A fault's code and length are what the bytes read: the lead
// byte and the continuation bytes that follow it, up to the count the lead announces. A stray continuation byte
// reads alone, as its own value; 0xF8..0xFF read as four-byte leads do.
inline Utf8Char Utf8Decode(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  Utf8Char c{lead, 1, Utf8Fault::kNone};
  if (lead < 0x80) return c;
  if (lead < 0xC0) {
    c.fault = Utf8Fault::kNotALead;
    return c;
  }
  const std::size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  c.code = lead & (0x3Fu >> more);
  while (c.length <= more && c.length < text.size() && Utf8IsContinuation(static_cast<unsigned char>(text[c.length]))) {
    c.code = c.code << 6 | (static_cast<unsigned char>(text[c.length]) & 0x3Fu);
    ++c.length;
  }
  static constexpr uint32_t kShortest[4] = {0, 0x80, 0x800, 0x10000};
  if (lead >= 0xF8) {
    c.fault = Utf8Fault::kNotALead;
  } else if (c.length <= more) {
    c.fault = Utf8Fault::kTruncated;
  } else if (c.code < kShortest[more]) {
    c.fault = Utf8Fault::kOverlong;
  } else if (c.code > 0x10FFFF) {
    c.fault = Utf8Fault::kBeyondUnicode;
  } else if (c.code >= 0xD800 && c.code <= 0xDFFF) {
    c.fault = Utf8Fault::kSurrogate;
  }
  return c;
}

// Appends `code` (at most 0x10FFFF; a surrogate too, as the three bytes its bits give) in one to four bytes; a code
// past 0x10FFFF appends nothing.
inline void Utf8Append(std::string& text, uint32_t code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code <= 0x10FFFF) {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// ---- Boundaries: a character starts at every byte that is no continuation byte ------------------------------

// Where the character that holds byte `at` starts (`at` < the text's size).
inline std::size_t Utf8CharStart(std::string_view text, std::size_t at) {
  while (at > 0 && Utf8IsContinuation(static_cast<unsigned char>(text[at]))) --at;
  return at;
}

// The boundary after the character that starts at `at`; the text's size at or past its end.
inline std::size_t Utf8NextBoundary(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && Utf8IsContinuation(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// The boundary before `at`: where the character that ends there starts; 0 at 0.
inline std::size_t Utf8PrevBoundary(std::string_view text, std::size_t at) {
  return at == 0 ? 0 : Utf8CharStart(text, at - 1);
}

inline std::size_t Utf8CountChars(std::string_view text) {
  std::size_t n = 0;
  for (char c : text) n += Utf8IsContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
  return n;
}

// The length of the longest prefix of `text` of at most `maxBytes` bytes that ends on a character boundary.
inline std::size_t Utf8CutBytes(std::string_view text, std::size_t maxBytes) {
  return text.size() <= maxBytes ? text.size() : Utf8CharStart(text, maxBytes);
}

// The length in bytes of the first `maxChars` characters of `text`.
inline std::size_t Utf8CutChars(std::string_view text, std::size_t maxChars) {
  std::size_t n = 0;
  for (std::size_t chars = 0; n < text.size() && chars < maxChars; ++chars) n = Utf8NextBoundary(text, n);
  return n;
}
