// ProcessRole: a role only one process of the user's session may hold at a time (the one that plays
// sound when a screen locker starts a saver per monitor). Held through a lock file in the user's
// runtime folder until the process ends; a lock that cannot be made counts as held by another.
#pragma once

#include <string_view>

namespace platform {

bool AcquireProcessRole(std::string_view name);

}  // namespace platform
