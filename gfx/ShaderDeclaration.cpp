/*
 * Walks a vertex declaration word by word, choosing the action from the top three bits of each
 * token. A stream token sets the current stream and restarts the byte offset; the data tokens
 * after it record an element at that offset or skip bytes, then move it on. Constant and extension
 * tokens also consume the words behind them. Faults go through Fail, which empties the output, so
 * callers get a complete declaration or none. The pointer form wraps its words in a span and uses
 * the same walk.
 */
#include "gfx/ShaderDeclaration.h"

#include <bit>
#include <cstdio>

namespace gfx {
namespace {

constexpr uint32_t kTypeNop = 0;
constexpr uint32_t kTypeStream = 1;
constexpr uint32_t kTypeStreamData = 2;
constexpr uint32_t kTypeTessellator = 3;
constexpr uint32_t kTypeConstMem = 4;
constexpr uint32_t kTypeExt = 5;
constexpr uint32_t kTypeEnd = 7;
// The same bit has two meanings, depending on whether the token is stream data or a stream.
constexpr uint32_t kDataSkipBit = 1u << 28;
constexpr uint32_t kTessellatorStreamBit = 1u << 28;
constexpr int kInputCount = 16;
constexpr int kConstCount = 96;

// The word number counts from 0 and names the token at fault, not its payload. A missing end token
// is reported at the position just past the last word.
bool Fail(std::string* error, VertexDeclaration& out, const char* text, size_t word) {
  out = VertexDeclaration{};
  if (error) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "declaration word %zu: %s", word, text);
    *error = buffer;
  }
  return false;
}

}  // namespace

int VertexElementSize(VertexElementType type) {
  switch (type) {
    case VertexElementType::Float1: return 4;
    case VertexElementType::Float2: return 8;
    case VertexElementType::Float3: return 12;
    case VertexElementType::Float4: return 16;
    case VertexElementType::Color: return 4;
    case VertexElementType::UByte4: return 4;
    case VertexElementType::Short2: return 4;
    case VertexElementType::Short4: return 8;
  }
  // Reached only by a value outside the enum.
  return 0;
}

bool ParseVertexDeclaration(std::span<const uint32_t> tokens, VertexDeclaration& out, std::string* error) {
  out = VertexDeclaration{};
  // Cutting the list is enough to refuse one that is too long: if the end token is not among the
  // words kept, the walk runs out and reports it missing.
  if (tokens.size() > kMaxDeclarationWords) tokens = tokens.first(kMaxDeclarationWords);
  int stream = -1;
  uint32_t offset = 0;
  uint32_t streamsSeen = 0;
  uint32_t registersLoaded = 0;
  size_t at = 0;
  while (true) {
    if (at >= tokens.size()) return Fail(error, out, "no end token", at);
    const uint32_t word = tokens[at];
    // The whole word is compared, so a token with type 7 but other bits cleared, such as
    // 0xE0000000, goes on to the switch and is refused.
    if (word == kDeclarationEnd) return true;
    // Keeps the token's own position for messages, while at already points to its payload or the
    // next token.
    const size_t start = at++;
    switch (word >> 29) {
      case kTypeNop:
        if (word != kDeclarationNop) return Fail(error, out, "bad nop token", start);
        break;
      case kTypeStream: {
        if (word & kTessellatorStreamBit) return Fail(error, out, "tessellator streams are not supported", start);
        if (word & 0x0FFFFFF0u) return Fail(error, out, "bad stream token", start);
        stream = int(word & 0xF);
        if (streamsSeen & (1u << stream)) return Fail(error, out, "stream declared twice", start);
        streamsSeen |= 1u << stream;
        offset = 0;
        break;
      }
      case kTypeStreamData: {
        if (stream < 0) return Fail(error, out, "stream data before any stream", start);
        if (word & kDataSkipBit) {
          if (word & 0x0FF0FFFFu) return Fail(error, out, "bad skip token", start);
          // The count is in 32-bit words, so 3 moves the offset on by 12 bytes and the largest
          // skip is 60.
          offset += 4 * ((word >> 16) & 0xF);
        } else {
          if (word & 0x0FF0FFE0u) return Fail(error, out, "bad register token", start);
          const uint32_t reg = word & 0x1F;
          const uint32_t type = (word >> 16) & 0xF;
          if (reg >= kInputCount) return Fail(error, out, "input register out of range (v0-v15)", start);
          // Must come before the cast to the enum below, since the field can hold values up to 15.
          if (type > uint32_t(VertexElementType::Short4)) return Fail(error, out, "unknown data type", start);
          if (registersLoaded & (1u << reg)) return Fail(error, out, "input register loaded twice", start);
          registersLoaded |= 1u << reg;
          // Registers are below 16 and none loads twice, so the 16 elements cannot overflow.
          VertexElement& e = out.elements[size_t(out.elementCount++)];
          e.stream = uint8_t(stream);
          e.offset = uint16_t(offset);
          e.reg = uint8_t(reg);
          e.type = VertexElementType(type);
          // For 0x40020000 followed by 0x40040005, v0 takes a Float3 at offset 0 and v5 a Color at
          // 12, leaving the offset at 16.
          offset += uint32_t(VertexElementSize(e.type));
        }
        // Tested after each advance, so the next element's offset fits its 16-bit field.
        if (offset > 0xFFFF) return Fail(error, out, "vertex larger than 65535 bytes", start);
        break;
      }
      case kTypeTessellator: return Fail(error, out, "tessellator tokens are not supported", start);
      case kTypeConstMem: {
        const uint32_t first = word & 0x7F;
        const uint32_t count = (word >> 25) & 0xF;
        if (word & 0x01FFFF80u) return Fail(error, out, "bad constant token", start);
        // Four constants from c92 end at c95 and pass; four from c93 would reach c96 and are
        // refused.
        if (first + count > kConstCount) return Fail(error, out, "constants past c95", start);
        // at never exceeds the size here, so the subtraction cannot wrap.
        if (tokens.size() - at < size_t(count) * 4) return Fail(error, out, "constant data runs past the end", start);
        for (uint32_t i = 0; i < count; ++i) {
          // At most 96 distinct registers, but a declaration may set one again; keep the table bounded.
          if (out.constantCount == int(out.constants.size())) return Fail(error, out, "too many constants", start);
          DeclarationConstant& c = out.constants[size_t(out.constantCount++)];
          c.reg = uint8_t(first + i);
          // The words already hold float bit patterns, so they are reinterpreted, not converted.
          for (float& f : c.value) f = std::bit_cast<float>(tokens[at++]);
        }
        break;
      }
      case kTypeExt: {
        const size_t count = (word >> 24) & 0x1F;
        if (tokens.size() - at < count) return Fail(error, out, "extension data runs past the end", start);
        // The payload is stepped over unread; otherwise its words would be taken for tokens.
        at += count;
        break;
      }
      case kTypeEnd:
      default: return Fail(error, out, "unknown token", start);
    }
  }
}

bool ParseVertexDeclaration(const uint32_t* tokens, VertexDeclaration& out, std::string* error) {
  if (!tokens) {
    out = VertexDeclaration{};
    if (error) *error = "no declaration";
    return false;
  }
  // The parse reads words in order and stops at the end token, so no word past it is touched.
  return ParseVertexDeclaration(std::span<const uint32_t>(tokens, kMaxDeclarationWords), out, error);
}

}  // namespace gfx
