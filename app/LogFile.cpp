/*
 * Brackets a log with fixed first and last lines, all sent through Write, which drops text while
 * no file is open.
 */
#include "app/LogFile.h"

#include "platform/MessageBox.h"

namespace app {

LogFile::~LogFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void LogFile::Open(const char* fileName) {
  if (!enabled) return;
  // Cleared first, so a failed fopen leaves Write and Close doing nothing.
  isOpen = false;
  if (file_ != nullptr) std::fclose(file_);
  file_ = std::fopen(fileName, "wb");
  if (file_ == nullptr) {
    platform::ShowMessageBox(*boxes, 0, "Cant create log  file", "Warning", platform::MessageBoxFlags::Ok);
    return;
  }
  isOpen = true;
  Write("Log started");
  Write("");
}

void LogFile::Write(std::string_view text) {
  if (!enabled || !isOpen || file_ == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fwrite("\r\n", 1, 2, file_);
  std::fflush(file_);
}

void LogFile::Close() {
  if (!enabled || !isOpen) return;
  Write("");
  Write("Log finished");
  std::fclose(file_);
  // Nulled so the destructor does not close it again.
  file_ = nullptr;
  isOpen = false;
}

}  // namespace app
