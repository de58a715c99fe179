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

// The process's one copy, never unloaded (see the header). Held from static storage so that it stays
// reachable to the end, as a library mapped for the rest of the run is, rather than dropped on purpose.
platform::Library& TheLibrary() {
  static auto* library = new platform::Library;
  return *library;
}

bool LoadFrom(platform::Library& library, std::span<const uint8_t> image) {
  platform::MemoryFile memory;
  if (memory.Create("glenmoor-dialogs", image) && library.Load(memory.Path())) return true;
  const std::string temp = platform::WriteTempFile("glenmoor-dialogs", image);
  const bool loaded = !temp.empty() && library.Load(temp);
  if (!temp.empty()) platform::DeleteTempFile(temp);
  return loaded;
}

}  // namespace

DialogLibrary::~DialogLibrary() {
  if (system_ != nullptr) close_(system_);
}

bool DialogLibrary::Open() {
  if (system_ != nullptr) return true;
  const std::span<const uint8_t> image = platform::FindResource(kLibraryType, kLibraryId);
  if (image.empty()) return false;
  platform::Library& library = TheLibrary();
  if (!library.IsLoaded() && !LoadFrom(library, image)) return false;
  using OpenFn = settings::DialogSystem* (*)();
  auto open = reinterpret_cast<OpenFn>(library.Symbol("glenmoor_open_dialogs"));
  auto close = reinterpret_cast<void (*)(settings::DialogSystem*)>(library.Symbol("glenmoor_close_dialogs"));
  if (open == nullptr || close == nullptr) return false;
  close_ = close;
  system_ = open();
  return system_ != nullptr;
}

}  // namespace glenmoor
