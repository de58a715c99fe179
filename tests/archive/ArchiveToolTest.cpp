/*
 * Runs the archive tool in-process, through its argument list, and judges it by exit code,
 * captured text and the files it leaves behind. A test builds its inputs with WriteFile, or an
 * archive with WriteArchive, calls Run, then reads the outcome back through StoredNames, FileText
 * or the two streams. Run empties those streams first, so a message has to be checked before the
 * next Run. Stored names come from the input paths as given, which is why two tests change the
 * working directory; TearDown changes it back.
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
#include "tests/archive/ArchiveTestUtil.h"

namespace {

namespace fs = std::filesystem;
using archive_test::BlobOf;
using archive_test::Bytes;
using archive_test::ReadFile;

// The stream is a temporary that closes at the end of its statement, so the text is on disk when
// this returns. An output stream makes no folders, hence the call before it.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string FileText(const fs::path& path) {
  const std::vector<uint8_t> b = ReadFile(path.string());
  return std::string(b.begin(), b.end());
}

// A scratch folder per test, removed afterwards.
class ArchiveTool : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/glenmoor-archive-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    home_ = fs::current_path();
  }
  void TearDown() override {
    // Step out of the scratch folder before deleting it: with its working directory gone, the
    // process would fail at current_path in the next SetUp.
    fs::current_path(home_);
    fs::remove_all(dir_);
  }

  int Run(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return archive::RunArchiveTool(args, out_, err_);
  }

  // Lists entries in the order the archive holds them, so comparing the result checks order as
  // well as names. An unreadable archive header gives an empty list, and anything but an entry
  // ends the walk, so damage shows as missing names.
  std::vector<std::string> StoredNames(const fs::path& archivePath) {
    const std::vector<uint8_t> bytes = ReadFile(archivePath.string());
    media::ResourceBlob blob = BlobOf(bytes);
    media::ArchiveWalk walk(blob);
    std::vector<std::string> names;
    if (!walk.ReadArchiveHeader()) return names;
    media::ArchiveEntry e;
    while (walk.Next(&e) == media::WalkResult::Entry) names.emplace_back(e.name);
    return names;
  }

  fs::path dir_, home_;
  std::ostringstream out_, err_;
};

// Byte order puts capitals before small letters: B (0x42), D (0x44), M (0x4D), a (0x61), s (0x73).
// A sort that ignored case would move a.txt to the front and fail here.
TEST_F(ArchiveTool, PackStoresFolderTreesAndFilesUnderTheirNamesInByteOrder) {
  WriteFile(dir_ / "in/Data/Land.eld", "land");
  WriteFile(dir_ / "in/Models/tree.EMD", "tree");
  WriteFile(dir_ / "in/B.txt", "b");
  WriteFile(dir_ / "in/a.txt", "a");
  WriteFile(dir_ / "single/loose.bin", "loose");
  // An empty folder has no line in the expected list: folders reach the archive only as part of a
  // file's name.
  fs::create_directories(dir_ / "in/empty");
  const fs::path out = dir_ / "out.rar";
  // Inputs are stored under their paths as given: the folder's files from inside it, the file by its path.
  fs::current_path(dir_ / "in");
  ASSERT_EQ(Run({"pack", out.string(), ".", "../single/loose.bin", "--method", "0"}), 0) << err_.str();
  EXPECT_EQ(StoredNames(out),
            (std::vector<std::string>{"B.txt", "Data\\Land.eld", "Models\\tree.EMD", "a.txt", "single\\loose.bin"}));
  ASSERT_EQ(Run({"test", out.string()}), 0) << out_.str();

  // Same inputs, same bytes, whatever the files' own times.
  const fs::path again = dir_ / "again.rar";
  // With the time moved back 50 hours, a packer that stored the file's own time would write
  // different bytes. The run below also covers the joined spelling --method=0.
  fs::last_write_time(dir_ / "in/a.txt", fs::file_time_type::clock::now() - std::chrono::hours(50));
  ASSERT_EQ(Run({"pack", again.string(), ".", "../single/loose.bin", "--method=0"}), 0);
  EXPECT_TRUE(ReadFile(out.string()) == ReadFile(again.string()));

  // --method 3 writes method 0x33 for everything but empty entries, and extracts back to the inputs.
  const fs::path packed = dir_ / "packed.rar";
  ASSERT_EQ(Run({"pack", packed.string(), ".", "--method", "3", "--solid"}), 0) << err_.str();
  ASSERT_EQ(Run({"list", packed.string()}), 0);
  // Every input has content, so the exemption for empty entries does not apply and no 0x30 may
  // appear.
  EXPECT_EQ(out_.str().find("0x30"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("0x33"), std::string::npos) << out_.str();
  ASSERT_EQ(Run({"extract", packed.string(), "-o", (dir_ / "x").string()}), 0) << err_.str();
  EXPECT_EQ(FileText(dir_ / "x/Models/tree.EMD"), "tree");
}

// A leading root and each ".." are dropped with a warning, while the other parts stay where they
// are. Nothing is resolved: "sub/../sub/x.txt" becomes sub\sub\x.txt, not sub\x.txt. A "." or a
// doubled slash disappears without a warning.
TEST_F(ArchiveTool, PackStoresTheRelativePathOfEachInputAndDropsWhatWouldClimbOut) {
  WriteFile(dir_ / "w/sub/x.txt", "x");
  WriteFile(dir_ / "w/sub/deeper/y.txt", "y");
  fs::current_path(dir_ / "w");
  struct Case {
    std::string input;
    std::vector<std::string> stored;
    bool warned;
  };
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
    // The absolute-path row takes its expected name from the scratch folder, with forward slashes,
    // while stored names use backslashes. The loop works on a copy of the case because the table
    // is const.
    for (std::string& name : c.stored) std::replace(name.begin(), name.end(), '/', '\\');
    // The archive lies beside w, not in it, so packing "." cannot pick up the output of an earlier
    // row.
    const fs::path out = dir_ / "paths.rar";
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
  const Case cases[] = {
      {{"pack", out}},
      {{"pack", out, (dir_ / "missing").string()}},
      {{"pack", out, (dir_ / "a/x").string(), "--method", "6"}},
      {{"pack", out, (dir_ / "a/x").string(), "--method"}},
      {{"pack", out, (dir_ / "a/x").string(), (dir_ / "./a/x").string()}},  // both stored under one name
      {{"frobnicate"}},
      {{}},
  };
  // Each row must give a failing exit code and a message. The output file is looked for once after
  // the loop, so a row that left one behind fails the test without being named.
  for (const Case& c : cases) {
    EXPECT_NE(Run(c.args), 0) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(err_.str().empty());
  }
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(ArchiveTool, ExtractMakesFoldersAndRefusesNamesThatLeaveTheTarget) {
  std::vector<uint8_t> bytes;
  // The archive is written directly because the pack command would strip the climbing parts from
  // these names. WriteArchive returns an empty string on success, so a failure prints its message.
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
  // A link already in the target leads outside it, so the entry link\through.txt has a harmless
  // name and would still escape if the link were followed.
  fs::create_directory_symlink(dir_ / "outside", target / "link");

  // A refusal makes the exit code fail but does not stop the run: top.txt comes after all the
  // refused entries and must still be extracted.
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
  // The name matches whatever its case. The exit code is 0 although the archive holds refused
  // names, since entries that were not asked for do not count.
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
  // Method 0 stores the text unchanged and seven bytes close the archive, so the last entry's data
  // starts 7 + 12 = 19 bytes before the end. Flipping 0x20 turns its "s" into "S"; headers and
  // sizes stay valid, and only the CRC can tell.
  const size_t secondData = bytes.size() - 7 - std::strlen("second entry");
  bytes[secondData] ^= 0x20;
  const fs::path path = dir_ / "damaged.rar";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  EXPECT_NE(Run({"test", path.string()}), 0);
  EXPECT_NE(out_.str().find("OK      first"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("FAILED  second: CRC mismatch"), std::string::npos) << out_.str();
  // Listing the same file succeeds, because damaged data does not affect the entry headers that it
  // prints.
  ASSERT_EQ(Run({"list", path.string()}), 0);
  EXPECT_NE(out_.str().find("0x30"), std::string::npos);
  EXPECT_NE(Run({"list", (dir_ / "nothing.rar").string()}), 0);
}

}  // namespace
