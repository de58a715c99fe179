/*
 * Runs the archive tool inside the test process with the argument lists a shell would pass, and
 * judges it by exit status, its two output streams and the files it leaves. Inputs are either
 * files packed by the tool itself or archives built in memory, some with single bytes changed at
 * computed offsets or extra blocks spliced in. Those offsets hold only because such archives store
 * their data uncompressed. Names in archives use backslashes, while paths on disk use slashes.
 * Some tests also read the result with media::ArchiveWalk, to compare the tool with the program's
 * own reader.
 */
#include "tools/archive/ArchiveTool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "media/ArchiveWalk.h"
#include "media/Crc32.h"
#include "tests/media/ArchiveTestUtil.h"

namespace {

namespace fs = std::filesystem;
using archive_test::BlobOf;
using archive_test::Bytes;
using archive_test::ReadFile;
using archive_test::TestData;

// Creates missing parent folders first. The stream is a temporary, so the file is flushed and
// closed by the end of the statement, before the tool reads it.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that is missing reads as an empty string, so comparing it with expected text fails
// without a crash.
std::string FileText(const fs::path& path) {
  const std::vector<uint8_t> b = ReadFile(path.string());
  return std::string(b.begin(), b.end());
}

// A scratch folder per test, removed afterwards.
class ArchiveTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/glenmoor-archive-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Tests change the working directory of the whole process, so the original is kept for
    // TearDown.
    home_ = fs::current_path();
  }
  void TearDown() override {
    // Leave the scratch folder before deleting it. Otherwise the process would stand in a folder
    // that no longer exists, and current_path in the next SetUp would fail.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  // Both streams are emptied first, so out_ and err_ hold the output of the latest call only and
  // must be checked before the next one.
  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return archive::RunArchiveTool(args, out_, err_);
  }

  std::vector<std::string> StoredNames(const fs::path& archivePath) {
    // The blob only points into `bytes`, so the vector has to outlive the walk.
    const std::vector<uint8_t> bytes = ReadFile(archivePath.string());
    media::ResourceBlob blob = BlobOf(bytes);
    media::ArchiveWalk walk(blob);
    std::vector<std::string> names;
    // An unreadable archive header gives an empty list, and the loop below stops at the first
    // result that is not an entry, so damage shows up as missing names.
    if (!walk.ReadArchiveHeader()) return names;
    media::ArchiveEntry e;
    while (walk.Next(&e) == media::WalkResult::Entry) names.emplace_back(e.name);
    return names;
  }

  fs::path dir_, home_;
  std::ostringstream out_, err_;
};

TEST_F(ArchiveTool, PackStoresFolderTreesAndFilesUnderTheirNamesInByteOrder) {
  WriteFile(dir_ / "in/Data/Land.eld", "land");
  WriteFile(dir_ / "in/Models/tree.EMD", "tree");
  WriteFile(dir_ / "in/B.txt", "b");
  WriteFile(dir_ / "in/a.txt", "a");
  WriteFile(dir_ / "single/loose.bin", "loose");
  // An empty folder leaves no entry: it does not appear in the names expected below.
  fs::create_directories(dir_ / "in/empty");
  const fs::path out = dir_ / "out.rar";
  // Inputs are stored under their paths as given: the folder's files from inside it, the file by its path.
  fs::current_path(dir_ / "in");
  ASSERT_EQ(Run({"pack", out.string(), ".", "../single/loose.bin", "--method", "0"}), 0) << err_.str();
  // Byte order puts capitals first: 'B' is 0x42 and 'a' is 0x61, so B.txt, Data and Models come
  // before a.txt. The leading ".." of the loose file is dropped from its name.
  EXPECT_EQ(StoredNames(out),
            (std::vector<std::string>{"B.txt", "Data\\Land.eld", "Models\\tree.EMD", "a.txt", "single\\loose.bin"}));
  ASSERT_EQ(Run({"test", out.string()}), 0) << out_.str();

  // Same inputs, same bytes, whatever the files' own times.
  const fs::path again = dir_ / "again.rar";
  // Moving one file's time back 50 hours between the two runs would change the bytes if times were
  // stored. This run also covers the --method=0 spelling.
  fs::last_write_time(dir_ / "in/a.txt", fs::file_time_type::clock::now() - std::chrono::hours(50));
  ASSERT_EQ(Run({"pack", again.string(), ".", "../single/loose.bin", "--method=0"}), 0);
  EXPECT_TRUE(ReadFile(out.string()) == ReadFile(again.string()));

  // --method 3 writes method 0x33 for everything but empty entries, and extracts back to the inputs.
  const fs::path packed = dir_ / "packed.rar";
  ASSERT_EQ(Run({"pack", packed.string(), ".", "--method", "3", "--solid"}), 0) << err_.str();
  ASSERT_EQ(Run({"list", packed.string()}), 0);
  EXPECT_EQ(out_.str().find("0x30"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("0x33"), std::string::npos) << out_.str();
  ASSERT_EQ(Run({"extract", packed.string(), "-o", (dir_ / "x").string()}), 0) << err_.str();
  EXPECT_EQ(FileText(dir_ / "x/Models/tree.EMD"), "tree");
}

TEST_F(ArchiveTool, PackStoresTheRelativePathOfEachInputAndDropsWhatWouldClimbOut) {
  WriteFile(dir_ / "w/sub/x.txt", "x");
  WriteFile(dir_ / "w/sub/deeper/y.txt", "y");
  fs::current_path(dir_ / "w");
  struct Case {
    std::string input;
    std::vector<std::string> stored;
    bool warned;
  };
  // "." parts and doubled slashes vanish silently, while ".." and a leading root are dropped with
  // a warning. A ".." is not resolved against the part before it: sub/../sub/x.txt becomes
  // sub\sub\x.txt.
  const Case cases[] = {
      {"sub/x.txt", {"sub\\x.txt"}, false},
      {"./sub//x.txt", {"sub\\x.txt"}, false},
      {"sub", {"sub\\deeper\\y.txt", "sub\\x.txt"}, false},
      {"sub/deeper/", {"sub\\deeper\\y.txt"}, false},
      {".", {"sub\\deeper\\y.txt", "sub\\x.txt"}, false},
      {"../w/sub/x.txt", {"w\\sub\\x.txt"}, true},
      {"sub/../sub/x.txt", {"sub\\sub\\x.txt"}, true},
      {(dir_ / "w/sub/x.txt").string(), {(dir_.relative_path() / "w/sub/x.txt").string()}, true},
  };
  for (Case c : cases) {
    // Only the absolute case needs this, as its expected name is built from a disk path with
    // slashes. The loop copies each case so that it can be rewritten.
    for (std::string& name : c.stored) std::replace(name.begin(), name.end(), '/', '\\');
    const fs::path out = dir_ / "paths.rar";
    // Every round packs to the same path, so pack has to replace the archive of the round before.
    ASSERT_EQ(Run({"pack", out.string(), c.input}), 0) << c.input << ": " << err_.str();
    EXPECT_EQ(StoredNames(out), c.stored) << c.input;
    EXPECT_EQ(err_.str().find("warning") != std::string::npos, c.warned) << c.input << ": " << err_.str();
  }
}

TEST_F(ArchiveTool, PackRefusesBadArguments) {
  WriteFile(dir_ / "a/x", "1");
  WriteFile(dir_ / "b/x", "2");
  const std::string out = (dir_ / "o.rar").string();
  struct Case { std::vector<std::string> args; };
  // The cases are no input, a missing input, a method out of range, an option without its value, a
  // duplicate name, an unknown command and no arguments at all.
  const Case cases[] = {
      {{"pack", out}},
      {{"pack", out, (dir_ / "missing").string()}},
      {{"pack", out, (dir_ / "a/x").string(), "--method", "6"}},
      {{"pack", out, (dir_ / "a/x").string(), "--method"}},
      {{"pack", out, (dir_ / "a/x").string(), (dir_ / "./a/x").string()}},  // both stored under one name
      {{"frobnicate"}},
      {{}},
  };
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.args), 0) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(err_.str().empty());
  }
  // Checked after all the cases: a refused pack must not leave an output file, not even a partial
  // one.
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ArchiveTool, ExtractMakesFoldersAndRefusesNamesThatLeaveTheTarget) {
  std::vector<uint8_t> bytes;
  // Built with WriteArchive directly, because the pack command would strip the climbing parts from
  // these names.
  ASSERT_EQ(archive::WriteArchive({{"good\\deep\\file.txt", Bytes("good")},
                                   {"..\\escape.txt", Bytes("evil")},
                                   {"good\\..\\..\\escape2.txt", Bytes("evil")},
                                   {"\\abs.txt", Bytes("evil")},
                                   {"/abs2.txt", Bytes("evil")},
                                   {"C:\\drive.txt", Bytes("evil")},
                                   {"link\\through.txt", Bytes("evil")},
                                   {"top.txt", Bytes("top")}},
                                  archive::PackOptions{0, false}, &bytes),
            "");
  const fs::path archivePath = dir_ / "evil.rar";
  std::ofstream(archivePath, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const fs::path target = dir_ / "target";
  fs::create_directories(target);
  fs::create_directories(dir_ / "outside");
  // A link already in the target points outside it, so link\through.txt would land in `outside` if
  // the tool followed it.
  fs::create_directory_symlink(dir_ / "outside", target / "link");

  // Refused names make the status non-zero, yet the good entries before and after them are still
  // extracted.
  EXPECT_NE(Run({"extract", archivePath.string(), "-o", target.string()}), 0);
  EXPECT_EQ(FileText(target / "good/deep/file.txt"), "good");
  EXPECT_EQ(FileText(target / "top.txt"), "top");
  for (const char* name : {"..\\escape.txt", "good\\..\\..\\escape2.txt", "\\abs.txt", "/abs2.txt", "C:\\drive.txt"})
    EXPECT_NE(err_.str().find(std::string("refused ") + name), std::string::npos) << name;
  EXPECT_FALSE(fs::exists(dir_ / "escape.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "escape2.txt"));
  EXPECT_FALSE(fs::exists("/abs.txt"));
  EXPECT_FALSE(fs::exists("/abs2.txt"));
  EXPECT_TRUE(fs::is_empty(dir_ / "outside"));  // the planted link was not followed

  // Named entries only; a name not in the archive is an error.
  const fs::path some = dir_ / "some";
  // TOP.TXT finds top.txt, so names are matched without regard to case. The status is 0 although
  // the archive holds names that would be refused, because those were not asked for.
  EXPECT_EQ(Run({"extract", archivePath.string(), "TOP.TXT", "-o", some.string()}), 0) << err_.str();
  EXPECT_TRUE(fs::exists(some / "top.txt"));
  EXPECT_FALSE(fs::exists(some / "good"));
  EXPECT_NE(Run({"extract", archivePath.string(), "nothing.txt", "-o", some.string()}), 0);
}

TEST_F(ArchiveTool, TestAndListReportDamage) {
  std::vector<uint8_t> bytes;
  ASSERT_EQ(archive::WriteArchive({{"first", Bytes("first entry")}, {"second", Bytes("second entry")}},
                                  archive::PackOptions{0, false}, &bytes),
            "");
  // The end block takes the last 7 bytes and the 12 stored bytes of the second entry stand right
  // before it, so this is the offset of their first byte.
  const size_t secondData = bytes.size() - 7 - std::strlen("second entry");
  // Turns the 's' of "second entry" into 'S'. The length stays the same, so only the checksum can
  // tell.
  bytes[secondData] ^= 0x20;
  const fs::path path = dir_ / "damaged.rar";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_NE(Run({"test", path.string()}), 0);
  EXPECT_NE(out_.str().find("OK      first"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("FAILED  second: CRC mismatch"), std::string::npos) << out_.str();
  // The headers are whole, so list succeeds on the archive that test has just failed.
  ASSERT_EQ(Run({"list", path.string()}), 0);
  EXPECT_NE(out_.str().find("0x30"), std::string::npos);
  EXPECT_NE(Run({"list", (dir_ / "nothing.rar").string()}), 0);
}

std::vector<uint8_t> StoredArchive(const std::vector<archive::PackEntry>& entries) {
  std::vector<uint8_t> bytes;
  // EXPECT rather than ASSERT, since ASSERT can only be used in functions returning void.
  EXPECT_EQ(archive::WriteArchive(entries, archive::PackOptions{0, false}, &bytes), "");
  return bytes;
}

// Unlike WriteFile this makes no parent folders, so the folder must already exist.
void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST_F(ArchiveTool, ExtractKeepsWhatExistsUnlessToldAndThenReplacesNamesWithoutWritingThroughThem) {
  const fs::path archivePath = dir_ / "new.rar";
  WriteBytes(archivePath, StoredArchive({{"plain.txt", Bytes("new plain")},
                                         {"hard.txt", Bytes("new hard")},
                                         {"soft.txt", Bytes("new soft")},
                                         {"bell\x07\x1b[2Jname.txt", Bytes("odd name")}}));
  const fs::path target = dir_ / "target";
  WriteFile(target / "plain.txt", "old plain");
  WriteFile(dir_ / "precious-hard", "precious hard");
  WriteFile(dir_ / "precious-soft", "precious soft");
  // Writing in place through either of these names would change a file outside the target, which
  // is what the precious files detect.
  fs::create_hard_link(dir_ / "precious-hard", target / "hard.txt");
  fs::create_symlink(dir_ / "precious-soft", target / "soft.txt");

  // Existing names are kept and make the status non-zero, but the one new entry is still
  // extracted.
  EXPECT_NE(Run({"extract", archivePath.string(), "-o", target.string()}), 0);
  for (const char* name : {"plain.txt", "hard.txt", "soft.txt"})
    EXPECT_NE(err_.str().find(std::string(name) + ": already exists"), std::string::npos) << err_.str();
  EXPECT_EQ(FileText(target / "plain.txt"), "old plain");
  EXPECT_EQ(FileText(dir_ / "precious-hard"), "precious hard");
  EXPECT_EQ(FileText(dir_ / "precious-soft"), "precious soft");
  // Names are printed as list prints them, control characters as '?'.
  EXPECT_NE(out_.str().find("extracted bell??[2Jname.txt"), std::string::npos) << out_.str();
  // Printed raw, ESC followed by [2J would clear a terminal's screen.
  EXPECT_EQ(out_.str().find_first_of("\x07\x1b"), std::string::npos);

  ASSERT_EQ(Run({"extract", archivePath.string(), "-o", target.string(), "--overwrite"}), 0) << err_.str();
  EXPECT_EQ(FileText(target / "plain.txt"), "new plain");
  EXPECT_EQ(FileText(target / "hard.txt"), "new hard");
  EXPECT_EQ(FileText(target / "soft.txt"), "new soft");
  // The names themselves were replaced: soft.txt is now a regular file, and hard.txt has a link
  // count of 1 because it no longer shares its data with precious-hard.
  EXPECT_FALSE(fs::is_symlink(target / "soft.txt"));
  EXPECT_EQ(fs::hard_link_count(target / "hard.txt"), 1u);
  EXPECT_EQ(FileText(dir_ / "precious-hard"), "precious hard");
  EXPECT_EQ(FileText(dir_ / "precious-soft"), "precious soft");
  // No temporary file may remain beside the finished ones.
  for (const fs::directory_entry& f : fs::directory_iterator(target))
    EXPECT_EQ(f.path().filename().string().find(".partial"), std::string::npos) << f.path();
}

TEST_F(ArchiveTool, DamagedHeadersAndUnsupportedFormatsAreReportedByEntry) {
  // The attributes of the second entry's header changed: its bytes still unpack, its header is damaged.
  std::vector<uint8_t> bytes = StoredArchive({{"first", Bytes("first entry")}, {"second", Bytes("second entry")}});
  // Marker 7, archive header 13, file header 32, name 5 and data 11 put the second file header at
  // offset 68.
  const size_t secondHeader = 7 + 13 + 32 + std::strlen("first") + std::strlen("first entry");
  // Byte 2 of a block is its type, after the two checksum bytes. This stops the test if the layout
  // sum is off, before the wrong byte is changed.
  ASSERT_EQ(bytes[secondHeader + 2], media::kFileBlock);
  bytes[secondHeader + 28] ^= 0x01;
  const fs::path damaged = dir_ / "damaged.rar";
  WriteBytes(damaged, bytes);
  EXPECT_NE(Run({"test", damaged.string()}), 0);
  EXPECT_NE(out_.str().find("OK      first"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("FAILED  second: damaged header"), std::string::npos) << out_.str();
  // Here list fails too, because the damage is in a header and not in the data.
  EXPECT_NE(Run({"list", damaged.string()}), 0);
  EXPECT_NE(err_.str().find("second: damaged header"), std::string::npos) << err_.str();
  EXPECT_EQ(err_.str().find("first"), std::string::npos) << err_.str();
  EXPECT_NE(Run({"extract", damaged.string(), "-o", (dir_ / "x").string()}), 0);
  EXPECT_TRUE(fs::exists(dir_ / "x/first"));
  // The entry is not written, even though its data would still unpack.
  EXPECT_FALSE(fs::exists(dir_ / "x/second"));

  // Real archives: every header of theirs is whole; the 1.5 format is named, not taken for damage.
  struct Case { const char* file; int status; const char* says; };
  const Case cases[] = {
      {"boat_audio_text_v20.rar", 0, "2 passed, 0 failed"},
      {"sharp_rar2.rar", 0, "5 passed, 0 failed"},
      {"clam_v20.rar", 0, "1 passed, 0 failed"},
      {"libarchive_multimember_v20.rar", 0, "2 passed, 0 failed"},
      {"rar250_solid.rar", 0, "2 passed, 0 failed"},  // it has no end block
      {"boat_regular_v15_dos.rar", 1, "FAILED  BOATMO~1.WAV: unsupported format version 15"},
  };
  for (const Case& c : cases) {
    // EXPECT lets the remaining archives run after one fails, and the message names the file.
    EXPECT_EQ(Run({"test", TestData(c.file)}), c.status) << c.file << "\n" << out_.str() << err_.str();
    EXPECT_NE(out_.str().find(c.says), std::string::npos) << c.file << "\n" << out_.str();
  }
}

TEST_F(ArchiveTool, OldStyleSubBlocksAndAMissingEndBlockHideNoEntry) {
  std::vector<uint8_t> bytes = StoredArchive({{"first", Bytes("first entry")}, {"second", Bytes("second entry")}});
  bytes.resize(bytes.size() - 7);  // no end block
  // After the first entry: a Unix owner block (0x77, its CRC over header and data) and a recovery
  // record (0x78), each with data.
  auto block = [](uint8_t type, const std::string& data, bool crcCoversData) {
    // The checksum is filled in last. After the type come the flags 0x8000, low byte first, which
    // announce a data size, and the header size 14: these 7 bytes, 4 of data size and 3 of
    // sub-type and level.
    std::vector<uint8_t> b = {0, 0, type, 0x00, 0x80, 14, 0};
    const uint32_t size = uint32_t(data.size());
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(size >> (8 * i)));
    b.insert(b.end(), {0x00, 0x01, 0x00});  // sub-type and level
    b.insert(b.end(), data.begin(), data.end());
    // The checksum starts at the type byte, past its own two bytes. Without the data it covers the
    // 12 remaining bytes of the 14-byte header. Only its low 16 bits are stored, low byte first.
    const uint32_t crc = media::Crc32(b.data() + 2, crcCoversData ? b.size() - 2 : 12);
    b[0] = uint8_t(crc);
    b[1] = uint8_t(crc >> 8);
    return b;
  };
  const size_t secondHeader = 7 + 13 + 32 + std::strlen("first") + std::strlen("first entry");
  // The explicit length of 11 keeps the zero bytes, which would otherwise end the string after
  // "root".
  const std::vector<uint8_t> owner = block(0x77, std::string("root\0wheel\0", 11), true);
  const std::vector<uint8_t> recovery = block(0x78, std::string(64, 'r'), false);
  // Both blocks go in at the same offset, so the one inserted last comes first: first, owner,
  // recovery, second.
  bytes.insert(bytes.begin() + long(secondHeader), recovery.begin(), recovery.end());
  bytes.insert(bytes.begin() + long(secondHeader), owner.begin(), owner.end());
  const fs::path path = dir_ / "subblocks.rar";
  WriteBytes(path, bytes);

  EXPECT_EQ(Run({"test", path.string()}), 0) << out_.str() << err_.str();
  EXPECT_NE(out_.str().find("2 passed, 0 failed"), std::string::npos) << out_.str();
  ASSERT_EQ(Run({"list", path.string()}), 0) << err_.str();
  EXPECT_NE(out_.str().find("second"), std::string::npos);
  ASSERT_EQ(Run({"extract", path.string(), "-o", (dir_ / "x").string()}), 0) << err_.str();
  EXPECT_EQ(FileText(dir_ / "x/second"), "second entry");
  // The program's own walk keeps its rule: the old-style sub-block ends it.
  media::ResourceBlob blob = BlobOf(bytes);
  media::ArchiveWalk walk(blob);
  ASSERT_TRUE(walk.ReadArchiveHeader());
  media::ArchiveEntry e;
  ASSERT_EQ(walk.Next(&e), media::WalkResult::Entry);
  EXPECT_EQ(e.name, "first");
  // Unlike the tool, which passed both entries above, this walk never reaches the second one.
  EXPECT_EQ(walk.Next(&e), media::WalkResult::Corrupt);
}

}  // namespace
