/*
 * Makes textures and render targets for the device and hands them out as indexes into a slot
 * table. File images are either loaded at once or queued: queueing claims the slot, loader threads
 * prepare the image, and FinishQueuedTextures makes the texture on the calling thread. Both routes
 * end in ConcludeFileTexture, unless a queued copy shares an earlier texture. SetTextureDevice
 * must come first, since its format choices steer the loads. ReleaseTextures drops the textures
 * but keeps the slots, so indexes stay valid.
 */
#include "media/TextureTable.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <SDL.h>

#include "gfx/D3dxTexture.h"
#include "platform/MessageBox.h"

namespace media {

namespace {

// The program's boxes: a message box, then the cursor hidden again over the saver.
class PlatformWarnings final : public TextureWarningSink {
 public:
  explicit PlatformWarnings(platform::MessageBoxSink& boxes) : boxes_(boxes) {}
  void Warn(uintptr_t owner, std::string_view text, std::string_view caption) override {
    platform::ShowMessageBox(boxes_, owner, text, caption, platform::MessageBoxFlags::IconWarning);
  }
  void HideCursor() override {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(SDL_DISABLE);
  }

 private:
  platform::MessageBoxSink& boxes_;
};

// Names longer than a slot holds are cut, never overrun.
void CopyName(char (&to)[kTextureNameSize], const char* from) {
  // Clearing first and copying one byte less than the array keeps the last byte NUL, and a null
  // name becomes an empty one.
  std::memset(to, 0, sizeof to);
  if (from) std::strncpy(to, from, sizeof to - 1);
}

// Tests the last character of the whole name, so "SKYA" and "glass" are yes and "sky" is no.
// FileFormat asks for no compressed format for such names.
bool AlphaName(const char* name) {
  const size_t n = name ? std::strlen(name) : 0;
  if (n == 0) return false;
  const char last = name[n - 1];
  return last == 'A' || last == 'a' || last == 's' || last == 'S';
}

}  // namespace

void TextureTable::SetTextureDevice(gfx::Direct3D* direct3D, gfx::Device* d, gfx::Format format,
                                    uintptr_t owner) {
  if (!d) return;
  window = owner;
  device = d;
  adapterFormat = format;
  gfx::Caps caps;
  if (gfx::Succeeded(device->GetDeviceCaps(&caps))) maxTextureSize = int(caps.MaxTextureWidth);
  auto accepted = [&](gfx::Format f) {
    return direct3D && gfx::Succeeded(direct3D->CheckDeviceFormat(0, gfx::DeviceType::Hal, format, 0,
                                                                  gfx::ResourceType::Texture, f));
  };
  fallbackFormat = accepted(gfx::Format::A4R4G4B4) ? gfx::Format::A4R4G4B4 : gfx::Format::R5G6B5;
  // In order of preference: the first accepted format wins, so DXT1 is taken only where DXT5 and
  // DXT4 are refused.
  for (gfx::Format f : {gfx::Format::DXT5, gfx::Format::DXT4, gfx::Format::DXT1, gfx::Format::DXT2,
                        gfx::Format::DXT3}) {
    if (accepted(f)) {
      compressedFormat = f;
      compressionSupported = true;
      break;
    }
  }
}

TextureSlot* TextureTable::TakeSlot(int* index) {
  // The program loads about sixty textures; a full table is refused rather than overrun.
  if (count >= kMaxTextures) return nullptr;
  *index = count++;
  TextureSlot& s = slots[size_t(*index)];
  s = TextureSlot{};
  return &s;
}

void TextureTable::WarnFailure(const char* name, gfx::HResult hr) {
  if (quiet) return;
  const std::string shown = name ? name : "";
  const std::string text =
      hr == gfx::D3DERR_OUTOFVIDEOMEMORY
          ? "Not enought video memory to load " + shown + ". There why some objects will be white color."
          : "Texture " + shown + " not loaded. There why some objects will be white color.";
  // Built before the choice of sink, so boxes must be set even when warnings supplies its own.
  PlatformWarnings platformWarnings(*boxes);
  TextureWarningSink* sink = warnings ? warnings : &platformWarnings;
  sink->Warn(window, text, "Warning!");
  sink->HideCursor();
}

// Claims the slot before any image work, so a load that fails later still uses up its index. The
// name is stored here because FileFormat reads it from the slot.
TextureSlot* TextureTable::TakeFileSlot(const char* name, const char* folder, int* index) {
  TextureSlot* slot = TakeSlot(index);
  if (!slot) return nullptr;
  CopyName(slot->fileName, name);
  CopyName(slot->folder, folder);
  slot->fromFile = true;
  slot->kind = kPlainTexture;
  return slot;
}

gfx::Format TextureTable::FileFormat(const TextureSlot& slot) const {
  return compressionSupported && compressionEnabled && !AlphaName(slot.fileName) ? compressedFormat
                                                                                  : gfx::Format::Unknown;
}

// Takes the outcome of the first attempt in hr. The image bytes must still be alive, because a
// failure decodes them again, now as a square of at most 256 in the 16-bit fallback format.
void TextureTable::ConcludeFileTexture(TextureSlot& slot, gfx::HResult hr, const void* image, uint32_t size) {
  if (gfx::Failed(hr)) {
    const uint32_t side = uint32_t(std::min(256, maxTextureSize > 0 ? maxTextureSize : 256));
    hr = gfx::CreateTextureFromFileInMemoryEx(device, image, size, side, side, 0, 0, fallbackFormat,
                                              gfx::Pool::Managed, gfx::kDefault, gfx::kDefault, 0, nullptr,
                                              nullptr, &slot.texture);
  }
  if (gfx::Failed(hr)) {
    slot.texture = nullptr;
    WarnFailure(slot.fileName, hr);
    return;
  }
  slot.created = true;
  gfx::SurfaceDesc desc;
  if (gfx::Succeeded(slot.texture->GetLevelDesc(0, &desc))) {
    slot.width = int(desc.Width);
    slot.height = int(desc.Height);
    slot.format = desc.Format;
  }
}

TextureRecord TextureTable::LoadTexture(const void* image, uint32_t size, const char* name,
                                        const char* folder, bool reuse) {
  TextureRecord result;
  CopyName(result.textB, name);
  if (!device) return result;
  if (reuse) {
    // The probe cuts the wanted names as a slot does, so an overlong name still matches its own
    // earlier load. A slot whose load failed matches too and is not tried again.
    TextureSlot probe;
    CopyName(probe.fileName, name);
    CopyName(probe.folder, folder);
    for (int i = 0; i < count; ++i) {
      const TextureSlot& s = slots[size_t(i)];
      if (s.fromFile && std::strcmp(s.fileName, probe.fileName) == 0 && std::strcmp(s.folder, probe.folder) == 0) {
        result.index = i;
        return result;
      }
    }
  }
  int index = -1;
  TextureSlot* slot = TakeFileSlot(name, folder, &index);
  if (!slot) return result;
  // Zero width and height take the size from the image, and zero levels ask for the full mip
  // chain.
  const gfx::HResult hr = gfx::CreateTextureFromFileInMemoryEx(device, image, size, 0, 0, 0, 0, FileFormat(*slot),
                                                               gfx::Pool::Managed, gfx::kDefault, gfx::kDefault,
                                                               0, nullptr, nullptr, &slot->texture);
  ConcludeFileTexture(*slot, hr, image, size);
  result.index = index;
  return result;
}

// The index is good at once, but the slot has no texture until FinishQueuedTextures reaches it.
// Add copies the bytes, so the caller may free image on return.
TextureRecord TextureTable::QueueTexture(const void* image, uint32_t size, const char* name, const char* folder) {
  TextureRecord result;
  CopyName(result.textB, name);
  if (!device) return result;
  int index = -1;
  TextureSlot* slot = TakeFileSlot(name, folder, &index);
  if (!slot) return result;
  uint32_t maxWidth = 0, maxHeight = 0;
  gfx::DeviceTextureLimits(device, &maxWidth, &maxHeight);
  if (!loads_) loads_ = std::make_unique<TextureLoads>();
  loads_->Add(index, std::span(static_cast<const uint8_t*>(image), image ? size : 0), FileFormat(*slot), maxWidth,
              maxHeight);
  result.index = index;
  return result;
}

// Empties the queue oldest first, which puts a file's first copy before the later ones that point
// to it through sameAs. keepWaiting is asked only when a wait times out; without one the call
// blocks until the queue is empty.
void TextureTable::FinishQueuedTextures(const std::function<bool()>& keepWaiting) {
  // Short waits, so that a caller answering its input between them stays responsive.
  constexpr std::chrono::milliseconds kWait{10};
  // Slots made at the first attempt, whose texture a later copy of the same file may share.
  std::vector<int> madeAtOnce;
  while (TexturesQueued()) {
    bool timedOut = false;
    std::unique_ptr<TextureLoad> load = loads_->TakeOldest(kWait, &timedOut);
    if (timedOut) {
      // Giving up drops the whole rest: those slots keep their indexes but have no texture, and
      // the loop ends on the empty queue.
      if (keepWaiting && !keepWaiting()) loads_->DropAll();
      continue;
    }
    if (!load) break;
    TextureSlot& slot = slots[size_t(load->slot)];
    if (load->sameAs >= 0) {
      // File textures are never written once made, so the slots of one file share its texture.
      const TextureSlot& first = slots[size_t(load->sameAs)];
      // If slot 3 was made at the first attempt, slot 7 with the same file takes its texture; if
      // slot 3 failed or needed the retry, slot 7 goes on below.
      if (std::find(madeAtOnce.begin(), madeAtOnce.end(), load->sameAs) != madeAtOnce.end()) {
        slot.texture = first.texture;
        // One reference per slot, because ReleaseTextures releases each created slot's texture on
        // its own.
        slot.texture->AddRef();
        slot.created = true;
        slot.width = first.width;
        slot.height = first.height;
        slot.format = first.format;
        continue;
      }
      // The first copy was not made as asked (it failed, or it is the small retry): this one tries on
      // its own, retry and warning included.
      load->result = gfx::CreateTextureFromFileInMemoryEx(device, load->file.data(), uint32_t(load->file.size()), 0,
                                                          0, 0, 0, load->format, gfx::Pool::Managed, gfx::kDefault,
                                                          gfx::kDefault, 0, nullptr, nullptr, &slot.texture);
      ConcludeFileTexture(slot, load->result, load->file.data(), uint32_t(load->file.size()));
      continue;
    }
    gfx::HResult hr = load->result;
    if (gfx::Succeeded(hr))
      hr = gfx::CreateTextureFromImage(device, load->image, 0, gfx::Pool::Managed, &slot.texture, slot.sampledOften);
    // Noted before ConcludeFileTexture, whose small retry could turn a failure into a success that
    // later copies must not share.
    if (gfx::Succeeded(hr)) madeAtOnce.push_back(load->slot);
    load->image = {};
    ConcludeFileTexture(slot, hr, load->file.data(), uint32_t(load->file.size()));
  }
}

// With reuse, the first render slot of this kind that fits is returned, or remade in place if it
// holds nothing, so indexes held elsewhere stay valid.
TextureRecord TextureTable::CreateRenderTexture(int width, int height, int kind, bool reuse) {
  TextureRecord result;
  if (!device || width <= 0 || height <= 0) return result;
  int index = -1;
  TextureSlot* slot = nullptr;
  if (reuse) {
    for (int i = 0; i < count && !slot; ++i) {
      TextureSlot& s = slots[size_t(i)];
      if (s.fromFile || s.kind != kind) continue;
      // A depth surface may be larger than the target it serves, so a 512 by 512 one meets a
      // request for 256 by 256; other kinds must match exactly.
      const bool fits = kind == kDepthSurface ? s.width >= width && s.height >= height
                                              : s.width == width && s.height == height;
      if (!fits) continue;
      if (s.created) {
        result.index = i;
        return result;
      }
      slot = &s;  // taken over: made again below
      index = i;
    }
  }
  if (!slot) slot = TakeSlot(&index);
  if (!slot) return result;
  slot->fileName[0] = slot->folder[0] = '\0';
  slot->fromFile = false;
  slot->width = width;
  slot->height = height;
  slot->kind = kind;
  slot->format = adapterFormat;
  const uint32_t retrySide = uint32_t(std::min(128, maxTextureSize > 0 ? maxTextureSize : 128));
  gfx::HResult hr = gfx::E_FAIL;
  if (kind == kDepthSurface) {
    hr = device->CreateDepthStencilSurface(uint32_t(width), uint32_t(height), gfx::Format::D16,
                                           gfx::MultiSampleType::None, &slot->depthSurface);
    if (gfx::Failed(hr))
      hr = device->CreateDepthStencilSurface(retrySide, retrySide, gfx::Format::D16, gfx::MultiSampleType::None,
                                             &slot->depthSurface);
  } else {
    hr = gfx::CreateTexture(device, uint32_t(width), uint32_t(height), 1, gfx::Usage::RenderTarget,
                            adapterFormat, gfx::Pool::Default, &slot->texture);
    if (gfx::Failed(hr))
      hr = gfx::CreateTexture(device, retrySide, retrySide, 1, gfx::Usage::RenderTarget, adapterFormat,
                              gfx::Pool::Default, &slot->texture);
  }
  if (gfx::Failed(hr)) {
    slot->texture = nullptr;
    slot->depthSurface = nullptr;
    WarnFailure("", hr);
  } else {
    slot->created = true;
  }
  result.index = index;
  return result;
}

// Finishing the queue first keeps a draw from using a slot still waiting for its texture. Index -1
// clears the stage; any other index outside the table leaves the stage as it was.
void TextureTable::SetTexture(uint32_t stage, int index) {
  if (!device || stage >= gfx::kMaxTextureStages) return;
  if (TexturesQueued()) FinishQueuedTextures();
  if (index == -1) {
    device->SetTexture(stage, nullptr);
  } else if (index >= 0 && index < count) {
    device->SetTexture(stage, slots[size_t(index)].texture);
  }
}

// The flag is read when a queued texture is made, so it has to be set before FinishQueuedTextures
// reaches the slot; a slot that shares an earlier copy's texture takes it as that copy was made.
void TextureTable::SampleOften(int index) {
  if (index >= 0 && index < count) slots[size_t(index)].sampledOften = true;
}

gfx::Surface* TextureTable::GetTextureSurface(int index, uint32_t level) {
  if (index < 0 || index >= count) return nullptr;
  if (TexturesQueued()) FinishQueuedTextures();
  TextureSlot& s = slots[size_t(index)];
  if (s.kind == kDepthSurface) {
    // Both branches give the caller a reference to release: GetSurfaceLevel adds one itself, so
    // the stored depth surface gets one here.
    if (s.depthSurface) s.depthSurface->AddRef();
    return s.depthSurface;
  }
  gfx::Surface* surface = nullptr;
  if (s.texture && gfx::Succeeded(s.texture->GetSurfaceLevel(level, &surface))) return surface;
  return nullptr;
}

void TextureTable::ReleaseTextures() {
  // Loads still queued are for a device that is going.
  if (loads_) loads_->DropAll();
  for (int i = 0; i < count; ++i) {
    TextureSlot& s = slots[size_t(i)];
    // Slots that failed or were dropped from the queue hold nothing to release. Since count is not
    // reset, CreateRenderTexture can remake a render slot under its old index.
    if (!s.created) continue;
    gfx::SafeRelease(s.texture);
    gfx::SafeRelease(s.depthSurface);
    s.created = false;
  }
}

}  // namespace media
