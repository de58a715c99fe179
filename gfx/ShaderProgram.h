// ShaderProgram: one vs.1.x vertex shader as plain data, and its standard token stream.
//
// The token stream (DWORDs: version, instructions with their parameter tokens, end) is what the
// assembler produces and what the device is handed; ShaderProgram is the same program unpacked into
// fixed-capacity arrays, the form the translator and the interpreter walk. EncodeShader and
// DecodeShader convert between the two. DecodeShader is the gate for streams from outside: it checks
// every token against the vs.1.1 rules (opcodes, operand counts, register files and numbers, masks,
// modifiers, the instruction-slot limit) and rejects what it cannot run, so the later stages never
// see a malformed program.
//
// `def` constants travel in the stream as instructions of their own (opcode 0x51), so that a shader
// text carries its constants wherever its tokens go. They hold for the whole program wherever they
// stand, so the unpacked form keeps them apart in `defs` and EncodeShader writes them first.
//
// Owns nothing outside the value; never allocates except for the message of a failed decode.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gfx {

constexpr uint32_t kShaderVersion10 = 0xFFFE0100;
constexpr uint32_t kShaderVersion11 = 0xFFFE0101;
constexpr uint32_t kShaderEndToken = 0x0000FFFF;
constexpr uint32_t kShaderCommentMask = 0x0000FFFF;
constexpr uint32_t kShaderCommentToken = 0x0000FFFE;

constexpr int kShaderMaxSlots = 128;
constexpr int kShaderInputCount = 16;
constexpr int kShaderTempCount = 12;
constexpr int kShaderConstCount = 96;
constexpr int kShaderTexCoordCount = 8;

enum class ShaderOp : uint16_t {
  Nop = 0x00,
  Mov = 0x01,
  Add = 0x02,
  Sub = 0x03,
  Mad = 0x04,
  Mul = 0x05,
  Rcp = 0x06,
  Rsq = 0x07,
  Dp3 = 0x08,
  Dp4 = 0x09,
  Min = 0x0A,
  Max = 0x0B,
  Slt = 0x0C,
  Sge = 0x0D,
  Exp = 0x0E,
  Log = 0x0F,
  Lit = 0x10,
  Dst = 0x11,
  Frc = 0x13,
  M4x4 = 0x14,
  M4x3 = 0x15,
  M3x4 = 0x16,
  M3x3 = 0x17,
  M3x2 = 0x18,
  Expp = 0x4E,
  Logp = 0x4F,
  Def = 0x51,
};

// Register files, numbered as the parameter tokens carry them (bits 28-30).
enum class ShaderReg : uint8_t {
  Temp = 0,      // r0-r11
  Input = 1,     // v0-v15
  Const = 2,     // c0-c95
  Address = 3,   // a0
  RastOut = 4,   // oPos 0, oFog 1, oPts 2
  AttrOut = 5,   // oD0, oD1
  TexCrdOut = 6, // oT0-oT7
};

constexpr uint16_t kRastPos = 0;
constexpr uint16_t kRastFog = 1;
constexpr uint16_t kRastPts = 2;

constexpr uint8_t kSwizzleIdentity = 0xE4;  // .xyzw
constexpr uint8_t kMaskAll = 0xF;

struct ShaderOpInfo {
  ShaderOp op;
  const char* mnemonic;
  uint8_t sourceCount;
  uint8_t slots;  // instruction slots counted against the limit (macros count their expansion)
};

// The instruction's table entry, or nullptr for an opcode vs.1.1 does not have.
const ShaderOpInfo* FindShaderOp(uint16_t opcode);
// The table in mnemonic order for the assembler, def included.
std::span<const ShaderOpInfo> ShaderOps();

struct ShaderDst {
  ShaderReg reg = ShaderReg::Temp;
  uint16_t index = 0;
  uint8_t mask = kMaskAll;  // bit 0 x .. bit 3 w
};

struct ShaderSrc {
  ShaderReg reg = ShaderReg::Temp;
  uint16_t index = 0;  // with `relative`, the offset added to a0.x
  uint8_t swizzle = kSwizzleIdentity;  // two bits per output channel, x in the low bits
  bool negate = false;
  bool relative = false;
};

struct ShaderInstruction {
  ShaderOp op = ShaderOp::Nop;
  uint8_t sourceCount = 0;
  ShaderDst dst;
  std::array<ShaderSrc, 3> src;
};

struct ShaderDef {
  uint16_t index = 0;
  std::array<float, 4> value{};
};

struct ShaderProgram {
  uint32_t version = kShaderVersion11;
  int instructionCount = 0;
  std::array<ShaderInstruction, kShaderMaxSlots> instructions;
  int defCount = 0;  // each constant register defined at most once
  std::array<ShaderDef, kShaderConstCount> defs;
  uint16_t inputsRead = 0;  // bit N set when vN is read
  bool usesRelative = false;
};

// Matrix macros read consecutive registers of their second source: how many, 0 for other ops.
int ShaderMatrixRows(ShaderOp op);
// Components a matrix macro produces (mask), kMaskAll for every other op.
uint8_t ShaderOpResultMask(ShaderOp op);

// Checks one instruction (def included: its destination only) against the register limits and operand rules of the given version.
// Returns nullptr when it is sound, else a short reason.
const char* CheckShaderInstruction(const ShaderInstruction& instruction, uint32_t version);

// Slots the program occupies (macros counted by their expansion, def as none).
int ShaderSlotCount(const ShaderProgram& program);

// Appends the program's token stream, version first and end token last.
void EncodeShader(const ShaderProgram& program, std::vector<uint32_t>& tokens);

// A stream handed over as a bare pointer, as CreateVertexShader receives it, is never longer than this.
constexpr size_t kMaxShaderWords = 65536;

// Words of such a stream up to and including the end token, found by walking it instruction by
// instruction so that no word past the end token is read; 0 when an unknown opcode comes first or
// there is no end within kMaxShaderWords. DecodeShader then checks the words themselves.
size_t MeasureShader(const uint32_t* tokens);

// Unpacks a token stream; on failure returns false and says why in *error (when given).
// Comment tokens are skipped; words after the end token are ignored.
bool DecodeShader(std::span<const uint32_t> tokens, ShaderProgram& program, std::string* error);

}  // namespace gfx
