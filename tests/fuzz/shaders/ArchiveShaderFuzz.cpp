// Any text as one of the world's shader files, taken the way the scene takes it: extracted,
// assembled, handed to a real device with the river's or the grass's declaration, and drawn. A text
// that assembles must give a shader the driver compiles and draws with; one that does not assemble
// gives none.
//
// The device is llvmpipe through SDL's offscreen driver. A device never hands out a deleted
// shader's slot again, so a fresh one is made before the slots run out.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "gfx/ShaderAssembler.h"
#include "media/DeviceResources.h"
#include "scene/ArchiveShader.h"
#include "scene/GrassField.h"
#include "scene/River.h"
#include "tests/support/HeadlessDevice.h"
#include "tests/world/FakeAssets.h"

namespace {

constexpr int kShadersPerDevice = 60;

struct Rig {
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  media::DeviceResources pools;
  int strip = -1;
  int made = 0;
};

void Renew(Rig& rig) {
  // The GL library stays loaded for the whole run, as it does in the program: unloading it with
  // every device would make the driver set itself up again each time.
  static const bool loaded = testsupport::InitTestVideo(nullptr) && SDL_GL_LoadLibrary(nullptr) == 0;
  if (!loaded) __builtin_trap();
  rig.pools.buffers.ReleaseBuffers();
  rig.pools.buffers.vertexBufferCount = 0;
  rig.pools.buffers.SetBufferDevice(nullptr, 0);
  rig.headless.reset();
  rig.headless = testsupport::HeadlessDevice::Create({.width = 16, .height = 16});
  if (!rig.headless) __builtin_trap();
  gfx::Device* device = rig.headless->device();
  rig.pools.buffers.SetBufferDevice(device, 0);
  // Four vertices of a river strip; the grass declaration reads its first five floats.
  const scene::RiverVertex quad[4] = {{-1, -1, 0.5f, 0, 0, 0, 0xFFFFFFFFu, 0, 0},
                                      {-1, 1, 0.5f, 0, 0, 0, 0xFF00FF00u, 0, 1},
                                      {1, -1, 0.5f, 0, 0, 0, 0x80FF0000u, 1, 0},
                                      {1, 1, 0.5f, 0, 0, 0, 0x000000FFu, 1, 1}};
  rig.strip = -1;
  rig.pools.buffers.CreatePoolVertexBuffer(rig.strip, media::kFvfLit, 4);
  rig.pools.buffers.CopyVertices(rig.strip, quad, sizeof quad);
  rig.made = 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Rig rig;
  if (!rig.headless || rig.made >= kShadersPerDevice) Renew(rig);
  gfx::Device* device = rig.headless->device();

  const bool grass = size % 2 == 1;
  const char* path = grass ? "shaders\\grass.vsh" : "shaders\\River.vsh";
  testing_world::FakeAssets assets;
  assets.files[path].assign(data, data + size);
  const std::span<const uint32_t> declaration =
      grass ? std::span<const uint32_t>(scene::kGrassDeclaration) : std::span<const uint32_t>(scene::kRiverDeclaration);
  const uint32_t shader = scene::CreateArchiveShader(device, assets, path, declaration);
  ++rig.made;

  const bool assembles = gfx::AssembleShader(std::string_view(reinterpret_cast<const char*>(data), size)).ok;
  if (assembles != (shader != 0)) __builtin_trap();
  if (shader == 0) return 0;

  const float time[4] = {12.5f, 0, 0, 0};
  const float basis[4] = {0, 0.5f, 1, 2};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  device->SetVertexShaderConstant(0, basis, 1);
  device->SetVertexShaderConstant(1, time, 1);
  device->SetVertexShaderConstant(4, identity, 4);
  for (const scene::ShaderConstant& c : scene::kRiverConstants) device->SetVertexShaderConstant(c.reg, c.value.data(), 1);
  for (const scene::ShaderConstant& c : scene::kGrassConstants) device->SetVertexShaderConstant(c.reg, c.value.data(), 1);
  device->BeginScene();
  rig.pools.buffers.UseVertexBuffer(rig.strip);
  device->SetVertexShader(shader);
  if (gfx::Failed(device->DrawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2))) __builtin_trap();
  device->EndScene();
  device->SetVertexShader(media::kFvfLit);
  device->DeleteVertexShader(shader);
  return 0;
}
