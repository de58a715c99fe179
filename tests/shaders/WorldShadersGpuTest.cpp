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
  // Grass.
  k.c[8] = {-0.16161616f, 0.0083333f, -0.00019841f, 0.0000027557f};
  k.c[10] = {1.07f, 0, 0, 0};
  k.c[11] = {4, 4, 0, 2.5f};
  k.c[12] = {-2, -1.33f, -2.33f, -1};
  k.c[13] = {1, 2, 3, 3};
  k.c[14] = {-0.006f, -0.012f, 0.024f, 0.048f};
  k.c[15] = {-0.003f, -0.006f, -0.012f, -0.048f};
  k.c[16] = {0.105f, 0.21f, 0.245f, 0.35f};
  k.c[17] = {4, 1.5707964f, 3.1415927f, 6.2831855f};
  k.c[18] = {0.35f, 0.1f, 0.1f, 0.03f};
  k.c[19] = {0.6f, 0.7f, 0.2f, 0};
  // River.
  k.c[20] = {1.0f, -0.5f, 0.041f, -0.001388f};
  k.c[21] = {3.1415927f, 0.15915494f, 6.2831855f, 10.05f};
  k.c[22] = {5, 1, 2, 0.75f};
  k.c[23] = {0.25f, 0.25f, 7, 0.75f};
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
