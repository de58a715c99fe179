#include "platform/ProcessRole.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

// The session's runtime folder; without one, glenmoor/ in the user's own cache folder, which nobody
// else may enter. Never a folder under a shared place such as /tmp, where another user could make a
// folder of the expected name first. A folder made by someone else, or open to others, is refused:
// another user must not be able to hold our lock or swap its file.
std::string LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') return runtime;
  std::string cache;
  const char* xdgCache = std::getenv("XDG_CACHE_HOME");
  const char* home = std::getenv("HOME");
  if (xdgCache != nullptr && xdgCache[0] == '/') {
    cache = xdgCache;
  } else if (home != nullptr && home[0] == '/') {
    cache = std::string(home) + "/.cache";
  } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr &&
                                                       user->pw_dir[0] == '/') {
    cache = std::string(user->pw_dir) + "/.cache";
  } else {
    return {};
  }
  mkdir(cache.c_str(), 0700);
  const std::string own = cache + "/glenmoor";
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
