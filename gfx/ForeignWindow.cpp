// Drawing into a window another program owns.
#include <SDL.h>

#include "gfx/Direct3D.h"

namespace gfx {

SDL_Window* AdoptForeignWindow(uint64_t nativeWindow) {
  if (nativeWindow == 0) return nullptr;
  // SDL treats a foreign window as GL-capable only when told; the window's own visual is then
  // used for the context, so it must not be changed behind the owner's back.
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  SDL_Window* window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(uintptr_t(nativeWindow)));
  return window;
}

}  // namespace gfx
