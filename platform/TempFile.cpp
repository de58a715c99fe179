/*
 * Writes bytes to a new temporary file and notes its path in a fixed table, where an empty string
 * marks a free slot. The delete functions unlink files and free their slots.
 */
#include "platform/TempFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// A handful of files at most (the audio library); fixed so deleting at exit never allocates.
constexpr size_t kMaxTracked = 16;
std::array<std::string, kMaxTracked>& Tracked() {
  static std::array<std::string, kMaxTracked> paths;
  return paths;
}

}  // namespace

std::string WriteTempFile(std::string_view prefix, std::span<const uint8_t> bytes) {
  const char* dir = std::getenv("TMPDIR");
  if (dir == nullptr || *dir == 0) dir = "/tmp";
  std::string name = std::string(dir) + "/" + std::string(prefix) + "-XXXXXX";
  // mkstemp replaces the X's in place, so `name` holds the real path from here on.
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take fewer bytes than asked, so the loop goes on from where it stopped.
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  const bool ok = done == bytes.size() && close(fd) == 0;
  if (!ok) {
    unlink(name.c_str());
    return {};
  }
  for (std::string& slot : Tracked()) {
    if (slot.empty()) {
      slot = name;
      break;
    }
  }
  return name;
}

bool DeleteTempFile(const std::string& path) {
  for (std::string& slot : Tracked()) {
    // The slot is freed even if the unlink below fails, so the path is not tried again at exit.
    if (slot == path) slot.clear();
  }
  return unlink(path.c_str()) == 0;
}

void DeleteAllTempFiles() {
  for (std::string& slot : Tracked()) {
    if (!slot.empty()) {
      unlink(slot.c_str());
      slot.clear();
    }
  }
}

}  // namespace platform
