/*
 * Checks the translated GLSL first as text, for the declarations it must hold, and then by running
 * it. Compare assembles a program once and hands it both to the translator, whose GLSL runs in
 * GlslRunner, and to the interpreter, with the same vertices and constants. SameOutputs then looks
 * for the first output that differs. The GPU tests share one runner, which lives from the suite's
 * set-up to its tear-down.
 */
#include "gfx/ShaderTranslator.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "GlslRunner.h"
#include "ShaderCases.h"
#include "gfx/ShaderAssembler.h"
#include "gfx/ShaderInterpreter.h"

namespace gfx {
namespace {

TEST(ShaderTranslator, FragmentDeclaresWhatTheDrawingCodeExpects) {
  const ShaderAssembly a = AssembleShader("vs.1.1\nm4x4 oPos, v0, c4\nmov oD0, v5\nm3x3 r0.xyz, v3, v10\n");
  ASSERT_TRUE(a.ok) << a.message;
  const std::string glsl = TranslateShader(a.program);
  // The result is a fragment to be placed in a larger source. GLSL allows one version line and one
  // main, so the surrounding source has to supply both.
  EXPECT_EQ(glsl.find("#version"), std::string::npos);
  EXPECT_EQ(glsl.find("main("), std::string::npos);
  for (const char* needed : {"uniform vec4 vsC[96];", "vec4 vsOutPos;", "vec4 vsOutD0;", "vec4 vsOutD1;",
                             "vec4 vsOutT[8];", "float vsOutFog;", "float vsOutPts;", "void RunVertexShader()"}) {
    EXPECT_NE(glsl.find(needed), std::string::npos) << needed;
  }
  // Exactly the inputs read: v0, v3, v5 and the matrix rows v10-v12.
  for (int v = 0; v < 16; ++v) {
    const std::string line = "layout(location = " + std::to_string(v) + ") in vec4 vsIn" + std::to_string(v) + ";";
    const bool read = v == 0 || v == 3 || v == 5 || (v >= 10 && v <= 12);
    // Checked in both directions: an input that is read must be declared, and one that is not read
    // must be absent.
    EXPECT_EQ(glsl.find(line) != std::string::npos, read) << line;
  }
}

// The same values both ways, within the driver's rounding of exp2, log2, sqrt and division.
bool Near(float gpu, float cpu) {
  // Lets equal infinities pass, since their difference is NaN and would fail the test below.
  if (gpu == cpu) return true;
  // The allowance is absolute up to a magnitude of 1 and relative above it: 0.00005 for a value of
  // 0.01, but 0.05 for a value of 1000.
  return std::fabs(gpu - cpu) <= 5e-5f * std::max(1.0f, std::fabs(cpu));
}

::testing::AssertionResult SameOutputs(const ShaderOutputs& gpu, const ShaderOutputs& cpu) {
  // Gives an empty string when all four components agree. The checks below go on only while why is
  // empty, so the message names the first mismatch.
  auto vec = [](const char* name, const ShaderVector& g, const ShaderVector& c) -> std::string {
    for (size_t k = 0; k < 4; ++k) {
      if (!Near(g[k], c[k])) {
        return std::string(name) + "[" + std::to_string(k) + "]: gpu " + std::to_string(g[k]) + ", cpu " +
               std::to_string(c[k]);
      }
    }
    return "";
  };
  std::string why = vec("pos", gpu.pos, cpu.pos);
  if (why.empty()) why = vec("d0", gpu.d0, cpu.d0);
  if (why.empty()) why = vec("d1", gpu.d1, cpu.d1);
  for (size_t t = 0; t < 8 && why.empty(); ++t) why = vec(("t" + std::to_string(t)).c_str(), gpu.t[t], cpu.t[t]);
  if (why.empty() && !Near(gpu.fog, cpu.fog)) why = "fog";
  if (why.empty() && !Near(gpu.pts, cpu.pts)) why = "pts";
  if (why.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << why;
}

class ShaderTranslatorGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { runner = new test::GlslRunner; }
  static void TearDownTestSuite() {
    delete runner;
    runner = nullptr;
  }

  // A fatal failure here keeps the test body from running, so no test uses a runner that could not
  // be set up.
  void SetUp() override { ASSERT_TRUE(runner->error().empty()) << runner->error(); }

  // The fixture's vertex and a few more with deterministic values in [-4, 4), so that a wrong
  // swizzle or lane shows even where the hand-picked inputs happen to agree.
  static std::vector<ShaderInputs> Vertices() {
    // Vertex 0 keeps the fixture's inputs; the loop starts at 1 and overwrites the other seven.
    // The fixed seed gives the same vertices on each run.
    std::vector<ShaderInputs> vertices(8, test::CaseInputs());
    uint32_t state = 12345;
    for (size_t i = 1; i < vertices.size(); ++i) {
      for (ShaderVector& v : vertices[i].v) {
        for (float& x : v) {
          // Unsigned arithmetic wraps at 32 bits, which this generator relies on.
          state = state * 1664525u + 1013904223u;
          // The upper 24 bits fit a float exactly, so the quotient stays below 1 and x below 4. A
          // shifted state of 0x800000 gives 0.5 and so 0.
          x = float(state >> 8) / float(1u << 24) * 8.0f - 4.0f;
        }
      }
    }
    return vertices;
  }

  // A failed ASSERT returns from this function only, so a caller's loop still goes on to its next
  // program.
  void Compare(const std::string& text, const ShaderConstants& constants) {
    const ShaderAssembly a = AssembleShader(text);
    ASSERT_TRUE(a.ok) << text << ": " << a.message;
    const std::vector<ShaderInputs> vertices = Vertices();
    std::vector<ShaderOutputs> gpu;
    std::string log;
    ASSERT_TRUE(runner->Run(TranslateShader(a.program), vertices, constants, gpu, &log)) << text << "\n" << log;
    for (size_t i = 0; i < vertices.size(); ++i) {
      ShaderOutputs cpu;
      RunShader(a.program, vertices[i], constants, cpu);
      EXPECT_TRUE(SameOutputs(gpu[i], cpu)) << text << "\nvertex " << i;
    }
  }

  static test::GlslRunner* runner;
};

test::GlslRunner* ShaderTranslatorGpuTest::runner = nullptr;

TEST_F(ShaderTranslatorGpuTest, EveryInstructionMatchesTheInterpreter) {
  for (const test::ShaderCase& c : test::ShaderCases()) {
    Compare(std::string("vs.1.1\n") + c.body + "\n", test::CaseConstants());
  }
}

TEST_F(ShaderTranslatorGpuTest, OutputRegistersAndDefaultsMatchTheInterpreter) {
  // The empty program compares nothing but defaults. The last one writes parts of registers, such
  // as oT3.yz, so the components left alone must hold the same defaults on both sides.
  const char* programs[] = {
      "vs.1.1\n",
      "vs.1.1\nmov oD0, v4\nmov oD1, -v4\nmov oFog, v0.w\nmov oPts, v0.z\nmov oPos, -v0\n",
      "vs.1.1\nmov oFog, c2.yxzw\nmov oPts.x, -v1\nmov oT7, v2\nmov oT3.yz, v3\nmov oD1.w, c8\n",
  };
  for (const char* text : programs) Compare(text, test::CaseConstants());
}

TEST_F(ShaderTranslatorGpuTest, WholeProgramsMatchTheInterpreter) {
  // A transform with a table of colours picked through a0, a light term and two texture sets,
  // the shapes the world's shaders take.
  const char* lit = R"(vs.1.1
def c30, 0.5, 0.25, 0.125, 1
def c31, 0.9, 0.1, 0.3, 1
m4x4 oPos, v0, c4
dp3 r1.x, v3, c8
mov r1.y, c1.y
mov r1.w, c0.x
lit r2, r1
mad r3, r2.y, c31, c30
frc r4.xy, v4
mul r4.x, r4.x, c0.x
mov a0.x, r4.x
add oD0, r3, c[a0.x + 30]
mov oT0.xy, v7
mad oT1.xy, v7, c0.x, -c1.y
sge r5, v0, c1
slt r6, v0, c1
add oD1, r5, -r6
)";
  // Waves from a series: the way a surface is made to move.
  const char* wave = R"(vs.1.1
mov r0.x, v7.x
sub r0.x, r0.x, c1.x
add r0.x, r0.x, v7.y
mul r0.x, r0.x, c0.x
add r0.x, r0.x, c3.z
mul r0.x, r0.x, c2.y
frc r0.xy, r0.x
mul r0.x, r0.x, c3.x
sub r0.x, r0.x, c3.z
mul r1.x, r0.x, r0.x
mul r1.y, r1.x, r1.x
mul r1.z, r1.x, r1.y
mad r2.x, r1.x, -c8.y, c0.y
mad r2.x, r1.y, c2.y, r2.x
mad r2.x, r1.z, c1.z, r2.x
mov r3, v0
mad r3.y, r2.x, c8.x, r3.y
m4x4 oPos, r3, c4
rcp r4.w, v0.w
rsq r4.z, v0.z
exp r4.y, v1.y
log r4.x, v1.x
expp r5, v2.w
logp r6, v2.z
mov oT2, r4
add oT3, r5, r6
)";
  // A copy of the usual constants with two registers replaced; both programs and both ways of
  // running them see the same set.
  ShaderConstants constants = test::CaseConstants();
  constants.c[1] = {0.7f, 1, -0.001388f, 0};
  // In the wave program c3 turns a fraction into an angle from -pi up to pi: 0.75 * 6.283 - 3.142
  // gives about 1.571. The series is then summed from even powers of that angle.
  constants.c[3] = {6.2831855f, 0, 3.1415927f, 0};
  for (const char* text : {lit, wave}) Compare(text, constants);
}

}  // namespace
}  // namespace gfx
