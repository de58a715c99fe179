// The two vertex-shader texts assemble, and run on the CPU they do what the river and the grass
// need: waves and a sliding texture on the water, blades bent from a fixed foot and tinted.
#include <cmath>
#include <string>

#include "gfx/ShaderAssembler.h"
#include "gfx/ShaderInterpreter.h"
#include "scene/GrassField.h"
#include "scene/River.h"
#include "tests/worldgen/WorldFixture.h"

namespace worldgen_test {
namespace {

std::string Text(std::string_view path) {
  std::span<const uint8_t> b = FileBytes(path);
  return std::string(b.begin(), b.end());
}

gfx::ShaderConstants Common(float time) {
  gfx::ShaderConstants k;
  // The x of c[1] is the clock both shaders read. Each test lays the scene's own constants over
  // this set afterwards, so a register named in both takes the scene's value.
  k.c[0] = {0, 0.5f, 1, 2};
  k.c[1] = {time, 0, 0, 0};
  // An identity transform, so positions come out as they went in.
  k.c[4] = {1, 0, 0, 0};
  k.c[5] = {0, 1, 0, 0};
  k.c[6] = {0, 0, 1, 0};
  k.c[7] = {0, 0, 0, 1};
  return k;
}

TEST(ShaderTexts, Assemble) {
  for (const char* path : {"shaders/River.vsh", "shaders/grass.vsh"}) {
    gfx::ShaderAssembly a = gfx::AssembleShader(Text(path));
    EXPECT_TRUE(a.ok) << path << ": " << a.message;
  }
}

// The cosine series on a phase brought into -pi..pi, as the river's steps define it.
double RiverWave(double a) {
  const double pi = 3.1415927;
  // The fold maps a to the range from -pi up to, but not including, pi: a = 0 gives f = 0.5 and
  // returns to 0, while a = pi gives f = 1, whose fraction is 0, and so lands on -pi. The short
  // series is about -1.275 there, not -1, so std::cos would not do as the expected value.
  double f = (a + pi) / (2 * pi);
  a = (f - std::floor(f)) * 2 * pi - pi;
  return 1 - 0.5 * a * a + 0.041 * std::pow(a, 4) - 0.001388 * std::pow(a, 6);
}

TEST(ShaderTexts, RiverRaisesTwoWavesAndSlidesTheTexture) {
  gfx::ShaderAssembly a = gfx::AssembleShader(Text("shaders/River.vsh"));
  // Stops the test here, so RunShader is not handed a program that failed to assemble.
  ASSERT_TRUE(a.ok) << a.message;
  const struct {
    float u, v, t;
  } cases[] = {{0, 0, 0}, {0.3f, 1, 0.25f}, {2.75f, 0, 1.6f}, {11.2f, 1, 37.5f}, {0.5f, 0.5f, 3141.0f}};
  for (const auto& c : cases) {
    gfx::ShaderConstants k = Common(c.t);
    for (const scene::ShaderConstant& r : scene::kRiverConstants) k.c[r.reg] = r.value;
    gfx::ShaderInputs in;
    in.v[0] = {120, -4, 33, 1};
    in.v[5] = {1, 1, 1, 0.5f};
    in.v[7] = {c.u, c.v, 0, 1};
    gfx::ShaderOutputs out;
    gfx::RunShader(a.program, in, k, out);
    // Two waves run opposite ways in time, each 0.25 high. With u, v and t all 0 both are at their
    // crest and y rises by 0.5; at t = 3141 the first phase is (0.5 - 3141 + 0.5) * 5 = -15700,
    // some 2500 turns to fold away.
    double lift = 0.25 * RiverWave((c.u - c.t + c.v) * 5.0) + 0.25 * RiverWave((c.u + c.t + c.v) * 2.0);
    EXPECT_FLOAT_EQ(out.pos[0], 120) << c.u << " " << c.t;
    EXPECT_FLOAT_EQ(out.pos[2], 33) << c.u << " " << c.t;
    EXPECT_NEAR(out.pos[1], -4 + lift, 2e-3) << c.u << " " << c.t;
    // The coordinate slides without being wrapped: 11.2 at t = 37.5 comes out as -26.3.
    EXPECT_NEAR(out.t[0][0], c.u - c.t, 1e-3);
    EXPECT_FLOAT_EQ(out.t[0][1], c.v);
    EXPECT_FLOAT_EQ(out.d0[3], 0.5f);
  }
}

TEST(ShaderTexts, GrassBendsFromAFixedFootAndTints) {
  gfx::ShaderAssembly a = gfx::AssembleShader(Text("shaders/grass.vsh"));
  ASSERT_TRUE(a.ok) << a.message;
  const double twoPi = 6.283185307;
  // The test keeps its own copy of the grass constants in double, so a changed value in
  // kGrassConstants shows up as a mismatch instead of moving both sides together.
  const double c14[4] = {-0.006, -0.012, 0.024, 0.048}, c15[4] = {-0.003, -0.006, -0.012, -0.048};
  const double c16[4] = {0.105, 0.21, 0.245, 0.35}, c8[4] = {-0.16161616, 0.0083333, -0.00019841, 0.0000027557};
  const double c11[4] = {4, 4, 0, 2.5}, c12[4] = {-2, -1.33, -2.33, -1}, c13[4] = {1, 2, 3, 3};
  const double c18[4] = {0.35, 0.1, 0.1, 0.03};
  const struct {
    float x, y, z, v, t;
  } cases[] = {{40, 0, 12, 1.0f, 5}, {40, 120, 12, 0.01f, 5}, {-800, 60, 300, 0.5f, 77.7f}, {1000, 90, -4, 0.01f, 2900}};
  for (const auto& c : cases) {
    gfx::ShaderConstants k = Common(c.t);
    for (const scene::ShaderConstant& r : scene::kGrassConstants) k.c[r.reg] = r.value;
    gfx::ShaderInputs in;
    in.v[0] = {c.x, c.y, c.z, 1};
    in.v[7] = {0.5f, c.v, 0, 1};
    gfx::ShaderOutputs out;
    gfx::RunShader(a.program, in, k, out);
    double s[4];
    for (int i = 0; i < 4; ++i) {
      double p = c14[i] * c.x + c15[i] * c.y + c.t * c16[i];
      // The fraction 0 maps to -pi and a fraction near 1 to 0.57 * 2 * pi, about 3.58, slightly
      // past a half turn. The series in the next line approximates a sine over that span.
      p = ((p - std::floor(p)) * 1.07 - 0.5) * twoPi;
      s[i] = p + std::pow(p, 3) * c8[0] + std::pow(p, 5) * c8[1] + std::pow(p, 7) * c8[2] + std::pow(p, 9) * c8[3];
    }
    auto dot = [&](const double* w) { return s[0] * w[0] + s[1] * w[1] + s[2] * w[2] + s[3] * w[3]; };
    // The bend grows with the square of the distance from the foot: v = 1 gives 0, v = 0.5 gives
    // 0.25 and v = 0.01 gives 0.98.
    double bend = (1 - c.v) * (1 - c.v);
    EXPECT_NEAR(out.pos[0], c.x + dot(c11) * bend, 0.02) << c.x << " " << c.t;
    EXPECT_NEAR(out.pos[1], c.y + dot(c12) * bend, 0.02) << c.x << " " << c.t;
    EXPECT_NEAR(out.pos[2], c.z + dot(c13) * bend, 0.02) << c.x << " " << c.t;
    // At the foot the offset is multiplied by zero, so the position must come through exactly, not
    // just within the tolerance above.
    if (c.v == 1.0f) {
      EXPECT_EQ(out.pos[0], c.x);
      EXPECT_EQ(out.pos[1], c.y);
      EXPECT_EQ(out.pos[2], c.z);
    }
    // The same four waves drive the colour, whatever the height on the blade. A tint of 0.5 turns
    // 0.7 into 0.4 for the first and third channels but 0.6 for the second and fourth; -0.5 gives
    // 1.0 and 0.8.
    double tint = dot(c18);
    EXPECT_NEAR(out.d0[0], std::clamp(0.7 - 0.6 * tint, 0.0, 1.0), 2e-3);
    EXPECT_NEAR(out.d0[1], std::clamp(0.7 - 0.2 * tint, 0.0, 1.0), 2e-3);
    EXPECT_NEAR(out.d0[2], std::clamp(0.7 - 0.6 * tint, 0.0, 1.0), 2e-3);
    EXPECT_NEAR(out.d0[3], std::clamp(0.7 - 0.2 * tint, 0.0, 1.0), 2e-3);
    EXPECT_FLOAT_EQ(out.t[0][1], c.v);
  }
}

}  // namespace
}  // namespace worldgen_test
