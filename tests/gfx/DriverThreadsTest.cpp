// The GL driver's threads as the program asks for them before its first context: the calls executed on
// a thread of the driver's by default, unless the user's environment or a rasteriser on the caller's
// thread says otherwise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "gfx/Direct3D.h"
#include "tests/support/HeadlessDevice.h"

namespace {

const char* const kVariables[] = {"mesa_glthread", "LP_NUM_THREADS", "MESA_DEBUG"};

// The three variables as they are, put back when the test ends.
class SavedEnvironment {
 public:
  SavedEnvironment() {
    for (size_t i = 0; i < std::size(kVariables); ++i)
      if (const char* v = std::getenv(kVariables[i])) saved_[i] = v;
  }
  ~SavedEnvironment() {
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (saved_[i]) setenv(kVariables[i], saved_[i]->c_str(), 1);
      else unsetenv(kVariables[i]);
    }
  }

 private:
  std::optional<std::string> saved_[std::size(kVariables)];
};

std::string Get(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "(unset)";
}

// What the process was started with, before anything in it changed its environment.
bool StartedWith(const std::string& assignment) {
  std::ifstream environ("/proc/self/environ", std::ios::binary);
  std::string entry;
  while (std::getline(environ, entry, '\0'))
    if (entry.compare(0, assignment.size(), assignment) == 0) return true;
  return false;
}

// Threads of this process whose name Mesa gives its submission threads ("<program>:gl0").
int SubmissionThreads() {
  int n = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string name;
    std::getline(comm, name);
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ":gl0") == 0) ++n;
  }
  return n;
}

TEST(DriverThreads, TheProbeAsksForTheSubmissionThreadUnlessToldOtherwise) {
  std::string error;
  ASSERT_TRUE(testsupport::InitTestVideo(&error)) << error;
  SavedEnvironment saved;
  struct Case {
    const char* what;
    const char* userThread;       // mesa_glthread before the probe, null: unset
    const char* userRasterisers;  // LP_NUM_THREADS
    const char* userDebug;        // MESA_DEBUG
    bool smallWindow;             // PreferSerialSoftwareRasteriser called first
    const char* thread;           // mesa_glthread after the probe
    const char* debug;            // MESA_DEBUG after it
  };
  const Case cases[] = {
      {"nothing set", nullptr, nullptr, nullptr, false, "true", "silent"},
      {"rasteriser threads chosen", nullptr, "4", nullptr, false, "true", "silent"},
      {"the user's own debugging", nullptr, nullptr, "flush", false, "true", "flush"},
      {"the user said no", "false", nullptr, nullptr, false, "false", "(unset)"},
      {"the user said yes", "true", nullptr, nullptr, true, "true", "(unset)"},
      {"one rasterising thread asked for", nullptr, "0", nullptr, false, "(unset)", "(unset)"},
      {"a small window", nullptr, nullptr, nullptr, true, "(unset)", "(unset)"},
      {"a small window, rasteriser threads chosen", nullptr, "2", nullptr, true, "true", "silent"},
  };
  for (const Case& c : cases) {
    const char* values[] = {c.userThread, c.userRasterisers, c.userDebug};
    for (size_t i = 0; i < std::size(kVariables); ++i) {
      if (values[i]) setenv(kVariables[i], values[i], 1);
      else unsetenv(kVariables[i]);
    }
    if (c.smallWindow) gfx::PreferSerialSoftwareRasteriser();
    ASSERT_NE(gfx::MakeSdlAdapterSource(), nullptr) << c.what;
    EXPECT_EQ(Get("mesa_glthread"), c.thread) << c.what;
    EXPECT_EQ(Get("MESA_DEBUG"), c.debug) << c.what;
  }
}

TEST(DriverThreads, ADeviceDrawsThroughTheSubmissionThread) {
  if (StartedWith("mesa_glthread=") || StartedWith("LP_NUM_THREADS=0"))
    GTEST_SKIP() << "the environment this test started with chose the driver's threads";
  auto headless = testsupport::HeadlessDevice::Create();
  ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
  gfx::AdapterIdentifier id;
  ASSERT_EQ(headless->direct3D()->GetAdapterIdentifier(0, 0, &id), gfx::S_OK);
  if (std::strstr(id.Description, "llvmpipe") == nullptr)
    GTEST_SKIP() << "not Mesa's software rasteriser: " << id.Description;
  EXPECT_EQ(SubmissionThreads(), 1) << "mesa_glthread=" << Get("mesa_glthread");
}

}  // namespace
