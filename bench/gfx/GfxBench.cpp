// Benchmarks of the graphics layer, each against a reference measured in the same run:
//   Draws/Layer vs Draws/RawGl: one frame of state changes and small draws through the device, and
//     the same draws as hand-written GL calls on the same program and vertex array;
//     allocs_per_frame counts C++ allocations during the layer's frames (after the first, which
//     compiles its programs).
//   TextureFromJpeg vs JpegDecodeOnly: 512 x 512 JPEG files made into textures with full mip chains,
//     beside libjpeg's bare decode of the same files.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>

#include "bench/CountingNew.h"
#include "gfx/D3dxTexture.h"
#include "gfx/GlBuffers.h"
#include "gfx/GlDeviceImpl.h"
#include "gfx/GlTexture.h"
#include "tests/gfx/ImageFiles.h"
#include "tests/support/HeadlessDevice.h"

namespace {

using namespace gfx;

struct Vertex {
  float x, y, z, rhw;
  Color color;
  float u, v;
};
constexpr uint32_t kFvf = Fvf::XyzRhw | Fvf::Diffuse | Fvf::Tex1;
constexpr int kDrawsPerFrame = 200;

// One device, two textures and a buffer of 1-pixel quads, shared by both draw benchmarks.
struct DrawScene {
  std::unique_ptr<testsupport::HeadlessDevice> headless;
  Device* device = nullptr;
  GlDevice* gl = nullptr;
  Texture* textures[2] = {};
  VertexBuffer* quads = nullptr;

  bool Open() {
    headless = testsupport::HeadlessDevice::Create({.width = 64, .height = 64});
    if (!headless) return false;
    device = headless->device();
    gl = static_cast<GlDevice*>(device);
    for (int i = 0; i < 2; ++i) {
      const std::vector<uint8_t> file = testing::MakeTga(16, 16, 32, false, true, testing::Pattern(16, 16));
      if (Failed(CreateTextureFromFileInMemoryEx(device, file.data(), uint32_t(file.size()), 0, 0, 1, 0,
                                                 Format::Unknown, Pool::Managed, kDefault, kDefault, 0, nullptr,
                                                 nullptr, &textures[i])))
        return false;
    }
    std::vector<Vertex> v;
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      const float x = float(i % 60), y = float(i / 60);
      v.push_back({x, y + 1, 0.5f, 1, 0xFFFFFFFF, 0, 1});
      v.push_back({x, y, 0.5f, 1, 0xFFFFFFFF, 0, 0});
      v.push_back({x + 1, y + 1, 0.5f, 1, 0xFFFFFFFF, 1, 1});
      v.push_back({x + 1, y, 0.5f, 1, 0xFFFFFFFF, 1, 0});
    }
    if (Failed(device->CreateVertexBuffer(uint32_t(v.size() * sizeof(Vertex)), 0, kFvf, Pool::Managed, &quads)))
      return false;
    uint8_t* p = nullptr;
    quads->Lock(0, 0, &p, 0);
    std::memcpy(p, v.data(), v.size() * sizeof(Vertex));
    quads->Unlock();
    return true;
  }

  // A frame as the scene's passes make them: per draw a texture, blending switched on and off, a
  // blend factor and the alpha test changed, and a draw of two triangles.
  void LayerFrame() {
    device->BeginScene();
    device->SetVertexShader(kFvf);
    device->SetStreamSource(0, quads, sizeof(Vertex));
    device->SetRenderState(RenderState::Lighting, kFalse);
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      device->SetTexture(0, textures[i & 1]);
      device->SetRenderState(RenderState::AlphaBlendEnable, (i & 2) ? kTrue : kFalse);
      device->SetRenderState(RenderState::DestBlend, (i & 4) ? Blend::One : Blend::InvSrcAlpha);
      device->SetRenderState(RenderState::AlphaTestEnable, (i & 8) ? kTrue : kFalse);
      device->DrawPrimitive(PrimitiveType::TriangleStrip, uint32_t(i) * 4, 2);
    }
    device->EndScene();
    gl->core.gl.Finish();
  }

  // The same draws written directly against GL: the layer's own program for each alpha-test state,
  // the same vertex array, the state changes each draw needs, and the draw.
  GlProgram* programs[2] = {};
  void PrepareRaw() {
    FixedFunctionKey k;
    k.fvf = kFvf;
    k.stages[0] = {TextureOp::Modulate, TextureArg::Texture, TextureArg::Current, TextureOp::SelectArg1,
                   TextureArg::Texture, TextureArg::Current, 0, 1};
    for (int t = 0; t < 2; ++t) {
      k.alphaFunc = t ? uint8_t(Cmp::Always) : 0;
      programs[t] = gl->pipe.programs.Find(gl->core.gl, k, {});
    }
  }
  void RawFrame() {
    const GlFunctions& g = gl->core.gl;
    g.BindFramebuffer(GL_DRAW_FRAMEBUFFER, gl->pipe.framebuffer);
    g.Viewport(0, 0, 64, 64);
    g.BindVertexArray(gl->pipe.vao);
    g.BindBuffer(GL_ARRAY_BUFFER, static_cast<GlVertexBuffer*>(quads)->name());
    g.EnableVertexAttribArray(0);
    g.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    g.EnableVertexAttribArray(2);
    g.VertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    g.EnableVertexAttribArray(4);
    g.VertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(20));
    g.ActiveTexture(GL_TEXTURE0);
    for (int i = 0; i < kDrawsPerFrame; ++i) {
      g.UseProgram(programs[(i & 8) ? 1 : 0]->program);
      g.BindTexture(GL_TEXTURE_2D, static_cast<GlTexture*>(textures[i & 1])->name());
      if (i & 2) g.Enable(GL_BLEND); else g.Disable(GL_BLEND);
      g.BlendFunc(GL_SRC_ALPHA, (i & 4) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
      g.DrawArrays(GL_TRIANGLE_STRIP, i * 4, 4);
    }
    g.Finish();
  }
};

DrawScene& Scene() {
  static DrawScene scene;
  static const bool opened = scene.Open();
  if (!opened) std::abort();
  return scene;
}

void LayerDraws(benchmark::State& state) {
  DrawScene& s = Scene();
  s.LayerFrame();  // compiles the programs this frame needs
  uint64_t allocs = 0, frames = 0;
  for (auto _ : state) {
    const uint64_t before = benchsupport::allocations.load();
    s.LayerFrame();
    allocs += benchsupport::allocations.load() - before;
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(allocs) / double(frames);
  state.counters["draws"] = benchmark::Counter(double(frames) * kDrawsPerFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(LayerDraws)->Name("Draws/Layer")->Unit(benchmark::kMicrosecond);

void RawGlDraws(benchmark::State& state) {
  DrawScene& s = Scene();
  s.LayerFrame();
  s.PrepareRaw();
  for (auto _ : state) s.RawFrame();
  state.counters["draws"] =
      benchmark::Counter(double(state.iterations()) * kDrawsPerFrame, benchmark::Counter::kIsRate);
}
BENCHMARK(RawGlDraws)->Name("Draws/RawGl")->Unit(benchmark::kMicrosecond);

// Eight different 512 x 512 JPEGs of photographic-like content (smooth gradients with detail).
const std::vector<std::vector<uint8_t>>& Jpegs() {
  static const std::vector<std::vector<uint8_t>> files = [] {
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < 8; ++k) {
      std::vector<uint8_t> px(512 * 512 * 4);
      for (uint32_t y = 0; y < 512; ++y)
        for (uint32_t x = 0; x < 512; ++x) {
          uint8_t* p = &px[(size_t(y) * 512 + x) * 4];
          p[0] = uint8_t(x / 2 + k * 9);
          p[1] = uint8_t((y + x * k) / 3 + ((x * 7 + y * 13) % 17));
          p[2] = uint8_t(255 - y / 2);
          p[3] = 255;
        }
      out.push_back(testing::MakeJpeg(512, 512, px, 90));
    }
    return out;
  }();
  return files;
}

void TextureFromJpeg(benchmark::State& state) {
  DrawScene& s = Scene();
  const auto& files = Jpegs();
  size_t i = 0;
  for (auto _ : state) {
    const auto& f = files[i++ % files.size()];
    Texture* t = nullptr;
    if (Failed(CreateTextureFromFileInMemoryEx(s.device, f.data(), uint32_t(f.size()), 0, 0, 0, 0,
                                               Format::Unknown, Pool::Managed, kDefault, kDefault, 0,
                                               nullptr, nullptr, &t)))
      state.SkipWithError("texture creation failed");
    if (t) t->Release();
  }
  s.gl->core.gl.Finish();
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(TextureFromJpeg)->Unit(benchmark::kMillisecond);

void TextureFromJpegDxt5(benchmark::State& state) {
  DrawScene& s = Scene();
  const auto& files = Jpegs();
  size_t i = 0;
  for (auto _ : state) {
    const auto& f = files[i++ % files.size()];
    Texture* t = nullptr;
    if (Failed(CreateTextureFromFileInMemoryEx(s.device, f.data(), uint32_t(f.size()), 0, 0, 0, 0, Format::DXT5,
                                               Pool::Managed, kDefault, kDefault, 0, nullptr, nullptr, &t)))
      state.SkipWithError("texture creation failed");
    if (t) t->Release();
  }
  s.gl->core.gl.Finish();
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(TextureFromJpegDxt5)->Unit(benchmark::kMillisecond);

void JpegDecodeOnly(benchmark::State& state) {
  const auto& files = Jpegs();
  std::vector<uint8_t> rgb(512 * 512 * 3);
  size_t i = 0;
  for (auto _ : state) {
    const auto& f = files[i++ % files.size()];
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    jpeg_mem_src(&c, f.data(), static_cast<unsigned long>(f.size()));
    jpeg_read_header(&c, TRUE);
    jpeg_start_decompress(&c);
    while (c.output_scanline < c.output_height) {
      JSAMPROW row = rgb.data() + size_t(c.output_scanline) * c.output_width * 3;
      jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    jpeg_destroy_decompress(&c);
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(JpegDecodeOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
