// ArchiveWriter: lays out a RAR 2.0 archive (marker, main header, one file block per entry, end block)
// with the header CRCs that RAR readers check.
//
// The caller hands over entries with their stored names and bytes, already in the order wanted; the
// writer compresses each (or stores it), in order, through one encoder so solid entries can reach back
// into the ones before. Every entry carries the same fixed file time, so equal inputs give equal bytes.
// Errors of the caller's data (a name or size the format cannot hold) come back as text, never thrown.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace archive {

struct PackEntry {
  std::string name;  // stored name, '\' between folders
  std::vector<uint8_t> data;
};

struct PackOptions {
  int method = 3;  // 0 stores; 1 to 5 compress, faster to smaller
  bool solid = false;
};

// 1 January 2001, 00:00:00, as an MS-DOS date and time.
constexpr uint32_t kFixedFileTime = ((2001u - 1980u) << 25) | (1u << 21) | (1u << 16);

// Appends the archive to out. Returns an empty string on success, else what was wrong.
std::string WriteArchive(const std::vector<PackEntry>& entries, const PackOptions& options, std::vector<uint8_t>* out);

}  // namespace archive
