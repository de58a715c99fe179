/*
 * Feeds shader text to AssembleShader and checks what comes back: the token words on success, or
 * the failing line and its message on refusal. Most tests walk a table of cases, so a new rule is
 * usually covered by adding a row. Successful rows compare exact 32-bit words, first for single
 * instructions cut out by Body and then for whole programs. Failing rows must give no tokens, the
 * right line number and a telling phrase in the message. The last test looks instead at the
 * program summary, meaning the inputs read, relative addressing and the instruction count.
 */
#include "gfx/ShaderAssembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gfx {
namespace {

using Words = std::vector<uint32_t>;

// The words of one instruction, between the version and the end token.
Words Body(const ShaderAssembly& a) {
  // A failed assembly has no tokens, and stepping past the first and before the last would then
  // form an invalid range. With exactly two tokens the result is empty as well.
  if (a.tokens.size() < 2) return {};
  return Words(a.tokens.begin() + 1, a.tokens.end() - 1);
}

// Each row wraps one snippet in a vs.1.1 program and compares only the words between the version
// and the end token.
TEST(ShaderAssembler, EncodesInstructionsAsTheTokenFormatSays) {
  // Words worked out by hand: instruction = opcode; destination = 0x80000000 | type << 28 |
  // mask << 16 | number; source = 0x80000000 | type << 28 | negate << 24 | swizzle << 16 |
  // relative << 13 | number. Types: r 0, v 1, c 2, a0 3, oPos/oFog/oPts 4, oD 5, oT 6.
  struct Case { const char* line; Words words; };
  // Swizzles hold two bits per component with x lowest, so xyzw is 0xE4, wzyx is 0x1B and a single
  // .y is 0x55. In "sub r11.w, c95, r1.y" the destination is 0x80000000 | 8 << 16 | 11 =
  // 0x8008000B, and c95 is 0xA0000000 | 0xE4 << 16 | 0x5F = 0xA0E4005F. For c[2 + a0.x + 12].y the
  // literals sum to 14 and the relative bit adds 0x2000, giving 0xA055200E.
  const Case cases[] = {
      {"nop", {0x00000000}},
      {"mov oPos, c0", {0x00000001, 0xC00F0000, 0xA0E40000}},
      {"mov oT5, c0", {0x00000001, 0xE00F0005, 0xA0E40000}},
      {"mov oD1, c0", {0x00000001, 0xD00F0001, 0xA0E40000}},
      {"mov oFog, c0.x", {0x00000001, 0xC00F0001, 0xA0000000}},
      {"mov oPts, c0.x", {0x00000001, 0xC00F0002, 0xA0000000}},
      {"add r0, v0, v1", {0x00000002, 0x800F0000, 0x90E40000, 0x90E40001}},
      {"sub r11.w, c95, r1.y", {0x00000003, 0x8008000B, 0xA0E4005F, 0x80550001}},
      {"mad r0.xy, v1, c2.x, -r1", {0x00000004, 0x80030000, 0x90E40001, 0xA0000002, 0x81E40001}},
      {"mul r2.yz, v15.zw, c3.wzyx", {0x00000005, 0x80060002, 0x90FE000F, 0xA01B0003}},
      {"rcp r1.x, r0.w", {0x00000006, 0x80010001, 0x80FF0000}},
      {"rsq r0, v0.x", {0x00000007, 0x800F0000, 0x90000000}},
      {"dp3 r3.z, v3, c20", {0x00000008, 0x80040003, 0x90E40003, 0xA0E40014}},
      {"dp4 r0.xw, r1.wzyx, r2.xxww", {0x00000009, 0x80090000, 0x801B0001, 0x80F00002}},
      {"min r0, r1.yxwz, -c7", {0x0000000A, 0x800F0000, 0x80B10001, 0xA1E40007}},
      {"max r0, r1, c7.rgba", {0x0000000B, 0x800F0000, 0x80E40001, 0xA0E40007}},
      {"slt r1, v0.z, c0", {0x0000000C, 0x800F0001, 0x90AA0000, 0xA0E40000}},
      {"sge r1.xyz, v0, c0.y", {0x0000000D, 0x80070001, 0x90E40000, 0xA0550000}},
      {"exp r5, -r4.z", {0x0000000E, 0x800F0005, 0x81AA0004}},
      {"log r5.w, r4.w", {0x0000000F, 0x80080005, 0x80FF0004}},
      {"lit oD0, r2", {0x00000010, 0xD00F0000, 0x80E40002}},
      {"dst r0, r1, r2", {0x00000011, 0x800F0000, 0x80E40001, 0x80E40002}},
      {"frc r0.xy, r1", {0x00000013, 0x80030000, 0x80E40001}},
      {"m4x4 oPos, v0, c4", {0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40004}},
      {"m4x3 r0.xyz, v0, c8", {0x00000015, 0x80070000, 0x90E40000, 0xA0E40008}},
      {"m3x4 r0, v3, c12", {0x00000016, 0x800F0000, 0x90E40003, 0xA0E4000C}},
      {"m3x3 r1.xyz, v3, c12", {0x00000017, 0x80070001, 0x90E40003, 0xA0E4000C}},
      {"m3x2 oT1.xy, r0, c16", {0x00000018, 0xE0030001, 0x80E40000, 0xA0E40010}},
      {"expp r0, c0.x", {0x0000004E, 0x800F0000, 0xA0000000}},
      {"logp r0.z, -v2.y", {0x0000004F, 0x80040000, 0x91550002}},
      {"mov oD0, v5", {0x00000001, 0xD00F0000, 0x90E40005}},
      {"mov oT0.xy, v7", {0x00000001, 0xE0030000, 0x90E40007}},
      {"mov a0.x, r1.x", {0x00000001, 0xB0010000, 0x80000001}},
      // Index sums: every literal adds, a0.x sets the relative bit.
      {"mov a0.x, v0\nmov r0, c0[a0.x]", {0x00000001, 0xB0010000, 0x90E40000, 0x00000001, 0x800F0000, 0xA0E42000}},
      {"mov a0.x, v0\nmov r0, c1[a0.x + 2]", {0x00000001, 0xB0010000, 0x90E40000, 0x00000001, 0x800F0000, 0xA0E42003}},
      {"mov a0.x, v0\nmov r0, c[2 + a0.x + 12].y", {0x00000001, 0xB0010000, 0x90E40000, 0x00000001, 0x800F0000, 0xA055200E}},
      {"mov r0, c[2 + 10 + 12]", {0x00000001, 0x800F0000, 0xA0E40018}},
      {"mov r0, c4[2]", {0x00000001, 0x800F0000, 0xA0E40006}},
      {"m4x4 r5, v[0], c[3]", {0x00000014, 0x800F0005, 0x90E40000, 0xA0E40003}},
      // Short swizzles repeat their last letter.
      {"mov r0, v0.wzx", {0x00000001, 0x800F0000, 0x900B0000}},
      {"mov r0, v0.xy", {0x00000001, 0x800F0000, 0x90540000}},
      {"def c12, 0, -1, -0.5, 1024", {0x00000051, 0xA00F000C, 0x00000000, 0xBF800000, 0xBF000000, 0x44800000}},
      {"def c0, 1.0f, 0., .25, +2", {0x00000051, 0xA00F0000, 0x3F800000, 0x00000000, 0x3E800000, 0x40000000}},
      // Case and spacing do not matter.
      {"Mov A0.X, v0\n  MOV\tR0 ,  -C[ A0.X+1 ].W  \r", {0x00000001, 0xB0010000, 0x90E40000, 0x00000001, 0x800F0000, 0xA1FF2001}},
  };
  for (const Case& c : cases) {
    // Rows that read a0 write it in a line before, because the assembler refuses a read of a0 that
    // nothing has written. Such rows therefore expect the words of both instructions.
    const ShaderAssembly a = AssembleShader(std::string("vs.1.1\n") + c.line + "\n");
    // This must be an ASSERT: a failed assembly leaves no tokens, and front() and back() on an
    // empty vector are undefined.
    ASSERT_TRUE(a.ok) << c.line << ": " << a.message;
    EXPECT_EQ(a.tokens.front(), 0xFFFE0101u) << c.line;
    EXPECT_EQ(a.tokens.back(), 0x0000FFFFu) << c.line;
    EXPECT_EQ(Body(a), c.words) << c.line;
  }
}

// Compares complete token streams, so the framing words and the order of the instructions are
// checked too.
TEST(ShaderAssembler, ProgramShapes) {
  struct Case { const char* text; Words tokens; };
  // The version may be written vs.1.1 or vs_1_1, the last line needs no newline, CRLF endings are
  // accepted, and both comment styles may stand before, after or beside code. Comments and blank
  // lines add no tokens.
  const Case cases[] = {
      {"vs.1.1", {0xFFFE0101, 0x0000FFFF}},
      {"vs.1.0\n", {0xFFFE0100, 0x0000FFFF}},
      {"vs_1_1\r\nadd r0, r1, r2", {0xFFFE0101, 0x00000002, 0x800F0000, 0x80E40001, 0x80E40002, 0x0000FFFF}},
      {"// c\r\n; c\r\n\r\nvs.1.1 ; version\r\n// c\r\n; c\r\nadd r0, r0, r1 // sum\r\n",
       {0xFFFE0101, 0x00000002, 0x800F0000, 0x80E40000, 0x80E40001, 0x0000FFFF}},
      // Constants go first whatever their place in the text.
      {"vs.1.1\nmov r0, c3\ndef c3, 1, 1, 1, 1",
       {0xFFFE0101, 0x00000051, 0xA00F0003, 0x3F800000, 0x3F800000, 0x3F800000, 0x3F800000, 0x00000001,
        0x800F0000, 0xA0E40003, 0x0000FFFF}},
  };
  for (const Case& c : cases) {
    const ShaderAssembly a = AssembleShader(c.text);
    ASSERT_TRUE(a.ok) << c.text << ": " << a.message;
    EXPECT_EQ(a.tokens, c.tokens) << c.text;
    EXPECT_EQ(a.errorLine, 0);
    EXPECT_TRUE(a.message.empty());
  }
}

// The text passed in carries its own newline, so every copy becomes a separate source line and the
// expected error lines can be counted from `times`.
std::string Repeat(const char* line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// A macro takes as many slots as it expands to, although it is a single instruction in the token
// stream.
TEST(ShaderAssembler, CountsMacrosAgainstTheSlotLimit) {
  struct Case { std::string body; bool ok; int errorLine; };
  const Case cases[] = {
      {Repeat("mov r0, v0\n", 128), true, 0},
      {Repeat("mov r0, v0\n", 129), false, 130},
      {Repeat("exp r0, v0.x\n", 12) + Repeat("nop\n", 8), true, 0},
      {Repeat("exp r0, v0.x\n", 12) + Repeat("nop\n", 9), false, 22},
      {Repeat("m4x4 r0, v0, c0\n", 32), true, 0},
      {Repeat("m4x4 r0, v0, c0\n", 32) + "def c1, 0, 0, 0, 0\n", true, 0},
      {Repeat("m4x4 r0, v0, c0\n", 32) + "frc r0.xy, v1\n", false, 34},
      {Repeat("m3x2 r0, v0, c0\n", 64) + "log r1, v1.x\n", false, 66},
  };
  for (const Case& c : cases) {
    const ShaderAssembly a = AssembleShader("vs.1.1\n" + c.body);
    EXPECT_EQ(a.ok, c.ok) << a.message;
    EXPECT_EQ(a.errorLine, c.errorLine) << a.message;
    // The message is checked only for refused rows, and it must name the slot limit so that
    // another kind of failure cannot pass for this one.
    if (!c.ok) {
      EXPECT_NE(a.message.find("128 instruction slots"), std::string::npos) << a.message;
    }
  }
}

// Every row must fail for its own reason; the phrase in the third field keeps a row from passing
// on an unrelated error.
TEST(ShaderAssembler, RejectsBadTextNamingTheLine) {
  struct Case { const char* text; int line; const char* reason; };
  const Case cases[] = {
      {"", 1, "no version line"},
      {"; only a comment\n", 2, "no version line"},
      {"mov r0, v0\n", 1, "version line"},
      {"vs.2.0\n", 1, "version line"},
      {"vs.1.1 mov r0, v0\n", 1, "after the version"},
      {"vs.1.1\nvs.1.1\n", 2, "second version"},
      {"vs.1.1\n\nmvo r0, v0\n", 3, "unknown instruction \"mvo\""},
      {"vs.1.1\nlrp r0, v0, v1, v2\n", 2, "unknown instruction"},
      {"vs.1.1\nmov r0\n", 2, "mov takes 2 operands, found 1"},
      {"vs.1.1\nmov r0, r1, r2\n", 2, "takes 2 operands"},
      {"vs.1.1\nnop r0\n", 2, "takes 0 operands"},
      {"vs.1.1\nadd r0, , r1\n", 2, "empty operand"},
      {"vs.1.1\nmov r12, v0\n", 2, "r0-r11"},
      {"vs.1.1\nmov r0, v16\n", 2, "v0-v15"},
      {"vs.1.1\nmov r0, c96\n", 2, "c0-c95"},
      {"vs.1.1\nmov r0, c[90 + 6]\n", 2, "c0-c95"},
      {"vs.1.1\nmov r0, c99999999999\n", 2, "bad register number"},
      {"vs.1.1\nmov oT8, v0\n", 2, "oT0-oT7"},
      {"vs.1.1\nmov oD2, v0\n", 2, "oD0-oD1"},
      {"vs.1.1\nmov x0, v0\n", 2, "bad register"},
      {"vs.1.1\nmov oPos1, v0\n", 2, "bad register"},
      {"vs.1.1\nmov r, v0\n", 2, "without a number"},
      {"vs.1.1\nmov v0, r0\n", 2, "cannot be written"},
      {"vs.1.1\nmov c0, r0\n", 2, "cannot be written"},
      {"vs.1.1\nmov r0, oPos\n", 2, "cannot be read"},
      {"vs.1.1\nmov r0.xxyz, v0\n", 2, "bad write mask"},
      {"vs.1.1\nmov r0.yx, v0\n", 2, "bad write mask"},
      {"vs.1.1\nmov r0.q, v0\n", 2, "bad write mask"},
      {"vs.1.1\nmov r0., v0\n", 2, "bad write mask"},
      {"vs.1.1\nmov r0, v0.xyzwx\n", 2, "bad swizzle"},
      {"vs.1.1\nmov r0, v0.xq\n", 2, "bad swizzle"},
      {"vs.1.1\nmov r0, v0_x2\n", 2, "unexpected"},
      {"vs.1.1\nmov r0, v0 v1\n", 2, "unexpected"},
      {"vs.1.1\nmov r0, c[a0.x]\n", 2, "a0 is read before it is written"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, c0[a0]\n", 3, "a0.x"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, c[a0.x + a0.x]\n", 3, "twice"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, c[1 - a0.x]\n", 3, "bad register number"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, v[a0.x]\n", 3, "only constants"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, c[a0.x\n", 3, "missing ]"},
      {"vs.1.1\nmov a0.x, v0\nmov r0, a0.x\n", 3, "cannot be read"},
      {"vs.1.1\nadd a0.x, v0, v1\n", 2, "only by mov"},
      {"vs.1.1\nmov a0, v0\n", 2, "a0.x"},
      {"vs.1.1\nmov a0.xy, v0\n", 2, "a0.x"},
      {"vs.1.0\nmov a0.x, v0\n", 2, "vs.1.0"},
      {"vs.1.1\nm4x4 r0, v0, c93\n", 2, "past the last register"},
      {"vs.1.1\nm4x4 r0, r0, c4\n", 2, "differ from the first source"},
      {"vs.1.1\nm4x4 r0, v0, -c4\n", 2, "matrix operand"},
      {"vs.1.1\nm3x3 r0, v0, c4.x\n", 2, "matrix operand"},
      {"vs.1.1\ndef c0, 1, 2, 3\n", 2, "four numbers"},
      {"vs.1.1\ndef c0, 1, 2, 3, inf\n", 2, "bad number"},
      {"vs.1.1\ndef c0, 1, 2, 3, 1e99\n", 2, "bad number"},
      {"vs.1.1\ndef c0, 1, 2, 3, 0x10\n", 2, "bad number"},
      {"vs.1.1\ndef r0, 1, 2, 3, 4\n", 2, "constant register"},
      {"vs.1.1\ndef c96, 1, 2, 3, 4\n", 2, "constant register"},
      {"vs.1.1\ndef c0.x, 1, 2, 3, 4\n", 2, "plain constant"},
      {"vs.1.1\ndef c1, 1, 2, 3, 4\ndef c1, 1, 2, 3, 4\n", 3, "defined twice"},
      {"vs.1.1\nmov r0, v0\n+mov r1, v1\n", 3, "unknown instruction"},
      {"vs.1.1\nmov r0, v0\n\x01\xff\x80garbage\n", 3, "unknown instruction \"???garbage\""},
  };
  for (const Case& c : cases) {
    const ShaderAssembly a = AssembleShader(c.text);
    EXPECT_FALSE(a.ok) << c.text;
    // A refused shader hands out no partial token stream, even when earlier lines were valid.
    EXPECT_TRUE(a.tokens.empty()) << c.text;
    EXPECT_EQ(a.errorLine, c.line) << c.text << " -> " << a.message;
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // message begins with "line N: ".
    EXPECT_EQ(a.message.rfind("line " + std::to_string(c.line) + ": ", 0), 0u) << a.message;
    EXPECT_NE(a.message.find(c.reason), std::string::npos) << c.text << " -> " << a.message;
  }
}

TEST(ShaderAssembler, TextWithNulBytesFailsCleanly) {
  const char raw[] = "vs.1.1\nmov r0,\0 v0\n";
  // The explicit length keeps the NUL inside the text and drops just the literal's terminator.
  // Built from the bare pointer, the string would end at the NUL and the test would no longer
  // cover it.
  const std::string text(raw, sizeof raw - 1);
  const ShaderAssembly a = AssembleShader(text);
  EXPECT_FALSE(a.ok);
  EXPECT_EQ(a.errorLine, 2);
}

// Checks the summary gathered during assembly, which callers can use without decoding tokens.
TEST(ShaderAssembler, RecordsInputsAndRelativeUse) {
  const ShaderAssembly a = AssembleShader("vs.1.1\nm4x4 oPos, v0, c4\nmov a0.x, v7.y\nmov oD0, c[a0.x]\n"
                                          "m3x3 r0.xyz, v3, v10\n");
  // The remaining checks read a.program, which means something only after a successful assembly.
  ASSERT_TRUE(a.ok) << a.message;
  // The matrix operand v10 reads v10, v11 and v12.
  EXPECT_EQ(a.program.inputsRead, (1u << 0) | (1u << 3) | (1u << 7) | (1u << 10) | (1u << 11) | (1u << 12));
  // Set by the single c[a0.x] read in the mov to oD0.
  EXPECT_TRUE(a.program.usesRelative);
  // Macros count once here, unlike in the slot limit: m4x4, mov, mov and m3x3 make 4 instructions,
  // though they fill 4 + 1 + 1 + 3 = 9 slots.
  EXPECT_EQ(a.program.instructionCount, 4);
}

}  // namespace
}  // namespace gfx
