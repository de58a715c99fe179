// ArchiveShader: a vertex shader made from a vs.1.1 text of the world archive.
//
// The text is extracted, assembled and handed to the device with the caller's declaration; the text
// and the assembled tokens are dropped before returning. Nothing is kept here.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace gfx {
class Device;
}
namespace world {
class WorldAssets;
}

namespace scene {

// The shader handle, or 0 when the text is missing, does not assemble or the device refuses it.
uint32_t CreateArchiveShader(gfx::Device* device, world::WorldAssets& assets, std::string_view path,
                             std::span<const uint32_t> declaration);

}  // namespace scene
