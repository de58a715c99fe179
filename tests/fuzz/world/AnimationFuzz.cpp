// Any bytes as an animation for a skinned model of three bones: refused and still, or a clock that
// stays in its clip while the vertices are re-skinned.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "world/Model.h"

namespace {

// A model of three bones and one triangle whose vertices lean on bones 0..2 (and one past them).
std::vector<uint8_t> SkinnedTriangle() {
  std::vector<uint8_t> b = {'e', 'm', 'd', 0, 0x00, 0x03};
  auto u32 = [&](uint32_t v) { b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
  auto f = [&](float v) { b.insert(b.end(), reinterpret_cast<uint8_t*>(&v), reinterpret_cast<uint8_t*>(&v) + 4); };
  auto str = [&](const char* s) { b.insert(b.end(), s, s + std::strlen(s) + 1); };
  u32(0);  // materials
  u32(3);
  for (const char* name : {"a", "b", "c"}) str(name), u32(0xFFFFFFFFu);
  u32(1);
  str("m");
  u32(3);
  for (uint32_t v = 0; v < 3; ++v) {
    f(float(v)), f(0), f(0);
    u32(2);
    for (uint32_t k = 0; k < 2; ++k) u32(v + k), f(0.5f), f(1), f(2), f(3);
    u32(1);
    f(0), f(1), f(0);
    for (uint32_t k = 0; k < 2; ++k) u32(v + k), f(0.5f), f(0), f(1), f(0);
    u32(0);
  }
  u32(1);
  u32(0xFFFFFFFFu);
  u32(1);
  u32(0), u32(1), u32(2);
  u32(0), u32(0), u32(0);
  u32(0);
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> modelImage = SkinnedTriangle();
  static auto model = std::make_unique<world::Model>();
  if (!model->LoadModel(modelImage)) __builtin_trap();
  if (!model->LoadAnimation(std::span<const uint8_t>(data, size))) {
    if (model->animated) __builtin_trap();
    return 0;
  }
  for (float ms : {0.0f, 16.0f, 466.0f, 1e7f}) {
    model->AnimateModel(ms);
    if (!(model->clock <= float(model->length)) || !(model->clock >= 0)) __builtin_trap();
  }
  return 0;
}
