// RegistryStore: the per-user registry of the saver, kept as one text file a person can read and edit.
//
// The file is ${XDG_CONFIG_HOME:-$HOME/.config}/glenmoor/registry.reg in the text form of RegistryText.
// The file is the user's: a read never writes or creates anything, and a write changes only the
// values it sets, keeping every other section, comment and line byte for byte.
//
// A RegistryKey is a snapshot of one key's values taken when it is opened, plus the values set since.
// Opening a key that the file does not hold (or a file that does not exist) gives an empty key, which
// is what the create-or-open call would have made; nothing is written for it.
//
// Reading takes no lock: writers replace the file by rename, so a reader sees the old file or the new
// one, never a mixture. Only a regular file of at most kMaxRegistryFileBytes is read; a FIFO, a device
// or a folder at the path is refused without waiting on it.
//
// Set values reach the file at Flush or Close. A write follows a symbolic link to the file it names,
// takes an exclusive lock on "<file>.lock" beside it (waiting at most kRegistryLockWaitMs), reads the
// file again, applies the changes to what is there now, and writes the result to a temporary file in
// the same folder, synced and renamed over the old one, with the old file's permissions. A second
// process or a crash therefore never leaves a half-written file, and two writers never lose each
// other's values. A file that cannot be read in full, is not text (binary, or UTF-16 as a registry
// editor may export it) or is too large is refused: nothing changes, and the status says why in a
// sentence for the user (UTF-8; file names as the system gives them).
//
// Results are the registry's codes: 0 success, 2 not found, 5 access denied, 234 more data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RegistryText.h"

namespace platform {

constexpr long kRegSuccess = 0;
constexpr long kRegNotFound = 2;
constexpr long kRegAccessDenied = 5;
constexpr long kRegMoreData = 234;

// A registry file is a few hundred bytes; a file far beyond that is not one we should edit.
constexpr size_t kMaxRegistryFileBytes = 8u << 20;
constexpr int kRegistryLockWaitMs = 2000;

enum class RegAccess { Read, Write };

// The outcome of an open or a write: the registry code and, when it failed, why.
struct RegistryStatus {
  long code = kRegSuccess;
  std::string message;
  bool ok() const { return code == kRegSuccess; }
};

// The file's place: $XDG_CONFIG_HOME (when absolute), else $HOME/.config, then glenmoor/registry.reg.
std::string DefaultRegistryPath();

// The file's text, without a lock. A missing file (or a dangling link) is empty text and success.
RegistryStatus ReadRegistryFile(const std::string& file, std::string* text);

// Sets `changes` in section `sectionPath` of the file, as described above; `current` receives the
// section's values as written (or as found, when the write was refused).
RegistryStatus WriteRegistryChanges(const std::string& file, std::string_view sectionPath,
                                    const std::vector<RegistryValue>& changes, std::vector<RegistryValue>* current);

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() { Close(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens key `subkey` of HKEY_CURRENT_USER in the file at `file` (an absent key opens empty).
  long Create(const std::string& file, std::string_view subkey, RegAccess access);
  // Copies the value into buffer when it fits in *size bytes; *size becomes the value's size.
  long QueryValue(std::string_view name, uint8_t* buffer, uint32_t* size, uint32_t* type = nullptr) const;
  long SetDword(std::string_view name, uint32_t value);
  long Flush();
  long Close();
  bool IsOpen() const { return open_; }
  // Why the last Create or Flush failed (ok when it did not).
  const RegistryStatus& status() const { return status_; }

 private:
  bool open_ = false;
  RegAccess access_ = RegAccess::Read;
  std::string file_;
  std::string path_;
  std::vector<RegistryValue> values_;
  std::vector<RegistryValue> pending_;
  RegistryStatus status_;
};

}  // namespace platform
