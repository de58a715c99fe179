/*
 * Walks a relative path one folder at a time through directory descriptors, then makes the file or
 * folder by its last part, relative to the last descriptor. A file is written under a temporary
 * name in its own folder and moved to the final name only after both the writing and the close
 * succeeded.
 */
#include "tools/archive/ExtractedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

namespace archive {

namespace {

// Opens (making it when missing) the folder that holds the last part of relative; *leaf is that part.
int OpenParent(int rootFd, const std::string& relative, std::string* leaf, std::string* error) {
  // The loop closes each descriptor it leaves behind, so it starts from a copy and the caller's
  // rootFd stays open.
  int dirFd = dup(rootFd);
  size_t pos = 0;
  for (size_t slash; (slash = relative.find('/', pos)) != std::string::npos; pos = slash + 1) {
    const std::string part = relative.substr(pos, slash - pos);
    // EEXIST is let through whatever the name is; the openat below then refuses anything but a
    // real folder.
    if (mkdirat(dirFd, part.c_str(), 0755) != 0 && errno != EEXIST) {
      *error = std::strerror(errno);
      close(dirFd);
      return -1;
    }
    const int next = openat(dirFd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // The error text is taken before close, which may change errno.
    if (next < 0) *error = std::strerror(errno);
    close(dirFd);
    if (next < 0) return -1;
    dirFd = next;
  }
  *leaf = relative.substr(pos);
  // The caller must close this descriptor. For "a/b/c.txt" it is folder b, with "c.txt" in leaf.
  return dirFd;
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    // A write may take only part of the bytes, so the loop goes on from where it stopped.
    const ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Moves temp over name: atomically replacing whatever name is, or only when nothing is there yet.
int MoveIntoPlace(int dirFd, const std::string& temp, const std::string& name, bool overwrite) {
  if (overwrite) return renameat(dirFd, temp.c_str(), dirFd, name.c_str());
  if (renameat2(dirFd, temp.c_str(), dirFd, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the no-replace rename: a hard link is refused just as surely.
  if (linkat(dirFd, temp.c_str(), dirFd, name.c_str(), 0) != 0) return -1;
  // Until this call both names lead to the same complete file.
  unlinkat(dirFd, temp.c_str(), 0);
  return 0;
}

}  // namespace

std::string PlaceFile(int rootFd, const std::string& relative, const uint8_t* data, size_t size, bool overwrite) {
  std::string leaf, error;
  const int dirFd = OpenParent(rootFd, relative, &leaf, &error);
  if (dirFd < 0) return error;
  struct stat existing;
  // This spares writing a file that would be refused anyway; a name that appears later is still
  // caught by the move.
  if (!overwrite && fstatat(dirFd, leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    close(dirFd);
    return "already exists (--overwrite replaces it)";
  }
  std::random_device random;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
    // The cut keeps the name to at most 1 + 200 + 9 + 8 = 218 bytes, below the usual limit of 255.
    temp = "." + leaf.substr(0, 200) + ".partial-" + suffix;
    // O_EXCL makes sure the file is new; a taken name leads to another try with a new suffix.
    fd = openat(dirFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    error = std::strerror(errno);
    close(dirFd);
    return error;
  }
  const bool written = WriteAll(fd, data, size);
  if (!written) error = std::strerror(errno);
  // A delayed write error may show up only at close, but an earlier error keeps its text.
  if (close(fd) != 0 && error.empty()) error = std::strerror(errno);
  if (error.empty() && MoveIntoPlace(dirFd, temp, leaf, overwrite) != 0)
    error = errno == EEXIST ? "already exists (--overwrite replaces it)" : std::strerror(errno);
  if (!error.empty()) unlinkat(dirFd, temp.c_str(), 0);
  close(dirFd);
  return error;
}

std::string PlaceFolder(int rootFd, const std::string& relative) {
  std::string leaf, error;
  const int dirFd = OpenParent(rootFd, relative, &leaf, &error);
  if (dirFd < 0) return error;
  if (mkdirat(dirFd, leaf.c_str(), 0755) != 0 && errno != EEXIST) error = std::strerror(errno);
  if (error.empty()) {
    // An existing name must be a folder, not a link to one somewhere else.
    const int fd = openat(dirFd, leaf.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) error = std::strerror(errno);
    else close(fd);
  }
  close(dirFd);
  return error;
}

}  // namespace archive
