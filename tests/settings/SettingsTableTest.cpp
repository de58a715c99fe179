// The settings table against what users have on disk: the defaults text's keys and the registry's
// value names as the program has always used them, and every row carried from the defaults text
// through a registry file back into a record.
#include "settings/SettingsTable.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/RegistryStore.h"
#include "platform/RegistryText.h"
#include "settings/RegistrySettings.h"
#include "settings/SettingsDefaults.h"
#include "tests/settings/RecordingBoxes.h"

namespace {

using settings::SaverSettings;
using settings::SettingRow;

class SettingsTable : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/glenmoor-table-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    savedDefaults_ = settings::DefaultSettings;
    savedGrass_ = settings::UseMoreGrassDefault;
  }
  void TearDown() override {
    settings::DefaultSettings = savedDefaults_;
    settings::UseMoreGrassDefault = savedGrass_;
    std::system(("rm -rf '" + dir_ + "'").c_str());
  }
  std::string dir_;
  SaverSettings savedDefaults_;
  bool savedGrass_ = true;
};

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct TripCase {
  const char* name;
  const char* text;        // a defaults text with every key of the record
  SaverSettings expected;  // what it fills the record with (FrameRateCap, not in the text, stays 0)
  int32_t handSet;         // FrameRateCap, which only a person editing the registry file sets
};

TEST_F(SettingsTable, EveryRowTravelsFromTheDefaultsTextThroughTheRegistryBackIntoARecord) {
  // The two cases differ in every field, so each flag goes both ways and the record a read starts
  // from never already holds the value it should end with.
  const TripCase cases[] = {
      {"on-off",
       "ShowFPS = true;\r\nExitOnMouseMove = true;\r\nShowTime = false;\r\nMusic = false;\r\nSFX = true;\r\n"
       "MusicVolume = 42;\r\nMW = 1280;\r\nMH = 720;\r\nMBitCount = 16;\r\nFSAA = 4;\r\nUseDktpSet = false;\r\n"
       "DigClock_24H = false;\r\nGammControl = 150;\r\nUseMoreGrass = false;\r\n",
       {.ShowFPS = 1, .ExitOnMouseMove = 1, .ShowTime = 0, .Music = 0, .SFX = 1, .MusicVolume = 42, .Width = 1280,
        .Height = 720, .BitCount = 16, .FSAA = 4, .UseDesktopSettings = 0, .DigClock_24H = 0, .GammControl = 150}, 30},
      {"off-on",  // a 2 for the byte-wide clock flag is stored as on, 1
       "ShowFPS = false;\r\nExitOnMouseMove = false;\r\nShowTime = true;\r\nMusic = true;\r\nSFX = false;\r\n"
       "MusicVolume = 100;\r\nMW = 640;\r\nMH = 480;\r\nMBitCount = 32;\r\nFSAA = 2;\r\nUseDktpSet = true;\r\n"
       "DigClock_24H = 2;\r\nGammControl = 10;\r\nUseMoreGrass = true;\r\n",
       {.ShowFPS = 0, .ExitOnMouseMove = 0, .ShowTime = 1, .Music = 1, .SFX = 0, .MusicVolume = 100, .Width = 640,
        .Height = 480, .BitCount = 32, .FSAA = 2, .UseDesktopSettings = 1, .DigClock_24H = 1, .GammControl = 10}, 144},
  };
  for (const SettingRow& row : settings::kSettingsTable) {
    if (!row.written()) continue;
    EXPECT_NE(row.Get(cases[0].expected), row.Get(cases[1].expected)) << row.registryName << " is not exercised";
  }
  EXPECT_NE(cases[0].handSet, cases[1].handSet);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TripCase& c = cases[i];
    const TripCase& other = cases[1 - i];
    testing_boxes::RecordingBoxes boxes;
    settings::Defaults().boxes = &boxes;
    settings::Defaults().Parse({reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)});
    settings::Defaults().boxes = &platform::SystemMessageBoxes();
    settings::DefaultSettings = SaverSettings{};
    settings::ApplyNamedDefaults(boxes);
    EXPECT_TRUE(boxes.boxes.empty()) << c.name;
    for (const SettingRow& row : settings::kSettingsTable) {
      EXPECT_EQ(row.Get(settings::DefaultSettings), row.Get(c.expected)) << c.name << ": " << row.registryName;
    }

    const std::string file = dir_ + "/" + c.name + ".reg";
    SaverSettings stored = settings::DefaultSettings;
    stored.FrameRateCap = c.handSet;
    ASSERT_TRUE(settings::WriteSettingsToRegistry(stored, file).ok()) << c.name;
    {
      platform::RegistryKey key;  // as a person would add it to the file
      ASSERT_EQ(key.Create(file, settings::kSettingsKey, platform::RegAccess::Write), platform::kRegSuccess);
      key.SetDword("FrameRateCap", uint32_t(c.handSet));
    }
    SaverSettings read = other.expected;
    read.FrameRateCap = other.handSet;
    settings::ReadSettingsFromRegistry(read, file);
    for (const SettingRow& row : settings::kSettingsTable) {
      EXPECT_EQ(row.Get(read), row.Get(stored)) << c.name << ": " << row.registryName;
    }
    EXPECT_TRUE(read == stored) << c.name;
  }
}

TEST_F(SettingsTable, TheDialogWritesTheThirteenValuesItAlwaysHasInTheirOrderAndNothingElse) {
  // The value names and their order as the registry has held them from the start; FrameRateCap is
  // read but left to the person who put it in the file.
  const std::vector<std::string> names = {"ShowFPS", "DigClock_24H", "ShowTime", "ExitOnMouseMove", "SFX",
                                          "Music",   "UseDesktopSettings", "GmCntrl", "Height", "Width",
                                          "BitCount", "FSAA", "MusicVolume"};
  SaverSettings s;
  s.FrameRateCap = 60;
  const std::string file = dir_ + "/registry.reg";
  ASSERT_TRUE(settings::WriteSettingsToRegistry(s, file).ok());
  platform::RegistryDocument doc = platform::RegistryDocument::Parse(Slurp(file));
  ASSERT_EQ(doc.sections.size(), 1u);
  EXPECT_EQ(doc.sections[0].path, "HKEY_CURRENT_USER\\" + std::string(settings::kSettingsKey));
  std::vector<std::string> written;
  for (const platform::RegistryValue& v : doc.sections[0].values) {
    EXPECT_EQ(v.type, platform::kRegDword) << v.name;
    EXPECT_EQ(v.data.size(), 4u) << v.name;
    written.push_back(v.name);
  }
  EXPECT_EQ(written, names);
}

}  // namespace
