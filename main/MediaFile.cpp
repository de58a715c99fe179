/*
 * Reads an archive into memory, proves it by unpacking its entries, then serves the raw bytes
 * through Find. Load goes from cheap checks to costly ones, and the first failure sets *error and
 * ends it. The unpacked bytes are thrown away; Find hands out the archive as it was on disk.
 * bytes_ is filled before the archive is checked, so a caller must drop the object when Load
 * returns false.
 */
#include "main/MediaFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "media/ArchiveReader.h"

namespace glenmoor {

namespace {

// A stored name as it may be shown on a terminal.
std::string Printable(std::string_view name) {
  std::string s;
  // Without the cast, bytes from 0x80 up would be negative where char is signed and would all turn
  // into '?'.
  for (char c : name) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return s;
}

}  // namespace

bool MediaFile::Load(const std::string& path, std::string* error) {
  // Opening a FIFO or a device would wait on it, maybe for ever, before the program has even started.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = "not a regular file";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  if (size < 0) {
    *error = "cannot be read";
    return false;
  }
  // ResourceBlob counts in 32 bits, so 4294967295 bytes is the most that fits.
  if (uint64_t(size) > std::numeric_limits<uint32_t>::max()) {
    *error = "larger than 4 GiB";
    return false;
  }
  bytes_.resize(size_t(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes_.data()), size)) {
    *error = "read error";
    return false;
  }
  media::ResourceBlob blob{bytes_.data(), uint32_t(bytes_.size()), 0};
  media::ArchiveReader reader(blob);
  if (!reader.Open()) {
    *error = "not a RAR archive";
    return false;
  }
  int entries = 0;
  for (;;) {
    media::ArchiveEntry entry;
    const media::WalkResult walked = reader.Next(&entry);
    if (walked == media::WalkResult::End) break;
    if (walked == media::WalkResult::Corrupt) {
      *error = "damaged archive: a block header is broken";
      return false;
    }
    ++entries;
    if (entry.IsDirectory()) {
      // A directory has no output to check, but in a solid archive the window must still pass
      // through it.
      if (reader.solid()) reader.Unpack(entry, nullptr, nullptr);
      continue;
    }
    // Checked before the allocation: 10 packed bytes can yield at most 10 * 8 * 260 = 20800.
    if (!media::ArchiveReader::Plausible(entry)) {
      *error = "damaged archive: " + Printable(entry.name) + " is cut short";
      return false;
    }
    // At least one byte, because Unpack takes a null out as a request to skip the checks.
    std::unique_ptr<uint8_t, decltype(&std::free)> out(
        static_cast<uint8_t*>(std::malloc(entry.unpackedSize > 0 ? entry.unpackedSize : 1)), &std::free);
    if (!out) {
      *error = "out of memory";
      return false;
    }
    uint32_t written = 0;
    const media::UnpackResult r = reader.Unpack(entry, out.get(), &written);
    if (r != media::UnpackResult::Ok) {
      *error = "damaged archive: " + Printable(entry.name) + ": " + media::UnpackResultText(r);
      return false;
    }
  }
  if (entries == 0) {
    *error = "the archive holds no files";
    return false;
  }
  return true;
}

std::span<const uint8_t> MediaFile::Find(std::string_view type, int id) const {
  // The span views bytes_, so another Load would invalidate it.
  if (type == "MediaData" && id == kWorldArchive) return bytes_;
  return others_.Find(type, id);
}

}  // namespace glenmoor
