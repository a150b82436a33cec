/*
 * Appends bytes to the end of the buffer and copies them back out from a given position. An append
 * that is refused returns the unchanged size, while a refused read returns -1.
 */
#include "framework/ChunkBuffer.h"

#include <climits>
#include <cstring>

int ChunkBuffer::PutBytes(const void* data, int size) {
  if (size <= 0 || !data) return Size();
  // Positions are ints: a chunk never grows past INT_MAX.
  if (size > INT_MAX - Size()) return Size();
  const auto* bytes = static_cast<const uint8_t*>(data);
  mBytes.insert(mBytes.end(), bytes, bytes + size);
  return Size();
}

int ChunkBuffer::PutStr(const std::string& text) {
  const int32_t length = static_cast<int32_t>(text.size());
  Put(length);
  return PutBytes(text.data(), length);
}

int ChunkBuffer::GetBytes(void* out, int size, int pos) const {
  // Compares size with the room left instead of adding pos and size, a sum that could overflow an
  // int.
  if (pos < 0 || size < 0 || pos > Size() || size > Size() - pos) return -1;
  if (size > 0) std::memcpy(out, mBytes.data() + pos, static_cast<size_t>(size));
  return pos + size;
}

int ChunkBuffer::GetStr(std::string* out, int pos) const {
  int32_t length = 0;
  const int next = Get(&length, pos);
  if (next < 0 || length < 0 || length > Size() - next) return -1;
  out->assign(reinterpret_cast<const char*>(mBytes.data() + next), static_cast<size_t>(length));
  return next + length;
}
