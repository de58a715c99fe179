// TextureTable: every texture of the program in one table of up to 1000 slots, referred to by index.
//
// The framework hands the table its device when the device is made (SetTextureDevice), which also
// picks the formats: a DXT format for opaque file textures when the device takes one, and a 16-bit
// fallback for the retry. Loaders give LoadTexture a file image from the archive with its name and
// folder; the table makes the texture, retries once at a small size in the fallback format, and warns
// the user with a box when even that fails (the objects using it are then drawn untextured). The sun
// effect's render target and depth surface come from CreateRenderTexture. Drawing code selects
// textures by index with SetTexture. ReleaseTextures, at shutdown before the device goes, drops them.
//
// QueueTexture is LoadTexture in two halves: it takes the slot at once and hands the image to loader
// threads (media/TextureLoads.h), which decode and compress it while the caller goes on reading;
// FinishQueuedTextures then makes the textures in the order they were queued, with LoadTexture's
// formats, retry and warnings. A queued slot has no texture until then; selecting it or asking for
// its surface finishes the queue first. Slots of one file queued together (same bytes, same format)
// share its one texture, made once: nothing writes to a file texture after it is made.
//
// Slots are only appended, so an index stays valid for the whole run. Owns one reference to each
// texture and depth surface. Fixed tables; the table and the device are only ever touched from one
// thread (the loader threads see file bytes and nothing else). The program's one instance is the
// framework's (media/DeviceResources.h).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "gfx/Direct3D.h"
#include "media/TextureLoads.h"
#include "platform/MessageBox.h"

namespace media {

constexpr int kMaxTextures = 1000;
constexpr int kTextureNameSize = 128;

// A caller preparing a load keeps the file name in textA and the folder in textB; a record returned
// by the table has textA empty, the file name in textB and the slot index (-1 = no texture).
struct TextureRecord {
  char textA[kTextureNameSize] = {};
  char textB[kTextureNameSize] = {};
  int index = -1;
};
static_assert(sizeof(TextureRecord) == 260);

enum TextureKind : int { kPlainTexture = 0, kRenderTexture = 1, kDepthSurface = 2 };

struct TextureSlot {
  gfx::Texture* texture = nullptr;
  gfx::Surface* depthSurface = nullptr;  // kDepthSurface only
  char fileName[kTextureNameSize] = {};
  char folder[kTextureNameSize] = {};
  bool created = false;
  bool fromFile = false;
  int width = 0;
  int height = 0;
  int kind = kPlainTexture;
  gfx::Format format = gfx::Format::Unknown;
  // Drawn over much of every frame: the device may spend memory to sample it faster (SampleOften).
  bool sampledOften = false;
};

// Where the warning boxes go: by default the table's message-box sink, then the mouse cursor is hidden
// again; tests may install a sink of their own.
class TextureWarningSink {
 public:
  virtual ~TextureWarningSink() = default;
  virtual void Warn(uintptr_t owner, std::string_view text, std::string_view caption) = 0;
  // After a warning the mouse cursor is hidden again (the box showed it).
  virtual void HideCursor() = 0;
};

class TextureTable {
 public:
  void SetTextureDevice(gfx::Direct3D* direct3D, gfx::Device* device, gfx::Format adapterFormat,
                        uintptr_t window);
  TextureRecord LoadTexture(const void* image, uint32_t size, const char* name, const char* folder,
                            bool reuse);
  // As LoadTexture without reuse; the texture is made by FinishQueuedTextures.
  TextureRecord QueueTexture(const void* image, uint32_t size, const char* name, const char* folder);
  // Makes every queued texture. keepWaiting, when given, is asked while a texture is not ready yet;
  // once it says no, the textures not yet made are left without one, silently (the program is ending).
  void FinishQueuedTextures(const std::function<bool()>& keepWaiting = {});
  bool TexturesQueued() const { return loads_ != nullptr && !loads_->empty(); }
  // Marks a queued slot's texture as drawn over much of every frame, before FinishQueuedTextures
  // makes it; a texture already made keeps the form it was made in.
  void SampleOften(int index);
  TextureRecord CreateRenderTexture(int width, int height, int kind, bool reuse);
  // index -1 clears the stage; an index of the table on stages 0-7 sets its texture (none for a slot
  // whose texture could not be made); anything else does nothing.
  void SetTexture(uint32_t stage, int index);
  // The depth surface of a kDepthSurface slot, else the texture's surface at that level; one
  // reference for the caller, null when there is none.
  gfx::Surface* GetTextureSurface(int index, uint32_t level);
  void ReleaseTextures();

  void SetWarningSink(TextureWarningSink* sink) { warnings = sink; }

  bool compressionSupported = false;
  bool compressionEnabled = true;
  gfx::Format adapterFormat = gfx::Format::Unknown;
  gfx::Format compressedFormat = gfx::Format::Unknown;
  gfx::Format fallbackFormat = gfx::Format::R5G6B5;
  int maxTextureSize = 0;
  int count = 0;
  std::array<TextureSlot, kMaxTextures> slots{};
  uintptr_t window = 0;
  gfx::Device* device = nullptr;
  bool quiet = false;
  TextureWarningSink* warnings = nullptr;
  // Where the warnings go without a sink of their own (the framework hands it its own).
  platform::MessageBoxSink* boxes = &platform::SystemMessageBoxes();

 private:
  void WarnFailure(const char* name, gfx::HResult hr);
  TextureSlot* TakeSlot(int* index);
  TextureSlot* TakeFileSlot(const char* name, const char* folder, int* index);
  gfx::Format FileFormat(const TextureSlot& slot) const;
  // After the first attempt at a file texture: the retry, the warning, the slot's description.
  void ConcludeFileTexture(TextureSlot& slot, gfx::HResult hr, const void* image, uint32_t size);

  std::unique_ptr<TextureLoads> loads_;  // made with the first queued texture
};

}  // namespace media
