#pragma once
// Identity values as the host program prints them.
#include <cstdint>
#include <cstdio>
#include <string>

// 0x00MMmmpp as "M.m.p".
inline std::string VersionText(int version) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d", version >> 16, (version >> 8) & 0xFF, version & 0xFF);
  return text;
}

// Four printable characters, first in the high byte; otherwise the number in hexadecimal.
inline std::string FourCC(uint32_t code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const char c = static_cast<char>((code >> shift) & 0xFF);
    if (c < 0x20 || c > 0x7E) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "0x%08X", code);
      return hex;
    }
    text += c;
  }
  return text;
}
