// TempFile: private temporary files, and the list of those still to delete when the process ends.
//
// A file is made with mkstemp (O_EXCL, mode 0600) in $TMPDIR or /tmp, so no other user can read it or
// plant one in its place. Every file made here is remembered until DeleteTempFile, and
// DeleteAllTempFiles (called on a normal exit and on SIGTERM's orderly shutdown) removes the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace platform {

// Writes bytes to a new private file; returns its path, or an empty string when that failed.
std::string WriteTempFile(std::string_view prefix, std::span<const uint8_t> bytes);
bool DeleteTempFile(const std::string& path);
void DeleteAllTempFiles();

}  // namespace platform
