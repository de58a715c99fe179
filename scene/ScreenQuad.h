// ScreenQuad: the 4-vertex pre-transformed quads of the full-viewport passes (the light shafts, the
// cut transition): all corners at depth 0.99 with rhw 0.5, opaque white, texture corners (0, 1),
// (0, 0), (1, 1), (1, 0) in strip order. The corners' positions are written at each draw.
#pragma once

namespace media {
struct DeviceResources;
}  // namespace media

namespace scene {

// Writes the quad into a 4-vertex pool buffer; false when the slot has no buffer to write.
bool FillStillQuad(media::DeviceResources& pools, int slot);

}  // namespace scene
