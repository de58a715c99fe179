// What the audio tests share: the generated sound resources, Ogg files cut or patched from them, and
// the built library, loaded and bound.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Library.h"
#include "sound/AudioLibrary.h"

namespace audiotest {

std::vector<uint8_t> ReadFile(const std::string& path);
// A sound resource made by the art generator ("WAVE_475.ogg", ...).
std::vector<uint8_t> Resource(const std::string& name);
// The whole pages of an Ogg file up to the first page whose granule position reaches `frames`.
std::vector<uint8_t> FirstPages(const std::vector<uint8_t>& ogg, int64_t frames);
// The granule position of the last page: the number of frames the file holds.
int64_t LastGranule(const std::vector<uint8_t>& ogg);
// The same file with another sampling rate in its identification header (page checksum kept valid).
std::vector<uint8_t> WithRate(std::vector<uint8_t> ogg, uint32_t rate);

// The built shared object, loaded and bound.
struct LoadedLibrary {
  platform::Library library;
  sound::AudioLibrary table;
  bool Load();
};

}  // namespace audiotest
