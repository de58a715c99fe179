// Any bytes as a model file: refused and empty, or meshes whose indices all name render vertices.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "world/Model.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A new model for each input, so that empty() after a refusal speaks of this load alone.
  auto model = std::make_unique<world::Model>();
  if (!model->LoadModel(std::span<const uint8_t>(data, size))) {
    if (!model->empty()) __builtin_trap();
    return 0;
  }
  for (const world::Mesh& mesh : model->meshes) {
    if (mesh.renderVertices.size() != size_t(mesh.renderVertexCount)) __builtin_trap();
    for (const world::FaceGroup& g : mesh.groups) {
      // The corner list is flat, three indices to a triangle: 2 triangles need 6 corners.
      if (g.corners.size() != size_t(g.triangleCount) * 3) __builtin_trap();
      for (uint16_t c : g.corners) {
        if (c >= mesh.renderVertexCount) __builtin_trap();
      }
    }
  }
  // From here on no result is checked; scaling and turning only have to run to their end.
  model->ScaleToHeight(10);
  for (int order = 0; order < 7; ++order) {
    model->rotationOrder = order;
    model->SetRotationAngles(10, 20, 30);
  }
  return 0;
}
