#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kHive = "HKEY_CURRENT_USER\\";
// A registry file is a few hundred bytes; anything past this is not ours to parse.
constexpr size_t kMaxFileBytes = 8u << 20;

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A quoted string with \\ and \" escapes; on success `s` is left just past the closing quote.
bool ParseQuoted(std::string_view& s, std::string* out) {
  if (s.empty() || s.front() != '"') return false;
  out->clear();
  for (size_t i = 1; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out->push_back(s[++i]);
    } else if (s[i] == '"') {
      s.remove_prefix(i + 1);
      return true;
    } else {
      out->push_back(s[i]);
    }
  }
  return false;
}

bool ParseHexBytes(std::string_view s, std::vector<uint8_t>* out) {
  out->clear();
  s = Trim(s);
  while (!s.empty()) {
    size_t comma = s.find(',');
    std::string_view item = Trim(s.substr(0, comma));
    if (item.empty() || item.size() > 2) return false;
    int v = 0;
    for (char c : item) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out->push_back(uint8_t(v));
    if (comma == std::string_view::npos) break;
    s.remove_prefix(comma + 1);
    if (Trim(s).empty()) return false;
  }
  return true;
}

bool ParseValueLine(std::string_view line, RegistryValue* value) {
  if (line.front() == '@') {
    value->name.clear();
    line.remove_prefix(1);
  } else if (!ParseQuoted(line, &value->name)) {
    return false;
  }
  line = Trim(line);
  if (line.empty() || line.front() != '=') return false;
  line = Trim(line.substr(1));
  value->data.clear();
  if (line.size() >= 6 && EqualNoCase(line.substr(0, 6), "dword:")) {
    const std::string_view digits = line.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      v = v << 4 | uint32_t(d);
    }
    value->type = kRegDword;
    for (int i = 0; i < 4; ++i) value->data.push_back(uint8_t(v >> (8 * i)));
    return true;
  }
  if (line.size() >= 4 && EqualNoCase(line.substr(0, 4), "hex:")) {
    value->type = kRegBinary;
    return ParseHexBytes(line.substr(4), &value->data);
  }
  if (line.size() >= 5 && EqualNoCase(line.substr(0, 4), "hex(")) {
    const size_t close = line.find("):");
    if (close == std::string_view::npos || close <= 4 || close > 12) return false;
    uint32_t type = 0;
    for (char c : line.substr(4, close - 4)) {
      const int d = HexDigit(c);
      if (d < 0) return false;
      type = type << 4 | uint32_t(d);
    }
    value->type = type;
    return ParseHexBytes(line.substr(close + 2), &value->data);
  }
  if (line.front() == '"') {
    std::string text;
    if (!ParseQuoted(line, &text) || !Trim(line).empty()) return false;
    value->type = kRegSz;
    value->data.assign(text.begin(), text.end());
    value->data.push_back(0);
    return true;
  }
  return false;
}

RegistryValue* FindValue(std::vector<RegistryValue>& values, std::string_view name) {
  for (RegistryValue& v : values) {
    if (EqualNoCase(v.name, name)) return &v;
  }
  return nullptr;
}

void Upsert(std::vector<RegistryValue>& values, const RegistryValue& value) {
  if (RegistryValue* v = FindValue(values, value.name)) {
    v->type = value.type;
    v->data = value.data;
  } else {
    values.push_back(value);
  }
}

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return out + "\"";
}

bool ReadWholeFile(const std::string& file, std::string* text) {
  text->clear();
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  while (text->size() < kMaxFileBytes) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text->append(buffer, size_t(n));
  }
  close(fd);
  if (text->size() > kMaxFileBytes) text->resize(kMaxFileBytes);
  return true;
}

bool MakeDirectories(const std::string& dir) {
  std::string partial;
  for (size_t i = 0; i <= dir.size(); ++i) {
    if (i == dir.size() || (dir[i] == '/' && i > 0)) {
      partial = dir.substr(0, i);
      if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  return true;
}

std::string DirectoryOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

bool WriteAtomically(const std::string& file, const std::string& text) {
  const std::string dir = DirectoryOf(file);
  std::string temp = dir + "/.registry.reg.XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) break;
    done += size_t(n);
  }
  bool ok = done == text.size() && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), file.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

}  // namespace

std::string DefaultRegistryPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr && home[0] == '/' ? home : "/tmp") + "/.config";
  }
  return base + "/glenmoor/registry.reg";
}

RegistryDocument RegistryDocument::Parse(std::string_view text) {
  RegistryDocument doc;
  RegistrySection* current = nullptr;
  std::string joined;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = Trim(text.substr(pos, end - pos));
    pos = end + 1;
    // hex data may run over several lines, each but the last ending in a backslash.
    joined.assign(line);
    while (!joined.empty() && joined.back() == '\\' && pos < text.size()) {
      joined.pop_back();
      end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      joined.append(Trim(text.substr(pos, end - pos)));
      pos = end + 1;
    }
    line = joined;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      current = nullptr;
      if (line.back() != ']' || line.size() < 3 || line[1] == '-') continue;
      const std::string_view path = line.substr(1, line.size() - 2);
      current = doc.Find(path);
      if (current == nullptr) {
        doc.sections.push_back({std::string(path), {}});
        current = &doc.sections.back();
      }
      continue;
    }
    if (current == nullptr || (line.front() != '"' && line.front() != '@')) continue;
    RegistryValue value;
    if (ParseValueLine(line, &value)) Upsert(current->values, value);
  }
  return doc;
}

std::string RegistryDocument::Serialize() const {
  std::string out(kHeader);
  out += "\n\n";
  char hex[16];
  for (const RegistrySection& s : sections) {
    out += "[" + s.path + "]\n";
    for (const RegistryValue& v : s.values) {
      out += v.name.empty() ? std::string("@") : Quote(v.name);
      out += '=';
      bool plainText = v.type == kRegSz && !v.data.empty() && v.data.back() == 0;
      for (size_t i = 0; plainText && i + 1 < v.data.size(); ++i) {
        const uint8_t c = v.data[i];
        if (c == 0 || c == '\n' || c == '\r') plainText = false;
      }
      if (v.type == kRegDword && v.data.size() == 4) {
        const uint32_t d = uint32_t(v.data[0]) | uint32_t(v.data[1]) << 8 | uint32_t(v.data[2]) << 16 |
                           uint32_t(v.data[3]) << 24;
        std::snprintf(hex, sizeof hex, "dword:%08x", d);
        out += hex;
      } else if (plainText) {
        out += Quote(std::string_view(reinterpret_cast<const char*>(v.data.data()), v.data.size() - 1));
      } else {
        if (v.type == kRegBinary) {
          out += "hex:";
        } else {
          std::snprintf(hex, sizeof hex, "hex(%x):", v.type);
          out += hex;
        }
        for (size_t i = 0; i < v.data.size(); ++i) {
          std::snprintf(hex, sizeof hex, i == 0 ? "%02x" : ",%02x", v.data[i]);
          out += hex;
        }
      }
      out += '\n';
    }
    out += '\n';
  }
  return out;
}

RegistrySection* RegistryDocument::Find(std::string_view path) {
  for (RegistrySection& s : sections) {
    if (EqualNoCase(s.path, path)) return &s;
  }
  return nullptr;
}

long UpdateRegistryFile(const std::string& file, std::string_view sectionPath,
                        const std::vector<RegistryValue>& changes, std::vector<RegistryValue>* current) {
  const std::string dir = DirectoryOf(file);
  if (!MakeDirectories(dir)) return kRegAccessDenied;
  const std::string lockPath = file + ".lock";
  const int lockFd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd < 0) return kRegAccessDenied;
  while (flock(lockFd, LOCK_EX) != 0 && errno == EINTR) {
  }
  std::string text;
  ReadWholeFile(file, &text);
  RegistryDocument doc = RegistryDocument::Parse(text);
  RegistrySection* section = doc.Find(sectionPath);
  bool dirty = !changes.empty();
  if (section == nullptr) {
    doc.sections.push_back({std::string(sectionPath), {}});
    section = &doc.sections.back();
    dirty = true;
  }
  for (const RegistryValue& v : changes) Upsert(section->values, v);
  long result = kRegSuccess;
  if (current != nullptr) *current = section->values;
  if (dirty && !WriteAtomically(file, doc.Serialize())) result = kRegAccessDenied;
  flock(lockFd, LOCK_UN);
  close(lockFd);
  return result;
}

long RegistryKey::Create(const std::string& file, std::string_view subkey, RegAccess access) {
  Close();
  path_ = std::string(kHive) + std::string(subkey);
  file_ = file;
  access_ = access;
  values_.clear();
  pending_.clear();
  const long result = UpdateRegistryFile(file_, path_, {}, &values_);
  if (result != kRegSuccess) {
    // An unwritable place still lets a reader see what is there.
    std::string text;
    if (access != RegAccess::Read || !ReadWholeFile(file_, &text)) return result;
    RegistryDocument doc = RegistryDocument::Parse(text);
    if (RegistrySection* s = doc.Find(path_)) values_ = s->values;
    else return result;
  }
  open_ = true;
  return kRegSuccess;
}

long RegistryKey::QueryValue(std::string_view name, uint8_t* buffer, uint32_t* size, uint32_t* type) const {
  if (!open_) return kRegNotFound;
  const RegistryValue* found = nullptr;
  for (const std::vector<RegistryValue>* list : {&pending_, &values_}) {
    for (const RegistryValue& v : *list) {
      if (found == nullptr && EqualNoCase(v.name, name)) found = &v;
    }
  }
  if (found == nullptr) return kRegNotFound;
  if (type != nullptr) *type = found->type;
  if (size == nullptr) return kRegSuccess;
  const uint32_t needed = uint32_t(found->data.size());
  const uint32_t room = *size;
  *size = needed;
  if (buffer == nullptr) return kRegSuccess;
  if (needed > room) return kRegMoreData;
  if (needed > 0) std::memcpy(buffer, found->data.data(), needed);
  return kRegSuccess;
}

long RegistryKey::SetDword(std::string_view name, uint32_t value) {
  if (!open_) return kRegNotFound;
  if (access_ != RegAccess::Write) return kRegAccessDenied;
  RegistryValue v{std::string(name), kRegDword, {}};
  for (int i = 0; i < 4; ++i) v.data.push_back(uint8_t(value >> (8 * i)));
  Upsert(pending_, v);
  return kRegSuccess;
}

long RegistryKey::Flush() {
  if (!open_) return kRegNotFound;
  if (pending_.empty()) return kRegSuccess;
  const long result = UpdateRegistryFile(file_, path_, pending_, &values_);
  if (result == kRegSuccess) pending_.clear();
  return result;
}

long RegistryKey::Close() {
  if (!open_) return kRegSuccess;
  const long result = Flush();
  open_ = false;
  pending_.clear();
  values_.clear();
  return result;
}

}  // namespace platform
