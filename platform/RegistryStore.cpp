/*
 * Loads one section of a text registry file, lets callers query and change it in memory, and
 * writes changes back by replacing the file whole. A RegistryKey takes a snapshot in Create,
 * queues changes in pending_, and hands them over in Flush or Close. The write follows links to
 * the real file, takes a lock beside it, reads the text again, edits that fresh text and renames a
 * finished temporary file into place. Failures travel back as a RegistryStatus whose message is
 * built for the user.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

constexpr std::string_view kHive = "HKEY_CURRENT_USER\\";
// Bounds the walk in ResolveLinks, so links that point at each other end in a refusal, not an
// endless loop.
constexpr int kMaxLinks = 40;

RegistryStatus Refused(const std::string& file, const std::string& reason) {
  return {kRegAccessDenied, "\"" + file + "\" " + reason};
}

// The error number is a parameter so that a caller can save errno before a cleanup call such as
// close changes it.
RegistryStatus RefusedErrno(const std::string& file, const char* what, int error) {
  return Refused(file, std::string(what) + " (" + std::strerror(error) + ")");
}

// Bytes a text editor would not have written: a registry file is lines of printable text.
bool LooksBinary(std::string_view text) {
  for (const char c : text) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != '\v') return true;
  }
  return false;
}

// Creates each prefix in turn: "/a/b" makes "/a", then "/a/b". The i > 0 test skips the empty
// prefix before a leading slash, and EEXIST counts as success.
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

// A bare name gives "." and a file in the root gives "/", so the result is never empty.
std::string DirectoryOf(const std::string& file) {
  const size_t slash = file.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return file.substr(0, slash);
}

// The file a chain of symbolic links ends at (which need not exist yet); `followed` when there were links.
RegistryStatus ResolveLinks(const std::string& file, std::string* target, bool* followed) {
  std::string path = file;
  *followed = false;
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
      // A missing path is a valid end: a first save creates the file there, even when a link led
      // to it.
      if (errno != ENOENT) return RefusedErrno(file, "cannot be reached", errno);
      *target = path;
      return {};
    }
    if (!S_ISLNK(st.st_mode)) {
      *target = path;
      return {};
    }
    char link[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), link, sizeof link);
    // readlink cuts long targets without an error, so a completely filled buffer may be incomplete
    // and is refused.
    if (n < 0 || size_t(n) >= sizeof link) return RefusedErrno(file, "is a link that cannot be read", errno);
    const std::string to(link, size_t(n));
    // A relative link counts from the folder holding the link: "/h/a" pointing to "b/c" becomes
    // "/h/b/c".
    path = to.front() == '/' ? to : DirectoryOf(path) + "/" + to;
    *followed = true;
  }
  return Refused(file, "is a chain of too many links");
}

// The monotonic clock keeps the lock wait unaffected when the system time is changed.
uint64_t MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return uint64_t(t.tv_sec) * 1000u + uint64_t(t.tv_nsec) / 1000000u;
}

// The writers' lock beside the file; -1 (and why in *status) when it cannot be had in time.
int LockForWriting(const std::string& target, RegistryStatus* status) {
  // The lock needs a file of its own: each save replaces the target by rename, so a lock on the
  // target would stay with the old inode and not stop a writer opening the new one.
  const std::string lockPath = target + ".lock";
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    *status = RefusedErrno(target, "cannot be locked for writing", errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    *status = Refused(target, "cannot be locked for writing (" + lockPath + " is not a regular file)");
    return -1;
  }
  const uint64_t deadline = MonotonicMs() + kRegistryLockWaitMs;
  for (;;) {
    // Success returns the open descriptor, which carries the lock; the caller must close it.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
    // A lock held elsewhere or an interrupted call leads to another try after 10 ms; other errors
    // end the wait at once.
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    // Whole milliseconds cut the start short by up to one; waiting past the deadline still waits the full time.
    if (MonotonicMs() > deadline) {
      close(fd);
      *status = Refused(target, "is being written by another program; try again in a moment");
      return -1;
    }
    const timespec pause{0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
  }
  const int error = errno;
  close(fd);
  *status = RefusedErrno(target, "cannot be locked for writing", error);
  return -1;
}

// Readers see either the old file or the complete new one, because the text is written under a
// temporary name first. On failure the temporary file is removed and the old one stays.
RegistryStatus WriteAtomically(const std::string& file, const std::string& text, mode_t mode) {
  const std::string dir = DirectoryOf(file);
  const size_t slash = file.rfind('/');
  // The temporary file sits in the same folder because rename cannot cross file systems. For
  // "/c/registry.reg" the template is "/c/.registry.reg.XXXXXX".
  std::string temp = dir + "/." + file.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return RefusedErrno(file, "cannot be replaced: no temporary file beside it", errno);
  size_t done = 0;
  int error = 0;
  // mkostemp creates the file with mode 0600, so the wanted permissions are set before the rename
  // makes it visible.
  if (fchmod(fd, mode) != 0) error = errno;
  while (error == 0 && done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : EIO;
    else done += size_t(n);
  }
  // The data is synced before the rename, so that a crash does not leave the final name on a file
  // whose contents never reached the disk.
  if (error == 0 && fsync(fd) != 0) error = errno;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temp.c_str(), file.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temp.c_str());
    return RefusedErrno(file, "cannot be written", error);
  }
  // Syncing the folder makes the rename itself durable. Its result is ignored because the new file
  // is already in place.
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return {};
}

RegistryStatus NotSaved(RegistryStatus why) {
  why.message = "The settings were not saved: " + why.message + ". The file was left as it was.";
  return why;
}

// Replaces *values with the section's values; a section that does not exist yields an empty list.
void SectionValues(std::string_view text, std::string_view sectionPath, std::vector<RegistryValue>* values) {
  RegistryDocument doc = RegistryDocument::Parse(text);
  const RegistrySection* s = doc.Find(sectionPath);
  if (s != nullptr) *values = s->values;
  else values->clear();
}

}  // namespace

std::string DefaultRegistryPath() {
  std::string base;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr &&
                                                       user->pw_dir[0] == '/') {
    // Never a shared folder: another user could have put a file there for us to read.
    base = std::string(user->pw_dir) + "/.config";
  } else {
    return {};
  }
  return base + "/glenmoor/registry.reg";
}

// A missing file is a success with empty text, so a first run starts from no settings. On any
// failure *text is empty too, never a partial read.
RegistryStatus ReadRegistryFile(const std::string& file, std::string* text) {
  text->clear();
  if (file.empty()) return Refused(file, "has no place (no home folder is known)");
  // Without O_NONBLOCK, opening a FIFO would wait for a writer that may never come.
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return {};
    return RefusedErrno(file, "cannot be read", errno);
  }
  struct stat st {};
  RegistryStatus status;
  if (fstat(fd, &st) != 0) {
    status = RefusedErrno(file, "cannot be read", errno);
  } else if (!S_ISREG(st.st_mode)) {
    status = Refused(file, "is not a regular file");
  } else if (uint64_t(st.st_size) > kMaxRegistryFileBytes) {
    status = Refused(file, "is larger than 8 MiB, far too large for a settings file");
  }
  char buffer[65536];
  // The limit is checked again while reading, since the file can grow after fstat reported its
  // size.
  while (status.ok()) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) status = RefusedErrno(file, "cannot be read in full", errno);
    else if (text->size() + size_t(n) > kMaxRegistryFileBytes)
      status = Refused(file, "is larger than 8 MiB, far too large for a settings file");
    else text->append(buffer, size_t(n));
  }
  close(fd);
  // The byte order mark is tested before LooksBinary, because the zero bytes usual in UTF-16 would
  // otherwise give the less helpful "not a text file" message.
  if (status.ok() && text->size() >= 2 &&
      ((uint8_t((*text)[0]) == 0xFF && uint8_t((*text)[1]) == 0xFE) ||
       (uint8_t((*text)[0]) == 0xFE && uint8_t((*text)[1]) == 0xFF))) {
    status = Refused(file, "is UTF-16 text, as a registry editor exports it; save it as UTF-8 to use it here");
  } else if (status.ok() && LooksBinary(*text)) {
    status = Refused(file, "is not a text file");
  }
  if (!status.ok()) text->clear();
  return status;
}

// Merges the changes into the file as it is at the moment of writing, so values another program
// saved meanwhile survive. When current is given, it receives the section as the file then holds
// it: the edited values after success, the previous ones after a failed write. It is left
// untouched if a step before the edit fails.
RegistryStatus WriteRegistryChanges(const std::string& file, std::string_view sectionPath,
                                    const std::vector<RegistryValue>& changes, std::vector<RegistryValue>* current) {
  std::string target;
  bool followed = false;
  RegistryStatus status = ResolveLinks(file, &target, &followed);
  if (!status.ok()) return NotSaved(status);
  // A file we would refuse under the lock is refused before anything (the lock file included) is made.
  std::string text;
  status = ReadRegistryFile(target, &text);
  if (!status.ok()) return NotSaved(status);
  // Our own folder is made on the first save; a link's target folder is the user's business.
  if (!followed && !MakeDirectories(DirectoryOf(target)))
    return NotSaved(RefusedErrno(file, "cannot be made: its folder cannot be created", errno));
  const int lock = LockForWriting(target, &status);
  if (lock < 0) return NotSaved(status);
  // Read again under the lock: another writer may have changed the file since.
  status = ReadRegistryFile(target, &text);
  if (status.ok()) {
    // stat can fail here because a missing file reads as empty text; existed tells that case from
    // a file that is really empty.
    struct stat st {};
    const bool existed = stat(target.c_str(), &st) == 0;
    // The new file keeps the permissions the user gave the old one.
    const mode_t mode = existed ? mode_t(st.st_mode & 07777) : mode_t(0600);
    const std::string edited = EditRegistryText(text, sectionPath, changes);
    // An edit that changes nothing leaves the existing file alone, while a missing file is created
    // even when the text is empty.
    if (edited != text || !existed) status = WriteAtomically(target, edited, mode);
    if (current != nullptr) SectionValues(status.ok() ? edited : text, sectionPath, current);
  }
  flock(lock, LOCK_UN);
  close(lock);
  return status.ok() ? status : NotSaved(status);
}

// Closing first flushes changes still queued under the old path. A missing file opens as an empty
// key; a refused one leaves the key closed, so later queries and sets return kRegNotFound.
long RegistryKey::Create(const std::string& file, std::string_view subkey, RegAccess access) {
  Close();
  path_ = std::string(kHive) + std::string(subkey);
  file_ = file;
  access_ = access;
  values_.clear();
  pending_.clear();
  std::string text;
  status_ = ReadRegistryFile(file_, &text);
  if (!status_.ok()) {
    if (access == RegAccess::Write) status_ = NotSaved(status_);
    return status_.code;
  }
  SectionValues(text, path_, &values_);
  open_ = true;
  return kRegSuccess;
}

// *size is the buffer's room on entry and the value's length on return. A 4-byte value queried
// with *size 2 sets *size to 4, returns kRegMoreData and copies nothing, so the caller can retry
// with enough room. A null buffer asks for the length only.
long RegistryKey::QueryValue(std::string_view name, uint8_t* buffer, uint32_t* size, uint32_t* type) const {
  if (!open_) return kRegNotFound;
  const RegistryValue* found = nullptr;
  // Queued changes are searched before loaded values and the first match wins, so a value that was
  // just set reads back before it is flushed.
  for (const std::vector<RegistryValue>* list : {&pending_, &values_}) {
    for (const RegistryValue& v : *list) {
      if (found == nullptr && RegistryNamesEqual(v.name, name)) found = &v;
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

// Only queues the value; the file changes at Flush or Close, where a write failure is reported.
long RegistryKey::SetDword(std::string_view name, uint32_t value) {
  if (!open_) return kRegNotFound;
  if (access_ != RegAccess::Write) return kRegAccessDenied;
  RegistryValue v{std::string(name), kRegDword, {}};
  // Stored lowest byte first on any machine: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) v.data.push_back(uint8_t(value >> (8 * i)));
  // Setting a name again replaces its queued entry, so pending_ holds at most one entry per name.
  for (RegistryValue& p : pending_) {
    if (RegistryNamesEqual(p.name, name)) {
      p = v;
      return kRegSuccess;
    }
  }
  pending_.push_back(v);
  return kRegSuccess;
}

// With nothing queued the file is not touched. After a failure the queued values are dropped and
// values_ keeps its earlier snapshot, so queries return the old settings again.
long RegistryKey::Flush() {
  if (!open_) return kRegNotFound;
  if (pending_.empty()) return kRegSuccess;
  std::vector<RegistryValue> written;
  status_ = WriteRegistryChanges(file_, path_, pending_, &written);
  // A refused write is reported once, not tried again at Close.
  pending_.clear();
  // The snapshot comes from the file just written, so it also picks up changes other programs made
  // to this section.
  if (status_.ok()) values_ = written;
  return status_.code;
}

// The result is that of the final Flush, so a failed last save shows up here. The key ends up
// closed either way, and closing it again succeeds.
long RegistryKey::Close() {
  if (!open_) return kRegSuccess;
  const long result = Flush();
  open_ = false;
  pending_.clear();
  values_.clear();
  return result;
}

}  // namespace platform
