// ProcessRole: a role only one process of the user's session may hold at a time (the one that plays
// sound when a screen locker starts a saver per monitor; the one saver with windows of its own on a
// display). Held through an advisory lock on a file in the user's runtime folder ($XDG_RUNTIME_DIR,
// else glenmoor/ in the user's cache folder, private to the user; never a shared folder such as /tmp)
// until the process ends, so a crash gives the role back too. Taking a role never waits.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class RoleResult {
  Held,            // this process holds the role now
  TakenByAnother,  // another process holds it
  Unavailable,     // no lock could be made (no private folder, a file in the way)
};

// Any characters may appear in `name`; those a file name should not hold are replaced.
RoleResult TakeProcessRole(std::string_view name);

// Held or not: a lock that cannot be made counts as held by another.
bool AcquireProcessRole(std::string_view name);
// Where that role's lock file lives; empty when no private folder can be had.
std::string ProcessRolePath(std::string_view name);

}  // namespace platform
