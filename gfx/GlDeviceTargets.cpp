// Render targets and depth surfaces of the GL device.
//
// The back buffer with its own depth buffer draws through the back buffer's framebuffer; every other
// combination (a texture level, a depth surface of its own, or the back buffer with a foreign depth
// surface) is assembled in the pipeline's render framebuffer.
#include "gfx/GlDeviceImpl.h"
#include "gfx/GlSurface.h"
#include "gfx/GlTexture.h"

namespace gfx {
namespace {

// Chooses the attachment point in SetRenderTarget, so it must name the same formats that
// DepthInternalFormat maps to GL_DEPTH24_STENCIL8. A format missing here would be attached for
// depth only and lose its stencil.
bool HasStencil(Format f) { return f == Format::D24S8 || f == Format::D24X4S4 || f == Format::D15S1; }

// Zero means the format is no depth format, which CreateDepthStencilSurface refuses. D24X4S4 and
// D15S1 are held in a format with more stencil bits than they name.
GLenum DepthInternalFormat(Format f) {
  switch (f) {
    case Format::D16: case Format::D16Lockable: return GL_DEPTH_COMPONENT16;
    case Format::D24X8: return GL_DEPTH_COMPONENT24;
    case Format::D32: return GL_DEPTH_COMPONENT32;
    case Format::D24S8: case Format::D24X4S4: case Format::D15S1: return GL_DEPTH24_STENCIL8;
    default: return 0;
  }
}

}  // namespace

HResult GlDevice::GetRenderTarget(Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = pipe.renderTarget;
  // The caller receives a reference of its own and must release it; the pipeline keeps the one it
  // already holds.
  if (*surface) (*surface)->AddRef();
  return *surface ? S_OK : D3DERR_NOTFOUND;
}

HResult GlDevice::GetDepthStencilSurface(Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = pipe.depthStencil;
  if (*surface) (*surface)->AddRef();
  return *surface ? S_OK : D3DERR_NOTFOUND;
}

HResult GlDevice::SetRenderTarget(Surface* color, Surface* depth) {
  // A null colour keeps the current target, while a null depth is taken literally and leaves no
  // depth surface bound.
  auto* c = static_cast<GlSurface*>(color ? color : pipe.renderTarget);
  auto* d = static_cast<GlSurface*>(depth);
  if (!c) return D3DERR_INVALIDCALL;
  const bool colorIsBack = c->kind() == GlSurface::Kind::BackBuffer;
  GlTexture* texture = nullptr;
  if (!colorIsBack) {
    if (c->kind() != GlSurface::Kind::TextureLevel) return D3DERR_INVALIDCALL;
    texture = static_cast<GlTexture*>(c->texture());
    // A texture level can be drawn to only if its texture was created with render-target usage.
    if (!texture || !(texture->usage() & Usage::RenderTarget)) return D3DERR_INVALIDCALL;
  }
  if (d && d->kind() != GlSurface::Kind::AutoDepth && d->kind() != GlSurface::Kind::DepthStencil)
    return D3DERR_INVALIDCALL;

  const GlFunctions& gl = core.gl;
  const GlBackBuffer& bb = core.backBuffer;
  GLuint framebuffer = bb.fbo;
  // No depth surface also counts as the back buffer's own, so the back buffer with a null depth
  // still draws through bb.fbo and needs no assembly below.
  const bool ownDepth = !d || d->kind() == GlSurface::Kind::AutoDepth;
  if (!colorIsBack || !ownDepth) {
    MakeCurrent();
    framebuffer = pipe.targetFramebuffer;
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    if (texture) {
      gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name(),
                              GLint(c->level()));
    } else if (bb.colorBuffer) {
      gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
      // A back buffer with a colour renderbuffer is attached through it; otherwise its colour
      // lives in resolveTexture, which is attached instead.
      gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, bb.colorBuffer);
    } else {
      gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bb.resolveTexture, 0);
    }
    GLuint depthBuffer = 0;
    Format depthFormat = Format::Unknown;
    if (d && d->kind() == GlSurface::Kind::DepthStencil) {
      depthBuffer = d->renderbuffer();
      depthFormat = d->desc().Format;
    } else if (d) {
      depthBuffer = bb.depthBuffer;
      depthFormat = bb.depthFormat;
    }
    // The framebuffer is reused from call to call. Both depth and stencil are detached first,
    // because attaching a depth-only buffer replaces just the depth point and would leave the
    // previous surface's stencil behind. With no depth surface, depthBuffer is 0 and the next call
    // attaches nothing.
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, HasStencil(depthFormat) ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                               GL_RENDERBUFFER, depthBuffer);
    GlCompleteTargets& complete = core.completeTargets;
    // A pair of surfaces once found complete skips the status query on later switches. Pairs are
    // added only after passing it, so a refused pair is checked again next time.
    const bool known = complete.Known(c, d);
    const GLenum status = known ? GLenum(GL_FRAMEBUFFER_COMPLETE) : gl.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, pipe.framebuffer);
    // A depth surface that cannot go with this colour target (another sample count) is refused.
    if (status != GL_FRAMEBUFFER_COMPLETE) return D3DERR_INVALIDCALL;
    if (!known) complete.Add(c, d);
  }

  // The new references are taken before the old ones are released, because c or d may be the
  // surface already bound, as when colour is null. Releasing first could destroy it while it is
  // still needed.
  c->AddRef();
  if (d) d->AddRef();
  SafeRelease(pipe.renderTarget);
  SafeRelease(pipe.depthStencil);
  pipe.renderTarget = c;
  pipe.depthStencil = d;
  pipe.framebuffer = framebuffer;
  const SurfaceDesc& desc = c->desc();
  // A new target resets the viewport to its full size and turns the scissor off. For a texture
  // level the size is that of the level's own description.
  pipe.viewport = Viewport{0, 0, colorIsBack ? bb.width : desc.Width, colorIsBack ? bb.height : desc.Height,
                           0.0f, 1.0f};
  pipe.scissorOn = false;
  ++pipe.serial;
  return S_OK;
}

HResult GlDevice::CreateDepthStencilSurface(uint32_t width, uint32_t height, Format format,
                                            MultiSampleType multiSample, Surface** surface) {
  if (!surface) return D3DERR_INVALIDCALL;
  *surface = nullptr;
  // The forced failure comes before the other arguments are checked, so even a call with a bad
  // format uses up one count and returns failResult.
  if (pipe.failCreations > 0) {
    --pipe.failCreations;
    return pipe.failResult;
  }
  const GLenum internal = DepthInternalFormat(format);
  if (internal == 0 || width == 0 || height == 0) return D3DERR_INVALIDCALL;
  const GlFunctions& gl = core.gl;
  if (width > uint32_t(gl.maxTextureSize) || height > uint32_t(gl.maxTextureSize)) return D3DERR_INVALIDCALL;
  // The enum's numeric value is used as the sample count; None becomes 0, which selects the
  // single-sample storage call below.
  const GLsizei samples = multiSample == MultiSampleType::None ? 0 : GLsizei(multiSample);
  if (samples > gl.maxSamples) return D3DERR_INVALIDCALL;
  MakeCurrent();
  // Errors left by earlier calls would be taken for this creation's (a bounded drain: a lost context
  // may report forever).
  for (int i = 0; i < 16 && gl.GetError() != GL_NO_ERROR; ++i) {
  }
  GLuint rb = 0;
  gl.GenRenderbuffers(1, &rb);
  gl.BindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples) gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, GLsizei(width), GLsizei(height));
  else gl.RenderbufferStorage(GL_RENDERBUFFER, internal, GLsizei(width), GLsizei(height));
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  // Storage allocation reports failure only through the error flag, so it is read before the
  // surface is made. On failure no surface owns the renderbuffer yet, and it has to be deleted
  // here.
  const GLenum error = gl.GetError();
  if (error != GL_NO_ERROR) {
    gl.DeleteRenderbuffers(1, &rb);
    return error == GL_OUT_OF_MEMORY ? D3DERR_OUTOFVIDEOMEMORY : D3DERR_INVALIDCALL;
  }
  // The description keeps the format the caller asked for, not the GL one; SetRenderTarget later
  // reads it to choose between the depth and the depth-stencil attachment.
  SurfaceDesc desc;
  desc.Format = format;
  desc.Type = ResourceType::Surface;
  desc.Usage = Usage::DepthStencil;
  desc.Pool = Pool::Default;
  desc.MultiSampleType = multiSample;
  desc.Width = width;
  desc.Height = height;
  *surface = new GlSurface(this, GlSurface::Kind::DepthStencil, desc, nullptr, 0, rb);
  return S_OK;
}

}  // namespace gfx
