#include "platform/OpenUrl.h"

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/OwnEnvironment.h"

namespace platform {

namespace {

bool IsWebAddress(std::string_view url) {
  const bool http = url.substr(0, 7) == "http://";
  const bool https = url.substr(0, 8) == "https://";
  if (!http && !https) return false;
  for (const char c : url) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
  }
  return url.size() > (https ? 8u : 7u);
}

}  // namespace

bool OpenUrl(std::string_view url) {
  if (!IsWebAddress(url)) return false;
  std::string program = "xdg-open";
  std::string argument(url);
  char* argv[] = {program.data(), argument.data(), nullptr};
  pid_t pid = 0;
  std::vector<char*> environment = ChildEnvironment();
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environment.data()) != 0) return false;
  // The caller must not wait (some openers stay until the browser closes), yet an opener never
  // collected stays a zombie for as long as the dialog runs: a thread of its own collects it.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return true;
}

}  // namespace platform
