// GlDeviceImpl: the GL device behind gfx::Device, and the state its topic files share.
//
// One class, its methods defined by topic, one file a topic:
//   GlDeviceFrame.cpp      creation, frame, Present, Reset, loss, gamma, caps, read-back
//   GlBackBuffer.cpp       the offscreen back buffer and its surfaces
//   GlPresentPass.cpp      the final pass: scaling and gamma lookup to the window
//   GlDeviceState.cpp      render, texture-stage, transform, light, material, viewport
//   GlDeviceResources.cpp  textures, vertex and index buffers
//   GlDeviceTargets.cpp    render targets and depth surfaces
//   GlDeviceDraw.cpp       streams, indices and draws
//   GlDeviceShaders.cpp    vertex shaders and constants
// The first three work on the context, window and back buffer, held in `core`; the rest on what a draw
// sees, held in `pipe` (gfx/GlPipelineState.h).
// Helpers of a topic are free functions in that topic's own internal header, taking GlDevice&.
//
// The context is made current on the device's window whenever the device is created or reset;
// the program has one device and one thread, so nothing else makes another context current.
#pragma once

#include <SDL.h>

#include <array>
#include <vector>

#include "gfx/Device.h"
#include "gfx/GlFunctions.h"
#include "gfx/GlPipelineState.h"

namespace gfx {

class GlDirect3D;

// The back buffer: what draws render into. Rows top first (GL row 0 is the picture's top row).
struct GlBackBuffer {
  uint32_t width = 0;
  uint32_t height = 0;
  Format format = Format::Unknown;
  Format depthFormat = Format::Unknown;  // Unknown: no automatic depth buffer
  uint32_t samples = 0;                  // 0: single-sampled
  GLuint fbo = 0;            // what draws render into (multisampled when samples > 0)
  GLuint colorBuffer = 0;    // renderbuffer when multisampled, else 0
  GLuint depthBuffer = 0;    // renderbuffer, 0 without automatic depth
  GLuint resolveFbo = 0;     // single-sample framebuffer of resolveTexture
  GLuint resolveTexture = 0; // the picture sampled by Present (the colour target when samples == 0)
  Surface* colorSurface = nullptr;  // the device's reference to the back buffer's surface
  Surface* depthSurface = nullptr;  // and to the automatic depth surface (null without)
};

// The final pass of Present.
struct GlPresentPass {
  GLuint program = 0;
  GLuint vao = 0;
  GLuint gammaTexture = 0;    // 256 x 1 RGBA8: the top byte of each ramp entry
  GLint sourceLocation = -1;  // uniform locations
  GLint gammaLocation = -1;
  GLint rectLocation = -1;
  GLint flipLocation = -1;
  GLuint readFbo = 0;         // for ReadPresented
  GLuint readTexture = 0;
  uint32_t readWidth = 0, readHeight = 0;
  GLsync lastFrame = nullptr; // fence of the previous frame: at most one frame in flight
  bool identityGamma = true;  // the ramp changes nothing: Present blits instead of a shader pass
};

enum class LossState { Operational, Lost, NotReset };

class GlSurface;

// Colour and depth surfaces found complete together in the render framebuffer. Asking GL returns a
// result, so with the driver's submission thread the question waits for every call queued before it;
// the scene sets the same few pairs every frame, so each pair is asked once. A surface that goes, and
// the back buffer when it is rebuilt, take their pairs with them (an address can come back as
// another surface).
struct GlCompleteTargets {
  struct Pair {
    const GlSurface* color = nullptr;
    const GlSurface* depth = nullptr;
  };
  std::array<Pair, 8> pairs{};
  size_t next = 0;  // the slot a new pair takes when all are used

  bool Known(const GlSurface* color, const GlSurface* depth) const {
    for (const Pair& p : pairs)
      if (p.color == color && p.depth == depth && color != nullptr) return true;
    return false;
  }
  void Add(const GlSurface* color, const GlSurface* depth) {
    pairs[next] = Pair{color, depth};
    next = (next + 1) % pairs.size();
  }
  void Forget(const GlSurface* surface) {
    for (Pair& p : pairs)
      if (p.color == surface || p.depth == surface) p = Pair{};
  }
  void Clear() { pairs.fill(Pair{}); }
};

struct GlDeviceCore {
  GlDirect3D* direct3D = nullptr;  // one reference
  uint32_t adapter = 0;
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  GlFunctions gl;
  // True when glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE) is in force; otherwise vertex programs
  // must flip clip y and remap z from 0..1 to -1..1 themselves. Either way GL row 0 is the top row.
  bool upperLeftClip = false;
  Caps caps;
  PresentParameters params;          // as last created or reset
  GlBackBuffer backBuffer;
  GlPresentPass present;
  GammaRamp gamma;
  bool gammaDirty = true;
  LossState loss = LossState::Operational;
  bool lossForced = false;
  bool inScene = false;
  // Present waits for the vertical blank (the swap interval took effect on a real display).
  bool presentWaits = false;
  // What whole-buffer discard locks of vertex and index buffers write into (gfx/GlBuffers.h): as
  // large as the largest buffer made. A second such lock while one holds it takes the ordinary way.
  std::vector<uint8_t> bufferStaging;
  bool bufferStagingInUse = false;
  GlCompleteTargets completeTargets;
  // DXT1 textures made from blocks whose 32-bit texels, mip levels included, take at most this many
  // bytes are held decoded (gfx/GlTexture.h); 0 holds none. Set from the driver when the device is
  // made (DefaultDecodedTextureBytes); a test may change it before it makes its textures.
  size_t decodedTextureBytes = 0;
  // Larger DXT1 textures that their creator says are sampled over much of every frame (terrain
  // layers) are held decoded too, while all of them together take at most this many bytes
  // (DefaultSampledOftenBytes); sampledOftenHeld counts what they take so far.
  size_t sampledOftenBytes = 0;
  size_t sampledOftenHeld = 0;
};

class GlDevice final : public RefCounted<Device> {
 public:
  // Use GlDevice::Create; the constructor only records its arguments.
  GlDevice(GlDirect3D* direct3D, uint32_t adapter, SDL_Window* window, const Caps& caps);
  // Makes the context and the back buffer; on failure the device is released and null returned.
  static HResult Create(GlDirect3D* direct3D, uint32_t adapter, SDL_Window* window, const Caps& caps,
                        const PresentParameters& params, GlDevice** device);

  HResult TestCooperativeLevel() override;
  HResult BeginScene() override;
  HResult EndScene() override;
  HResult Clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z,
                uint32_t stencil) override;
  HResult Present(const Rect* source, const Rect* dest, void* overrideWindow,
                  const void* dirtyRegion) override;
  HResult Reset(PresentParameters* params) override;

  HResult SetRenderState(RenderState state, uint32_t value) override;
  HResult GetRenderState(RenderState state, uint32_t* value) override;
  HResult SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
  HResult GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) override;
  HResult SetTransform(TransformState state, const Matrix* matrix) override;
  HResult GetTransform(TransformState state, Matrix* matrix) override;
  HResult SetMaterial(const Material* material) override;
  HResult GetMaterial(Material* material) override;
  HResult SetLight(uint32_t index, const Light* light) override;
  HResult GetLight(uint32_t index, Light* light) override;
  HResult LightEnable(uint32_t index, int32_t enable) override;
  HResult GetLightEnable(uint32_t index, int32_t* enable) override;
  HResult SetViewport(const Viewport* viewport) override;
  HResult GetViewport(Viewport* viewport) override;
  HResult SetScissorRect(const Rect* rect) override;

  HResult GetBackBuffer(uint32_t index, Surface** surface) override;
  HResult GetRenderTarget(Surface** surface) override;
  HResult GetDepthStencilSurface(Surface** surface) override;
  HResult SetRenderTarget(Surface* color, Surface* depth) override;
  HResult CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                    MultiSampleType multiSample, Surface** surface) override;

  HResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                        Format format, Pool pool, Texture** texture) override;
  HResult SetTexture(uint32_t stage, Texture* texture) override;
  HResult GetTexture(uint32_t stage, Texture** texture) override;

  HResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, Pool pool,
                             VertexBuffer** buffer) override;
  HResult CreateIndexBuffer(uint32_t length, uint32_t usage, Format format, Pool pool,
                            IndexBuffer** buffer) override;
  HResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
  HResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override;
  HResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
  HResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                               uint32_t startIndex, uint32_t primitiveCount) override;
  HResult DrawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                          uint32_t stride) override;

  HResult CreateVertexShader(const uint32_t* declaration, const uint32_t* function, uint32_t* handle,
                             uint32_t usage) override;
  HResult SetVertexShader(uint32_t handleOrFvf) override;
  HResult GetVertexShader(uint32_t* handleOrFvf) override;
  HResult DeleteVertexShader(uint32_t handle) override;
  HResult SetVertexShaderConstant(uint32_t reg, const void* data, uint32_t count) override;
  HResult GetVertexShaderConstant(uint32_t reg, void* data, uint32_t count) override;

  void SetGammaRamp(uint32_t flags, const GammaRamp* ramp) override;
  void GetGammaRamp(GammaRamp* ramp) override;
  HResult GetDeviceCaps(Caps* caps) override;
  HResult GetDisplayMode(DisplayMode* mode) override;
  HResult GetDirect3D(Direct3D** direct3D) override;
  HResult GetCreationPresentParameters(PresentParameters* params) override;

  HResult ReadBackBuffer(uint8_t* rgba, size_t capacity, uint32_t* width, uint32_t* height) override;
  HResult ReadPresented(uint8_t* rgba, size_t capacity, uint32_t* width, uint32_t* height) override;
  void ForceDeviceLoss() override;
  void Finish() override;

  // Makes the device's context current (cheap when it already is).
  void MakeCurrent();

  GlDeviceCore core;
  GlPipelineState pipe;

 private:
  ~GlDevice() override;
};

}  // namespace gfx
