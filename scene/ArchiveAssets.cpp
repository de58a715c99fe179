#include "scene/ArchiveAssets.h"

#include <cstdlib>
#include <string>

#include "media/MediaArchive.h"
#include "media/TextureTable.h"

namespace scene {
bool ArchiveAssets::Extract(std::string_view path, std::vector<uint8_t>* bytes) {
  bytes->clear();
  if (Stopped()) return false;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const std::string p(path);
  if (!media::ExtractEntry(&data, &size, p.c_str(), blob_, nullptr)) return false;
  bytes->assign(data, data + size);
  std::free(data);
  return true;
}

int ArchiveAssets::LoadTexture(std::string_view folder, std::string_view name) {
  if (Stopped()) return -1;
  // A full table takes no more textures: the image is not even unpacked, so a world that names
  // thousands of textures costs no more once the table is full.
  if (textures_.count >= media::kMaxTextures) return -1;
  uint8_t* data = nullptr;
  uint32_t size = 0;
  const std::string path = std::string(folder) + std::string(name);
  if (!media::ExtractEntry(&data, &size, path.c_str(), blob_, nullptr)) return -1;
  const std::string file(name), dir(folder);
  media::TextureRecord record = textures_.QueueTexture(data, size, file.c_str(), dir.c_str());
  std::free(data);
  return record.index;
}

void ArchiveAssets::FinishTextures() {
  textures_.FinishQueuedTextures([this] { return !Stopped(); });
}

}  // namespace scene
