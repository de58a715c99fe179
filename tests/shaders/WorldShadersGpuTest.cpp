// The world's two shader texts, translated and run on the GL driver, give what the interpreter gives
// with the constants the scene loads, over the range of vertices and times the scene feeds them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "GlslRunner.h"
#include "gfx/ShaderAssembler.h"
#include "gfx/ShaderInterpreter.h"
#include "gfx/ShaderTranslator.h"
#include "scene/GrassField.h"
#include "scene/River.h"
#include "tools/worldgen/Shaders.h"

namespace gfx {
namespace {

ShaderConstants SceneConstants(float time) {
  ShaderConstants k;
  k.c[0] = {0, 0.5f, 1, 2};
  k.c[1] = {time, 0, 0, 0};
  // A perspective-like transform, transposed as the scene uploads it.
  k.c[4] = {0.9f, 0, 0.3f, -12};
  k.c[5] = {0, 1.2f, 0.1f, -40};
  k.c[6] = {0.1f, 0, 1.0f, 25};
  k.c[7] = {0.1f, 0, 1.0f, 26};
  for (const scene::ShaderConstant& c : scene::kGrassConstants) k.c[c.reg] = c.value;
  for (const scene::ShaderConstant& c : scene::kRiverConstants) k.c[c.reg] = c.value;
  return k;
}

std::vector<ShaderInputs> Vertices() {
  std::vector<ShaderInputs> vertices(96);
  for (size_t i = 0; i < vertices.size(); ++i) {
    const float f = float(i);
    ShaderInputs& in = vertices[i];
    in.v[0] = {f * 37.0f - 1800, std::fmod(f * 13.0f, 120.0f), 900 - f * 19.0f, 1};
    in.v[3] = {0, 0, 0, 1};
    in.v[5] = {1, 1, 1, 1 - f / 96.0f};
    in.v[7] = {f * 0.37f, (i % 2) ? 1.0f : 0.01f, 0, 1};
  }
  return vertices;
}

TEST(WorldShadersGpu, MatchTheInterpreter) {
  test::GlslRunner runner;
  ASSERT_TRUE(runner.error().empty()) << runner.error();
  const std::vector<ShaderInputs> vertices = Vertices();
  for (const std::string& text : {worldgen::RiverShaderText(), worldgen::GrassShaderText()}) {
    const ShaderAssembly a = AssembleShader(text);
    ASSERT_TRUE(a.ok) << a.message;
    const std::string glsl = TranslateShader(a.program);
    for (float time : {0.0f, 1.7f, 250.25f, 3141.5f}) {
      const ShaderConstants k = SceneConstants(time);
      std::vector<ShaderOutputs> gpu;
      std::string log;
      ASSERT_TRUE(runner.Run(glsl, vertices, k, gpu, &log)) << log;
      for (size_t i = 0; i < vertices.size(); ++i) {
        ShaderOutputs cpu;
        RunShader(a.program, vertices[i], k, cpu);
        // Positions run to the thousands and go through a long series; a few ulps of each step.
        for (size_t c = 0; c < 4; ++c) {
          EXPECT_NEAR(gpu[i].pos[c], cpu.pos[c], 1e-4 * std::max(1.0f, std::fabs(cpu.pos[c])))
              << text.substr(0, 40) << " t " << time << " vertex " << i;
          EXPECT_NEAR(gpu[i].d0[c], cpu.d0[c], 1e-5) << "t " << time << " vertex " << i;
          EXPECT_NEAR(gpu[i].t[0][c], cpu.t[0][c], 1e-4 * std::max(1.0f, std::fabs(cpu.t[0][c])))
              << "t " << time << " vertex " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace gfx
