/*
 * Keeps the names set here in one fixed table and builds a child's environment by leaving out
 * entries whose name is in it.
 */
#include "platform/OwnEnvironment.h"

#include <cassert>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace platform {
namespace {

constexpr size_t kMaxNameLength = 31;

struct OwnVariables {
  char names[kMaxOwnVariables][kMaxNameLength + 1] = {};
  int count = 0;
};

OwnVariables& Own() {
  static OwnVariables own;
  return own;
}

bool IsOwn(const char* entry) {
  const OwnVariables& own = Own();
  for (int i = 0; i < own.count; ++i) {
    const size_t n = std::strlen(own.names[i]);
    // The '=' must follow at once: a recorded FOO matches FOO=1 but not FOOBAR=1.
    if (std::strncmp(entry, own.names[i], n) == 0 && entry[n] == '=') return true;
  }
  return false;
}

}  // namespace

void SetOwnVariable(const char* name, const char* value) {
  // setenv without overwriting also returns 0 when the variable exists, so without this test the
  // user's own value would be recorded and withheld from children.
  if (std::getenv(name) != nullptr) return;
  if (setenv(name, value, 0) != 0) return;
  OwnVariables& own = Own();
  for (int i = 0; i < own.count; ++i) {
    if (std::strcmp(own.names[i], name) == 0) return;
  }
  assert(own.count < kMaxOwnVariables && std::strlen(name) <= kMaxNameLength);
  if (own.count >= kMaxOwnVariables || std::strlen(name) > kMaxNameLength) return;
  std::strcpy(own.names[own.count++], name);
}

std::vector<char*> ChildEnvironment() {
  std::vector<char*> child;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    if (!IsOwn(*e)) child.push_back(*e);
  }
  // Ends the list for posix_spawnp, even when no entry is left.
  child.push_back(nullptr);
  return child;
}

}  // namespace platform
