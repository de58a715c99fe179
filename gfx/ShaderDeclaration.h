// ShaderDeclaration: the vertex declaration a shader is created with, from its Direct3D-8-style tokens
// to a plain list of what to bind.
//
// Tokens (type in bits 29-31): NOP 0; STREAM 1 (stream number in bits 0-3) starts a stream's layout
// at byte 0; STREAMDATA 2 either loads input register vN (bits 0-4) with a data type (bits 16-19) at
// the running offset, or (bit 28) skips 4 x n bytes (n in bits 16-19); CONSTMEM 4 (first register in
// bits 0-6, count in bits 25-28, then 4 x count float words) sets constant registers; EXT 5 (count in
// bits 24-28) is followed by count opaque words and ignored; END is 0xFFFFFFFF. Tessellator tokens
// are refused: nothing here can run them.
//
// Each element says: from `stream` at byte `offset` of a vertex, load `type` into v`reg`. The
// stride of a stream is what SetStreamSource gives, not the sum of the sizes. Registers the
// declaration does not load read as (0, 0, 0, 1).
//
// Reads no word past the end token. Plain data, no allocation (except a failure's message).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace gfx {

enum class VertexElementType : uint8_t {
  Float1 = 0,    // (x, 0, 0, 1)
  Float2 = 1,    // (x, y, 0, 1)
  Float3 = 2,    // (x, y, z, 1)
  Float4 = 3,    // (x, y, z, w)
  Color = 4,     // ARGB word (bytes B, G, R, A in memory) as (R, G, B, A) / 255
  UByte4 = 5,    // four bytes in memory order as x, y, z, w, not normalised
  Short2 = 6,    // (x, y, 0, 1) from signed 16-bit
  Short4 = 7,    // (x, y, z, w) from signed 16-bit
};

// Bytes one element of the type takes in the stream.
int VertexElementSize(VertexElementType type);

constexpr uint32_t kDeclarationEnd = 0xFFFFFFFFu;
constexpr uint32_t kDeclarationNop = 0;
constexpr uint32_t DeclarationStream(uint32_t stream) { return 0x20000000u | stream; }
constexpr uint32_t DeclarationRegister(uint32_t reg, VertexElementType type) {
  return 0x40000000u | uint32_t(type) << 16 | reg;
}
constexpr uint32_t DeclarationSkip(uint32_t words) { return 0x50000000u | words << 16; }
constexpr uint32_t DeclarationConstants(uint32_t reg, uint32_t count) { return 0x80000000u | count << 25 | reg; }

// A declaration never needs more words than this; a longer one is refused.
constexpr size_t kMaxDeclarationWords = 4096;

struct VertexElement {
  uint8_t stream = 0;
  uint16_t offset = 0;  // bytes from the start of the vertex
  uint8_t reg = 0;      // input register vN
  VertexElementType type = VertexElementType::Float4;
};

struct DeclarationConstant {
  uint8_t reg = 0;
  std::array<float, 4> value{};
};

struct VertexDeclaration {
  int elementCount = 0;  // each input register loaded at most once
  std::array<VertexElement, 16> elements;
  int constantCount = 0;  // in token order; a later one overrides an earlier one of the same register
  std::array<DeclarationConstant, 96> constants;
};

// Parses tokens up to and including the end token. On failure returns false, says why in *error
// (when given) and leaves `out` empty.
bool ParseVertexDeclaration(std::span<const uint32_t> tokens, VertexDeclaration& out, std::string* error);

// The same for a declaration handed over as a bare pointer, as CreateVertexShader receives it: read
// word by word up to the end token, at most kMaxDeclarationWords.
bool ParseVertexDeclaration(const uint32_t* tokens, VertexDeclaration& out, std::string* error);

}  // namespace gfx
