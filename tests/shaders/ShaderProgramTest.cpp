/*
 * Feeds vertex shader token streams to the decoder, the encoder and the length measure, and checks
 * the words, counts or refusals that come back. The round trip takes its words from the assembler.
 * The other tests spell their tokens out by hand, so they can hold streams that are cut short or
 * malformed.
 */
#include "gfx/ShaderProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/ShaderAssembler.h"

namespace gfx {
namespace {

using Words = std::vector<uint32_t>;

TEST(ShaderProgram, DecodeThenEncodeGivesTheSameWords) {
  // One line for each kind of encoding: a def, a matrix operation, a write to a0, a relative
  // source with both negate and swizzle, partial write masks, and nop, which has no operands.
  const ShaderAssembly a = AssembleShader(
      "vs.1.1\n"
      "def c90, 1, 2, 3, 4\n"
      "m4x4 oPos, v0, c4\n"
      "mov a0.x, v7.y\n"
      "mad r1.xz, -c[a0.x + 20].wzyx, v3.x, r0\n"
      "nop\n"
      "frc r2.xy, r1\n"
      "logp oT3, -r2.w\n"
      "mov oFog, r1.z\n");
  ASSERT_TRUE(a.ok) << a.message;
  ShaderProgram decoded;
  std::string error;
  ASSERT_TRUE(DecodeShader(a.tokens, decoded, &error)) << error;
  Words again;
  EncodeShader(decoded, again);
  // Comparing whole words catches a modifier, mask or swizzle that decoding dropped, which the
  // field checks below would miss.
  EXPECT_EQ(again, a.tokens);
  EXPECT_EQ(decoded.inputsRead, a.program.inputsRead);
  EXPECT_TRUE(decoded.usesRelative);
  EXPECT_EQ(decoded.defCount, 1);
  EXPECT_EQ(decoded.defs[0].value[3], 4.0f);
}

TEST(ShaderProgram, DecodeSkipsCommentsAndIgnoresWordsAfterTheEnd) {
  // The upper half of 0x0002FFFE gives the comment's length, so the two words after it are
  // skipped, even 0xFFFFFFFF. Then come mov, r0, v0 and the end token.
  const Words tokens = {0xFFFE0101, 0x0002FFFE, 0x12345678, 0xFFFFFFFF, 0x00000001, 0x800F0000,
                        0x90E40000, 0x0000FFFF, 0xDEADBEEF};
  ShaderProgram program;
  ASSERT_TRUE(DecodeShader(tokens, program, nullptr));
  EXPECT_EQ(program.instructionCount, 1);
  // One bit per input register: 1 is bit 0, for v0.
  EXPECT_EQ(program.inputsRead, 1u);
}

TEST(ShaderProgram, DecodeRejectsMalformedStreams) {
  // Version, mov, r0, v0, end is a valid stream, and most cases break it in one place. The
  // relative read of an input writes a0 first, so that the missing write cannot be the reason for
  // the refusal.
  const uint32_t mov = 0x00000001, r0 = 0x800F0000, v0 = 0x90E40000, end = 0x0000FFFF;
  struct Case { const char* what; Words tokens; };
  const Case cases[] = {
      {"empty", {}},
      {"pixel shader version", {0xFFFF0101, end}},
      {"vs_2_0 version", {0xFFFE0200, end}},
      {"no end token", {0xFFFE0101, mov, r0, v0}},
      {"truncated operands", {0xFFFE0101, mov, r0}},
      {"unknown opcode lrp", {0xFFFE0101, 0x00000012, r0, v0, v0, v0, end}},
      {"length field of a later model", {0xFFFE0101, 0x02000001, r0, v0, end}},
      {"parameter without its top bit", {0xFFFE0101, mov, 0x000F0000, v0, end}},
      {"instruction where a parameter belongs", {0xFFFE0101, mov, r0, 0x00000001, end}},
      {"source modifier x2", {0xFFFE0101, mov, r0, 0x97E40000, end}},
      {"saturate on the destination", {0xFFFE0101, mov, 0x801F0000, v0, end}},
      {"empty write mask", {0xFFFE0101, mov, 0x80000000, v0, end}},
      {"write to an input", {0xFFFE0101, mov, 0x900F0000, v0, end}},
      {"temporary r12", {0xFFFE0101, mov, 0x800F000C, v0, end}},
      {"register type 7", {0xFFFE0101, mov, r0, 0xF0E40000, end}},
      {"relative read before a0 is written", {0xFFFE0101, mov, r0, 0xA0E42000, end}},
      {"relative read of an input", {0xFFFE0101, mov, 0xB0010000, v0, mov, r0, 0x90E42000, end}},
      {"comment past the end", {0xFFFE0101, 0x0005FFFE, 0, end}},
      {"def of a temporary", {0xFFFE0101, 0x00000051, 0x800F0000, 0, 0, 0, 0, end}},
      {"truncated def", {0xFFFE0101, 0x00000051, 0xA00F0000, 0, 0}},
      {"constant defined twice",
       {0xFFFE0101, 0x00000051, 0xA00F0001, 0, 0, 0, 0, 0x00000051, 0xA00F0001, 0, 0, 0, 0, end}},
  };
  for (const Case& c : cases) {
    ShaderProgram program;
    std::string error;
    EXPECT_FALSE(DecodeShader(c.tokens, program, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(ShaderProgram, MeasureWalksInstructionsToTheEndToken) {
  // The expected length counts the version and end tokens; 0 means the stream could not be
  // measured.
  struct Case { const char* what; Words tokens; size_t words; };
  const Case cases[] = {
      {"empty body", {0xFFFE0101, 0x0000FFFF, 0xDEADBEEF}, 2},
      // A def whose data word equals the end token, and a comment, are stepped over whole.
      {"def and comment", {0xFFFE0101, 0x00000051, 0xA00F0000, 0x0000FFFF, 0, 0, 0, 0x0001FFFE, 0x0000FFFF,
                           0x00000000, 0x0000FFFF}, 11},
      {"mad", {0xFFFE0101, 0x00000004, 0x800F0000, 0x90E40000, 0x90E40001, 0x90E40002, 0x0000FFFF}, 7},
      {"unknown opcode", {0xFFFE0101, 0x00000012, 0x0000FFFF}, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MeasureShader(c.tokens.data()), c.words) << c.what;
  EXPECT_EQ(MeasureShader(nullptr), 0u);
}

TEST(ShaderProgram, DecodeEnforcesTheSlotLimit) {
  for (int count : {32, 33}) {
    Words tokens = {kShaderVersion11};
    // Each m4x4 takes four instruction slots, so 32 of them fill 128 and pass, while 33 need 132
    // and are refused.
    for (int i = 0; i < count; ++i) tokens.insert(tokens.end(), {0x00000014, 0x800F0001, 0x90E40000, 0xA0E40000});
    tokens.push_back(kShaderEndToken);
    ShaderProgram program;
    EXPECT_EQ(DecodeShader(tokens, program, nullptr), count == 32) << count << " m4x4";
  }
}

}  // namespace
}  // namespace gfx
