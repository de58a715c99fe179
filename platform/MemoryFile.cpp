/*
 * Copies the given bytes into a new memfd and offers its /proc path while the descriptor is open.
 */
#include "platform/MemoryFile.h"

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

bool MemoryFile::Create(const char* name, std::span<const uint8_t> bytes) {
  Close();
  fd_ = memfd_create(name, MFD_CLOEXEC);
  if (fd_ < 0) return false;
  size_t done = 0;
  // write may accept only part of the bytes, so the loop continues from what was taken; an
  // incomplete copy is closed, never kept.
  while (done < bytes.size()) {
    const ssize_t n = write(fd_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  if (done != bytes.size()) {
    Close();
    return false;
  }
  return true;
}

std::string MemoryFile::Path() const { return fd_ >= 0 ? "/proc/self/fd/" + std::to_string(fd_) : std::string(); }

void MemoryFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace platform
