#include "gfx/ShaderInterpreter.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "ShaderCases.h"
#include "gfx/ShaderAssembler.h"

namespace gfx {
namespace {

bool Near(float a, float b) { return a == b || std::fabs(a - b) <= 1e-6f * std::max(1.0f, std::fabs(b)); }

::testing::AssertionResult SameVector(const ShaderVector& got, const ShaderVector& want) {
  for (size_t k = 0; k < 4; ++k) {
    if (!Near(got[k], want[k])) {
      return ::testing::AssertionFailure() << "component " << k << ": got " << got[k] << ", want " << want[k];
    }
  }
  return ::testing::AssertionSuccess();
}

class ShaderInterpreterTest : public ::testing::Test {
 protected:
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
  const ShaderOutputs out = Run("");
  EXPECT_TRUE(SameVector(out.pos, {0, 0, 0, 1}));
  EXPECT_TRUE(SameVector(out.d0, {1, 1, 1, 1}));
  EXPECT_TRUE(SameVector(out.d1, {0, 0, 0, 0}));
  for (const ShaderVector& t : out.t) EXPECT_TRUE(SameVector(t, {0, 0, 0, 1}));
  EXPECT_EQ(out.fog, 1.0f);
  EXPECT_EQ(out.pts, 1.0f);
}

TEST_F(ShaderInterpreterTest, ColoursAndFogAreClampedPositionAndPointSizeAreNot) {
  const ShaderOutputs out = Run("mov oD0, v4\nmov oD1, -v4\nmov oFog, v0.w\nmov oPts, v0.w\nmov oPos, -v0\n");
  EXPECT_TRUE(SameVector(out.d0, {1, 0, 1, 1}));
  EXPECT_TRUE(SameVector(out.d1, {0, 1, 0, 0}));
  EXPECT_EQ(out.fog, 1.0f);
  EXPECT_EQ(out.pts, 4.0f);
  EXPECT_TRUE(SameVector(out.pos, {-1, -2, -3, -4}));
  // Fog and point size take x of the result whatever the swizzle made of it.
  const ShaderOutputs fog = Run("mov oFog, c2.yxzw\nmov oPts, v0.zzzz\n");
  EXPECT_EQ(fog.fog, 0.25f);
  EXPECT_EQ(fog.pts, 3.0f);
}

TEST_F(ShaderInterpreterTest, EveryOutputRegisterIsItsOwn) {
  std::string body = "mov oPos, c1\nmov oD0, c8\nmov oD1, c10.wzyx\n";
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
  constants.c[12] = {9, 9, 9, 9};
  const ShaderOutputs out = Run("def c12, 1, 2, 3, 4\nmov oT0, c12\nmov oT1, c13\n");
  EXPECT_TRUE(SameVector(out.t[0], {1, 2, 3, 4}));
  EXPECT_TRUE(SameVector(out.t[1], {0, 0, 0, 0}));
}

}  // namespace
}  // namespace gfx
