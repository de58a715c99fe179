/*
 * Converts vs.1.x programs between DWORD token streams and the unpacked ShaderProgram, and holds
 * each instruction to the limits of its version. One constant op table serves the whole file: its
 * operand counts tell the stream walkers how many tokens to take, and its slot counts feed the
 * size limit. A stream known only by pointer has to be measured first, because decoding works on a
 * span with a known end. Decoding unpacks an instruction, has it checked, and only then stores it.
 * Encoding and slot counting check nothing and rely on a program that has already passed.
 */
#include "gfx/ShaderProgram.h"

#include <bit>
#include <cstdio>

namespace gfx {
namespace {

// Columns are opcode, mnemonic, source operands and slots. Rows stay in mnemonic order, which
// ShaderOps promises its callers. def shows no sources although four floats follow its
// destination, so both stream walkers treat it separately; its zero slots keep it out of the
// limit, while nop does cost one.
constexpr ShaderOpInfo kOps[] = {
    {ShaderOp::Add, "add", 2, 1},   {ShaderOp::Def, "def", 0, 0},   {ShaderOp::Dp3, "dp3", 2, 1},
    {ShaderOp::Dp4, "dp4", 2, 1},   {ShaderOp::Dst, "dst", 2, 1},   {ShaderOp::Exp, "exp", 1, 10},
    {ShaderOp::Expp, "expp", 1, 1}, {ShaderOp::Frc, "frc", 1, 3},   {ShaderOp::Lit, "lit", 1, 1},
    {ShaderOp::Log, "log", 1, 10},  {ShaderOp::Logp, "logp", 1, 1}, {ShaderOp::M3x2, "m3x2", 2, 2},
    {ShaderOp::M3x3, "m3x3", 2, 3}, {ShaderOp::M3x4, "m3x4", 2, 4}, {ShaderOp::M4x3, "m4x3", 2, 3},
    {ShaderOp::M4x4, "m4x4", 2, 4}, {ShaderOp::Mad, "mad", 3, 1},   {ShaderOp::Max, "max", 2, 1},
    {ShaderOp::Min, "min", 2, 1},   {ShaderOp::Mov, "mov", 1, 1},   {ShaderOp::Mul, "mul", 2, 1},
    {ShaderOp::Nop, "nop", 0, 1},   {ShaderOp::Rcp, "rcp", 1, 1},   {ShaderOp::Rsq, "rsq", 1, 1},
    {ShaderOp::Sge, "sge", 2, 1},   {ShaderOp::Slt, "slt", 2, 1},   {ShaderOp::Sub, "sub", 2, 1},
};

constexpr uint32_t kParamBit = 0x80000000u;
constexpr uint32_t kRelativeBit = 1u << 13;
constexpr uint32_t kNegateModifier = 1;

// Returns false so that a caller can report and leave in one statement. The word number is the
// offending token for format errors and the instruction's first token for rule errors.
bool Fail(std::string* error, const char* text, size_t word) {
  if (error) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "token %zu: %s", word, text);
    *error = buffer;
  }
  return false;
}

// A relative source never matches, since its register is known only when the shader runs.
bool SameRegister(const ShaderDst& d, const ShaderSrc& s) {
  return !s.relative && uint8_t(d.reg) == uint8_t(s.reg) && d.index == s.index;
}

}  // namespace

const ShaderOpInfo* FindShaderOp(uint16_t opcode) {
  for (const ShaderOpInfo& info : kOps) {
    if (uint16_t(info.op) == opcode) return &info;
  }
  return nullptr;
}

std::span<const ShaderOpInfo> ShaderOps() { return kOps; }

// The second digit of the macro's name is the row count and the first is how many components each
// dot product uses, so m3x4 reads four registers but only their xyz.
int ShaderMatrixRows(ShaderOp op) {
  switch (op) {
    case ShaderOp::M4x4: return 4;
    case ShaderOp::M4x3: return 3;
    case ShaderOp::M3x4: return 4;
    case ShaderOp::M3x3: return 3;
    case ShaderOp::M3x2: return 2;
    default: return 0;
  }
}

// One component comes out per matrix row: m4x3 and m3x3 give xyz, m3x2 gives xy. The four-row
// macros fill all of them and fall to the default.
uint8_t ShaderOpResultMask(ShaderOp op) {
  switch (op) {
    case ShaderOp::M4x3:
    case ShaderOp::M3x3: return 0x7;
    case ShaderOp::M3x2: return 0x3;
    default: return kMaskAll;
  }
}

// Tests run from the table entry to the destination, then the sources, then the matrix rules, and
// the first broken rule gives the reason. The later steps lean on the earlier ones: the source
// loop indexes in.src by sourceCount, which has been matched to the table by then.
const char* CheckShaderInstruction(const ShaderInstruction& in, uint32_t version) {
  const ShaderOpInfo* info = FindShaderOp(uint16_t(in.op));
  if (!info) return "unknown instruction";
  if (in.sourceCount != info->sourceCount) return "wrong number of operands";
  // nop has neither destination nor sources, so the default operands in the struct mean nothing
  // and are not examined.
  if (in.op == ShaderOp::Nop) return nullptr;

  const ShaderDst& d = in.dst;
  if (d.mask == 0 || d.mask > kMaskAll) return "bad write mask";
  if (in.op == ShaderOp::Def) {
    if (d.reg != ShaderReg::Const || d.index >= kShaderConstCount) return "def needs a constant register c0-c95";
    if (d.mask != kMaskAll) return "def takes no write mask";
    return nullptr;
  }
  switch (d.reg) {
    case ShaderReg::Temp:
      if (d.index >= kShaderTempCount) return "temporary register out of range (r0-r11)";
      break;
    case ShaderReg::Address:
      if (version < kShaderVersion11) return "no address register in vs.1.0";
      if (d.index != 0) return "only a0 exists";
      if (in.op != ShaderOp::Mov) return "a0 can be written only by mov";
      if (d.mask != 0x1) return "a0 is written only as a0.x";
      break;
    case ShaderReg::RastOut:
      if (d.index > kRastPts) return "bad rasterizer output register";
      break;
    case ShaderReg::AttrOut:
      if (d.index > 1) return "colour output out of range (oD0-oD1)";
      break;
    case ShaderReg::TexCrdOut:
      if (d.index >= kShaderTexCoordCount) return "texture coordinate output out of range (oT0-oT7)";
      break;
    case ShaderReg::Input:
    case ShaderReg::Const:
      return "input and constant registers cannot be written";
    default:
      return "bad destination register";
  }

  for (int i = 0; i < in.sourceCount; ++i) {
    const ShaderSrc& s = in.src[size_t(i)];
    // Only the offset can be checked here, because a0.x is a run-time value. An offset of 95
    // passes even though a0.x = 1 would then reach 96; such reads yield zero when the shader runs.
    if (s.relative) {
      if (s.reg != ShaderReg::Const) return "only constants can be addressed through a0";
      if (version < kShaderVersion11) return "no address register in vs.1.0";
      if (s.index >= kShaderConstCount) return "constant offset out of range";
      continue;
    }
    switch (s.reg) {
      case ShaderReg::Temp:
        if (s.index >= kShaderTempCount) return "temporary register out of range (r0-r11)";
        break;
      case ShaderReg::Input:
        if (s.index >= kShaderInputCount) return "input register out of range (v0-v15)";
        break;
      case ShaderReg::Const:
        if (s.index >= kShaderConstCount) return "constant register out of range (c0-c95)";
        break;
      default:
        return "this register cannot be read";
    }
  }

  if (int rows = ShaderMatrixRows(in.op)) {
    const ShaderSrc& m = in.src[1];
    if (m.negate || m.swizzle != kSwizzleIdentity) return "the matrix operand takes no swizzle or negation";
    int limit = m.reg == ShaderReg::Temp ? kShaderTempCount
                : m.reg == ShaderReg::Input ? kShaderInputCount : kShaderConstCount;
    // The last row is index + rows - 1, so m4x4 may start at c92 (92 + 4 = 96) but not at c93.
    // Relative operands are exempt because their final register is unknown here.
    if (!m.relative && m.index + rows > limit) return "matrix runs past the last register";
    // The macro's rows would read lanes it has already written.
    if (SameRegister(in.dst, in.src[0])) return "destination must differ from the first source";
  }
  return nullptr;
}

// Needs known opcodes, since the table entry is used without a null test. An m4x4 followed by a
// mov counts 4 + 1 = 5; def constants live in a separate array and add nothing.
int ShaderSlotCount(const ShaderProgram& program) {
  int slots = 0;
  for (int i = 0; i < program.instructionCount; ++i) {
    slots += FindShaderOp(uint16_t(program.instructions[size_t(i)].op))->slots;
  }
  return slots;
}

// Appends without clearing, so tokens already in the vector stay in front. inputsRead and
// usesRelative are not written; DecodeShader derives them again from the operands.
void EncodeShader(const ShaderProgram& program, std::vector<uint32_t>& tokens) {
  auto dst = [](const ShaderDst& d) {
    // Register file in bits 28-30, write mask in 16-19, number in the low 11 bits. c5 with a full
    // mask becomes 0xA00F0005.
    return kParamBit | uint32_t(d.reg) << 28 | uint32_t(d.mask) << 16 | d.index;
  };
  auto src = [](const ShaderSrc& s) {
    // The swizzle sits in bits 16-23 and the modifier above it, so a negated r1 without swizzle is
    // 0x81E40001, and c[a0.x + 4] is 0xA0E42004.
    return kParamBit | uint32_t(s.reg) << 28 | (s.negate ? kNegateModifier << 24 : 0u) |
           uint32_t(s.swizzle) << 16 | (s.relative ? kRelativeBit : 0u) | s.index;
  };
  tokens.push_back(program.version);
  for (int i = 0; i < program.defCount; ++i) {
    const ShaderDef& d = program.defs[size_t(i)];
    tokens.push_back(uint32_t(ShaderOp::Def));
    tokens.push_back(dst(ShaderDst{ShaderReg::Const, d.index, kMaskAll}));
    // Copies the bit pattern rather than the value, so negative zero and NaN payloads survive a
    // round trip.
    for (float f : d.value) tokens.push_back(std::bit_cast<uint32_t>(f));
  }
  for (int i = 0; i < program.instructionCount; ++i) {
    const ShaderInstruction& in = program.instructions[size_t(i)];
    tokens.push_back(uint32_t(in.op));
    if (in.op == ShaderOp::Nop) continue;
    tokens.push_back(dst(in.dst));
    for (int k = 0; k < in.sourceCount; ++k) tokens.push_back(src(in.src[size_t(k)]));
  }
  tokens.push_back(kShaderEndToken);
}

size_t MeasureShader(const uint32_t* tokens) {
  if (!tokens) return 0;
  size_t at = 1;  // the version token
  while (at < kMaxShaderWords) {
    const uint32_t word = tokens[at];
    if (word == kShaderEndToken) return at + 1;
    if ((word & kShaderCommentMask) == kShaderCommentToken) {
      // Steps over the comment word and its payload unread. The jump may land past
      // kMaxShaderWords, in which case the loop ends before another word is touched.
      at += 1 + ((word >> 16) & 0x7FFF);
      continue;
    }
    const ShaderOpInfo* info = FindShaderOp(uint16_t(word));
    if (!info || (word >> 16)) return 0;
    // def takes opcode, destination and four floats, six words; add takes opcode, destination and
    // two sources, four words. These lengths must agree with what DecodeShader consumes.
    at += info->op == ShaderOp::Nop ? 1 : info->op == ShaderOp::Def ? 6 : 2 + size_t(info->sourceCount);
  }
  return 0;
}

// The output is reset first and then filled as tokens are read, so after a false return it holds a
// partial program that must not be used.
bool DecodeShader(std::span<const uint32_t> tokens, ShaderProgram& program, std::string* error) {
  program = ShaderProgram{};
  if (tokens.empty()) return Fail(error, "empty token stream", 0);
  if (tokens[0] != kShaderVersion10 && tokens[0] != kShaderVersion11) {
    return Fail(error, "not a vs.1.0 or vs.1.1 version token", 0);
  }
  program.version = tokens[0];
  bool addressWritten = false;
  int slots = 0;
  size_t at = 1;
  while (true) {
    if (at >= tokens.size()) return Fail(error, "no end token", at);
    const uint32_t word = tokens[at];
    if (word == kShaderEndToken) break;
    if ((word & kShaderCommentMask) == kShaderCommentToken) {
      if (word & kParamBit) return Fail(error, "bad comment token", at);
      size_t length = (word >> 16) & 0x7FFF;
      // The payload must end inside the span: with 10 tokens and the comment at 4, a length of 5
      // covers tokens 5 to 9 and is the most allowed. The loop then still reports the absent end
      // token.
      if (length >= tokens.size() - at) return Fail(error, "comment runs past the end", at);
      at += 1 + length;
      continue;
    }
    const size_t start = at;
    if (word >> 16) return Fail(error, "bad instruction token", at);
    const ShaderOpInfo* info = FindShaderOp(uint16_t(word));
    if (!info) return Fail(error, "unknown opcode", at);
    // Keeps the store at the end of the loop within the instructions array. def is exempt because
    // it goes to defs.
    if (info->op != ShaderOp::Def && program.instructionCount == kShaderMaxSlots) {
      return Fail(error, "too many instructions", at);
    }
    ShaderInstruction in;
    in.op = info->op;
    in.sourceCount = info->sourceCount;
    ++at;
    if (in.op != ShaderOp::Nop) {
      if (at >= tokens.size()) return Fail(error, "truncated instruction", at);
      const uint32_t d = tokens[at++];
      // Bit 31 marks a parameter token, and the mask covers bits 11-15 and 20-27, which have no
      // field in the unpacked form and must be zero.
      if (!(d & kParamBit) || (d & 0x0FF0F800u)) return Fail(error, "bad destination token", at - 1);
      in.dst.reg = ShaderReg((d >> 28) & 7);
      in.dst.index = uint16_t(d & 0x7FF);
      in.dst.mask = uint8_t((d >> 16) & 0xF);
    }
    if (in.op == ShaderOp::Def) {
      // at is at most tokens.size() here, so the subtraction cannot wrap, and the four reads below
      // need no further test.
      if (tokens.size() - at < 4) return Fail(error, "truncated def", at);
      if (const char* why = CheckShaderInstruction(in, program.version)) return Fail(error, why, start);
      if (program.defCount == kShaderConstCount) return Fail(error, "too many def constants", start);
      ShaderDef& def = program.defs[size_t(program.defCount)];
      def.index = in.dst.index;
      for (float& f : def.value) f = std::bit_cast<float>(tokens[at++]);
      // Runs before defCount is raised, so the new entry is not compared with itself.
      for (int k = 0; k < program.defCount; ++k) {
        if (program.defs[size_t(k)].index == def.index) return Fail(error, "constant defined twice", start);
      }
      ++program.defCount;
    }
    for (int k = 0; k < in.sourceCount; ++k) {
      if (at >= tokens.size()) return Fail(error, "truncated instruction", at);
      const uint32_t s = tokens[at++];
      const uint32_t modifier = (s >> 24) & 0xF;
      // Same idea as for destinations, except that bit 13 is left out of the mask because it flags
      // relative addressing.
      if (!(s & kParamBit) || (s & 0x0000D800u) || modifier > kNegateModifier) {
        return Fail(error, "bad source token", at - 1);
      }
      ShaderSrc& src = in.src[size_t(k)];
      src.reg = ShaderReg((s >> 28) & 7);
      src.index = uint16_t(s & 0x7FF);
      src.swizzle = uint8_t((s >> 16) & 0xFF);
      src.negate = modifier == kNegateModifier;
      src.relative = (s & kRelativeBit) != 0;
      if (src.relative) {
        // Judged in stream order. The flag is set only after an instruction's sources are decoded,
        // so a first mov to a0.x that itself reads through a0 is refused.
        if (!addressWritten) return Fail(error, "a0 read before it is written", start);
        program.usesRelative = true;
      }
      if (src.reg == ShaderReg::Input && !src.relative) {
        // A matrix operand on inputs reads the following registers too.
        int rows = k == 1 ? ShaderMatrixRows(in.op) : 0;
        // m4x4 with v4 as its matrix sets bits 4 to 7, 0x00F0. The bound stops the shift at v15,
        // as the range check comes only after this loop.
        for (int r = 0; r < (rows ? rows : 1) && src.index + r < kShaderInputCount; ++r) {
          program.inputsRead |= uint16_t(1u << (src.index + r));
        }
      }
    }
    if (const char* why = CheckShaderInstruction(in, program.version)) return Fail(error, why, start);
    if (in.op == ShaderOp::Def) continue;
    if (in.dst.reg == ShaderReg::Address) addressWritten = true;
    slots += info->slots;
    if (slots > kShaderMaxSlots) return Fail(error, "more than 128 instruction slots", start);
    program.instructions[size_t(program.instructionCount++)] = in;
  }
  return true;
}

}  // namespace gfx
