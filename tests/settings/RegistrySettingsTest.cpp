/*
 * Exercises the reading and writing of the saver's settings against a registry text file in a
 * temporary folder made afresh for each test. A test stores value lines under the settings key, or
 * has the writer make the file, then reads it into a record already filled with defaults and
 * compares the result. The read replaces just the fields whose stored value it accepts, so a field
 * still at its default shows that the value was absent or refused.
 */
#include "settings/RegistrySettings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

using settings::SaverSettings;

class SettingsRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glenmoor-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    file_ = dir_ + "/registry.reg";
  }
  void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // Opening the stream truncates the file, so a loop of cases can call this again and again and
  // each read sees just the latest values under the settings key.
  void Store(const std::string& values) {
    std::ofstream(file_, std::ios::binary)
        << "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\Bracken Studio\\Glenmoor 3D Screensaver]\r\n"
        << values;
  }
  // Volume 70 and ExitOnMouseMove 0 differ from the record's built-in 100 and 1, so a read that
  // reset the record instead of leaving it alone would show.
  static SaverSettings Defaults() {
    SaverSettings s;
    s.ShowFPS = 0;
    s.ExitOnMouseMove = 0;
    s.MusicVolume = 70;
    s.DigClock_24H = 1;
    return s;
  }
  std::string dir_;
  std::string file_;
};

TEST_F(SettingsRegistry, AFirstRunKeepsTheDefaultsAndReadsTheMissingKeyAsEmpty) {
  SaverSettings s = Defaults();
  settings::ReadSettingsFromRegistry(s, file_);
  EXPECT_TRUE(s == Defaults());
  platform::RegistryKey key;
  ASSERT_EQ(key.Create(file_, settings::kSettingsKey, platform::RegAccess::Read), platform::kRegSuccess);
  uint32_t size = 4;
  uint8_t b[4];
  EXPECT_EQ(key.QueryValue("ShowFPS", b, &size), platform::kRegNotFound);
  // The key is not written out to exist: reading leaves no file behind.
  EXPECT_NE(access(file_.c_str(), F_OK), 0);
}

TEST_F(SettingsRegistry, OnlyTwoAndOneAreFlagsAndOnlyNonzeroNumbersCount) {
  struct Case {
    const char* line;
    int32_t SaverSettings::*field;
    int32_t expected;
  };
  // In a stored flag 2 is on and 1 is off; ShowTime at 0 or 3 keeps the value it had. Numbers are
  // little-endian bytes: hex:00,05 is 0x0500, or 1280, and "ab" with its terminator is 61 62 00,
  // or 0x6261. "1024" takes five bytes with its terminator, one more than the field holds, so 800
  // stays.
  const Case cases[] = {
      {"\"ShowFPS\"=dword:00000002", &SaverSettings::ShowFPS, 1},
      {"\"ShowFPS\"=dword:00000001", &SaverSettings::ShowFPS, 0},
      {"\"ShowTime\"=dword:00000001", &SaverSettings::ShowTime, 0},
      {"\"ShowTime\"=dword:00000000", &SaverSettings::ShowTime, 1},
      {"\"ShowTime\"=dword:00000003", &SaverSettings::ShowTime, 1},
      {"\"MusicVolume\"=dword:00000000", &SaverSettings::MusicVolume, 70},
      {"\"MusicVolume\"=dword:00000028", &SaverSettings::MusicVolume, 40},
      {"\"FSAA\"=dword:00000000", &SaverSettings::FSAA, 0},
      {"\"Width\"=dword:00000500", &SaverSettings::Width, 1280},
      {"\"Width\"=hex:00,05", &SaverSettings::Width, 1280},           // shorter: fills its own bytes
      {"\"Width\"=hex:00,05,00,00,00", &SaverSettings::Width, 800},   // longer: not read
      {"\"Width\"=\"1024\"", &SaverSettings::Width, 800},             // 5 bytes of text
      {"\"Width\"=\"ab\"", &SaverSettings::Width, 0x6261},            // 3 bytes: read as they are
      {"\"Width\"=dword:zz", &SaverSettings::Width, 800},             // damaged line
      {"\"UseDesktopSettings\"=dword:00000001", &SaverSettings::UseDesktopSettings, 0},
  };
  for (const Case& c : cases) {
    Store(std::string(c.line) + "\r\n");
    SaverSettings s = Defaults();
    settings::ReadSettingsFromRegistry(s, file_);
    EXPECT_EQ(s.*c.field, c.expected) << c.line;
  }
}

// 0x12c is 300, and 300 - 256 leaves 44. The clock flag starts at 1 in the defaults, so the 0 can
// only come from the stored 1, which means off.
TEST_F(SettingsRegistry, GammaIsReadAsItsLowEightBits) {
  Store("\"GmCntrl\"=dword:0000012c\r\n\"DigClock_24H\"=dword:00000001\r\n");
  SaverSettings s = Defaults();
  settings::ReadSettingsFromRegistry(s, file_);
  EXPECT_EQ(s.GammControl, 44);
  EXPECT_EQ(s.DigClock_24H, 0);
}

TEST_F(SettingsRegistry, WrittenSettingsReadBackUnchanged) {
  SaverSettings written;
  written.ShowFPS = 1;
  written.ExitOnMouseMove = 0;
  written.ShowTime = 0;
  written.Music = 1;
  written.SFX = 0;
  written.MusicVolume = 33;
  written.Width = 1024;
  written.Height = 768;
  written.BitCount = 16;
  written.FSAA = 4;
  written.UseDesktopSettings = 0;
  written.DigClock_24H = 1;
  written.GammControl = 150;
  settings::WriteSettingsToRegistry(written, file_);
  // Starting from other values, such as volume 70 against the written 33, keeps a read that does
  // nothing from passing.
  SaverSettings read = Defaults();
  settings::ReadSettingsFromRegistry(read, file_);
  EXPECT_TRUE(read == written);
  // Flags are stored as 2 and 1.
  std::ifstream in(file_);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\"ShowFPS\"=dword:00000002"), std::string::npos) << text;
  EXPECT_NE(text.find("\"ShowTime\"=dword:00000001"), std::string::npos) << text;
  EXPECT_NE(text.find("\"GmCntrl\"=dword:00000096"), std::string::npos) << text;
}

TEST_F(SettingsRegistry, AnUnwritablePlaceChangesNothing) {
  SaverSettings s = Defaults();
  // A path below a regular file cannot be opened or created by any user, root included, so this
  // case needs no permission bits.
  const std::string blocked = dir_ + "/file/registry.reg";
  std::ofstream(dir_ + "/file") << "x";  // a file where the folder should be
  settings::WriteSettingsToRegistry(s, blocked);
  settings::ReadSettingsFromRegistry(s, blocked);
  EXPECT_TRUE(s == Defaults());
}

}  // namespace
