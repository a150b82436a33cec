#pragma once
// A growable run of bytes for state chunks. Values are stored in the machine's little-endian layout.
// Every read checks that the whole field lies inside the buffer: a read that does not fit, or that starts
// at a negative position, leaves its target unchanged and returns -1, so a chain of reads stays at -1.
#include <bit>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

static_assert(std::endian::native == std::endian::little, "state chunks are written little-endian");

class ChunkBuffer {
public:
  ChunkBuffer() = default;
  ChunkBuffer(const void* data, int size) { PutBytes(data, size); }

  int Size() const { return static_cast<int>(mBytes.size()); }
  bool Empty() const { return mBytes.empty(); }
  const uint8_t* Data() const { return mBytes.data(); }
  uint8_t* Data() { return mBytes.data(); }
  void Clear() { mBytes.clear(); }
  void Reserve(int size) { mBytes.reserve(size > 0 ? static_cast<size_t>(size) : 0); }

  // Appends; returns the new size.
  int PutBytes(const void* data, int size);
  template <typename T>
  int Put(const T& value) {
    static_assert(std::is_trivially_copyable_v<T>);
    return PutBytes(&value, static_cast<int>(sizeof(T)));
  }
  // A 32-bit length, then the characters without a terminator.
  int PutStr(const std::string& text);
  int PutChunk(const ChunkBuffer& other) { return PutBytes(other.Data(), other.Size()); }

  // Reads `size` bytes at `pos`; returns the position after them, or -1 (target unchanged).
  int GetBytes(void* out, int size, int pos) const;
  template <typename T>
  int Get(T* out, int pos) const {
    static_assert(std::is_trivially_copyable_v<T>);
    return GetBytes(out, static_cast<int>(sizeof(T)), pos);
  }
  // Reads what PutStr wrote; a negative or oversize length fails like any other read.
  int GetStr(std::string* out, int pos) const;

  bool operator==(const ChunkBuffer& other) const { return mBytes == other.mBytes; }

private:
  std::vector<uint8_t> mBytes;
};
