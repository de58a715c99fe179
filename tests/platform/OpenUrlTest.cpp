/*
 * Checks what platform::OpenUrl launches by putting a shell script named xdg-open first on the
 * PATH and reading back the files it writes. The script runs in another process, so the tests
 * learn of it only by polling: Arguments() waits for its last file, and Environment() is
 * meaningful only after that. Child processes are counted through /proc, which ties these tests to
 * Linux.
 */
#include "platform/OpenUrl.h"
#include "platform/OwnEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Child processes of this one, running or ended and not collected.
int Children() {
  int children = 0;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  // Names that are no process drop out below: their stat file does not open, or, as with "."
  // (which leads to /proc/stat), its first line has no ')'.
  while (const dirent* e = readdir(proc)) {
    std::ifstream stat(std::string("/proc/") + e->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    // The command name sits in parentheses and may itself hold spaces or ')', so fields are
    // counted from the last one: "42 (a) b) S 7" leaves "S 7", state S and parent 7.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    fields >> state >> parent;
    if (parent == getpid()) ++children;
  }
  closedir(proc);
  return children;
}

// A stand-in opener on the PATH that writes down its environment and the arguments it got, one per line.
class FakeOpener : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glenmoor-open-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The environment is written first and the arguments are renamed into place last, so once args
    // exists both files are complete. The temporary stream closes the script at the end of this
    // statement, before anything can run it.
    std::ofstream(dir_ + "/xdg-open") << "#!/bin/sh\nenv > " << dir_ << "/env\nfor a in \"$@\"; do echo \"$a\"; done > " << dir_
                                      << "/args.part\nmv " << dir_ << "/args.part " << dir_ << "/args\n";
    chmod((dir_ + "/xdg-open").c_str(), 0700);
    oldPath_ = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // The old PATH stays behind the new folder because the script itself needs env and mv.
    setenv("PATH", (dir_ + ":" + oldPath_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", oldPath_.c_str(), 1);
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string Arguments() {
    // Waits at most 200 x 10 ms, about two seconds; if the opener never wrote, the result is
    // empty.
    for (int i = 0; i < 200 && access((dir_ + "/args").c_str(), F_OK) != 0; ++i) usleep(10000);
    std::ifstream in(dir_ + "/args");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Environment() {
    std::ifstream in(dir_ + "/env");
    std::stringstream s;
    // The leading newline lets a search for "\nNAME=" match the first variable too.
    s << "\n" << in.rdbuf();
    return s.str();
  }
  std::string dir_;
  std::string oldPath_;
};

TEST_F(FakeOpener, AWebAddressIsPassedAsOneArgument) {
  ASSERT_TRUE(platform::OpenUrl("http://www.glenmoor.example/a;b$(x)&c"));
  EXPECT_EQ(Arguments(), "http://www.glenmoor.example/a;b$(x)&c\n");
}

TEST_F(FakeOpener, AnOpenerThatEndedIsCollected) {
  ASSERT_TRUE(platform::OpenUrl("https://www.glenmoor.example/"));
  ASSERT_EQ(Arguments(), "https://www.glenmoor.example/\n");
  // The opener ends right after writing; once it has, nothing of it may stay in the process table.
  int children = Children();
  // Allows about five seconds. A failed count of -1 also ends the loop and then fails the
  // expectation.
  for (int i = 0; i < 500 && children != 0; ++i) {
    usleep(10000);
    children = Children();
  }
  EXPECT_EQ(children, 0);
}

TEST_F(FakeOpener, TheOpenerGetsTheUsersEnvironmentWithoutTheDriverSettings) {
  setenv("GLENMOOR_TEST_USERS", "mine", 1);
  platform::SetOwnVariable("GLENMOOR_TEST_USERS", "ours");  // the user's stands, and stays theirs
  platform::SetOwnVariable("GLENMOOR_TEST_OWN", "ours");
  EXPECT_STREQ(std::getenv("GLENMOOR_TEST_USERS"), "mine");
  EXPECT_STREQ(std::getenv("GLENMOOR_TEST_OWN"), "ours");
  ASSERT_TRUE(platform::OpenUrl("https://www.glenmoor.example/"));
  ASSERT_EQ(Arguments(), "https://www.glenmoor.example/\n");
  const std::string env = Environment();
  EXPECT_NE(env.find("\nGLENMOOR_TEST_USERS=mine\n"), std::string::npos);
  EXPECT_NE(env.find("\nPATH="), std::string::npos);
  EXPECT_EQ(env.find("GLENMOOR_TEST_OWN"), std::string::npos);
  unsetenv("GLENMOOR_TEST_USERS");
  unsetenv("GLENMOOR_TEST_OWN");
}

TEST_F(FakeOpener, AnythingButAWebAddressIsRefused) {
  for (const char* url : {"", "--help", "file:///etc/passwd", "javascript:x", "http://", "http://a b",
                          "https://x\n--y", "ftp://host/"}) {
    EXPECT_FALSE(platform::OpenUrl(url)) << url;
  }
  // The opener would write asynchronously, so its absence means something only after a short wait.
  usleep(50000);
  EXPECT_NE(access((dir_ + "/args").c_str(), F_OK), 0);
}

}  // namespace
