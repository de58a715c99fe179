// GlFormats: how the device's formats are held in GL. Shared by the back buffer, render targets and
// depth surfaces, so that a render-target texture and the back buffer of one format are alike.
#pragma once

#include <GL/glcorearb.h>

#include "gfx/Types.h"

namespace gfx {

// Internal format of a colour target of format f; 0 when f is no colour-target format. Formats
// without alpha get GL formats without alpha, so blending reads destination alpha as 1.
constexpr GLenum GlColorTargetFormat(Format f) {
  switch (f) {
    case Format::A8R8G8B8: return GL_RGBA8;
    case Format::X8R8G8B8: case Format::R8G8B8: return GL_RGB8;
    case Format::R5G6B5: case Format::X1R5G5B5: return GL_RGB565;
    case Format::A1R5G5B5: return GL_RGB5_A1;
    case Format::A4R4G4B4: return GL_RGBA4;
    default: return 0;
  }
}

// Internal format of a depth buffer of format f; 0 when f is no depth format.
constexpr GLenum GlDepthFormat(Format f) {
  switch (f) {
    case Format::D16: case Format::D16Lockable: return GL_DEPTH_COMPONENT16;
    case Format::D24X8: return GL_DEPTH_COMPONENT24;
    case Format::D24S8: case Format::D24X4S4: case Format::D15S1: return GL_DEPTH24_STENCIL8;
    case Format::D32: return GL_DEPTH_COMPONENT32F;
    default: return 0;
  }
}

constexpr bool GlDepthHasStencil(Format f) {
  return GlDepthFormat(f) == GL_DEPTH24_STENCIL8;
}

}  // namespace gfx
