// AudioLibraryLoader: where SoundSystem gets its library from. The program's loader writes the
// library image the executable carries (resource "BASS" 471) to an anonymous memory file, or where
// the system has none, to a private temporary file (created exclusively, mode 0600, in $TMPDIR or
// /tmp); loads it by that name and binds its entry points one by one. Unload unloads it and deletes
// the file, so after a normal end (and, with the memory file, after any end) nothing is left.
//
// Tests put a loader of their own in SoundSystem to hand it a table of fakes.
#pragma once

#include <string>

#include "platform/Library.h"
#include "platform/MemoryFile.h"
#include "sound/AudioLibrary.h"

namespace sound {

class AudioLibraryLoader {
 public:
  virtual ~AudioLibraryLoader() = default;
  // Binds every entry point into table; false (and the table empty) when the library cannot be had.
  virtual bool Load(AudioLibrary* table) = 0;
  virtual void Unload() = 0;
};

class ResourceLibraryLoader final : public AudioLibraryLoader {
 public:
  // Without memory files the temporary file is the only way (the fallback, testable on its own).
  explicit ResourceLibraryLoader(bool useMemoryFile = true) : useMemoryFile_(useMemoryFile) {}
  ~ResourceLibraryLoader() override { Unload(); }

  bool Load(AudioLibrary* table) override;
  void Unload() override;
  // The name the library was loaded by, empty when none is loaded.
  const std::string& path() const { return path_; }

 private:
  bool useMemoryFile_;
  platform::MemoryFile memory_;
  platform::Library library_;
  std::string path_;
  std::string tempFile_;
};

// The program's loader of the built-in library.
AudioLibraryLoader& DefaultAudioLibraryLoader();

}  // namespace sound
