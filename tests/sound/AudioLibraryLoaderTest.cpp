// The program's loader with the library the build embedded.
#include "sound/AudioLibraryLoader.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/Resources.h"

namespace {

// Names starting with a dot are left out, which also drops the entries for the folder itself and
// its parent. A folder that cannot be opened gives an empty list.
std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.') names.emplace_back(e->d_name);
    closedir(d);
  }
  return names;
}

// Searches the kernel's list of this process's mappings, where a loaded library shows under the
// name of the file behind it.
bool MappedHere(const std::string& what) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find(what) != std::string::npos) return true;
  return false;
}

class LoaderFolder : public ::testing::Test {
 protected:
  LoaderFolder() {
    char pattern[] = "/tmp/glenmoor-loader-XXXXXX";
    dir = mkdtemp(pattern);
    // Set before the test body makes its loader, so a temporary file lands in this test's own
    // folder, where FilesIn can see it.
    setenv("TMPDIR", dir.c_str(), 1);
  }
  ~LoaderFolder() override {
    unsetenv("TMPDIR");
    // rmdir removes only an empty folder, so whatever a failed test left behind has to go first.
    for (const std::string& f : FilesIn(dir)) unlink((dir + "/" + f).c_str());
    rmdir(dir.c_str());
  }
  std::string dir;
};

TEST_F(LoaderFolder, MemoryFileLeavesNoFileAnywhere) {
  sound::ResourceLibraryLoader loader;
  sound::AudioLibrary table;
  ASSERT_TRUE(loader.Load(&table));
  EXPECT_TRUE(table.bound);
  // rfind with position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(loader.path().rfind("/proc/self/fd/", 0), 0u) << loader.path();
  EXPECT_TRUE(MappedHere("memfd:glenmoor-audio"));
  EXPECT_TRUE(FilesIn(dir).empty());
  EXPECT_EQ(table.BASS_Start(), 0) << "the library answers: not initialised";
  loader.Unload();
  EXPECT_TRUE(loader.path().empty());
}

TEST_F(LoaderFolder, TemporaryFileIsPrivateAndGoesAtUnload) {
  sound::ResourceLibraryLoader loader(false);
  sound::AudioLibrary table;
  ASSERT_TRUE(loader.Load(&table));
  const std::vector<std::string> files = FilesIn(dir);
  // The file has to be there while the library is loaded; only Unload removes it.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(loader.path(), dir + "/" + files[0]);
  struct stat st {};
  ASSERT_EQ(stat(loader.path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(table.BASS_Start(), 0);
  EXPECT_EQ(table.BASS_ErrorGetCode(), GLENMOOR_AUDIO_ERROR_INIT);
  loader.Unload();
  EXPECT_TRUE(FilesIn(dir).empty());
}

TEST_F(LoaderFolder, WithoutTheResourceNothingIsBoundOrWritten) {
  const platform::EmbeddedResourceSet none({});
  platform::SetResourceSet(&none);
  for (bool memory : {true, false}) {
    sound::ResourceLibraryLoader loader(memory);
    sound::AudioLibrary table;
    EXPECT_FALSE(loader.Load(&table)) << memory;
    EXPECT_FALSE(table.bound);
    EXPECT_EQ(table.BASS_Init, nullptr);
  }
  // The resource set is shared by the whole process and none is a local, so the built-in set must
  // be back before this test returns. The checks above are EXPECTs, which do not leave early.
  platform::SetResourceSet(&platform::BuiltInResources());
  EXPECT_TRUE(FilesIn(dir).empty());
}

// A table is bound whole or not at all.
TEST(BindAudioLibrary, OneMissingNameLeavesTheTableEmpty) {
  static int anything = 0;
  sound::AudioLibrary table;
  // All names but one resolve to a dummy address that is never called. The missing one must undo
  // the rest, so BASS_Init is null again.
  EXPECT_FALSE(sound::BindAudioLibrary(&table, [](const char* name) -> void* {
    return std::string(name) == "BASS_Apply3D" ? nullptr : &anything;
  }));
  EXPECT_FALSE(table.bound);
  EXPECT_EQ(table.BASS_Init, nullptr);
  EXPECT_TRUE(sound::BindAudioLibrary(&table, [](const char*) -> void* { return &anything; }));
  EXPECT_TRUE(table.bound);
}

}  // namespace
