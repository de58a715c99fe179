/*
 * Exercises a registry kept as a text file, from the parser up to several processes writing at
 * once. The document tests work on strings alone; the fixture tests go through RegistryKey, where
 * Create opens a key, SetDword gathers changes and Flush or Close brings them to the file. Other
 * tests fork children that hold the lock, race each other or are killed while writing, and the
 * parent then judges by what the file holds. Each fixture test has its own temporary folder, so no
 * state passes between them.
 */
#include "platform/RegistryStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using platform::RegistryDocument;
using platform::RegistryKey;

// The same key in two spellings: RegistryKey::Create takes it without the root, while the document
// and text functions need the full section name. The two must stay in step, or the tests would
// prepare one key and open another.
constexpr const char* kKey = "Software\\Test\\Saver";
constexpr const char* kSection = "HKEY_CURRENT_USER\\Software\\Test\\Saver";

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glenmoor-registry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The folder sub does not exist yet. Tests that skip WriteFile therefore also rely on the
    // store making the folder when it first writes.
    file_ = dir_ + "/sub/registry.reg";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

  // Binary mode keeps line ends and zero bytes just as given, which matters where a test compares
  // the file with its earlier text.
  void WriteFile(const std::string& text) {
    std::system(("mkdir -p '" + dir_ + "/sub'").c_str());
    std::ofstream(file_, std::ios::binary) << text;
  }
  std::string ReadFile() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Puts the bytes together with the lowest first, so 00 04 00 00 gives 0x400, or 1024. The buffer
  // starts as zeros; a caller that must tell a stored zero from a failed query has to pass result.
  static uint32_t Dword(const RegistryKey& key, const char* name, long* result = nullptr) {
    uint8_t b[4] = {};
    uint32_t size = 4;
    const long r = key.QueryValue(name, b, &size);
    if (result != nullptr) *result = r;
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }

  std::string dir_;
  std::string file_;
};

TEST(RegistryDocument, DamagedLinesAreLeftOutAndTheRestIsRead) {
  struct Case {
    const char* valueLine;
    bool present;
    uint32_t type;
    size_t size;
  };
  // A dword takes one to eight hex digits, so A is read and 123456789 is not. A byte list fails as
  // a whole on a trailing comma or on an item too big for a byte, such as 300. Text counts its
  // terminator, which makes "text" 5 bytes long.
  const Case cases[] = {
      {"\"A\"=dword:0000000a", true, platform::kRegDword, 4},
      {"\"a\" = dword:A", true, platform::kRegDword, 4},
      {"\"A\"=dword:123456789", false, 0, 0},
      {"\"A\"=dword:", false, 0, 0},
      {"\"A\"=dword:zz", false, 0, 0},
      {"\"A\"=hex:01,02", true, platform::kRegBinary, 2},
      {"\"A\"=hex:01,", false, 0, 0},
      {"\"A\"=hex:1,2,300", false, 0, 0},
      {"\"A\"=hex(4):0a,00,00,00,00,00,00,00", true, 4, 8},
      {"\"A\"=\"text\"", true, platform::kRegSz, 5},
      {"\"A\"=\"unterminated", false, 0, 0},
      {"\"A=dword:00000001", false, 0, 0},
      {"A=dword:00000001", false, 0, 0},
      {"\"A\"", false, 0, 0},
  };
  for (const Case& c : cases) {
    const std::string text = std::string("Windows Registry Editor Version 5.00\r\n\r\n[") + kSection + "]\r\n" +
                             c.valueLine + "\r\n\"B\"=dword:00000002\r\n";
    RegistryDocument doc = RegistryDocument::Parse(text);
    platform::RegistrySection* s = doc.Find(kSection);
    ASSERT_NE(s, nullptr) << c.valueLine;
    const platform::RegistryValue* a = nullptr;
    for (const auto& v : s->values) {
      if (v.name == "A" || v.name == "a") a = &v;
    }
    EXPECT_EQ(a != nullptr, c.present) << c.valueLine;
    if (a != nullptr) {
      EXPECT_EQ(a->type, c.type) << c.valueLine;
      EXPECT_EQ(a->data.size(), c.size) << c.valueLine;
    }
    // The line after a damaged one is still read.
    EXPECT_EQ(s->values.back().name, "B") << c.valueLine;
  }
}

TEST(RegistryDocument, GarbageNeverBreaksTheParser) {
  std::string junk;
  // A fixed seed and wrapping 32-bit arithmetic give the same junk on each run, so a failure can
  // be repeated. The top byte is taken because the low bits of such a generator repeat after short
  // periods.
  uint32_t x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    junk.push_back(char(x >> 24));
  }
  // The prefixes carry the junk past the first checks: into a section header, into a value name,
  // and into a byte list made of 5000 continuation marks. There is nothing to compare, as getting
  // through without a crash or a hang is the test.
  for (const std::string& text : {junk, std::string("[") + junk, std::string("[x]\n\"") + junk,
                                  std::string("[x]\n\"a\"=hex:") + std::string(5000, '\\')}) {
    RegistryDocument doc = RegistryDocument::Parse(text);
    RegistryDocument::Parse(doc.Serialize());  // what we write back must read again
  }
}

TEST(RegistryDocument, SerializedTextReadsBackWithEveryValue) {
  const std::string text =
      "Windows Registry Editor Version 5.00\n\n"
      "[HKEY_CURRENT_USER\\Other\\Program]\n\"Path\"=\"C:\\\\x \\\"q\\\"\"\n@=hex:00,ff\n\n"
      "[HKEY_CURRENT_USER\\Software\\Test\\Saver]\n\"N\"=dword:fffffffe\n\"Wide\"=hex(2):41,00,00,00\n"
      "\"Long\"=hex:01,02,\\\n  03,04\n";
  RegistryDocument doc = RegistryDocument::Parse(text);
  ASSERT_EQ(doc.sections.size(), 2u);
  ASSERT_EQ(doc.sections[1].values.size(), 3u);
  // The backslash at the line's end joins the next line to the list, so 01,02 and 03,04 make one
  // value of 4 bytes.
  EXPECT_EQ(doc.sections[1].values[2].data.size(), 4u);
  EXPECT_EQ(doc.sections[0].values[0].data.size(), 9u);  // C:\x "q" and its terminator
  RegistryDocument again = RegistryDocument::Parse(doc.Serialize());
  // The first text may be laid out differently from what Serialize writes, so its output is
  // compared with its own second pass and not with the input.
  EXPECT_EQ(again.Serialize(), doc.Serialize());
  ASSERT_EQ(again.sections.size(), 2u);
  EXPECT_EQ(again.sections[0].values[0].data, doc.sections[0].values[0].data);
  EXPECT_EQ(again.sections[1].values[0].data, doc.sections[1].values[0].data);
}

TEST(RegistryText, AnEditReadsBackWhateverTheTextAroundIt) {
  const std::string s = std::string("[") + kSection + "]";
  const std::string texts[] = {
      "",
      "; only a comment, no newline",
      "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Other]\r\n\"X\"=dword:00000001",
      "\xEF\xBB\xBF" + s + "\n\"Width\"=dword:00000001\n",
      // A last line whose backslashes would carry on into whatever is added after it.
      "[HKEY_CURRENT_USER\\\\\r\n\r\n",
      "\"A\"=hex:01,\\",
      // Our key twice: the later one counts, so that is where the value goes.
      s + "\n\"Width\"=dword:00000001\n" + s + "\n\"Other\"=dword:00000002\n",
  };
  // The data is in stored byte order: 00 04 00 00 is 0x00000400, the width 1024.
  const std::vector<platform::RegistryValue> change = {{"Width", platform::kRegDword, {0x00, 0x04, 0x00, 0x00}}};
  for (const std::string& text : texts) {
    const std::string edited = platform::EditRegistryText(text, kSection, change);
    RegistryDocument doc = RegistryDocument::Parse(edited);
    const platform::RegistrySection* section = doc.Find(kSection);
    ASSERT_NE(section, nullptr) << text;
    bool found = false;
    for (const auto& v : section->values) {
      // Each match overwrites found, so with a repeated name the last value decides. A stale Width
      // left after the new one would fail the test.
      if (v.name == "Width") found = v.data == change[0].data;
    }
    EXPECT_TRUE(found) << edited;
    // Making the same change a second time must give the same text, or a file would grow with each
    // save.
    EXPECT_EQ(platform::EditRegistryText(edited, kSection, change), edited) << text;
    // What comes before our key is kept as it was.
    const size_t kept = std::min(text.find(s), text.size());
    // Where the text lacks the key, find gives npos and min turns that into the whole length, so
    // all of the old text must still stand at the front. With the byte order mark, the kept part
    // is its 3 bytes.
    EXPECT_EQ(edited.substr(0, kept), text.substr(0, kept));
  }
}

TEST_F(RegistryFile, OpeningAMissingKeyReadsEmptyAndWritesNothing) {
  const std::string before = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Other]\n\"X\"=dword:00000005\n";
  WriteFile(before);
  // Opening for writing is tried too: without a SetDword, Close has nothing to save and must leave
  // the file byte for byte as it was.
  for (platform::RegAccess access : {platform::RegAccess::Read, platform::RegAccess::Write}) {
    RegistryKey key;
    ASSERT_EQ(key.Create(file_, kKey, access), platform::kRegSuccess);
    long result = 0;
    Dword(key, "Anything", &result);
    EXPECT_EQ(result, platform::kRegNotFound);
    EXPECT_EQ(key.Close(), platform::kRegSuccess);
    EXPECT_EQ(ReadFile(), before);
  }
  // Nothing is made where nothing was, not even the folder.
  RegistryKey key;
  ASSERT_EQ(key.Create(dir_ + "/none/registry.reg", kKey, platform::RegAccess::Read), platform::kRegSuccess);
  key.Close();
  EXPECT_NE(access((dir_ + "/none").c_str(), F_OK), 0);
}

TEST_F(RegistryFile, QueriesReportSizesLikeTheRegistry) {
  WriteFile(std::string("[") + kSection + "]\n\"Long\"=hex:01,02,03,04,05\n\"Short\"=hex:07\n");
  RegistryKey key;
  ASSERT_EQ(key.Create(file_, kKey, platform::RegAccess::Read), platform::kRegSuccess);
  uint8_t b[4] = {9, 9, 9, 9};
  uint32_t size = 4;
  // Five bytes do not fit into four. The query then reports the size needed and leaves the buffer
  // alone, so a caller can come back with a larger one. The name also differs in case from the one
  // in the file.
  EXPECT_EQ(key.QueryValue("long", b, &size), platform::kRegMoreData);
  EXPECT_EQ(size, 5u);
  EXPECT_EQ(b[0], 9);
  size = 4;
  EXPECT_EQ(key.QueryValue("SHORT", b, &size), platform::kRegSuccess);
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(b[0], 7);
  // Only the one byte of the value is written; the rest of the buffer keeps its 9s.
  EXPECT_EQ(b[1], 9);
  EXPECT_EQ(key.SetDword("Short", 1), platform::kRegAccessDenied);  // opened for reading
}

TEST_F(RegistryFile, WritesReachTheFileAtFlushAndRoundTrip) {
  RegistryKey writer;
  ASSERT_EQ(writer.Create(file_, kKey, platform::RegAccess::Write), platform::kRegSuccess);
  writer.SetDword("Width", 1024);
  writer.SetDword("GmCntrl", 0xFFFFFFFFu);
  // The changes are still held in the key at this point. The file does not exist yet, and ReadFile
  // gives an empty string for it.
  EXPECT_EQ(ReadFile().find("Width"), std::string::npos);
  ASSERT_EQ(writer.Flush(), platform::kRegSuccess);
  EXPECT_NE(ReadFile().find("\"Width\"=dword:00000400"), std::string::npos);
  writer.SetDword("Height", 768);
  // Close has to save Height without a Flush of its own, which the reader below confirms.
  writer.Close();
  RegistryKey reader;
  ASSERT_EQ(reader.Create(file_, kKey, platform::RegAccess::Read), platform::kRegSuccess);
  EXPECT_EQ(Dword(reader, "width"), 1024u);
  EXPECT_EQ(Dword(reader, "Height"), 768u);
  EXPECT_EQ(Dword(reader, "GmCntrl"), 0xFFFFFFFFu);
}

TEST_F(RegistryFile, AFileTooLargeOrBinaryIsRefusedAndLeftAsItWas) {
  // The first text is 20 MiB of semicolons ahead of a valid section. The second begins with zero
  // bytes and needs the explicit length 3, since a plain C string would end at the first of them.
  for (const std::string& text : {std::string(20u << 20, ';') + "\n[" + kSection + "]\n\"A\"=dword:00000001\n",
                                  std::string("\0\0\1", 3) + "\n[" + kSection + "]\n\"A\"=dword:00000001\n"}) {
    WriteFile(text);
    RegistryKey key;
    EXPECT_EQ(key.Create(file_, kKey, platform::RegAccess::Write), platform::kRegAccessDenied);
    EXPECT_NE(key.status().message.find("The settings were not saved"), std::string::npos) << key.status().message;
    // The failed Create left no open key behind, so setting a value is answered with not found and
    // not with access denied.
    EXPECT_EQ(key.SetDword("B", 2), platform::kRegNotFound);
    key.Close();
    // A direct write under the lock is refused alike.
    std::vector<platform::RegistryValue> current;
    const platform::RegistryStatus status = platform::WriteRegistryChanges(
        file_, kSection, {{"B", platform::kRegDword, {2, 0, 0, 0}}}, &current);
    EXPECT_EQ(status.code, platform::kRegAccessDenied);
    // Comparing inside EXPECT_TRUE keeps a failure from printing 20 MiB of text twice.
    EXPECT_TRUE(ReadFile() == text);
  }
}

// Another program holds the writers' lock for longer than anyone would wait.
TEST_F(RegistryFile, AReaderNeverWaitsForTheLockAndAWriterWaitsABoundedTime) {
  WriteFile(std::string("[") + kSection + "]\n\"A\"=dword:00000007\n");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    // The lock is on a separate file beside the registry, which a writer has to take as well. The
    // system drops it when the holder dies, so killing the child is enough to release it.
    const int fd = open((file_ + ".lock").c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0 || flock(fd, LOCK_EX) != 0) _exit(1);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    sleep(30);  // killed long before
    _exit(0);
  }
  char c = 0;
  // Blocks until the child reports that it has the lock. Starting the clock sooner would let the
  // writer get in first and never wait.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const auto start = std::chrono::steady_clock::now();
  auto elapsedMs = [&] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  };
  RegistryKey reader;
  ASSERT_EQ(reader.Create(file_, kKey, platform::RegAccess::Read), platform::kRegSuccess);
  EXPECT_EQ(Dword(reader, "A"), 7u);
  // Bounds far from the holder's 30 s, so that a loaded machine does not fail them.
  EXPECT_LT(elapsedMs(), platform::kRegistryLockWaitMs);
  RegistryKey writer;
  ASSERT_EQ(writer.Create(file_, kKey, platform::RegAccess::Write), platform::kRegSuccess);
  writer.SetDword("A", 8);
  EXPECT_EQ(writer.Flush(), platform::kRegAccessDenied);
  EXPECT_NE(writer.status().message.find("another program"), std::string::npos) << writer.status().message;
  // The lower bound shows that the writer did wait before it gave up, and the upper one that the
  // wait has an end.
  EXPECT_GE(elapsedMs(), platform::kRegistryLockWaitMs);
  EXPECT_LT(elapsedMs(), 4 * platform::kRegistryLockWaitMs);
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  // The refused 8 must not have reached the file.
  EXPECT_NE(ReadFile().find("\"A\"=dword:00000007"), std::string::npos);
}

TEST_F(RegistryFile, TwoWritersAtOnceLoseNothing) {
  // A writer waits a bounded time, so on a loaded machine one of two writers racing each other may be
  // told to try again; what counts is that every write reported done is in the file, and that a write
  // refused for the lock said so and changed nothing.
  constexpr int kValues = 40;
  pid_t children[2];
  int pipes[2][2];
  for (int c = 0; c < 2; ++c) {
    ASSERT_EQ(pipe(pipes[c]), 0);
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    // Each attempt opens, sets one value and closes, so the two writers contend for the lock 40
    // times each. The child sends a letter per attempt: S for saved, R for refused because of the
    // lock, E for any other failure. The names differ by writer, as in W0_3 and W1_3, so a missing
    // one means that a save overwrote the other's work.
    if (children[c] == 0) {
      close(pipes[c][0]);
      for (int i = 0; i < kValues; ++i) {
        RegistryKey key;
        char outcome = 'E';
        if (key.Create(file_, kKey, platform::RegAccess::Write) == platform::kRegSuccess) {
          key.SetDword("W" + std::to_string(c) + "_" + std::to_string(i), uint32_t(i));
          if (key.Close() == platform::kRegSuccess) {
            outcome = 'S';
          } else if (key.status().message.find("another program") != std::string::npos) {
            outcome = 'R';
          }
        }
        if (write(pipes[c][1], &outcome, 1) != 1) _exit(1);
      }
      _exit(0);
    }
    // While the parent keeps a write end open, its read loop below would not see the end of the
    // data. Closing it before the next fork also keeps the second child from inheriting it.
    close(pipes[c][1]);
  }
  std::string outcomes[2];
  for (int c = 0; c < 2; ++c) {
    char buffer[kValues];
    for (ssize_t n; (n = read(pipes[c][0], buffer, sizeof buffer)) > 0;) outcomes[c].append(buffer, size_t(n));
    close(pipes[c][0]);
    int status = 0;
    waitpid(children[c], &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(outcomes[c].size(), size_t(kValues));
  }
  RegistryKey key;
  ASSERT_EQ(key.Create(file_, kKey, platform::RegAccess::Read), platform::kRegSuccess);
  int done = 0;
  for (int c = 0; c < 2; ++c) {
    for (int i = 0; i < kValues; ++i) {
      const char outcome = outcomes[c][size_t(i)];
      ASSERT_NE(outcome, 'E') << "writer " << c << " value " << i << " failed for a reason other than the lock";
      long result = -1;
      // The result tells a lost value from one stored as 0, which is what value number 0 holds.
      const uint32_t value = Dword(key, ("W" + std::to_string(c) + "_" + std::to_string(i)).c_str(), &result);
      if (outcome == 'S') {
        ++done;
        EXPECT_EQ(result, platform::kRegSuccess) << "writer " << c << " lost value " << i;
        EXPECT_EQ(value, uint32_t(i));
      } else {
        EXPECT_NE(result, platform::kRegSuccess) << "writer " << c << " was refused value " << i << " but it landed";
      }
    }
  }
  // A write is refused only after a whole wait in which the other writer's writes landed, so at least
  // as many land as are refused, give or take the one in flight; a lock that refuses all fails here.
  EXPECT_GE(done, kValues / 2);
}

TEST_F(RegistryFile, AWriterKilledMidWriteLeavesTheOldOrTheNewFile) {
  // Each generation writes every value with the same number; any mix would show a torn file.
  constexpr int kNames = 30;
  for (int round = 0; round < 6; ++round) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child loops until it is killed, raising the number with each save, so successive files
      // differ in all 30 values.
      for (uint32_t generation = 1;; ++generation) {
        RegistryKey key;
        key.Create(file_, kKey, platform::RegAccess::Write);
        for (int i = 0; i < kNames; ++i) key.SetDword("V" + std::to_string(i), generation);
        key.Close();
      }
    }
    // The six rounds kill the child after 3, 10, 17, 24, 31 and 38 ms, to hit different points of
    // its write.
    usleep(useconds_t(3000 + round * 7000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    RegistryKey key;
    ASSERT_EQ(key.Create(file_, kKey, platform::RegAccess::Read), platform::kRegSuccess);
    // If the child died before its first save, the names are all missing and read alike, which
    // passes too.
    const uint32_t first = Dword(key, "V0");
    for (int i = 1; i < kNames; ++i) EXPECT_EQ(Dword(key, ("V" + std::to_string(i)).c_str()), first) << round;
  }
}

}  // namespace
