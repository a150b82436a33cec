#include "platform/Guid.h"

#include <sys/random.h>

#include <cerrno>

namespace {
bool FillRandom(uint8_t* bytes, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t got = getrandom(bytes + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  return true;
}
}  // namespace

bool CreateGuid(Guid& id) {
  id.fill(0);
  Guid candidate{};
  // An all-zero draw means "no identifier" to the readers, so it is drawn again.
  for (int attempt = 0; attempt < 8; ++attempt) {
    if (!FillRandom(candidate.data(), candidate.size())) return false;
    if (!IsNullGuid(candidate)) {
      id = candidate;
      return true;
    }
  }
  return false;
}
