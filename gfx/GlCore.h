// GlCore: the device core's internal operations on the back buffer and the final pass, shared by
// its topic files (GlBackBuffer.cpp, GlPresentPass.cpp, GlDeviceFrame.cpp).
#pragma once

#include "gfx/GlDeviceImpl.h"

namespace gfx {

// Builds the back buffer (and its surfaces on first use) for params; false when GL refuses.
bool CreateBackBuffer(GlDevice& device, const PresentParameters& params);
// Frees the GL objects of the back buffer; the surfaces survive for the next CreateBackBuffer.
void DestroyBackBufferObjects(GlDevice& device);
// Releases the back buffer's surfaces (at device destruction).
void ReleaseBackBufferSurfaces(GlDevice& device);
// Brings the picture into resolveTexture (a blit when multisampled; nothing otherwise).
void ResolveBackBuffer(GlDevice& device);

bool CreatePresentPass(GlDevice& device);
void DestroyPresentPass(GlDevice& device);
// Draws the resolved back buffer, scaled and through the gamma ramp, into framebuffer fbo of
// width x height; flipRows puts the top row into GL row 0 (our framebuffers) instead of the top of
// the window (the default framebuffer).
void RunPresentPass(GlDevice& device, GLuint fbo, uint32_t width, uint32_t height, bool flipRows);

}  // namespace gfx
