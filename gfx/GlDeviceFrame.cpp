// The device core: creation, the frame, Present, Reset and the simulated loss, gamma, caps and
// read-back.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "gfx/GlContext.h"
#include "gfx/GlCore.h"
#include "gfx/GlDirect3D.h"
#include "gfx/GlSurface.h"
#include "gfx/GlTexture.h"

namespace gfx {

namespace {

constexpr GLenum kUpperLeft = 0x8CA2;   // GL_UPPER_LEFT
constexpr GLenum kZeroToOne = 0x935F;   // GL_ZERO_TO_ONE

// Minimized and hidden windows count alike. TestCooperativeLevel, Present and Reset all treat
// either as a lost device, so hiding the window is enough to start the loss sequence.
bool WindowHidden(SDL_Window* window) {
  return (SDL_GetWindowFlags(window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0;
}

// True when Present will wait for the vertical blank. The default interval asks for it; where the
// driver cannot (GLX on Xvfb) the call fails, and SDL's offscreen driver accepts it but never waits.
bool ApplySwapInterval(const PresentParameters& p) {
  const bool immediate = p.FullScreen_PresentationInterval == PresentInterval::Immediate;
  const bool set = SDL_GL_SetSwapInterval(immediate ? 0 : 1) == 0;
  const char* driver = SDL_GetCurrentVideoDriver();
  // The result is kept in core.presentWaits, from which GetDeviceCaps decides whether to offer the
  // vertical-blank interval.
  return !immediate && set && !(driver != nullptr && std::strcmp(driver, "offscreen") == 0);
}

// Multiplying by 257 repeats the byte in both halves of the 16-bit entry, so the ramp spans the
// full range exactly: 128 gives 32896 (0x8080) and 255 gives 65535. The top byte of entry i is i
// itself.
void LinearRamp(GammaRamp& ramp) {
  for (int i = 0; i < 256; ++i) {
    const auto v = uint16_t(i * 257);
    ramp.red[size_t(i)] = ramp.green[size_t(i)] = ramp.blue[size_t(i)] = v;
  }
}

// The shift picks one byte of a packed colour, with alpha in the top byte: for 0xFF804020 a shift
// of 16 yields 0x80, or 128 / 255, about 0.502.
float Channel(Color c, int shift) { return float((c >> shift) & 0xFF) / 255.0f; }

}  // namespace

// Takes a reference on direct3D that the destructor gives back. Nothing here touches GL, since no
// context exists yet.
GlDevice::GlDevice(GlDirect3D* direct3D, uint32_t adapter, SDL_Window* window, const Caps& caps) {
  core.direct3D = direct3D;
  core.direct3D->AddRef();
  core.adapter = adapter;
  core.window = window;
  core.caps = caps;
  LinearRamp(core.gamma);
}

HResult GlDevice::Create(GlDirect3D* direct3D, uint32_t adapter, SDL_Window* window,
                         const Caps& caps, const PresentParameters& params, GlDevice** out) {
  *out = nullptr;
  auto* device = new GlDevice(direct3D, adapter, window, caps);
  device->core.context = CreateGlContext(window);
  if (!device->core.context || !device->core.gl.Load()) {
    device->Release();
    return D3DERR_NOTAVAILABLE;
  }
  const GlFunctions& gl = device->core.gl;
  if (gl.hasClipControl) {
    gl.ClipControl(kUpperLeft, kZeroToOne);
    device->core.upperLeftClip = true;
  }
  // Direct3D's default is no dithering; GL's is the opposite.
  gl.Disable(GL_DITHER);
  // The texture limit comes from the live context and overwrites what the caller passed in;
  // GetDeviceCaps hands out this copy.
  device->core.caps.MaxTextureWidth = device->core.caps.MaxTextureHeight = uint32_t(gl.maxTextureSize);
  device->core.decodedTextureBytes = DefaultDecodedTextureBytes(gl);
  device->core.sampledOftenBytes = DefaultSampledOftenBytes(gl);
  if (!CreatePresentPass(*device)) {
    device->Release();
    return D3DERR_NOTAVAILABLE;
  }
  if (!CreateBackBuffer(*device, params)) {
    device->Release();
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  // Recorded only once the back buffer exists, because Reset falls back on core.params as a
  // description of something that could be built.
  device->core.params = params;
  device->core.presentWaits = ApplySwapInterval(params);
  PipelineCreate(*device);
  *out = device;
  // The caller's pointer is filled only after every step has succeeded, so each failure path above
  // leaves it null.
  return S_OK;
}

// GL objects can only be deleted while their context is current, so the context is bound first and
// deleted last, after being detached from the window. If creation failed before there was a
// context, only the direct3D reference is left to drop.
GlDevice::~GlDevice() {
  if (core.context) {
    MakeCurrent();
    PipelineDestroy(*this);
    DestroyBackBufferObjects(*this);
    ReleaseBackBufferSurfaces(*this);
    DestroyPresentPass(*this);
    SDL_GL_MakeCurrent(core.window, nullptr);
    SDL_GL_DeleteContext(core.context);
  }
  SafeRelease(core.direct3D);
}

void GlDevice::MakeCurrent() {
  if (SDL_GL_GetCurrentContext() != core.context) SDL_GL_MakeCurrent(core.window, core.context);
}

// Walks the loss sequence one step a call. After ForceDeviceLoss the first call returns
// D3DERR_DEVICELOST and the next, with the window visible, moves Lost to NotReset and returns
// D3DERR_DEVICENOTRESET. That answer repeats until Reset succeeds; this method never returns the
// device to Operational itself.
HResult GlDevice::TestCooperativeLevel() {
  if (core.lossForced) {
    core.lossForced = false;
    core.loss = LossState::Lost;
    return D3DERR_DEVICELOST;
  }
  if (WindowHidden(core.window)) {
    core.loss = LossState::Lost;
    return D3DERR_DEVICELOST;
  }
  if (core.loss == LossState::Lost) core.loss = LossState::NotReset;
  return core.loss == LossState::NotReset ? D3DERR_DEVICENOTRESET : S_OK;
}

// Scenes do not nest: a second BeginScene fails until EndScene, and a successful Reset also closes
// an open scene.
HResult GlDevice::BeginScene() {
  if (core.inScene) return D3DERR_INVALIDCALL;
  MakeCurrent();
  core.inScene = true;
  return S_OK;
}

HResult GlDevice::EndScene() {
  if (!core.inScene) return D3DERR_INVALIDCALL;
  core.inScene = false;
  return S_OK;
}

HResult GlDevice::Clear(uint32_t count, const Rect* rects, uint32_t flags, Color color, float z,
                        uint32_t stencil) {
  if ((count > 0 && !rects) || (flags & ~(Clear::Target | Clear::ZBuffer | Clear::Stencil))) {
    return D3DERR_INVALIDCALL;
  }
  // A depth or stencil clear without a bound depth surface is refused as a whole, before the
  // colour is touched.
  if ((flags & (Clear::ZBuffer | Clear::Stencil)) && !pipe.depthStencil) return D3DERR_INVALIDCALL;
  MakeCurrent();
  const GlFunctions& gl = core.gl;
  gl.BindFramebuffer(GL_FRAMEBUFFER, pipe.framebuffer);
  GLbitfield mask = 0;
  if (flags & Clear::Target) {
    mask |= GL_COLOR_BUFFER_BIT;
    // GL clears obey the write masks, so a mask left by an earlier draw would leave part of the
    // target uncleared. The depth and stencil branches below open their masks for the same reason.
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.ClearColor(Channel(color, 16), Channel(color, 8), Channel(color, 0), Channel(color, 24));
  }
  if (flags & Clear::ZBuffer) {
    mask |= GL_DEPTH_BUFFER_BIT;
    gl.DepthMask(GL_TRUE);
    gl.ClearDepth(std::clamp(z, 0.0f, 1.0f));
  }
  if (flags & Clear::Stencil) {
    mask |= GL_STENCIL_BUFFER_BIT;
    gl.StencilMask(0xFFFFFFFFu);
    gl.ClearStencil(GLint(stencil));
  }
  // Direct3D clears the viewport, or the given rectangles within it. GL row 0 is the top row, so
  // rectangles go to the scissor as they are.
  const Viewport& vp = pipe.viewport;
  // Width and height become exclusive right and bottom edges: a viewport at 100, 50 of 640 x 480
  // gives 100, 50, 740, 530.
  const Rect whole{int32_t(vp.X), int32_t(vp.Y), int32_t(vp.X + vp.Width), int32_t(vp.Y + vp.Height)};
  gl.Enable(GL_SCISSOR_TEST);
  // With no rectangles the loop still runs once, on the whole viewport.
  const uint32_t n = count > 0 ? count : 1;
  for (uint32_t i = 0; i < n; ++i) {
    Rect r = count > 0 ? rects[i] : whole;
    r.left = std::max(r.left, whole.left);
    r.top = std::max(r.top, whole.top);
    r.right = std::min(r.right, whole.right);
    r.bottom = std::min(r.bottom, whole.bottom);
    // A rectangle outside the viewport ends up inverted: with the viewport starting at x 100, one
    // spanning 10 to 50 becomes left 100, right 50. GL rejects a negative scissor size and keeps
    // the previous box, so the clear would land in the wrong place.
    if (r.right <= r.left || r.bottom <= r.top) continue;
    gl.Scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    gl.Clear(mask);
  }
  gl.Disable(GL_SCISSOR_TEST);
  // The framebuffer binding, write masks and scissor test were changed directly here, so whatever
  // the pipeline remembers of GL state no longer holds.
  PipelineForgetGlState(*this);
  return S_OK;
}

HResult GlDevice::Present(const Rect* source, const Rect* dest, void* overrideWindow,
                          const void* dirtyRegion) {
  // Only whole-picture presents to the device's own window are accepted.
  if (source || dest || overrideWindow || dirtyRegion) return D3DERR_INVALIDCALL;
  if (core.inScene) return D3DERR_INVALIDCALL;
  // The loss is sticky: showing the window again does not bring Present back, as the next line
  // refuses both Lost and NotReset until Reset succeeds.
  if (WindowHidden(core.window)) core.loss = LossState::Lost;
  if (core.loss != LossState::Operational) return D3DERR_DEVICELOST;
  MakeCurrent();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(core.window, &w, &h);
  // A drawable without area has nothing to show, so the frame is skipped and still counts as a
  // success.
  if (w <= 0 || h <= 0) return S_OK;
  // Framebuffer 0 is the window's own; ReadPresented runs the same pass into a texture instead.
  RunPresentPass(*this, 0, uint32_t(w), uint32_t(h), false);
  SDL_GL_SwapWindow(core.window);

  // At most one frame in flight: without a real swap (the offscreen driver) or without vsync,
  // llvmpipe would otherwise queue frames without limit.
  const GlFunctions& gl = core.gl;
  // The fence waited on belongs to the previous Present, not to this one, so the CPU can run one
  // frame ahead. The timeout is in nanoseconds: after 5 seconds the wait gives up and the frame
  // goes on. The first Present has no fence to wait for.
  if (core.present.lastFrame) {
    gl.ClientWaitSync(core.present.lastFrame, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
    gl.DeleteSync(core.present.lastFrame);
  }
  core.present.lastFrame = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  return S_OK;
}

HResult GlDevice::Reset(PresentParameters* params) {
  if (!params) return D3DERR_INVALIDCALL;
  // A forced loss must first be reported by TestCooperativeLevel, which clears the flag; until
  // then Reset refuses.
  if (core.lossForced || WindowHidden(core.window)) return D3DERR_DEVICELOST;
  // Defaults are filled into a copy, so the caller's structure and core.params stay as they were
  // on any failure.
  PresentParameters actual = *params;
  if (actual.Windowed) {
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(core.window, &w, &h);
    // A zero size means the window's current size in pixels, with at least 1 so that a collapsed
    // window still gives a valid buffer. Fullscreen parameters are not filled in this way.
    if (actual.BackBufferWidth == 0) actual.BackBufferWidth = uint32_t(std::max(w, 1));
    if (actual.BackBufferHeight == 0) actual.BackBufferHeight = uint32_t(std::max(h, 1));
    if (actual.BackBufferFormat == Format::Unknown) actual.BackBufferFormat = Format::X8R8G8B8;
  }
  if (actual.BackBufferCount == 0) actual.BackBufferCount = 1;
  // Checked before anything is destroyed, so rejected parameters leave the existing back buffer
  // intact.
  if (Failed(core.direct3D->ValidatePresentParameters(core.adapter, actual))) {
    return D3DERR_INVALIDCALL;
  }
  MakeCurrent();
  core.inScene = false;
  // The old buffers go before the new ones are made, so the two sets need not fit in memory
  // together. Surface references are not dropped here, unlike in the destructor.
  DestroyBackBufferObjects(*this);
  if (!CreateBackBuffer(*this, actual)) {
    // Keep a usable device: rebuild what was there, and let the caller try again.
    CreateBackBuffer(*this, core.params);
    // core.params and core.loss are unchanged on this path, so a device that was waiting for a
    // reset is still waiting.
    PipelineReset(*this);
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  core.params = actual;
  *params = actual;
  core.presentWaits = ApplySwapInterval(actual);
  PipelineReset(*this);
  core.loss = LossState::Operational;
  return S_OK;
}

// Takes effect at the next TestCooperativeLevel. Present does not look at this flag and goes on
// working until then.
void GlDevice::ForceDeviceLoss() { core.lossForced = true; }

void GlDevice::Finish() {
  MakeCurrent();
  core.gl.Finish();
}

// The ramp is only stored and marked as changed; a null ramp leaves the current one in force.
void GlDevice::SetGammaRamp(uint32_t, const GammaRamp* ramp) {
  if (!ramp) return;
  core.gamma = *ramp;
  core.gammaDirty = true;
}

void GlDevice::GetGammaRamp(GammaRamp* ramp) {
  if (ramp) *ramp = core.gamma;
}

HResult GlDevice::GetDeviceCaps(Caps* caps) {
  if (!caps) return D3DERR_INVALIDCALL;
  *caps = core.caps;
  // A present that cannot wait for the vertical blank offers no interval but the immediate one.
  if (!core.presentWaits) caps->PresentationIntervals &= ~PresentIntervalCaps::One;
  return S_OK;
}

HResult GlDevice::GetDisplayMode(DisplayMode* mode) {
  if (!mode) return D3DERR_INVALIDCALL;
  // Windowed, the display mode is the adapter's; fullscreen, it is described by the back buffer.
  if (core.params.Windowed) return core.direct3D->GetAdapterDisplayMode(core.adapter, mode);
  *mode = DisplayMode{core.backBuffer.width, core.backBuffer.height,
                      core.params.FullScreen_RefreshRateInHz, core.backBuffer.format};
  return S_OK;
}

HResult GlDevice::GetDirect3D(Direct3D** direct3D) {
  if (!direct3D) return D3DERR_INVALIDCALL;
  *direct3D = core.direct3D;
  // The caller receives its own reference and must release it, as with GetBackBuffer.
  core.direct3D->AddRef();
  return S_OK;
}

HResult GlDevice::GetCreationPresentParameters(PresentParameters* params) {
  if (!params) return D3DERR_INVALIDCALL;
  *params = core.params;
  return S_OK;
}

HResult GlDevice::GetBackBuffer(uint32_t index, Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // There is a single reachable back buffer, index 0, whatever BackBufferCount says.
  if (index != 0 || !core.backBuffer.colorSurface) return D3DERR_INVALIDCALL;
  *surface = core.backBuffer.colorSurface;
  (*surface)->AddRef();
  return S_OK;
}

HResult GlDevice::ReadBackBuffer(uint8_t* rgba, size_t capacity, uint32_t* width,
                                 uint32_t* height) {
  const GlBackBuffer& bb = core.backBuffer;
  // The size is written before the capacity check, so a call with a null rgba learns how much to
  // allocate: 640 x 480 needs 1,228,800 bytes. ReadPresented works the same way.
  if (width) *width = bb.width;
  if (height) *height = bb.height;
  if (!rgba || capacity < size_t(bb.width) * bb.height * 4) return D3DERR_MOREDATA;
  MakeCurrent();
  const GlFunctions& gl = core.gl;
  // The read below comes from the single-sample framebuffer, so the picture must be resolved into
  // it first.
  ResolveBackBuffer(*this);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, bb.resolveFbo);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, GLsizei(bb.width), GLsizei(bb.height), GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  gl.BindFramebuffer(GL_FRAMEBUFFER, pipe.framebuffer);
  PipelineForgetGlState(*this);
  return gl.GetError() == GL_NO_ERROR ? S_OK : E_FAIL;
}

// Draws the final pass again into a texture of the window's size and reads that, without swapping
// or reading the window itself.
HResult GlDevice::ReadPresented(uint8_t* rgba, size_t capacity, uint32_t* width,
                                uint32_t* height) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(core.window, &w, &h);
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (width) *width = uint32_t(w);
  if (height) *height = uint32_t(h);
  if (!rgba || capacity < size_t(w) * size_t(h) * 4) return D3DERR_MOREDATA;
  MakeCurrent();
  const GlFunctions& gl = core.gl;
  GlPresentPass& pass = core.present;
  // The read target is kept between calls and rebuilt only when the drawable changes size. The
  // stored size starts at 0 x 0 and w and h are at least 1, so the first call always builds it.
  if (pass.readWidth != uint32_t(w) || pass.readHeight != uint32_t(h)) {
    if (pass.readFbo) gl.DeleteFramebuffers(1, &pass.readFbo);
    if (pass.readTexture) gl.DeleteTextures(1, &pass.readTexture);
    gl.GenTextures(1, &pass.readTexture);
    gl.BindTexture(GL_TEXTURE_2D, pass.readTexture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The texture has one level; GL's default maximum level would make it incomplete under the
    // default mipmapping filter.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    gl.GenFramebuffers(1, &pass.readFbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, pass.readFbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, pass.readTexture, 0);
    pass.readWidth = uint32_t(w);
    pass.readHeight = uint32_t(h);
  }
  RunPresentPass(*this, pass.readFbo, uint32_t(w), uint32_t(h), true);
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, pass.readFbo);
  gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  gl.BindFramebuffer(GL_FRAMEBUFFER, pipe.framebuffer);
  PipelineForgetGlState(*this);
  return gl.GetError() == GL_NO_ERROR ? S_OK : E_FAIL;
}

}  // namespace gfx
