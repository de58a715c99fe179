/*
 * Runs assembled shaders through RunShader on the CPU and compares the outputs with hand-worked
 * values, then checks how LoadShaderInputs turns raw vertex bytes into input registers. The shader
 * tests share a fixture whose Run assembles a body, executes it and returns all outputs. The
 * loading tests parse a declaration first, since it tells the loader where each register's bytes
 * lie. Shader results are compared within a small tolerance, loaded inputs exactly.
 */
#include "gfx/ShaderInterpreter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "ShaderCases.h"
#include "gfx/ShaderAssembler.h"

namespace gfx {
namespace {

// The tolerance is 1e-6 for wanted values up to 1 and grows with them beyond that, so 300 allows
// 0.0003. An infinity does not match FLT_MAX, which matters for the rcp, rsq and log rows that
// want a finite limit; a NaN matches nothing.
bool Near(float a, float b) { return a == b || std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b)); }

::testing::AssertionResult SameVector(const ShaderVector& got, const ShaderVector& want) {
  // Stops at the first differing component and puts it in the failure text, which a plain
  // EXPECT_TRUE on a bool could not show.
  for (size_t k = 0; k < 4; ++k) {
    if (!Near(got[k], want[k])) {
      return ::testing::AssertionFailure() << "component " << k << ": got " << got[k] << ", want " << want[k];
    }
  }
  return ::testing::AssertionSuccess();
}

// GoogleTest builds a new fixture for every test, so a test may change `constants` without
// affecting the others.
class ShaderInterpreterTest : public ::testing::Test {
 protected:
  // The body must not have a version line, as one is put in front. A failed assembly is reported
  // with EXPECT because ASSERT cannot be used in a function that returns a value.
  ShaderOutputs Run(const std::string& body) {
    const ShaderAssembly a = AssembleShader("vs.1.1\n" + body);
    EXPECT_TRUE(a.ok) << body << ": " << a.message;
    ShaderOutputs out;
    RunShader(a.program, inputs, constants, out);
    return out;
  }
  ShaderInputs inputs = test::CaseInputs();
  ShaderConstants constants = test::CaseConstants();
};

TEST_F(ShaderInterpreterTest, InstructionsGiveTheirHandWorkedResults) {
  for (const test::ShaderCase& c : test::ShaderCases()) {
    EXPECT_TRUE(SameVector(Run(c.body).t[0], c.expected)) << c.body;
  }
}

TEST_F(ShaderInterpreterTest, UnwrittenOutputsKeepTheirDefaults) {
  // An empty body assembles to a program without instructions, so what comes back is purely the
  // defaults.
  const ShaderOutputs out = Run("");
  EXPECT_TRUE(SameVector(out.pos, {0, 0, 0, 1}));
  EXPECT_TRUE(SameVector(out.d0, {1, 1, 1, 1}));
  EXPECT_TRUE(SameVector(out.d1, {0, 0, 0, 0}));
  for (const ShaderVector& t : out.t) EXPECT_TRUE(SameVector(t, {0, 0, 0, 1}));
  EXPECT_EQ(out.fog, 1.0f);
  EXPECT_EQ(out.pts, 1.0f);
}

TEST_F(ShaderInterpreterTest, ColoursAndFogAreClampedPositionAndPointSizeAreNot) {
  // v4 is (1.25, -1.25, 3.5, 7.75), so oD0 clamps to (1, 0, 1, 1) and the negated copy in oD1 to
  // (0, 1, 0, 0). Fog clamps 4 to 1, while point size keeps 4.
  const ShaderOutputs out = Run("mov oD0, v4\nmov oD1, -v4\nmov oFog, v0.w\nmov oPts, v0.w\nmov oPos, -v0\n");
  EXPECT_TRUE(SameVector(out.d0, {1, 0, 1, 1}));
  EXPECT_TRUE(SameVector(out.d1, {0, 1, 0, 0}));
  EXPECT_EQ(out.fog, 1.0f);
  EXPECT_EQ(out.pts, 4.0f);
  EXPECT_TRUE(SameVector(out.pos, {-1, -2, -3, -4}));
  // Fog and point size take x of the result whatever the swizzle made of it.
  const ShaderOutputs fog = Run("mov oFog, c2.yxzw\nmov oPts, v0.zzzz\n");
  // c2.yxzw starts with c2.y, which is 0.25.
  EXPECT_EQ(fog.fog, 0.25f);
  EXPECT_EQ(fog.pts, 3.0f);
}

TEST_F(ShaderInterpreterTest, EveryOutputRegisterIsItsOwn) {
  // Colours are clamped here too: the 2 in c8.w becomes 1, and c10.wzyx, which is (2, 0, -0.25,
  // 0.5), becomes (1, 0, 0, 0.5).
  std::string body = "mov oPos, c1\nmov oD0, c8\nmov oD1, c10.wzyx\n";
  // Only x is written to each oT, so the other three components must still be the defaults.
  for (int i = 0; i < 8; ++i) body += "mov oT" + std::to_string(i) + ".x, c" + std::to_string(i) + ".x\n";
  const ShaderOutputs out = Run(body);
  EXPECT_TRUE(SameVector(out.pos, {0, 1, -4, 8}));
  EXPECT_TRUE(SameVector(out.d0, {0.5f, 0.25f, 0, 1}));
  EXPECT_TRUE(SameVector(out.d1, {1, 0, 0, 0.5f}));
  for (int i = 0; i < 8; ++i) {
    EXPECT_TRUE(SameVector(out.t[size_t(i)], {constants.c[size_t(i)][0], 0, 0, 1})) << "oT" << i;
  }
}

TEST_F(ShaderInterpreterTest, DefinedConstantsWinOverTheRegisterFile) {
  // Differs from the def in every component, so a read from the register file would show. c13 then
  // checks that the def leaves its neighbour alone.
  constants.c[12] = {9, 9, 9, 9};
  const ShaderOutputs out = Run("def c12, 1, 2, 3, 4\nmov oT0, c12\nmov oT1, c13\n");
  EXPECT_TRUE(SameVector(out.t[0], {1, 2, 3, 4}));
  EXPECT_TRUE(SameVector(out.t[1], {0, 0, 0, 0}));
}

}  // namespace
}  // namespace gfx

namespace gfx {
namespace {

TEST(LoadShaderInputs, EveryDataTypeFillsItsRegister) {
  using T = VertexElementType;
  // Stream 0 uses 12 + 4 + 8 = 24 bytes. Stream 1 places v1 at 0, v2 at 4, v3 at 20, v4 at 24 and
  // v6 at 28, ending at 36, so the 40-byte buffer has spare room.
  const uint32_t tokens[] = {DeclarationStream(0),          DeclarationRegister(0, T::Float3),
                             DeclarationRegister(5, T::Color), DeclarationRegister(7, T::Float2),
                             DeclarationStream(1),          DeclarationRegister(1, T::Float1),
                             DeclarationRegister(2, T::Float4), DeclarationRegister(3, T::UByte4),
                             DeclarationRegister(4, T::Short2), DeclarationRegister(6, T::Short4),
                             kDeclarationEnd};
  VertexDeclaration d;
  ASSERT_TRUE(ParseVertexDeclaration(tokens, d, nullptr));

  // Copies the float's bytes, which avoids writing through a float pointer into a byte array.
  auto put = [](uint8_t* p, float f) { std::memcpy(p, &f, 4); };
  uint8_t a[24] = {};
  put(a + 0, 1.5f); put(a + 4, -2); put(a + 8, 300);
  const uint32_t argb = 0x80FF4020;  // alpha 0x80, red 0xFF, green 0x40, blue 0x20
  std::memcpy(a + 12, &argb, 4);
  put(a + 16, 0.25f); put(a + 20, 0.75f);
  uint8_t b[40] = {};
  put(b + 0, 7);
  for (int i = 0; i < 4; ++i) put(b + 4 + 4 * i, float(i + 1));
  b[20] = 1; b[21] = 2; b[22] = 254; b[23] = 255;
  // The first two values are the Short2 at offset 24 and the other four the Short4 at 28.
  const int16_t shorts[6] = {-32768, 32767, 5, -6, 7, -8};
  std::memcpy(b + 24, shorts, sizeof shorts);

  // The position in this array is the stream number.
  const std::span<const uint8_t> streams[] = {a, b};
  ShaderInputs in;
  ASSERT_TRUE(LoadShaderInputs(d, streams, in));
  EXPECT_EQ(in.v[0], (ShaderVector{1.5f, -2, 300, 1}));
  // The packed colour arrives as red, green, blue, alpha, each divided by 255. UByte4 and the
  // short types below keep their integer values, and missing components are filled from (0, 0, 0,
  // 1).
  EXPECT_EQ(in.v[5], (ShaderVector{1.0f, 64 / 255.0f, 32 / 255.0f, 128 / 255.0f}));
  EXPECT_EQ(in.v[7], (ShaderVector{0.25f, 0.75f, 0, 1}));
  EXPECT_EQ(in.v[1], (ShaderVector{7, 0, 0, 1}));
  EXPECT_EQ(in.v[2], (ShaderVector{1, 2, 3, 4}));
  EXPECT_EQ(in.v[3], (ShaderVector{1, 2, 254, 255}));
  EXPECT_EQ(in.v[4], (ShaderVector{-32768, 32767, 0, 1}));
  EXPECT_EQ(in.v[6], (ShaderVector{5, -6, 7, -8}));
  EXPECT_EQ(in.v[8], (ShaderVector{0, 0, 0, 1}));  // not in the declaration
}

TEST(LoadShaderInputs, RefusesElementsOutsideTheVertex) {
  const uint32_t tokens[] = {DeclarationStream(1), DeclarationRegister(0, VertexElementType::Float3), kDeclarationEnd};
  VertexDeclaration d;
  ASSERT_TRUE(ParseVertexDeclaration(tokens, d, nullptr));
  const uint8_t bytes[12] = {};
  ShaderInputs in;
  // Marker values: after the refused loads they must still be there, so a failed load leaves this
  // register untouched.
  in.v[0] = {9, 9, 9, 9};
  const std::span<const uint8_t> oneStream[] = {bytes};
  EXPECT_FALSE(LoadShaderInputs(d, oneStream, in));  // no stream 1
  // Float3 needs 12 bytes, so 11 is one too few, while the 12 given further down are just enough.
  const std::span<const uint8_t> shortStream[] = {bytes, std::span<const uint8_t>(bytes, 11)};
  EXPECT_FALSE(LoadShaderInputs(d, shortStream, in));
  EXPECT_EQ(in.v[0], (ShaderVector{9, 9, 9, 9}));
  const std::span<const uint8_t> enough[] = {bytes, bytes};
  EXPECT_TRUE(LoadShaderInputs(d, enough, in));
  // The zero bytes replace the marker, and w takes its default of 1.
  EXPECT_EQ(in.v[0], (ShaderVector{0, 0, 0, 1}));
}

}  // namespace
}  // namespace gfx
