#include "platform/Bitmap.h"

#include <SDL.h>

#include <cstring>

namespace platform {

bool DecodeBitmap(std::span<const uint8_t> bmp, Bitmap* out) {
  *out = {};
  if (bmp.empty()) return false;
  SDL_RWops* rw = SDL_RWFromConstMem(bmp.data(), int(bmp.size()));
  if (rw == nullptr) return false;
  SDL_Surface* loaded = SDL_LoadBMP_RW(rw, 1);
  if (loaded == nullptr) return false;
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (rgb == nullptr) return false;
  out->width = rgb->w;
  out->height = rgb->h;
  out->rgb.resize(size_t(rgb->w) * size_t(rgb->h) * 3);
  for (int y = 0; y < rgb->h; ++y)
    std::memcpy(out->rgb.data() + size_t(y) * size_t(rgb->w) * 3,
                static_cast<const uint8_t*>(rgb->pixels) + size_t(y) * size_t(rgb->pitch), size_t(rgb->w) * 3);
  SDL_FreeSurface(rgb);
  return true;
}

}  // namespace platform
