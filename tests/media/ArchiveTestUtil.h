// Helpers shared by the archive tests: archives built in memory, files read whole, blobs over bytes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media/ResourceBlob.h"
#include "tools/archive/ArchiveWriter.h"

namespace archive_test {

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

inline std::vector<uint8_t> Pack(const std::vector<archive::PackEntry>& entries, int method, bool solid = false) {
  std::vector<uint8_t> out;
  const std::string problem = archive::WriteArchive(entries, archive::PackOptions{method, solid}, &out);
  if (!problem.empty()) out.clear();
  return out;
}

inline media::ResourceBlob BlobOf(const std::vector<uint8_t>& bytes) {
  return media::ResourceBlob{bytes.data(), uint32_t(bytes.size()), 0};
}

// The folder of the real archives: GLENMOOR_RAR_TESTDATA from the environment, else the one the build found.
inline std::string TestDataFolder() {
  const char* named = std::getenv("GLENMOOR_RAR_TESTDATA");
  return named != nullptr && *named != 0 ? std::string(named) : std::string(GLENMOOR_RAR_TESTDATA);
}

inline std::string TestData(const char* name) { return TestDataFolder() + "/" + name; }

}  // namespace archive_test
