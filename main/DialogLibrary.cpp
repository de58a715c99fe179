#include "main/DialogLibrary.h"

#include <string>

#include "platform/Library.h"
#include "platform/MemoryFile.h"
#include "platform/Resources.h"
#include "platform/TempFile.h"

namespace glenmoor {

namespace {

constexpr const char* kLibraryType = "DIALOGS";
constexpr int kLibraryId = 1;

// Never unloaded (see the header); one load per process is all a settings run needs.
platform::Library* LoadFrom(std::span<const uint8_t> image) {
  auto* library = new platform::Library;
  platform::MemoryFile memory;
  if (memory.Create("glenmoor-dialogs", image) && library->Load(memory.Path())) return library;
  const std::string temp = platform::WriteTempFile("glenmoor-dialogs", image);
  const bool loaded = !temp.empty() && library->Load(temp);
  if (!temp.empty()) platform::DeleteTempFile(temp);
  if (loaded) return library;
  delete library;
  return nullptr;
}

}  // namespace

DialogLibrary::~DialogLibrary() {
  if (system_ != nullptr) close_(system_);
}

bool DialogLibrary::Open() {
  if (system_ != nullptr) return true;
  const std::span<const uint8_t> image = platform::FindResource(kLibraryType, kLibraryId);
  if (image.empty()) return false;
  platform::Library* library = LoadFrom(image);
  if (library == nullptr) return false;
  using OpenFn = settings::DialogSystem* (*)();
  auto open = reinterpret_cast<OpenFn>(library->Symbol("glenmoor_open_dialogs"));
  auto close = reinterpret_cast<void (*)(settings::DialogSystem*)>(library->Symbol("glenmoor_close_dialogs"));
  if (open == nullptr || close == nullptr) return false;
  close_ = close;
  system_ = open();
  return system_ != nullptr;
}

}  // namespace glenmoor
