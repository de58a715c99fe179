// ShaderAssembler: vs.1.1 (and vs.1.0) assembly text to the standard vertex-shader token stream.
//
// The text is the world's data, so anything may arrive: every fault (unknown instruction, bad
// register, mask or swizzle, wrong operand count, more than 128 instruction slots with macros
// counted by their expansion, stray bytes) ends the assembly with a message naming the line, in the
// form "line N: reason". Work and memory are bounded by the text's length and the slot limit.
//
// Language: one instruction per line; `;` and `//` comments; the version line (`vs.1.1`, `vs.1.0`,
// or the `vs_1_1` spelling) before any instruction; mnemonics and register names in any case;
// `c[a0.x + n]` relative constants; `def cN, f0, f1, f2, f3` constants, which are kept in the stream
// as def tokens (see ShaderProgram.h). Nothing here touches a device.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/ShaderProgram.h"

namespace gfx {

struct ShaderAssembly {
  bool ok = false;
  std::vector<uint32_t> tokens;  // version ... end, empty on failure
  ShaderProgram program;         // the same program unpacked
  int errorLine = 0;             // 1-based, 0 when ok
  std::string message;           // "line N: reason", empty when ok
};

ShaderAssembly AssembleShader(std::string_view text);

}  // namespace gfx
