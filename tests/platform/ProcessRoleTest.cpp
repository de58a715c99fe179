#include "platform/ProcessRole.h"

#include <gtest/gtest.h>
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
