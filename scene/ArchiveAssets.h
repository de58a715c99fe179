// ArchiveAssets: the world readers' view of the world archive (resource 453) and the texture table.
//
// Extract unpacks one entry into the caller's buffer; LoadTexture unpacks an image and queues it on
// the texture table it was given, which decodes it on its loader threads and reports images it cannot use
// itself; once the table is full, LoadTexture answers -1 without unpacking anything.
// FinishTextures makes the queued textures (the loader calls it before each step it logs, so
// warnings and log lines keep their order). The unpacked bytes never outlive the call that needed
// them.
//
// Given the saver, every asset first lets it answer waiting input: once the saver is to end, every
// asset is missing, so the loaders run out quickly and the saver ends within one asset's time.
#pragma once

#include "app/ScreenSaverApp.h"
#include "media/ResourceBlob.h"
#include "media/TextureTable.h"
#include "world/WorldAssets.h"

namespace scene {

class ArchiveAssets final : public world::WorldAssets {
 public:
  ArchiveAssets(media::ResourceBlob* blob, media::TextureTable& textures, app::ScreenSaverApp* saver = nullptr)
      : blob_(blob), textures_(textures), saver_(saver) {}
  bool Extract(std::string_view path, std::vector<uint8_t>* bytes) override;
  int LoadTexture(std::string_view folder, std::string_view name) override;
  void SampleOften(int texture) override { textures_.SampleOften(texture); }
  // Waits for the queued textures while answering input; once the saver is to end, the ones not
  // made yet stay without a texture.
  void FinishTextures();

 private:
  bool Stopped() { return saver_ != nullptr && !saver_->AnswerWaitingMessages(); }
  media::ResourceBlob* blob_;
  media::TextureTable& textures_;
  app::ScreenSaverApp* saver_;
};

}  // namespace scene
