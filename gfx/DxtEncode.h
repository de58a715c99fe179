// DxtEncode: 32-bit images compressed to S3TC blocks (DXT1, DXT3, DXT5) on the CPU, and DXT1 blocks
// decoded back to the texels the GL driver samples from them (for textures the device holds decoded).
//
// The texture creator compresses on its loader threads what the GL driver would otherwise compress
// on the one thread that owns the context. Pure functions of their input: no GL, no state, safe on
// any number of threads at once; the caller owns both buffers and nothing is allocated.
//
// Colour endpoints come from the block's principal axis and are refined once by least squares, the
// indices are the nearest of the decoded palette. DXT1 blocks with a pixel of alpha below 128 use the
// three-colour mode with the fourth index transparent; every other colour block uses the four-colour
// mode (first endpoint greater than the second), so an opaque image encoded as DXT1 decodes to
// exactly the colours of the same image encoded as DXT3 or DXT5.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx {

enum class DxtKind : uint8_t { Dxt1, Dxt3, Dxt5 };

constexpr size_t DxtBlockBytes(DxtKind kind) { return kind == DxtKind::Dxt1 ? 8 : 16; }

// Bytes of one level of width x height pixels (partial blocks at the edges count whole).
constexpr size_t DxtLevelBytes(DxtKind kind, uint32_t width, uint32_t height) {
  return size_t((width + 3) / 4) * ((height + 3) / 4) * DxtBlockBytes(kind);
}

// bgra: width * height * 4 bytes (B, G, R, A, rows top first); out: DxtLevelBytes(kind, width,
// height) bytes, blocks left to right, top to bottom. Edge blocks repeat the image's last row and
// column.
void EncodeDxt(DxtKind kind, const uint8_t* bgra, uint32_t width, uint32_t height, uint8_t* out);

// DXT1 blocks decoded to the texels the software rasteriser samples from them (B, G, R, A bytes, rows
// top first): its thirds between the endpoints are v0 + floor(85 (v1 - v0) / 256) and v0 +
// floor(170 (v1 - v0) / 256), not the exact thirds. False, with bgra left unspecified, when a block is
// in the three-colour mode and uses its halfway entry, whose rounding the rasteriser does not keep
// the same on every processor.
bool DecodeDxt1AsSampled(const uint8_t* blocks, uint32_t width, uint32_t height, uint8_t* bgra);

// True when every pixel's alpha is 255 (an image whose alpha no format could lose).
bool AllOpaque(const uint8_t* bgra, size_t pixels);

}  // namespace gfx
