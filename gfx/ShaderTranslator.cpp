/*
 * Turns a decoded ShaderProgram into GLSL text whose RunVertexShader() does the shader's work and
 * leaves the results in the vsOut globals. The text is built strictly in order, since GLSL needs
 * declarations before use: fixed helpers, the inputs the program reads, a reader for relative
 * constants if needed, then the function body. In the body each instruction becomes an assignment
 * to the scratch vector vsT followed by a masked copy to its destination. Operands are rendered as
 * parenthesised expressions, so they can be pasted into larger ones.
 */
#include "gfx/ShaderTranslator.h"

#include <bit>
#include <cassert>
#include <cstdarg>
#include <cstdio>

namespace gfx {
namespace {

// Helpers shared by every translated program. FLT_MAX is written so that it rounds to exactly
// 0x7F7FFFFF.
constexpr const char* kPrelude = R"(uniform vec4 vsC[96];
vec4 vsOutPos;
vec4 vsOutD0;
vec4 vsOutD1;
vec4 vsOutT[8];
float vsOutFog;
float vsOutPts;
const float vsFltMax = 3.40282347e+38;
float vsRcp(float f) { return f == 1.0 ? 1.0 : (f == 0.0 ? vsFltMax : 1.0 / f); }
float vsRsq(float f) { f = abs(f); return f == 1.0 ? 1.0 : (f == 0.0 ? vsFltMax : inversesqrt(f)); }
float vsLog(float f) { f = abs(f); return f == 0.0 ? -vsFltMax : log2(f); }
vec4 vsExpp(float f) {
  float e = floor(f);
  return vec4(exp2(e), f - e, uintBitsToFloat(floatBitsToUint(exp2(f)) & 0xFFFFFF00u), 1.0);
}
vec4 vsLogp(float f) {
  f = abs(f);
  if (f == 0.0) return vec4(-vsFltMax, 1.0, -vsFltMax, 1.0);
  uint b = floatBitsToUint(f);
  return vec4(float(int(b >> 23u) - 127), uintBitsToFloat((b & 0x007FFFFFu) | 0x3F800000u), log2(f), 1.0);
}
vec4 vsLit(vec4 s) {
  vec4 d = vec4(1.0, 0.0, 0.0, 1.0);
  if (s.x > 0.0) {
    d.y = s.x;
    if (s.y > 0.0) d.z = exp2(clamp(s.w, -127.9961, 127.9961) * log2(s.y));
  }
  return d;
}
)";

// Used for a single translation: Run starts the text, and the other members append to it or return
// pieces for it.
class Writer {
 public:
  explicit Writer(const ShaderProgram& program) : program_(program) {}
  std::string Run();

 private:
  // The implicit this counts as the first argument, so the format is argument 2 and the values
  // start at 3.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
  std::string Register(ShaderReg reg, uint16_t index, bool relative, int row) const;
  std::string Source(const ShaderSrc& s, int row = 0) const;
  std::string Scalar(const ShaderSrc& s) const;
  std::string Expression(const ShaderInstruction& in) const;
  void Instruction(const ShaderInstruction& in);
  const ShaderDef* FindDef(uint16_t index) const;

  // Held by reference, so the program must outlive the Writer.
  const ShaderProgram& program_;
  std::string out_;
};

// One call may produce at most 511 characters. The longest pieces passed in are constant lines,
// whose four-float literal alone takes 124.
void Writer::Add(const char* format, ...) {
  char buffer[512];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  assert(n >= 0 && size_t(n) < sizeof buffer);
  out_.append(buffer, size_t(n));
}

const ShaderDef* Writer::FindDef(uint16_t index) const {
  for (int i = 0; i < program_.defCount; ++i) {
    if (program_.defs[size_t(i)].index == index) return &program_.defs[size_t(i)];
  }
  return nullptr;
}

// row selects a register of a matrix operand and is 0 otherwise. The choice between vsDef and vsC
// is made per row: if a matrix starts at c10 and only c12 has a def, its rows read vsC[10],
// vsC[11], vsDef12 and vsC[13].
std::string Writer::Register(ShaderReg reg, uint16_t index, bool relative, int row) const {
  char buffer[48];
  const int n = index + row;
  switch (reg) {
    case ShaderReg::Temp: std::snprintf(buffer, sizeof buffer, "vsR%d", n); break;
    case ShaderReg::Input: std::snprintf(buffer, sizeof buffer, "vsIn%d", n); break;
    case ShaderReg::Const:
      if (relative) {
        // Which constant this reaches is unknown until the shader runs, so vsReadC makes the def
        // test there instead.
        std::snprintf(buffer, sizeof buffer, "vsReadC(vsA0 + %d)", n);
      } else if (FindDef(uint16_t(n))) {
        std::snprintf(buffer, sizeof buffer, "vsDef%d", n);
      } else {
        std::snprintf(buffer, sizeof buffer, "vsC[%d]", n);
      }
      break;
    default: assert(false && "not a readable register"); buffer[0] = 0;
  }
  return buffer;
}

// The parentheses keep a negated operand intact after a minus sign: a - (-b) rather than two
// adjacent minus signs.
std::string Writer::Source(const ShaderSrc& s, int row) const {
  std::string text = s.negate ? "(-" : "(";
  text += Register(s.reg, s.index, s.relative, row);
  if (s.swizzle != kSwizzleIdentity) {
    text += '.';
    // Channel i takes bits 2i and 2i+1, so 0x1B gives .wzyx.
    for (int i = 0; i < 4; ++i) text += "xyzw"[(s.swizzle >> (2 * i)) & 3];
  }
  return text + ")";
}

// Scalar instructions take the component named in the fourth swizzle slot.
std::string Writer::Scalar(const ShaderSrc& s) const {
  // The component is always spelled out, even for the identity swizzle, because the helpers take a
  // float: 0xE4 >> 6 is 3, so a plain c1 becomes (vsC[1].w).
  std::string text = s.negate ? "(-" : "(";
  text += Register(s.reg, s.index, s.relative, 0);
  text += '.';
  text += "xyzw"[(s.swizzle >> 6) & 3];
  return text + ")";
}

// Yields a vec4 for each op, repeating scalar results in all four components, so that Instruction
// can apply any write mask afterwards.
std::string Writer::Expression(const ShaderInstruction& in) const {
  const ShaderSrc* s = in.src.data();
  auto a = [&] { return Source(s[0]); };
  auto b = [&] { return Source(s[1]); };
  switch (in.op) {
    case ShaderOp::Mov: return a();
    case ShaderOp::Add: return a() + " + " + b();
    case ShaderOp::Sub: return a() + " - " + b();
    case ShaderOp::Mul: return a() + " * " + b();
    case ShaderOp::Mad: return a() + " * " + b() + " + " + Source(s[2]);
    case ShaderOp::Rcp: return "vec4(vsRcp(" + Scalar(s[0]) + "))";
    case ShaderOp::Rsq: return "vec4(vsRsq(" + Scalar(s[0]) + "))";
    case ShaderOp::Exp: return "vec4(exp2(" + Scalar(s[0]) + "))";
    case ShaderOp::Log: return "vec4(vsLog(" + Scalar(s[0]) + "))";
    case ShaderOp::Expp: return "vsExpp(" + Scalar(s[0]) + ")";
    case ShaderOp::Logp: return "vsLogp(" + Scalar(s[0]) + ")";
    case ShaderOp::Dp3: return "vec4(dot(" + a() + ".xyz, " + b() + ".xyz))";
    case ShaderOp::Dp4: return "vec4(dot(" + a() + ", " + b() + "))";
    case ShaderOp::Min: return "min(" + a() + ", " + b() + ")";
    case ShaderOp::Max: return "max(" + a() + ", " + b() + ")";
    // Converting the bvec4 to vec4 turns true into 1.0 and false into 0.0, which is the result slt
    // and sge need.
    case ShaderOp::Slt: return "vec4(lessThan(" + a() + ", " + b() + "))";
    case ShaderOp::Sge: return "vec4(greaterThanEqual(" + a() + ", " + b() + "))";
    case ShaderOp::Lit: return "vsLit(" + a() + ")";
    case ShaderOp::Dst: return "vec4(1.0, " + a() + ".y * " + b() + ".y, " + a() + ".z, " + b() + ".w)";
    case ShaderOp::Frc: return "fract(" + a() + ")";
    case ShaderOp::M4x4:
    case ShaderOp::M4x3:
    case ShaderOp::M3x4:
    case ShaderOp::M3x3:
    case ShaderOp::M3x2: {
      // The m4 macros use whole vectors in their dot products, the m3 macros only xyz of both
      // operands.
      const bool four = in.op == ShaderOp::M4x4 || in.op == ShaderOp::M4x3;
      const int rows = ShaderMatrixRows(in.op);
      std::string text = "vec4(";
      for (int k = 0; k < 4; ++k) {
        if (k) text += ", ";
        if (k >= rows) {
          // Only fills up the vec4. ShaderOpResultMask keeps these components from being copied,
          // so the destination retains its own values there.
          text += "0.0";
        } else if (four) {
          text += "dot(" + a() + ", " + Source(s[1], k) + ")";
        } else {
          text += "dot(" + a() + ".xyz, " + Source(s[1], k) + ".xyz)";
        }
      }
      return text + ")";
    }
    default: assert(false && "instruction without a value"); return "vec4(0.0)";
  }
}

void Writer::Instruction(const ShaderInstruction& in) {
  if (in.op == ShaderOp::Nop) return;
  const ShaderOpInfo* info = FindShaderOp(uint16_t(in.op));
  Add("  // %s\n", info->mnemonic);
  // The whole result goes to vsT before anything is stored, so an instruction may read the
  // register it writes, as in add r0, r0.yxzw, c0. It is appended directly and so is not bound by
  // the buffer in Add.
  out_ += "  vsT = " + Expression(in) + ";\n";
  // An m3x3 with a full mask gives 0xF & 0x7, so only xyz are written.
  uint8_t mask = in.dst.mask & ShaderOpResultMask(in.op);
  // The fraction is made for x and y only; z and w of the destination keep their values.
  if (in.op == ShaderOp::Frc) mask &= 0x3;
  if (mask == 0) return;
  const ShaderDst& d = in.dst;
  char name[32];
  // For a0 the floor matters because int() truncates toward zero: -0.5 must select -1, not 0.
  switch (d.reg) {
    // Clamped so the conversion stays defined; beyond the bound no offset reaches a constant anyway.
    case ShaderReg::Address: Add("  vsA0 = int(clamp(floor(vsT.x), -1024.0, 1024.0));\n"); return;
    case ShaderReg::RastOut:
      // Fog and point size are scalars: x of the result, whatever the mask named.
      if (d.index == kRastFog) return Add("  vsOutFog = vsT.x;\n");
      if (d.index == kRastPts) return Add("  vsOutPts = vsT.x;\n");
      std::snprintf(name, sizeof name, "vsOutPos");
      break;
    case ShaderReg::Temp: std::snprintf(name, sizeof name, "vsR%d", d.index); break;
    case ShaderReg::AttrOut: std::snprintf(name, sizeof name, "vsOutD%d", d.index); break;
    case ShaderReg::TexCrdOut: std::snprintf(name, sizeof name, "vsOutT[%d]", d.index); break;
    default: assert(false && "not a writable register"); return;
  }
  // A mask of 0x5 gives "xz", and the line reads vsR3.xz = vsT.xz for r3. The zeroed fifth element
  // always leaves a terminator.
  char letters[5] = {};
  int n = 0;
  for (int k = 0; k < 4; ++k) {
    if (mask & (1 << k)) letters[n++] = "xyzw"[k];
  }
  Add("  %s.%s = vsT.%s;\n", name, letters, letters);
}

std::string Writer::Run() {
  out_ = kPrelude;
  for (int v = 0; v < kShaderInputCount; ++v) {
    // The attribute location equals the register number, so vertex data for v3 belongs at location
    // 3 even when v0 to v2 are unused and not declared.
    if (program_.inputsRead & (1u << v)) Add("layout(location = %d) in vec4 vsIn%d;\n", v, v);
  }
  // Constants are written as bit patterns because decimal text could round differently; 1.0
  // becomes 0x3F800000u.
  auto literal = [](const ShaderDef& d) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer,
                  "vec4(uintBitsToFloat(0x%08Xu), uintBitsToFloat(0x%08Xu), uintBitsToFloat(0x%08Xu), "
                  "uintBitsToFloat(0x%08Xu))",
                  std::bit_cast<uint32_t>(d.value[0]), std::bit_cast<uint32_t>(d.value[1]),
                  std::bit_cast<uint32_t>(d.value[2]), std::bit_cast<uint32_t>(d.value[3]));
    return std::string(buffer);
  };
  // Relative reads must see the program's own constants too. They are tested for by number rather
  // than copied into a local array: a dynamically indexed local array costs drivers dearly.
  if (program_.usesRelative) {
    Add("vec4 vsReadC(int i) {\n");
    // These tests come before the vsC read, so a def hides the uniform of the same number here
    // just as it does for direct reads.
    for (int i = 0; i < program_.defCount; ++i) {
      const ShaderDef& d = program_.defs[size_t(i)];
      Add("  if (i == %d) return %s;\n", d.index, literal(d).c_str());
    }
    // The 96 and 95 here, like the array size in the prelude, must follow kShaderConstCount.
    Add("  return (i >= 0 && i < 96) ? vsC[clamp(i, 0, 95)] : vec4(0.0);\n}\n");
  }
  Add("void RunVertexShader() {\n");
  // Defaults come before the instructions, so components the program never writes keep them.
  Add("  vsOutPos = vec4(0.0, 0.0, 0.0, 1.0);\n  vsOutD0 = vec4(1.0);\n  vsOutD1 = vec4(0.0);\n");
  Add("  for (int i = 0; i < 8; ++i) vsOutT[i] = vec4(0.0, 0.0, 0.0, 1.0);\n");
  Add("  vsOutFog = 1.0;\n  vsOutPts = 1.0;\n");
  Add("  vec4 vsT;\n  int vsA0 = 0;\n");
  // Decoding does not refuse a temporary that is read before it is written; such a read gives
  // zero.
  for (int r = 0; r < kShaderTempCount; ++r) Add("  vec4 vsR%d = vec4(0.0);\n", r);
  for (int i = 0; i < program_.defCount; ++i) {
    const ShaderDef& d = program_.defs[size_t(i)];
    Add("  vec4 vsDef%d = %s;\n", d.index, literal(d).c_str());
  }
  for (int i = 0; i < program_.instructionCount; ++i) Instruction(program_.instructions[size_t(i)]);
  // Clamping once at the end is enough, because no instruction can read an output register back.
  // Position, texture coordinates and point size stay unclamped.
  Add("  vsOutD0 = clamp(vsOutD0, 0.0, 1.0);\n  vsOutD1 = clamp(vsOutD1, 0.0, 1.0);\n");
  Add("  vsOutFog = clamp(vsOutFog, 0.0, 1.0);\n}\n");
  return out_;
}

}  // namespace

// Expects a program as DecodeShader leaves it. inputsRead and usesRelative must match the
// instructions, or the text would use vsIn variables or vsReadC without declaring them.
std::string TranslateShader(const ShaderProgram& program) { return Writer(program).Run(); }

}  // namespace gfx
