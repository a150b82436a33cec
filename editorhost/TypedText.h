#pragma once
// What a window hands the editor for a typed UTF-8 text: one character event per code point. Bytes that do not
// decode pass on as they read (see Utf8Decode), so the editor, not the window, decides what to make of them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/Utf8.h"

inline std::vector<uint32_t> TypedCodePoints(std::string_view text) {
  std::vector<uint32_t> codes;
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Char c = Utf8Decode(text.substr(i));
    codes.push_back(c.code);
    i += c.length;
  }
  return codes;
}
