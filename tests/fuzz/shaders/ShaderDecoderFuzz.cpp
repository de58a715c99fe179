// Any words as a shader stream, the way a device is handed one: decoded or refused, never more.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/ShaderInterpreter.h"
#include "gfx/ShaderProgram.h"
#include "gfx/ShaderTranslator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint32_t> words(size / 4);
  if (!words.empty()) std::memcpy(words.data(), data, words.size() * 4);
  gfx::ShaderProgram program;
  if (!gfx::DecodeShader(words, program, nullptr)) return 0;
  std::vector<uint32_t> again;
  gfx::EncodeShader(program, again);
  gfx::ShaderProgram second;
  if (!gfx::DecodeShader(again, second, nullptr)) __builtin_trap();
  if (gfx::TranslateShader(program).empty()) __builtin_trap();
  gfx::ShaderInputs inputs{};
  gfx::ShaderConstants constants{};
  gfx::ShaderOutputs outputs;
  gfx::RunShader(program, inputs, constants, outputs);
  return 0;
}
