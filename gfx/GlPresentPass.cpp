// The final pass of Present: the resolved back buffer stretched over the window and looked up in
// the gamma ramp. The display's own gamma is never touched, so nothing outlives the program.
#include <cstdio>
#include <string>

#include "gfx/GlCore.h"
#include "gfx/GlslBuild.h"

namespace gfx {

namespace {

constexpr const char* kVertexSource = R"(#version 330 core
void main() {
  // One triangle that covers the whole target.
  vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// rect: the target's size (xy) and whether the picture's top row goes to GL row 0 (z = 1) or to
// the top of the window (z = 0). Texture coordinates come from the fragment's position, so the
// pass does not depend on the clip-space conventions the pipeline has set.
constexpr const char* kFragmentSource = R"(#version 330 core
uniform sampler2D source;
uniform sampler2D gamma;
uniform vec3 rect;
out vec4 color;
void main() {
  vec2 uv = gl_FragCoord.xy / rect.xy;
  if (rect.z < 0.5) uv.y = 1.0 - uv.y;
  vec3 c = texture(source, uv).rgb;
  ivec3 i = ivec3(clamp(c, 0.0, 1.0) * 255.0 + 0.5);
  color = vec4(texelFetch(gamma, ivec2(i.r, 0), 0).r,
               texelFetch(gamma, ivec2(i.g, 0), 0).g,
               texelFetch(gamma, ivec2(i.b, 0), 0).b, 1.0);
}
)";

void UploadGamma(GlDevice& device) {
  const GlFunctions& gl = device.core.gl;
  const GammaRamp& ramp = device.core.gamma;
  // A display's lookup takes the top byte of each 16-bit entry; so do we, so that the linear
  // ramp 256 * i gives back every value unchanged.
  uint8_t texels[256 * 4];
  for (int i = 0; i < 256; ++i) {
    texels[i * 4 + 0] = uint8_t(ramp.red[size_t(i)] >> 8);
    texels[i * 4 + 1] = uint8_t(ramp.green[size_t(i)] >> 8);
    texels[i * 4 + 2] = uint8_t(ramp.blue[size_t(i)] >> 8);
    texels[i * 4 + 3] = 255;
  }
  gl.BindTexture(GL_TEXTURE_2D, device.core.present.gammaTexture);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 256, 1, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  device.core.gammaDirty = false;
}

}  // namespace

bool CreatePresentPass(GlDevice& device) {
  const GlFunctions& gl = device.core.gl;
  GlPresentPass& pass = device.core.present;
  std::string log;
  pass.program = BuildGlslProgram(gl, kVertexSource, kFragmentSource, &log);
  if (!pass.program) {
    std::fprintf(stderr, "glenmoor: present shader: %s\n", log.c_str());
    return false;
  }
  pass.sourceLocation = gl.GetUniformLocation(pass.program, "source");
  pass.gammaLocation = gl.GetUniformLocation(pass.program, "gamma");
  pass.rectLocation = gl.GetUniformLocation(pass.program, "rect");
  gl.GenVertexArrays(1, &pass.vao);

  gl.GenTextures(1, &pass.gammaTexture);
  gl.BindTexture(GL_TEXTURE_2D, pass.gammaTexture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  device.core.gammaDirty = true;
  return gl.GetError() == GL_NO_ERROR;
}

void DestroyPresentPass(GlDevice& device) {
  const GlFunctions& gl = device.core.gl;
  GlPresentPass& pass = device.core.present;
  if (pass.program) gl.DeleteProgram(pass.program);
  if (pass.vao) gl.DeleteVertexArrays(1, &pass.vao);
  if (pass.gammaTexture) gl.DeleteTextures(1, &pass.gammaTexture);
  if (pass.readFbo) gl.DeleteFramebuffers(1, &pass.readFbo);
  if (pass.readTexture) gl.DeleteTextures(1, &pass.readTexture);
  if (pass.lastFrame) gl.DeleteSync(pass.lastFrame);
  pass = GlPresentPass{};
}

bool RampIsIdentity(const GammaRamp& ramp) {
  for (int i = 0; i < 256; ++i) {
    const size_t k = size_t(i);
    if ((ramp.red[k] >> 8) != i || (ramp.green[k] >> 8) != i || (ramp.blue[k] >> 8) != i) return false;
  }
  return true;
}

void RunPresentPass(GlDevice& device, GLuint fbo, uint32_t width, uint32_t height, bool flipRows) {
  const GlFunctions& gl = device.core.gl;
  GlPresentPass& pass = device.core.present;
  ResolveBackBuffer(device);
  if (device.core.gammaDirty) {
    UploadGamma(device);
    pass.identityGamma = RampIsIdentity(device.core.gamma);
  }

  const GlBackBuffer& bb = device.core.backBuffer;
  if (pass.identityGamma) {
    // Without a ramp to apply, a blit does the same job at a fraction of a shader pass's cost on
    // the software rasteriser (the usual case: the neutral gamma setting).
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, bb.resolveFbo);
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    const bool same = width == bb.width && height == bb.height;
    const GLint w = GLint(width), h = GLint(height);
    gl.BlitFramebuffer(0, 0, GLint(bb.width), GLint(bb.height), 0, flipRows ? 0 : h, w,
                       flipRows ? h : 0, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    gl.BindFramebuffer(GL_FRAMEBUFFER, device.pipe.framebuffer);
    PipelineForgetGlState(device);
    return;
  }

  gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
  gl.Viewport(0, 0, GLsizei(width), GLsizei(height));
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_STENCIL_TEST);
  gl.Disable(GL_BLEND);
  gl.Disable(GL_CULL_FACE);
  gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  gl.PolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  gl.UseProgram(pass.program);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindSampler(1, 0);
  gl.BindTexture(GL_TEXTURE_2D, pass.gammaTexture);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindSampler(0, 0);
  gl.BindTexture(GL_TEXTURE_2D, device.core.backBuffer.resolveTexture);
  gl.Uniform1i(pass.sourceLocation, 0);
  gl.Uniform1i(pass.gammaLocation, 1);
  const float rect[3] = {float(width), float(height), flipRows ? 1.0f : 0.0f};
  gl.Uniform3fv(pass.rectLocation, 1, rect);
  gl.BindVertexArray(pass.vao);
  gl.DrawArrays(GL_TRIANGLES, 0, 3);
  gl.BindVertexArray(0);
  gl.UseProgram(0);
  gl.BindFramebuffer(GL_FRAMEBUFFER, device.pipe.framebuffer);
  PipelineForgetGlState(device);
}

}  // namespace gfx
