// GlContext: making the GL context the graphics layer draws with, and the facts of a context that
// the adapter description needs.
//
// A core-profile context of GL 4.5, or 3.3 where 4.5 cannot be had. The window must be a GL window
// (SDL_WINDOW_OPENGL, or adopted with AdoptForeignWindow). The context is left current on the window.
#pragma once

#include <SDL.h>

#include <vector>

#include "gfx/GlFunctions.h"
#include "gfx/Types.h"

namespace gfx {

SDL_GLContext CreateGlContext(SDL_Window* window);

// Multisample types (above None) a colour renderbuffer of the context supports, ascending.
std::vector<MultiSampleType> SupportedSampleCounts(const GlFunctions& gl);

}  // namespace gfx
