// The UTF-8 helper: each kind of sequence decoded with what it reads, every code encoded and read back, and texts cut
// and stepped through at each of their bytes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Utf8.h"

namespace {

// The code and length are expected for faulty sequences too: they tell what the bytes read as, and
// the fault tells why that is not accepted.
struct DecodeCase {
  const char* what;
  std::string_view bytes;
  uint32_t code;
  std::size_t length;
  Utf8Fault fault;
};

TEST(Utf8, EachKindOfSequenceDecodesToWhatItsBytesRead) {
  using enum Utf8Fault;
  // A faulty sequence still yields the bits gathered so far. For E2 82 the lead gives 2 and the
  // continuation 2, so the code is 2 * 64 + 2 = 0x82 with a length of 2. Where two faults apply,
  // overlong is reported before surrogate. Literals such as "\xC3" "A" are split because the hex
  // escape would otherwise take in the A, and the one with a zero byte needs an explicit length.
  const DecodeCase cases[] = {
      {"ASCII", "A", 0x41, 1, kNone},
      {"DEL, the last one-byte code", "\x7F", 0x7F, 1, kNone},
      {"the first two-byte code", "\xC2\x80", 0x80, 2, kNone},
      {"e acute, and the byte after it stays", "\xC3\xA9x", 0xE9, 2, kNone},
      {"the last two-byte code", "\xDF\xBF", 0x7FF, 2, kNone},
      {"the first three-byte code", "\xE0\xA0\x80", 0x800, 3, kNone},
      {"the euro sign", "\xE2\x82\xAC", 0x20AC, 3, kNone},
      {"just below the surrogates", "\xED\x9F\xBF", 0xD7FF, 3, kNone},
      {"just above the surrogates", "\xEE\x80\x80", 0xE000, 3, kNone},
      {"the last three-byte code", "\xEF\xBF\xBF", 0xFFFF, 3, kNone},
      {"the first four-byte code", "\xF0\x90\x80\x80", 0x10000, 4, kNone},
      {"a musical note", "\xF0\x9F\x8E\xB5", 0x1F3B5, 4, kNone},
      {"Unicode's last code", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4, kNone},
      {"zero in two bytes", "\xC0\x80", 0x0, 2, kOverlong},
      {"DEL in two bytes", "\xC1\xBF", 0x7F, 2, kOverlong},
      {"a two-byte code in three", "\xE0\x9F\xBF", 0x7FF, 3, kOverlong},
      {"a three-byte code in four", "\xF0\x8F\xBF\xBF", 0xFFFF, 4, kOverlong},
      {"a surrogate in four bytes is overlong first", "\xF0\x8D\xA0\x80", 0xD800, 4, kOverlong},
      {"the first surrogate", "\xED\xA0\x80", 0xD800, 3, kSurrogate},
      {"the last surrogate", "\xED\xBF\xBF", 0xDFFF, 3, kSurrogate},
      {"just past Unicode", "\xF4\x90\x80\x80", 0x110000, 4, kBeyondUnicode},
      {"the largest four-byte lead", "\xF7\xBF\xBF\xBF", 0x1FFFFF, 4, kBeyondUnicode},
      {"a two-byte lead at the end", "\xC3", 0x03, 1, kTruncated},
      {"a three-byte lead and one continuation at the end", "\xE2\x82", 0x82, 2, kTruncated},
      {"a four-byte lead and two continuations at the end", "\xF0\x9F\x8E", 0x7CE, 3, kTruncated},
      {"a two-byte lead before ASCII", "\xC3" "A", 0x03, 1, kTruncated},
      {"a three-byte lead, a continuation, then a new lead", "\xE2\x82\xC3\xA9", 0x82, 2, kTruncated},
      {"a lead before a zero byte", std::string_view("\xC3\0", 2), 0x03, 1, kTruncated},
      {"a stray continuation byte reads alone", "\x80\x80", 0x80, 1, kNotALead},
      {"the last continuation byte", "\xBF", 0xBF, 1, kNotALead},
      {"0xF8 reads as a four-byte lead", "\xF8\x88\x80\x80", 0x8000, 4, kNotALead},
      {"0xFF alone", "\xFF", 0x07, 1, kNotALead},
  };
  for (const DecodeCase& c : cases) {
    const Utf8Char got = Utf8Decode(c.bytes);
    EXPECT_EQ(got.code, c.code) << c.what;
    EXPECT_EQ(got.length, c.length) << c.what;
    EXPECT_EQ(got.fault, c.fault) << c.what;
  }
}

TEST(Utf8, CodesEncodeInTheShortestFormAndNothingPastUnicode) {
  const struct {
    uint32_t code;
    std::string_view bytes;
  } cases[] = {
      {0x0, std::string_view("\0", 1)}, {0x41, "A"},
      {0x7F, "\x7F"},                   {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},               {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},          {0x20AC, "\xE2\x82\xAC"},
      {0xD800, "\xED\xA0\x80"},         {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},    {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, ""},                   {0xFFFFFFFF, ""},
  };
  for (const auto& c : cases) {
    // The text starts non-empty to show that encoding appends to it, and that a code past 0x10FFFF
    // leaves it as it was. The surrogate 0xD800 is still written, as three bytes, although
    // decoding reports those bytes as a fault.
    std::string text = "<";
    Utf8Append(text, c.code);
    EXPECT_EQ(text, "<" + std::string(c.bytes)) << std::hex << c.code;
  }
}

TEST(Utf8, EveryCharacterReadsBackAsItWasWritten) {
  std::string text;
  for (uint32_t code = 0; code <= 0x10FFFF; ++code) {
    // Surrogates encode but read back with a fault, so they cannot meet the check for kNone below.
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    text.clear();
    Utf8Append(text, code);
    const Utf8Char back = Utf8Decode(text);
    if (back.code != code || back.length != text.size() || back.fault != Utf8Fault::kNone) {
      ADD_FAILURE() << std::hex << code << " reads back as " << back.code << " in " << back.length << " bytes";
      // Stops at the first mismatch, since one mistake could otherwise report up to 1,112,064
      // failures.
      return;
    }
  }
}

// "a", e acute, the euro sign and a musical note: characters of one to four bytes, starting at 0, 1, 3 and 6.
constexpr std::string_view kMixed = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB5";

TEST(Utf8, CutsAndStepsLandOnCharacterBoundaries) {
  // The tables below hold byte positions in this exact text, so a change to it must stop the test
  // here.
  ASSERT_EQ(kMixed.size(), 10u);
  // Indexed by the byte count asked for, or the byte stepped from.
  const std::size_t cutBytes[] = {0, 1, 1, 3, 3, 3, 6, 6, 6, 6, 10, 10};
  // Cuts round down and steps move strictly on. The euro sign fills bytes 3 to 5, so a cut at 5
  // gives 3, the next boundary after 4 is 6, and the one before 5 is 3. From a boundary the step
  // goes a whole character: 3 leads to 6, and 6 back to 3. Positions at or past the end give 10.
  const std::size_t next[] = {1, 3, 3, 6, 6, 6, 10, 10, 10, 10, 10, 10};
  const std::size_t prev[] = {0, 0, 1, 1, 3, 3, 3, 6, 6, 6, 6};
  for (std::size_t at = 0; at < std::size(cutBytes); ++at) {
    EXPECT_EQ(Utf8CutBytes(kMixed, at), cutBytes[at]) << "cut at most " << at << " bytes";
    EXPECT_EQ(Utf8NextBoundary(kMixed, at), next[at]) << "next after " << at;
  }
  for (std::size_t at = 0; at < std::size(prev); ++at) {
    EXPECT_EQ(Utf8PrevBoundary(kMixed, at), prev[at]) << "previous before " << at;
  }
  // Counted in characters: two of them, "a" and e acute, take 3 bytes, and asking for five of the
  // four gives the whole text.
  const std::size_t cutChars[] = {0, 1, 3, 6, 10, 10};
  for (std::size_t chars = 0; chars < std::size(cutChars); ++chars) {
    EXPECT_EQ(Utf8CutChars(kMixed, chars), cutChars[chars]) << chars << " characters";
  }
  EXPECT_EQ(Utf8CountChars(kMixed), 4u);
}

TEST(Utf8, TextsThatStartOrEndMidCharacterAreCutWithoutGoingPastThem) {
  const struct {
    const char* what;
    std::string_view text;
    std::size_t maxBytes, cut;
  } cases[] = {
      {"continuation bytes at the start cut to nothing", "\x80\x80" "ab", 1, 0},
      {"continuation bytes at the start, cut past them", "\x80\x80" "ab", 3, 3},
      {"a sequence cut short at the end stays whole when it fits", "ab\xE2\x82", 4, 4},
      {"a sequence cut short at the end goes when it does not", "ab\xE2\x82", 3, 2},
      {"an empty text", "", 5, 0},
  };
  // A limit of 3 in "ab\xE2\x82" falls on a continuation byte, so the cut backs up to the lead at
  // 2. A limit of 4 covers the whole text, which is then kept even though its last sequence is
  // incomplete.
  for (const auto& c : cases) EXPECT_EQ(Utf8CutBytes(c.text, c.maxBytes), c.cut) << c.what;
  // With no lead byte to find, the step back ends at the start of the text.
  EXPECT_EQ(Utf8PrevBoundary("\x80\x80", 2), 0u);
  EXPECT_EQ(Utf8CountChars("\x80\x80" "ab\xE2\x82"), 3u);  // a, b and the lead; continuation bytes count as nothing
}

}  // namespace
