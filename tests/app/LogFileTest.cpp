/*
 * Drives one log object per test through opens, writes and closes, and judges it by the exact
 * bytes left on disk and by the message boxes it raised.
 */
#include "app/LogFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/app/AppFixture.h"

namespace {

TEST(LogFile, LinesAreExactWithCrLfAndCloseWritesTheEndOnce) {
  apptest::TempFolder folder;
  app::LogFile log;
  const std::string name = folder.path + "/Saver_Log.txt";
  log.Write("before open");
  log.Open(name.c_str());
  // The hex escape stops at 'r', which is no hex digit, so \xD1 is a single byte here and in the
  // expected text.
  log.Write("\xD1reate D3D complete");
  log.Close();
  log.Close();
  log.Write("after close");
  EXPECT_EQ(folder.Read("Saver_Log.txt"), "Log started\r\n\r\n\xD1reate D3D complete\r\n\r\nLog finished\r\n");
}

TEST(LogFile, DisabledTouchesNoFileAndShowsNoBox) {
  apptest::RecordingBoxes boxes;
  apptest::TempFolder folder;
  app::LogFile log;
  log.boxes = &boxes;
  log.enabled = false;
  const std::string name = folder.path + "/Saver_Log.txt";
  log.Open(name.c_str());
  log.Write("x");
  log.Close();
  EXPECT_NE(access(name.c_str(), F_OK), 0);
  // This path raises a warning when logging is enabled, as the next test shows.
  log.Open("/nonexistent-folder/log.txt");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST(LogFile, AFileThatCannotBeMadeWarnsOnceAndStaysClosed) {
  apptest::RecordingBoxes boxes;
  app::LogFile log;
  log.boxes = &boxes;
  log.Open("/nonexistent-folder/log.txt");
  EXPECT_FALSE(log.isOpen);
  log.Write("x");
  log.Close();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0], "Warning: Cant create log  file");
}

}  // namespace
