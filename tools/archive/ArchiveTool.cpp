/*
 * Implements the list, test, extract and pack commands of a command-line archive tool. The three
 * reading commands load the archive whole into memory, open a reader on it and pass a visitor to
 * one shared walk, which hands over the entries in stored order. Damage found on the way is
 * reported and remembered, and the walk goes on where it can, so the exit status sums up the whole
 * run. Extraction turns stored names into relative paths and places them through a descriptor of
 * the target folder. Packing gathers all inputs in memory, sorts them and replaces the output file
 * only after a complete write.
 */
#include "tools/archive/ArchiveTool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <set>

#include "media/ArchiveReader.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/archive/EntryCheck.h"
#include "tools/archive/ExtractedFile.h"

namespace archive {

namespace {

namespace fs = std::filesystem;

const char kUsage[] =
    "usage: glenmoor-archive list ARCHIVE\n"
    "       glenmoor-archive test ARCHIVE\n"
    "       glenmoor-archive extract ARCHIVE [ENTRY...] [-o DIR] [--overwrite]\n"
    "       glenmoor-archive pack ARCHIVE INPUT... [--method 0..5] [--solid]\n";

// Buffers come from malloc in UnpackInto, so they must be released with free and not with delete.
struct FreeBuffer {
  void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t, FreeBuffer>;

// The size comes from seeking to the end, so the input must be seekable; tellg gives -1 when that
// fails. An empty file succeeds with an empty vector and no read.
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    *error = path + ": " + std::strerror(errno);
    return false;
  }
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) {
    *error = path + ": cannot read";
    return false;
  }
  in.seekg(0);
  bytes->resize(size_t(size));
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes->data()), size)) {
    *error = path + ": read error";
    return false;
  }
  return true;
}

// An archive on disk, held whole in memory as the reader expects its blob.
struct LoadedArchive {
  std::vector<uint8_t> bytes;
  // Points into bytes, so that vector must not be resized or reassigned while a reader uses the
  // blob. A copy of this struct would still point at the first one's bytes.
  media::ResourceBlob blob;
};

bool LoadArchive(const std::string& path, LoadedArchive* archive, std::ostream& err) {
  std::string error;
  if (!ReadWholeFile(path, &archive->bytes, &error)) {
    err << "glenmoor-archive: " << error << "\n";
    return false;
  }
  // The blob's size field has 32 bits; without this check the cast below would cut a larger size
  // down to its low bits.
  if (archive->bytes.size() > std::numeric_limits<uint32_t>::max()) {
    err << "glenmoor-archive: " << path << ": larger than 4 GiB\n";
    return false;
  }
  archive->blob = media::ResourceBlob{archive->bytes.data(), uint32_t(archive->bytes.size()), 0};
  return true;
}

// Stored names come from the archive and may hold control bytes that a terminal would act on. Each
// one becomes '?', so an escape byte between a and b prints as "a?b". Bytes from 0x80 up pass
// unchanged, which leaves UTF-8 text whole.
std::string Printable(std::string_view name) {
  std::string s;
  for (char c : name) s += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
  return s;
}

// Walks every entry; reports a walk that stops on a damaged header.
template <typename Visit>
bool ForEachEntry(media::ArchiveReader& reader, const std::string& path, std::ostream& err, Visit visit) {
  for (;;) {
    media::ArchiveEntry entry;
    const media::WalkResult r = reader.Next(&entry);
    if (r == media::WalkResult::End) return true;
    if (r == media::WalkResult::Corrupt) {
      err << "glenmoor-archive: " << path << ": damaged block header; the walk stops here\n";
      return false;
    }
    if (!visit(entry)) return false;
  }
}

// Opens the walk; *intact tells whether the main header's CRC matches (a damaged one is reported, and
// the entries are still walked).
bool OpenReader(media::ArchiveReader& reader, const LoadedArchive& archive, const std::string& path,
                std::ostream& err, bool* intact) {
  if (!reader.Open()) {
    err << "glenmoor-archive: " << path << ": not a RAR archive\n";
    return false;
  }
  *intact = MainHeaderIntact(archive.blob);
  // Only reported here: the caller gets true and keeps walking, but must fold *intact into its
  // exit status.
  if (!*intact) err << "glenmoor-archive: " << path << ": damaged main header\n";
  return true;
}

// Why the entry cannot be given (a damaged header, a format the tool does not unpack); empty if none.
std::string EntryProblem(const LoadedArchive& archive, const media::ArchiveEntry& e) {
  // Header damage comes first, because the format fields of a damaged header say nothing reliable.
  const std::string damage = HeaderDamage(archive.blob, e);
  return damage.empty() ? FormatProblem(e) : damage;
}

// Reads headers only and unpacks nothing. An entry with a damaged header is still listed, with a
// message on err, and turns the exit status to 1.
int List(const std::string& path, std::ostream& out, std::ostream& err) {
  LoadedArchive archive;
  if (!LoadArchive(path, &archive, err)) return 1;
  // Unlike the program's reader, the tool walks past old-style sub-blocks to every file entry.
  media::ArchiveReader reader(archive.blob, media::OldSubBlocks::StepOver);
  bool intact = true;
  if (!OpenReader(reader, archive, path, err, &intact)) return 1;
  out << "archive " << path << (reader.solid() ? " (solid)" : "") << "\n";
  out << "    packed   unpacked  method  ver  crc32     solid  encrypted  name\n";
  bool damaged = false;
  const bool ok = ForEachEntry(reader, path, err, [&](const media::ArchiveEntry& e) {
    char line[128];
    std::snprintf(line, sizeof(line), "%10u %10u  0x%02X    %3u  %08x  %-5s  %-9s  ", e.packedSize,
                  e.unpackedSize, e.method, e.unpackVersion, e.fileCrc, e.IsSolid() ? "yes" : "no",
                  e.IsEncrypted() ? "yes" : "no");
    // The name is streamed separately because its length has no fixed bound, while the columns
    // before it fit in the 128 bytes of line.
    out << line << Printable(e.name) << (e.IsDirectory() ? "\\" : "") << "\n";
    const std::string damage = HeaderDamage(archive.blob, e);
    if (!damage.empty()) {
      damaged = true;
      err << "glenmoor-archive: " << Printable(e.name) << ": " << damage << "\n";
    }
    return true;
  });
  return ok && intact && !damaged ? 0 : 1;
}

// Unpacks one entry into a buffer of its own (or, with keep false, only through the window).
media::UnpackResult UnpackInto(media::ArchiveReader& reader, const media::ArchiveEntry& e, bool keep, Buffer* buffer) {
  if (!keep) return reader.Unpack(e, nullptr, nullptr);
  // The unpacked size is a claim in the header, so it is checked before memory is reserved for it.
  if (!media::ArchiveReader::Plausible(e)) return media::UnpackResult::Truncated;
  // malloc(0) may return null, so an empty entry asks for one byte; null then always means that
  // memory ran out, which is reported as Truncated.
  buffer->reset(static_cast<uint8_t*>(std::malloc(e.unpackedSize > 0 ? e.unpackedSize : 1)));
  if (!*buffer) return media::UnpackResult::Truncated;
  uint32_t written = 0;
  return reader.Unpack(e, buffer->get(), &written);
}

// Unpacks each entry that has no known problem into memory and drops the result at once, so at
// most one unpacked entry is held at a time. Results go to out, since they are what the command is
// asked for; err gets only trouble with the archive as a whole.
int Test(const std::string& path, std::ostream& out, std::ostream& err) {
  LoadedArchive archive;
  if (!LoadArchive(path, &archive, err)) return 1;
  // Unlike the program's reader, the tool walks past old-style sub-blocks to every file entry.
  media::ArchiveReader reader(archive.blob, media::OldSubBlocks::StepOver);
  bool intact = true;
  if (!OpenReader(reader, archive, path, err, &intact)) return 1;
  int failed = 0, passed = 0;
  const bool walked = ForEachEntry(reader, path, err, [&](const media::ArchiveEntry& e) {
    const std::string problem = EntryProblem(archive, e);
    if (!problem.empty()) {
      ++failed;
      out << "FAILED  " << Printable(e.name) << ": " << problem << "\n";
      return true;
    }
    Buffer buffer;
    const media::UnpackResult r = UnpackInto(reader, e, true, &buffer);
    if (r == media::UnpackResult::Ok) {
      ++passed;
      out << "OK      " << Printable(e.name) << "\n";
    } else {
      ++failed;
      out << "FAILED  " << Printable(e.name) << ": " << media::UnpackResultText(r) << "\n";
    }
    return true;
  });
  out << passed << " passed, " << failed << " failed\n";
  // A walk cut short or a damaged main header fails the run even when every entry reached was OK.
  return walked && intact && failed == 0 ? 0 : 1;
}

// The stored name as a relative path below the target folder, or an empty string when the name is
// absolute, carries a drive letter or climbs out with "..".
std::string SafeRelativePath(std::string_view stored) {
  // Works part by part: "a\.\b//c" gives "a/b/c", while "a\..\b" and "C:\x" give an empty string.
  // A name made only of "." parts or slashes also ends up empty, so callers must treat empty as a
  // refusal.
  std::string name(stored);
  // Must come before the checks below, so that a leading '\' and ".." between backslashes are
  // caught as well.
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name[0] == '/') return {};
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]))) return {};
  std::string result;
  size_t pos = 0;
  // When no slash is left, slash is the name's size and pos becomes one more than that, which ends
  // the loop.
  while (pos <= name.size()) {
    size_t slash = name.find('/', pos);
    if (slash == std::string::npos) slash = name.size();
    const std::string part = name.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return {};
    if (!result.empty()) result += '/';
    result += part;
  }
  return result;
}

int Extract(const std::string& path, const std::vector<std::string>& wanted, const std::string& dir,
            bool overwrite, std::ostream& out, std::ostream& err) {
  LoadedArchive archive;
  if (!LoadArchive(path, &archive, err)) return 1;
  // Unlike the program's reader, the tool walks past old-style sub-blocks to every file entry.
  media::ArchiveReader reader(archive.blob, media::OldSubBlocks::StepOver);
  bool intact = true;
  if (!OpenReader(reader, archive, path, err, &intact)) return 1;
  std::error_code ec;
  // The error code is not looked at: if the folder could not be made, the open below fails and
  // reports why. A folder that already exists is fine.
  fs::create_directories(dir, ec);
  // Files and folders are placed relative to this descriptor and not to the text of dir, so it has
  // to stay open until the walk is over.
  const int rootFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (rootFd < 0) {
    err << "glenmoor-archive: " << dir << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  std::vector<bool> found(wanted.size(), false);
  int problems = 0;
  const bool walked = ForEachEntry(reader, path, err, [&](const media::ArchiveEntry& e) {
    bool selected = wanted.empty();
    // No early exit on a match: two requested names may fit the same entry, and both must be
    // marked as found or the second would be reported as missing.
    for (size_t i = 0; i < wanted.size(); ++i) {
      if (media::EntryNameMatches(e.name, wanted[i])) {
        selected = true;
        found[i] = true;
      }
    }
    if (!selected) {
      // In a solid archive, entries are compressed against the data before them. A skipped entry
      // is therefore unpacked without output, so that the window holds what later entries refer
      // to.
      if (reader.solid()) reader.Unpack(e, nullptr, nullptr);
      return true;
    }
    const std::string relative = SafeRelativePath(e.name);
    if (relative.empty()) {
      ++problems;
      err << "glenmoor-archive: refused " << Printable(e.name) << ": the name leaves the target folder\n";
      // Refused only for its name; its data is still needed by the entries after it in a solid
      // archive.
      if (reader.solid()) reader.Unpack(e, nullptr, nullptr);
      return true;
    }
    const std::string problem = EntryProblem(archive, e);
    if (!problem.empty()) {
      ++problems;
      err << "glenmoor-archive: " << Printable(e.name) << ": " << problem << "\n";
      return true;
    }
    if (e.IsDirectory()) {
      // A directory entry still passes through the window, as any entry of a solid archive does.
      if (reader.solid()) reader.Unpack(e, nullptr, nullptr);
      const std::string error = PlaceFolder(rootFd, relative);
      if (!error.empty()) {
        ++problems;
        err << "glenmoor-archive: " << Printable(relative) << ": " << error << "\n";
      }
      return true;
    }
    Buffer buffer;
    const media::UnpackResult r = UnpackInto(reader, e, true, &buffer);
    if (r != media::UnpackResult::Ok) {
      ++problems;
      err << "glenmoor-archive: " << Printable(e.name) << ": " << media::UnpackResultText(r) << "\n";
      return true;
    }
    // Reached only after a complete unpack, so an entry that fails to unpack puts nothing in the
    // target folder.
    const std::string error = PlaceFile(rootFd, relative, buffer.get(), e.unpackedSize, overwrite);
    if (!error.empty()) {
      ++problems;
      err << "glenmoor-archive: " << Printable(relative) << ": " << error << "\n";
    } else {
      out << "extracted " << Printable(relative) << "\n";
    }
    return true;
  });
  close(rootFd);
  // A requested name that matched nothing counts as a problem, so a mistyped entry name gives exit
  // status 1. If the walk stopped early, names it had not reached are listed here too.
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (!found[i]) {
      ++problems;
      err << "glenmoor-archive: " << Printable(wanted[i]) << ": no such entry\n";
    }
  }
  return walked && intact && problems == 0 ? 0 : 1;
}

// The name an input is stored under: its path as given, '\' between folders, without "." parts. A
// leading '/' and ".." parts would make an extractor write outside its folder: they are dropped, with a
// warning, as other archivers do.
std::string StoredName(const std::string& input, std::ostream& err) {
  // ".." parts are left out, not resolved: "/home/../a/./b.txt" is stored as "home\a\b.txt" with a
  // warning, and home stays. The input "." gives an empty name without a warning, which
  // CollectDirectory takes as no prefix.
  std::string name;
  bool dropped = false;
  size_t pos = 0;
  if (!input.empty() && input[0] == '/') dropped = true;
  while (pos <= input.size()) {
    size_t slash = input.find('/', pos);
    if (slash == std::string::npos) slash = input.size();
    const std::string part = input.substr(pos, slash - pos);
    pos = slash + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      dropped = true;
      continue;
    }
    if (!name.empty()) name += '\\';
    name += part;
  }
  if (dropped) err << "glenmoor-archive: warning: " << input << " is stored as " << (name.empty() ? "." : name) << "\n";
  return name;
}

// Adds the regular files below root (recursively) under prefix, '\' between folders.
bool CollectDirectory(const fs::path& root, const std::string& prefix, std::vector<PackEntry>* entries,
                      std::string* error) {
  // Paths are gathered first and read afterwards, so an error in the walk is reported before any
  // file is loaded. Only regular files are kept, so an empty folder leaves no entry.
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    // A separate error code, so that a failed type check on one item does not end the walk, which
    // stops when ec is set.
    std::error_code sec;
    if (it->is_regular_file(sec)) files.push_back(it->path());
  }
  if (ec) {
    *error = root.string() + ": " + ec.message();
    return false;
  }
  for (const fs::path& f : files) {
    // For root "src" and prefix "src", the file "src/a/b.c" becomes "a/b.c", then "a\b.c", and is
    // stored as "src\a\b.c".
    std::string name = f.lexically_relative(root).generic_string();
    std::replace(name.begin(), name.end(), '/', '\\');
    PackEntry e;
    e.name = prefix.empty() ? std::move(name) : prefix + '\\' + name;
    if (!ReadWholeFile(f.string(), &e.data, error)) return false;
    entries->push_back(std::move(e));
  }
  return true;
}

// Returns 2 for a wrong command line and 1 when the work itself fails. The first argument that is
// not an option is the archive, the others are inputs, and options may stand anywhere among them.
int Pack(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  PackOptions options;
  std::string output;
  std::vector<std::string> inputs;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--solid") {
      options.solid = true;
    } else if (a == "--method" || a.rfind("--method=", 0) == 0) {
      std::string value;
      if (a == "--method") {
        if (i + 1 >= args.size()) {
          err << "glenmoor-archive: --method needs a value 0 to 5\n";
          return 2;
        }
        value = args[++i];
      } else {
        // "--method=" is 9 characters long, so "--method=3" leaves "3".
        value = a.substr(9);
      }
      // Exactly one digit is accepted: an empty value, "10" and "6" are all turned away, and the
      // subtraction below can only give 0 to 5.
      if (value.size() != 1 || value[0] < '0' || value[0] > '5') {
        err << "glenmoor-archive: --method must be 0 to 5, not " << value << "\n";
        return 2;
      }
      options.method = value[0] - '0';
    } else if (output.empty()) {
      output = a;
    } else {
      inputs.push_back(a);
    }
  }
  if (output.empty() || inputs.empty()) {
    err << kUsage;
    return 2;
  }
  std::vector<PackEntry> entries;
  for (const std::string& input : inputs) {
    std::error_code ec;
    const fs::file_status st = fs::status(input, ec);
    std::string error;
    if (ec || !fs::exists(st)) {
      err << "glenmoor-archive: " << input << ": no such file or folder\n";
      return 1;
    }
    if (fs::is_directory(st)) {
      if (!CollectDirectory(input, StoredName(input, err), &entries, &error)) {
        err << "glenmoor-archive: " << error << "\n";
        return 1;
      }
    } else {
      PackEntry e;
      e.name = StoredName(input, err);
      if (!ReadWholeFile(input, &e.data, &error)) {
        err << "glenmoor-archive: " << error << "\n";
        return 1;
      }
      entries.push_back(std::move(e));
    }
  }
  // Sorting makes the entry order independent of the argument order and of the order in which the
  // file system lists a folder. It also brings equal names together, which the next loop relies
  // on.
  std::sort(entries.begin(), entries.end(), [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
  for (size_t i = 1; i < entries.size(); ++i) {
    // Different inputs can end up with one name: "a/x" and "./a/x" are both stored as "a\x".
    if (entries[i].name == entries[i - 1].name) {
      err << "glenmoor-archive: two inputs would be stored as " << entries[i].name << "\n";
      return 1;
    }
  }
  std::vector<uint8_t> bytes;
  const std::string problem = WriteArchive(entries, options, &bytes);
  if (!problem.empty()) {
    err << "glenmoor-archive: " << problem << "\n";
    return 1;
  }
  // Written beside the target and renamed over it, so a failed run never leaves half an archive.
  const std::string temp = output + ".partial";
  {
    std::ofstream file(temp, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closed before the check because closing flushes the buffer; an error such as a full disk may
    // show up only then.
    file.close();
    if (!file) {
      err << "glenmoor-archive: " << temp << ": cannot write\n";
      std::remove(temp.c_str());
      return 1;
    }
  }
  // The temporary file lies in the output's own folder, since rename cannot move a file between
  // file systems. An existing archive is replaced in one step, and stays as it was if this fails.
  if (std::rename(temp.c_str(), output.c_str()) != 0) {
    err << "glenmoor-archive: " << output << ": " << std::strerror(errno) << "\n";
    std::remove(temp.c_str());
    return 1;
  }
  out << "packed " << entries.size() << " entries into " << output << " (" << bytes.size() << " bytes)\n";
  return 0;
}

}  // namespace

// args starts with the command, without the program's name. The result is the exit status: 0 for
// success, 1 when something in the work failed, 2 for a wrong command line, which includes an
// unknown command or a wrong number of arguments.
int RunArchiveTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << kUsage;
    return 2;
  }
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "list" && rest.size() == 1) return List(rest[0], out, err);
  if (command == "test" && rest.size() == 1) return Test(rest[0], out, err);
  if (command == "extract" && !rest.empty()) {
    std::string dir = ".";
    std::vector<std::string> wanted;
    bool overwrite = false;
    // Starts after the archive path. "-o" takes the argument after it whatever that looks like,
    // and a later "-o" replaces an earlier one; anything else is an entry name. With no names,
    // Extract takes every entry.
    for (size_t i = 1; i < rest.size(); ++i) {
      if (rest[i] == "--overwrite") {
        overwrite = true;
      } else if (rest[i] == "-o") {
        if (i + 1 >= rest.size()) {
          err << kUsage;
          return 2;
        }
        dir = rest[++i];
      } else {
        wanted.push_back(rest[i]);
      }
    }
    return Extract(rest[0], wanted, dir, overwrite, out, err);
  }
  if (command == "pack") return Pack(rest, out, err);
  err << kUsage;
  return 2;
}

}  // namespace archive
