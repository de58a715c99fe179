// ProcessRole: a role only one process of the user's session may hold at a time (the one that plays
// sound when a screen locker starts a saver per monitor). Held through a lock file in the user's
// runtime folder ($XDG_RUNTIME_DIR, else a private folder of the user's own under $TMPDIR or /tmp)
// until the process ends; a lock that cannot be made counts as held by another.
#pragma once

#include <string>
#include <string_view>

namespace platform {

bool AcquireProcessRole(std::string_view name);
// Where that role's lock file lives; empty when no private folder can be had.
std::string ProcessRolePath(std::string_view name);

}  // namespace platform
