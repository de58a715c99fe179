#include "platform/ProcessRole.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

TEST(ProcessRole, OnlyOneProcessHoldsARoleUntilItEnds) {
  char pattern[] = "/tmp/glenmoor-role-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  setenv("XDG_RUNTIME_DIR", pattern, 1);
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const char held = platform::AcquireProcessRole("sound") ? 'y' : 'n';
    (void)!write(fromChild[1], &held, 1);
    char go;
    (void)!read(toChild[0], &go, 1);  // hold the role until told
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(fromChild[0], &held, 1), 1);
  EXPECT_EQ(held, 'y');
  EXPECT_FALSE(platform::AcquireProcessRole("sound"));
  EXPECT_TRUE(platform::AcquireProcessRole("other"));
  (void)!write(toChild[1], "x", 1);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(platform::AcquireProcessRole("sound"));  // the lock went with the process
  std::system((std::string("rm -rf '") + pattern + "'").c_str());
}

}  // namespace

namespace {

// Without a runtime folder the lock goes into a folder only this user may enter, never into a shared
// one under a name anybody could take first.
TEST(ProcessRole, WithoutARuntimeFolderTheLockIsPrivate) {
  char pattern[] = "/tmp/glenmoor-roletmp-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string cache = pattern;
  unsetenv("XDG_RUNTIME_DIR");
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  // Nothing goes into TMPDIR, whatever it names.
  setenv("TMPDIR", cache.c_str(), 1);
  const std::string path = platform::ProcessRolePath("quiet");
  const std::string folder = cache + "/glenmoor";
  EXPECT_EQ(path, folder + "/glenmoor-quiet.lock");
  struct stat st {};
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(access((cache + "/glenmoor-" + std::to_string(getuid())).c_str(), F_OK), -1);
  EXPECT_TRUE(platform::AcquireProcessRole("quiet"));
  // A folder of that name that others may write into is not ours to trust.
  chmod(folder.c_str(), 0777);
  EXPECT_EQ(platform::ProcessRolePath("other"), "");
  EXPECT_FALSE(platform::AcquireProcessRole("other"));
  EXPECT_EQ(platform::TakeProcessRole("other"), platform::RoleResult::Unavailable);
  unsetenv("TMPDIR");
  unsetenv("XDG_CACHE_HOME");
  std::system((std::string("rm -rf '") + cache + "'").c_str());
}

}  // namespace
