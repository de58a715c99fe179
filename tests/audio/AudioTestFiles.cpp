/*
 * Reads sound files and walks their Ogg pages by hand, so that a test can cut, measure or patch
 * one independently of the decoder. Both walks step from page to page by the computed length and
 * stop when it is 0.
 */
#include "AudioTestFiles.h"

#include <ogg/ogg.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace audiotest {

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that cannot be opened gives an empty vector, not an error.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> Resource(const std::string& name) {
  return ReadFile(std::string(GLENMOOR_WORLD_DIR) + "/res/" + name);
}

namespace {

// Page at `at`: its total length, or 0 when no whole page starts there.
size_t PageLength(const std::vector<uint8_t>& ogg, size_t at) {
  if (at + 27 > ogg.size() || std::memcmp(&ogg[at], "OggS", 4) != 0) return 0;
  const size_t segments = ogg[at + 26];
  if (at + 27 + segments > ogg.size()) return 0;
  size_t body = 0;
  for (size_t i = 0; i < segments; ++i) body += ogg[at + 27 + i];
  return 27 + segments + body;
}

}  // namespace

std::vector<uint8_t> FirstPages(const std::vector<uint8_t>& ogg, int64_t frames) {
  size_t at = 0;
  while (size_t len = PageLength(ogg, at)) {
    int64_t granule = 0;
    std::memcpy(&granule, &ogg[at + 6], 8);
    at += len;
    // A page on which no packet ends has granule -1, so it does not stop a walk towards 8000.
    if (granule >= frames) break;
  }
  return std::vector<uint8_t>(ogg.begin(), ogg.begin() + long(at));
}

int64_t LastGranule(const std::vector<uint8_t>& ogg) {
  int64_t granule = -1;
  size_t at = 0;
  while (size_t len = PageLength(ogg, at)) {
    std::memcpy(&granule, &ogg[at + 6], 8);
    at += len;
  }
  return granule;
}

std::vector<uint8_t> WithRate(std::vector<uint8_t> ogg, uint32_t rate) {
  const size_t len = PageLength(ogg, 0);
  const size_t header = 27 + ogg[26];
  // The identification packet: type 1, "vorbis", version (4 bytes), channels (1), rate (4).
  std::memcpy(&ogg[header + 12], &rate, 4);
  ogg_page page{&ogg[0], long(header), &ogg[header], long(len - header)};
  // The page only points into `ogg`, so the new checksum lands in the returned bytes; with a stale
  // one libogg would discard the page before its rate was seen.
  ogg_page_checksum_set(&page);
  return ogg;
}

bool LoadedLibrary::Load() {
  if (!library.Load(GLENMOOR_AUDIO_LIBRARY)) return false;
  return sound::BindAudioLibrary(&table, [this](const char* name) { return library.Symbol(name); });
}

}  // namespace audiotest
