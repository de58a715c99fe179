// The offscreen back buffer: what every draw of the back buffer renders into, resolved into a
// single-sample texture that Present and read-back use.
#include "gfx/GlCore.h"
#include "gfx/GlFormats.h"
#include "gfx/GlSurface.h"

namespace gfx {

namespace {
// Leaves fbo bound as both the read and the draw framebuffer, so a caller that cares has to bind
// its own target again afterwards.
bool Complete(const GlFunctions& gl, GLuint fbo) {
  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}
}  // namespace

// Needs a current context, and the old GL objects must already be gone through
// DestroyBackBufferObjects: the names in bb are overwritten here, and any still live would leak.
// On failure after this point no half-built object stays behind.
bool CreateBackBuffer(GlDevice& device, const PresentParameters& p) {
  const GlFunctions& gl = device.core.gl;
  GlBackBuffer& bb = device.core.backBuffer;
  const GLenum colorFormat = GlColorTargetFormat(p.BackBufferFormat);
  const GLenum depthFormat = p.EnableAutoDepthStencil ? GlDepthFormat(p.AutoDepthStencilFormat) : 0;
  // All refusals come before the first change, so a bad format or a zero size leaves bb exactly as
  // it was.
  if (colorFormat == 0 || (p.EnableAutoDepthStencil && depthFormat == 0)) return false;
  if (p.BackBufferWidth == 0 || p.BackBufferHeight == 0) return false;
  // Pairs with the back buffer's surfaces were complete with its old storage.
  device.core.completeTargets.Clear();

  bb.width = p.BackBufferWidth;
  bb.height = p.BackBufferHeight;
  bb.format = p.BackBufferFormat;
  bb.depthFormat = p.EnableAutoDepthStencil ? p.AutoDepthStencilFormat : Format::Unknown;
  // The enum's value is the sample count itself, with 0 standing for single-sampled; the later
  // branches test only samples > 0.
  bb.samples = p.MultiSampleType == MultiSampleType::None ? 0 : uint32_t(p.MultiSampleType);
  const GLsizei w = GLsizei(bb.width), h = GLsizei(bb.height), s = GLsizei(bb.samples);

  gl.GenTextures(1, &bb.resolveTexture);
  gl.BindTexture(GL_TEXTURE_2D, bb.resolveTexture);
  // The null pointer allocates storage without filling it; the format and type arguments describe
  // an upload that does not take place.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GLint(colorFormat), w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.BindTexture(GL_TEXTURE_2D, 0);

  gl.GenFramebuffers(1, &bb.resolveFbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, bb.resolveFbo);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, bb.resolveTexture, 0);

  // With samples, drawing goes to a renderbuffer in a framebuffer of its own and reaches the
  // texture only through ResolveBackBuffer.
  if (bb.samples > 0) {
    gl.GenRenderbuffers(1, &bb.colorBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, bb.colorBuffer);
    gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, s, colorFormat, w, h);
    gl.GenFramebuffers(1, &bb.fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, bb.fbo);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, bb.colorBuffer);
  } else {
    // Both names being equal is the mark of a single-sampled back buffer: ResolveBackBuffer then
    // has nothing to do, and DestroyBackBufferObjects must not delete the name twice.
    bb.fbo = bb.resolveFbo;
  }
  if (depthFormat) {
    gl.GenRenderbuffers(1, &bb.depthBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, bb.depthBuffer);
    // Depth must have the same sample count as colour, or GL reports the framebuffer as
    // incomplete.
    if (bb.samples > 0) {
      gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, s, depthFormat, w, h);
    } else {
      gl.RenderbufferStorage(GL_RENDERBUFFER, depthFormat, w, h);
    }
    // Attaches to whichever framebuffer is bound, which is bb.fbo after either branch above. GL
    // wants a packed depth-stencil format on the combined attachment point.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER,
                               GlDepthHasStencil(bb.depthFormat) ? GL_DEPTH_STENCIL_ATTACHMENT
                                                                 : GL_DEPTH_ATTACHMENT,
                               GL_RENDERBUFFER, bb.depthBuffer);
  }
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  const bool ok = Complete(gl, bb.fbo) && Complete(gl, bb.resolveFbo);
  gl.BindFramebuffer(GL_FRAMEBUFFER, bb.fbo);
  // Storage that could not be allocated shows up in GL's error flag, so the completeness test
  // alone would not be enough.
  if (!ok || gl.GetError() != GL_NO_ERROR) {
    while (gl.GetError() != GL_NO_ERROR) {
    }
    DestroyBackBufferObjects(device);
    return false;
  }

  SurfaceDesc color;
  color.Format = bb.format;
  color.Type = ResourceType::Surface;
  color.Usage = Usage::RenderTarget;
  color.Pool = Pool::Default;
  color.MultiSampleType = p.MultiSampleType;
  color.Width = bb.width;
  color.Height = bb.height;
  // Bytes of one sample per pixel, whatever the multisampling: 640 x 480 at 32 bits gives
  // 1,228,800.
  color.Size = bb.width * bb.height * uint32_t(FormatBits(bb.format) / 8);
  // The surface object outlives the GL storage, so pointers to it stay good across a rebuild;
  // SetSize then gives it the new dimensions.
  if (!bb.colorSurface) {
    bb.colorSurface = new GlSurface(&device, GlSurface::Kind::BackBuffer, color, nullptr, 0, 0);
  }
  static_cast<GlSurface*>(bb.colorSurface)->SetSize(bb.width, bb.height);
  if (depthFormat) {
    SurfaceDesc depth = color;
    depth.Format = bb.depthFormat;
    depth.Usage = Usage::DepthStencil;
    if (!bb.depthSurface) {
      bb.depthSurface = new GlSurface(&device, GlSurface::Kind::AutoDepth, depth, nullptr, 0, 0);
    }
    static_cast<GlSurface*>(bb.depthSurface)->SetSize(bb.width, bb.height);
  } else {
    SafeRelease(bb.depthSurface);
  }
  return true;
}

void DestroyBackBufferObjects(GlDevice& device) {
  const GlFunctions& gl = device.core.gl;
  GlBackBuffer& bb = device.core.backBuffer;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // The single-sampled case shares one name between fbo and resolveFbo, which the next line
  // deletes.
  if (bb.fbo && bb.fbo != bb.resolveFbo) gl.DeleteFramebuffers(1, &bb.fbo);
  if (bb.resolveFbo) gl.DeleteFramebuffers(1, &bb.resolveFbo);
  if (bb.colorBuffer) gl.DeleteRenderbuffers(1, &bb.colorBuffer);
  if (bb.depthBuffer) gl.DeleteRenderbuffers(1, &bb.depthBuffer);
  if (bb.resolveTexture) gl.DeleteTextures(1, &bb.resolveTexture);
  // Zeroed names make a second call harmless, since each delete above is skipped for 0.
  bb.fbo = bb.resolveFbo = bb.colorBuffer = bb.depthBuffer = bb.resolveTexture = 0;
}

void ReleaseBackBufferSurfaces(GlDevice& device) {
  SafeRelease(device.core.backBuffer.colorSurface);
  SafeRelease(device.core.backBuffer.depthSurface);
}

void ResolveBackBuffer(GlDevice& device) {
  const GlFunctions& gl = device.core.gl;
  const GlBackBuffer& bb = device.core.backBuffer;
  if (bb.fbo == bb.resolveFbo) return;
  // A multisampled framebuffer cannot be sampled or read directly: resolve with a blit.
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, bb.fbo);
  gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, bb.resolveFbo);
  // The scissor test would clip the blit. It is not restored here because SetFixedState sets both
  // scissor and colour mask again before every draw.
  gl.Disable(GL_SCISSOR_TEST);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  const GLint w = GLint(bb.width), h = GLint(bb.height);
  // Source and destination rectangles are the same size, as GL demands when the source is
  // multisampled.
  gl.BlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  gl.BindFramebuffer(GL_FRAMEBUFFER, device.pipe.framebuffer);
}

}  // namespace gfx
