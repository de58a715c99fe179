#include "gfx/GlContext.h"

#include <algorithm>

namespace gfx {

SDL_GLContext CreateGlContext(SDL_Window* window) {
  // The default framebuffer only ever receives the final pass, so it needs neither depth nor
  // multisampling; all rendering happens in our own framebuffers.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  const int versions[][2] = {{4, 5}, {3, 3}};
  for (const auto& v : versions) {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, v[0]);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, v[1]);
    if (SDL_GLContext context = SDL_GL_CreateContext(window)) {
      if (SDL_GL_MakeCurrent(window, context) == 0) return context;
      SDL_GL_DeleteContext(context);
    }
  }
  return nullptr;
}

std::vector<MultiSampleType> SupportedSampleCounts(const GlFunctions& gl) {
  std::vector<MultiSampleType> types;
  if (gl.hasInternalformatQuery) {
    GLint count = 0;
    gl.GetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_NUM_SAMPLE_COUNTS, 1, &count);
    std::vector<GLint> samples(size_t(std::max(count, 0)));
    if (count > 0) {
      gl.GetInternalformativ(GL_RENDERBUFFER, GL_RGBA8, GL_SAMPLES, count, samples.data());
    }
    for (GLint s : samples) {
      if (s >= 2 && s <= 16) types.push_back(MultiSampleType(s));
    }
  } else {
    // Without the query, GL promises every power of two up to GL_MAX_SAMPLES.
    for (int s = 2; s <= std::min(gl.maxSamples, 16); s *= 2) types.push_back(MultiSampleType(s));
  }
  std::sort(types.begin(), types.end());
  types.erase(std::unique(types.begin(), types.end()), types.end());
  return types;
}

}  // namespace gfx
