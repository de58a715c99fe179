#include "platform/ProcessRole.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace platform {

bool AcquireProcessRole(std::string_view name) {
  const char* dir = std::getenv("XDG_RUNTIME_DIR");
  std::string path;
  if (dir != nullptr && dir[0] == '/') {
    path = std::string(dir) + "/glenmoor-" + std::string(name) + ".lock";
  } else {
    path = "/tmp/glenmoor-" + std::to_string(getuid()) + "-" + std::string(name) + ".lock";
  }
  // O_NOFOLLOW: a link planted in a shared folder must not make us open someone else's file.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  // The descriptor stays open (and the lock held) for the life of the process.
  return true;
}

}  // namespace platform
