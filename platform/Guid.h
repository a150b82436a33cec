#pragma once
// 16-byte identifiers (filter identifiers and the like).
#include <array>
#include <cstdint>

using Guid = std::array<uint8_t, 16>;

// All zero means "no identifier".
inline bool IsNullGuid(const Guid& id) {
  for (uint8_t byte : id) {
    if (byte != 0) return false;
  }
  return true;
}
