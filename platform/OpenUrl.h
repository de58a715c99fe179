// OpenUrl: hands a web address to the desktop's opener (xdg-open), the way a shell "open" would.
//
// The address travels as the one argument of a program started directly (posix_spawn, no shell), and
// only http and https addresses are passed at all, so no text of a resource can become an option or a
// command. The opener gets the user's environment, without what this process set for its own driver
// (OwnEnvironment.h). Returns without waiting; the opener is collected in the background when it ends, so it
// never lingers as a zombie. False when the address was refused or nothing could be started.
#pragma once

#include <string_view>

namespace platform {

bool OpenUrl(std::string_view url);

}  // namespace platform
