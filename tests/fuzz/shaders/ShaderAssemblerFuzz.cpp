// Any text: the assembler either fails with a line number or yields a stream the decoder accepts
// and re-encodes word for word, which the translator and the interpreter then run.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gfx/ShaderAssembler.h"
#include "gfx/ShaderInterpreter.h"
#include "gfx/ShaderTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const gfx::ShaderAssembly a = gfx::AssembleShader(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!a.ok) {
    if (a.errorLine < 1 || a.message.empty() || !a.tokens.empty()) __builtin_trap();
    return 0;
  }
  gfx::ShaderProgram decoded;
  if (!gfx::DecodeShader(a.tokens, decoded, nullptr)) __builtin_trap();
  std::vector<uint32_t> again;
  gfx::EncodeShader(decoded, again);
  if (again != a.tokens) __builtin_trap();
  if (gfx::TranslateShader(decoded).empty()) __builtin_trap();
  gfx::ShaderInputs inputs{};
  gfx::ShaderConstants constants{};
  gfx::ShaderOutputs outputs;
  gfx::RunShader(decoded, inputs, constants, outputs);
  return 0;
}
