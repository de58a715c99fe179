// RegistryStore: the per-user registry of the saver, kept as one text file a person can read and edit.
//
// The file is ${XDG_CONFIG_HOME:-$HOME/.config}/glenmoor/registry.reg in the text form a registry editor
// exports: the "Windows Registry Editor Version 5.00" header, "[HKEY_CURRENT_USER\...]" sections and
// lines such as "Name"=dword:0000000a, hex:01,02 or "text". Keys and value names compare without
// regard to letter case. A line that cannot be read is ignored, and sections and values the program
// does not know are kept when the file is written again.
//
// A RegistryKey is a snapshot of one key's values taken when it is opened (opening creates a missing
// key, as the create-or-open call does), plus the values set since. Set values reach the file at Flush
// or Close: under an exclusive lock on a lock file beside it the file is read again, the changes are
// applied to what is there now, and the result is written to a temporary file in the same folder,
// synced and renamed over the old one. A second process or a crash therefore never leaves a
// half-written file, and two writers never lose each other's values.
//
// Results are the registry's codes: 0 success, 2 not found, 5 access denied, 234 more data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

constexpr long kRegSuccess = 0;
constexpr long kRegNotFound = 2;
constexpr long kRegAccessDenied = 5;
constexpr long kRegMoreData = 234;

constexpr uint32_t kRegNone = 0;
constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;

enum class RegAccess { Read, Write };

// The file's place: $XDG_CONFIG_HOME (when absolute), else $HOME/.config, then glenmoor/registry.reg.
std::string DefaultRegistryPath();

struct RegistryValue {
  std::string name;
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;
};

struct RegistrySection {
  std::string path;  // "HKEY_CURRENT_USER\Software\..."
  std::vector<RegistryValue> values;
};

// The parsed file. Parsing never fails: what cannot be read is left out.
struct RegistryDocument {
  std::vector<RegistrySection> sections;

  static RegistryDocument Parse(std::string_view text);
  std::string Serialize() const;
  RegistrySection* Find(std::string_view path);
};

class RegistryKey {
 public:
  RegistryKey() = default;
  ~RegistryKey() { Close(); }
  RegistryKey(const RegistryKey&) = delete;
  RegistryKey& operator=(const RegistryKey&) = delete;

  // Opens key `subkey` of HKEY_CURRENT_USER in the file at `file`, creating it when missing.
  long Create(const std::string& file, std::string_view subkey, RegAccess access);
  // Copies the value into buffer when it fits in *size bytes; *size becomes the value's size.
  long QueryValue(std::string_view name, uint8_t* buffer, uint32_t* size, uint32_t* type = nullptr) const;
  long SetDword(std::string_view name, uint32_t value);
  long Flush();
  long Close();
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;
  RegAccess access_ = RegAccess::Read;
  std::string file_;
  std::string path_;
  std::vector<RegistryValue> values_;
  std::vector<RegistryValue> pending_;
};

// Applies a change to the file under the lock: read, change, write atomically. Exposed for tests.
long UpdateRegistryFile(const std::string& file, std::string_view sectionPath,
                        const std::vector<RegistryValue>& changes, std::vector<RegistryValue>* current);

}  // namespace platform
