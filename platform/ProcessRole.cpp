#include "platform/ProcessRole.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// The session's runtime folder; without one, a folder of this user's own under $TMPDIR (or /tmp)
// that nobody else may enter. A folder of that name made by someone else, or open to others, is
// refused: another user must not be able to hold our lock or swap its file.
std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  const char* tmp = std::getenv("TMPDIR");
  if (tmp == nullptr || tmp[0] != '/') tmp = "/tmp";
  const std::string own = std::string(tmp) + "/glenmoor-" + std::to_string(getuid());
  mkdir(own.c_str(), 0700);
  struct stat st {};
  if (lstat(own.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0)
    return {};
  return own;
}

}  // namespace

std::string ProcessRolePath(std::string_view name) {
  const std::string folder = LockFolder();
  if (folder.empty()) return {};
  std::string file = "glenmoor-";
  for (const char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_';
    file += plain ? c : '_';
  }
  return folder + "/" + file + ".lock";
}

RoleResult TakeProcessRole(std::string_view name) {
  const std::string path = ProcessRolePath(name);
  if (path.empty()) return RoleResult::Unavailable;
  // O_NOFOLLOW: a link planted in the folder must not make us open someone else's file.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return RoleResult::Unavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    close(fd);
    return taken ? RoleResult::TakenByAnother : RoleResult::Unavailable;
  }
  // The descriptor stays open (and the lock held) for the life of the process; the kernel lets go
  // of it however the process ends, so a killed saver never silences the next one.
  return RoleResult::Held;
}

bool AcquireProcessRole(std::string_view name) { return TakeProcessRole(name) == RoleResult::Held; }

}  // namespace platform
