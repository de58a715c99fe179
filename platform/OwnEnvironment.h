// OwnEnvironment: variables the program puts into its own environment for the libraries it loads
// (the GL driver reads its settings only from there), and the environment its children get instead.
//
// SetOwnVariable sets a variable the user has not set, as setenv without overwriting does, and
// remembers that it did. ChildEnvironment is the process's environment without the variables set
// that way, so that a program started from here (the browser of the web link) gets the user's
// environment rather than settings meant for this process's driver. Set the variables while the
// process has one thread, before any library reads them. The record is process-wide, as the
// environment itself is, and holds at most kMaxOwnVariables names.
#pragma once

#include <vector>

namespace platform {

constexpr int kMaxOwnVariables = 8;

void SetOwnVariable(const char* name, const char* value);

// Pointers into the environment, ending with nullptr; valid until the environment next changes.
std::vector<char*> ChildEnvironment();

}  // namespace platform
