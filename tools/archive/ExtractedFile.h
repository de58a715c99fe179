// ExtractedFile: puts an extracted entry's bytes at a path below the target folder.
//
// Folders on the way are made and opened without following links, so a link planted inside the target
// cannot carry the write outside it. The bytes go into a new file beside the final name, which is then
// renamed into place: nothing is ever written through an existing file, link or hard link. An existing
// name is kept (the entry is refused) unless replacing was asked for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace archive {

// relative: '/'-separated, already checked to stay below the folder. Empty string on success, else
// what went wrong.
std::string PlaceFile(int rootFd, const std::string& relative, const uint8_t* data, size_t size, bool overwrite);

// Makes the folder relative below rootFd (and those on the way); empty string on success.
std::string PlaceFolder(int rootFd, const std::string& relative);

}  // namespace archive
