// Any words as a vertex declaration: parsed into bindable elements or refused.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/ShaderDeclaration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A tail shorter than one word is dropped, so 7 bytes give one word, and memcpy reads the input
  // whatever its alignment.
  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  gfx::VertexDeclaration d;
  if (!gfx::ParseVertexDeclaration(words, d, nullptr)) {
    if (d.elementCount != 0 || d.constantCount != 0) __builtin_trap();
    return 0;
  }
  uint32_t seen = 0;
  for (int i = 0; i < d.elementCount; ++i) {
    const gfx::VertexElement& e = d.elements[size_t(i)];
    // The range test comes before the shift, so the mask only uses bits 0 to 15.
    if (e.reg >= 16 || e.stream >= 16 || (seen & (1u << e.reg))) __builtin_trap();
    seen |= 1u << e.reg;
  }
  return 0;
}
