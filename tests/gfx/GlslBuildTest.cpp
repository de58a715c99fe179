// The driver's refusals reach the caller as text that says which step refused and why.
#include "gfx/GlslBuild.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/GlDeviceImpl.h"
#include "tests/support/HeadlessDevice.h"

namespace gfx {
namespace {

constexpr const char* kVertex = R"(#version 330 core
out vec2 uv;
void main() { uv = vec2(0.0); gl_Position = vec4(0.0, 0.0, 0.0, 1.0); })";
constexpr const char* kFragment = R"(#version 330 core
in vec2 uv;
out vec4 color;
void main() { color = vec4(uv, 0.0, 1.0); })";
// Compiles, but takes the vertex stage's vec2 as a vec3, so the link fails.
constexpr const char* kFragmentOfAnotherType = R"(#version 330 core
in vec3 uv;
out vec4 color;
void main() { color = vec4(uv, 1.0); })";
constexpr const char* kBroken = "#version 330 core\nvoid main() { undeclared = 1.0; }";

class GlslBuild : public ::testing::Test {
 protected:
  void SetUp() override {
    headless = testsupport::HeadlessDevice::Create({.width = 16, .height = 16});
    ASSERT_TRUE(headless) << testsupport::HeadlessDevice::LastError();
    auto* device = static_cast<GlDevice*>(headless->device());
    device->MakeCurrent();
    gl = &device->core.gl;
  }
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  const GlFunctions* gl = nullptr;
};

TEST_F(GlslBuild, ProgramsAndRefusals) {

  struct Case { const char* vertex; const char* fragment; const char* refusal; };
  const Case cases[] = {
      {kVertex, kFragment, nullptr},
      {kBroken, kFragment, "vertex shader does not compile: "},
      {kVertex, kBroken, "fragment shader does not compile: "},
      {kVertex, kFragmentOfAnotherType, "program does not link: "},
  };
  for (const Case& c : cases) {
    std::string log;
    const GLuint program = BuildGlslProgram(*gl, c.vertex, c.fragment, &log);
    if (!c.refusal) {
      EXPECT_NE(program, 0u);
      EXPECT_EQ(log, "");
      gl->DeleteProgram(program);
      continue;
    }
    EXPECT_EQ(program, 0u) << c.refusal;
    EXPECT_EQ(log.rfind(c.refusal, 0), 0u) << log;
    // The driver's own words follow, without the log's terminating zero.
    EXPECT_GT(log.size(), std::string(c.refusal).size()) << log;
    EXPECT_EQ(log.find('\0'), std::string::npos) << c.refusal;
  }
  EXPECT_EQ(gl->GetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GlslBuild, AStageThatDidNotCompileKeepsItsLog) {
  std::string log;
  EXPECT_EQ(CompileGlsl(*gl, GL_VERTEX_SHADER, kBroken, &log), 0u);
  EXPECT_NE(log.find("undeclared"), std::string::npos) << log;
  // A missing stage never reaches the driver's linker.
  const GLuint v = CompileGlsl(*gl, GL_VERTEX_SHADER, kVertex, nullptr);
  ASSERT_NE(v, 0u);
  EXPECT_EQ(LinkGlsl(*gl, {v, 0}, &log), 0u);
  EXPECT_EQ(gl->GetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
}  // namespace gfx
