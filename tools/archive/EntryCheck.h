// EntryCheck: what the archive tool checks of an archive beyond what the program's reader does, which
// leaves header CRCs alone and runs its 2.0 decoder on every unpack version from 13 to 20.
//
// A header's CRC field holds the low half of the CRC-32 of the header bytes after the field. Which bytes
// those are differs by block, as archives made by real archivers show: for the main header its fixed
// 11 bytes; for a file header the bytes up to the end of its name (a comment after the name is left
// out) or the whole header. Blocks that are no file entry are not checked: some (the old-style
// sub-blocks) cover their data too, and none of them holds a file.
#pragma once

#include <string>

#include "media/ArchiveWalk.h"
#include "media/ResourceBlob.h"

namespace archive {

// Whether the main header's CRC matches; the blob must hold the marker and the main header.
bool MainHeaderIntact(const media::ResourceBlob& blob);

// "damaged header (its CRC is ...)" when the entry's header CRC does not match; empty when it does.
std::string HeaderDamage(const media::ResourceBlob& blob, const media::ArchiveEntry& entry);

// "unsupported format version N" when the tool cannot unpack the entry's format: the 2.0 decoder
// unpacks version 20, and stored entries of 13 to 20 are plain copies. Empty otherwise.
std::string FormatProblem(const media::ArchiveEntry& entry);

}  // namespace archive
