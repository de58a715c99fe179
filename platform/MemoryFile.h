// MemoryFile: an anonymous file that lives only in memory (memfd), reachable by a path of this process
// (/proc/self/fd/N) for as long as it is open. Nothing of it ever reaches a disk or a folder, so it is
// gone when the process ends, however it ends.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace platform {

class MemoryFile {
 public:
  MemoryFile() = default;
  ~MemoryFile() { Close(); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // A new file holding bytes; false where the system offers no anonymous files or the write fails.
  bool Create(const char* name, std::span<const uint8_t> bytes);
  std::string Path() const;
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace platform
