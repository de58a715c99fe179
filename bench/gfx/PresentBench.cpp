// What a frame's fixed costs are on the software rasteriser: Present's final pass at 1920 x 1080
// (the same size and scaled up from 640 x 480, with a neutral and a real gamma ramp), against a full-screen clear and a full-screen
// textured, blended pass measured in the same run. Times are per frame (real time: the work is
// on llvmpipe's threads). Run: build/bench/gfx/gfx_present_bench  (LP_NUM_THREADS=2 to mimic a 2-core CI).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "gfx/GlDeviceImpl.h"
#include "gfx/GlslBuild.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using namespace gfx;

std::unique_ptr<testsupport::HeadlessDevice> Make(uint32_t w, uint32_t h, uint32_t ww, uint32_t wh) {
  return testsupport::HeadlessDevice::Create(
      {.width = w, .height = h, .windowWidth = ww, .windowHeight = wh});
}

void Finish(Device* device) { static_cast<GlDevice*>(device)->core.gl.Finish(); }

void BM_Clear1080(benchmark::State& state) {
  auto h = Make(1920, 1080, 1920, 1080);
  if (!h) return state.SkipWithError(testsupport::HeadlessDevice::LastError().c_str());
  for (auto _ : state) {
    h->device()->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF204060, 1.0f, 0);
    Finish(h->device());
  }
}

void BM_ClearAndPresent(benchmark::State& state) {
  const uint32_t w = uint32_t(state.range(0)), hgt = uint32_t(state.range(1));
  auto h = Make(w, hgt, 1920, 1080);
  if (!h) return state.SkipWithError(testsupport::HeadlessDevice::LastError().c_str());
  if (state.range(2)) {
    // A brightening ramp (the gamma setting at 150): the lookup pass instead of a blit.
    GammaRamp ramp;
    for (int i = 0; i < 256; ++i) {
      ramp.red[size_t(i)] = ramp.green[size_t(i)] = ramp.blue[size_t(i)] =
          uint16_t(65355 - 181 * (255 - i));
    }
    h->device()->SetGammaRamp(kGammaCalibrate, &ramp);
  }
  for (auto _ : state) {
    h->device()->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF204060, 1.0f, 0);
    h->device()->Present(nullptr, nullptr, nullptr, nullptr);
    Finish(h->device());
  }
}

// A full-screen triangle sampling a 256 x 256 texture with additive blending, as a light-shaft or
// cross-fade pass draws: the unit of fill rate the scene spends.
constexpr const char* kVs = R"(#version 330 core
out vec2 uv;
void main() {
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  uv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.5, 1.0);
})";
constexpr const char* kFs = R"(#version 330 core
uniform sampler2D tex;
in vec2 uv;
out vec4 color;
void main() { color = texture(tex, uv) * vec4(0.5); })";

void BM_BlendedFullScreenPasses(benchmark::State& state) {
  const int passes = int(state.range(0));
  auto h = Make(1920, 1080, 1920, 1080);
  if (!h) return state.SkipWithError(testsupport::HeadlessDevice::LastError().c_str());
  auto* device = static_cast<GlDevice*>(h->device());
  const GlFunctions& gl = device->core.gl;
  std::string log;
  const GLuint program = BuildGlslProgram(gl, kVs, kFs, &log);
  if (!program) return state.SkipWithError(log.c_str());
  std::vector<uint8_t> texels(256 * 256 * 4);
  for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i * 7);
  GLuint texture = 0, vao = 0;
  gl.GenTextures(1, &texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.GenVertexArrays(1, &vao);
  for (auto _ : state) {
    device->Clear(0, nullptr, Clear::Target | Clear::ZBuffer, 0xFF204060, 1.0f, 0);
    gl.BindFramebuffer(GL_FRAMEBUFFER, device->core.backBuffer.fbo);
    gl.Viewport(0, 0, 1920, 1080);
    gl.UseProgram(program);
    gl.BindVertexArray(vao);
    gl.ActiveTexture(GL_TEXTURE0);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_ONE, GL_ONE);
    gl.Disable(GL_DEPTH_TEST);
    for (int i = 0; i < passes; ++i) gl.DrawArrays(GL_TRIANGLES, 0, 3);
    gl.Disable(GL_BLEND);
    gl.Finish();
  }
  gl.DeleteTextures(1, &texture);
  gl.DeleteVertexArrays(1, &vao);
  gl.DeleteProgram(program);
}

}  // namespace

BENCHMARK(BM_Clear1080)->UseRealTime()->Unit(benchmark::kMillisecond);
// Back-buffer width, height; 1 = a gamma ramp that is not neutral.
BENCHMARK(BM_ClearAndPresent)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Args({640, 480, 0})
    ->Args({640, 480, 1})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlendedFullScreenPasses)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
