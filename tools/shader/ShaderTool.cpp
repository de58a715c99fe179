// glenmoor-shader: lets a world author check a vertex-shader text before it goes into the archive.
//
//   glenmoor-shader asm FILE.vsh    the token stream as hex words, one instruction per line
//   glenmoor-shader glsl FILE.vsh   the GLSL the graphics layer would compile
//
// Exit status: 0 on success, 1 when the text does not assemble (the message names the line on
// standard error), 2 for a bad command line or an unreadable file.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "gfx/ShaderAssembler.h"
#include "gfx/ShaderTranslator.h"

namespace {

int Usage() {
  std::fputs("usage: glenmoor-shader asm|glsl FILE.vsh\n", stderr);
  return 2;
}

// One line per instruction, so a word can be matched with the text that made it.
void PrintTokens(const gfx::ShaderAssembly& assembly) {
  const auto& tokens = assembly.tokens;
  std::printf("%08X\n", tokens.front());
  size_t at = 1;
  while (tokens[at] != gfx::kShaderEndToken) {
    const gfx::ShaderOpInfo* info = gfx::FindShaderOp(uint16_t(tokens[at]));
    size_t words = info->op == gfx::ShaderOp::Nop   ? 1
                   : info->op == gfx::ShaderOp::Def ? 6
                                                    : 2 + info->sourceCount;
    for (size_t i = 0; i < words; ++i) std::printf(i ? " %08X" : "%08X", tokens[at + i]);
    std::printf("\n");
    at += words;
  }
  std::printf("%08X\n", tokens[at]);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return Usage();
  const std::string_view command = argv[1];
  if (command != "asm" && command != "glsl") return Usage();

  std::ifstream file(argv[2], std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "%s: cannot read the file\n", argv[2]);
    return 2;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    std::fprintf(stderr, "%s: cannot read the file\n", argv[2]);
    return 2;
  }

  const gfx::ShaderAssembly assembly = gfx::AssembleShader(text.str());
  if (!assembly.ok) {
    std::fprintf(stderr, "%s: %s\n", argv[2], assembly.message.c_str());
    return 1;
  }
  if (command == "asm") {
    PrintTokens(assembly);
  } else {
    std::fputs(gfx::TranslateShader(assembly.program).c_str(), stdout);
  }
  return 0;
}
