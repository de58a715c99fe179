#include "sound/AudioLibraryLoader.h"

#include "platform/Resources.h"
#include "platform/TempFile.h"

namespace sound {

namespace {

constexpr const char* kLibraryType = "BASS";
constexpr int kLibraryId = 471;

}  // namespace

bool ResourceLibraryLoader::Load(AudioLibrary* table) {
  Unload();
  *table = {};
  const std::span<const uint8_t> image = platform::FindResource(kLibraryType, kLibraryId);
  if (image.empty()) return false;
  if (useMemoryFile_ && memory_.Create("glenmoor-audio", image) && library_.Load(memory_.Path())) {
    path_ = memory_.Path();
  } else {
    memory_.Close();
    tempFile_ = platform::WriteTempFile("glenmoor-audio", image);
    if (tempFile_.empty()) return false;
    if (!library_.Load(tempFile_)) {
      Unload();
      return false;
    }
    path_ = tempFile_;
  }
  if (!BindAudioLibrary(table, [this](const char* name) { return library_.Symbol(name); })) {
    Unload();
    return false;
  }
  return true;
}

void ResourceLibraryLoader::Unload() {
  library_.Free();
  memory_.Close();
  if (!tempFile_.empty()) platform::DeleteTempFile(tempFile_);
  tempFile_.clear();
  path_.clear();
}

AudioLibraryLoader& DefaultAudioLibraryLoader() {
  // Never destroyed: when a run ends without shutting sound down, SDL's thread may still be mixing in
  // the library while exit handlers run, so it must stay mapped until the process is gone.
  static ResourceLibraryLoader* loader = new ResourceLibraryLoader;
  return *loader;
}

}  // namespace sound
