/*
 * Runs extraction, assembly and device creation in sequence, and a failure at one step returns 0
 * before the next starts.
 */
#include "scene/ArchiveShader.h"

#include <string_view>
#include <vector>

#include "gfx/Device.h"
#include "gfx/ShaderAssembler.h"
#include "world/WorldAssets.h"

namespace scene {

uint32_t CreateArchiveShader(gfx::Device* device, world::WorldAssets& assets, std::string_view path,
                             std::span<const uint32_t> declaration) {
  // The device gets the declaration as a bare pointer, so the list must carry its own end mark as
  // its last element.
  if (device == nullptr || declaration.empty() || declaration.back() != 0xFFFFFFFFu) return 0;
  std::vector<uint8_t> text;
  if (!assets.Extract(path, &text)) return 0;
  const gfx::ShaderAssembly assembly =
      gfx::AssembleShader(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  if (!assembly.ok) return 0;
  uint32_t handle = 0;
  if (gfx::Failed(device->CreateVertexShader(declaration.data(), assembly.tokens.data(), &handle, 0)))
    return 0;
  return handle;
}

}  // namespace scene
