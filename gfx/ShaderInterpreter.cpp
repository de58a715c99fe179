/*
 * Runs a vertex shader on the CPU, one vertex per call. LoadShaderInputs first decodes the
 * vertex's bytes into input registers as the declaration directs. RunShader then sets up a Machine
 * with its own constants and cleared temporaries, and for each instruction lets Evaluate compute a
 * full four-component value before storing the masked part. Colours and fog are clamped after the
 * last instruction. Register numbers are mostly used without range checks, so the program must
 * have passed the assembler's checks or equal ones.
 */
#include "gfx/ShaderInterpreter.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cfloat>
#include <cmath>

namespace gfx {
namespace {

// a0.x beyond this reaches no constant from any offset, so clamping keeps every result and keeps
// the conversion to int defined.
constexpr float kAddressLimit = 1024.0f;

// The registers of one run. The constants are a copy, so def values can be laid over them without
// changing the caller's; the inputs are only referenced and must outlive the run.
struct Machine {
  const ShaderInputs& in;
  std::array<ShaderVector, kShaderConstCount> c;
  std::array<ShaderVector, kShaderTempCount> r{};
  int a0 = 0;

  ShaderVector Fetch(ShaderReg reg, int index, bool relative) const {
    switch (reg) {
      case ShaderReg::Temp: return r[size_t(index)];
      case ShaderReg::Input: return in.v[size_t(index)];
      case ShaderReg::Const:
        if (relative) index += a0;
        // A constant outside the table reads as zeros instead of failing. With a0 at -5, c[a0.x +
        // 3] asks for -2 and gets (0, 0, 0, 0).
        if (index < 0 || index >= kShaderConstCount) return {0, 0, 0, 0};
        return c[size_t(index)];
      default: assert(false && "not a readable register"); return {};
    }
  }

  // Swizzles first, then negates. Swizzle 0x54 on (5, 6, 7, 8) gives (5, 6, 6, 6). The row is
  // added to the register number so that matrix macros can step through consecutive registers.
  ShaderVector Read(const ShaderSrc& s, int row = 0) const {
    const ShaderVector raw = Fetch(s.reg, s.index + row, s.relative);
    ShaderVector v;
    for (int k = 0; k < 4; ++k) {
      float x = raw[size_t((s.swizzle >> (2 * k)) & 3)];
      v[size_t(k)] = s.negate ? -x : x;
    }
    return v;
  }

  // Scalar instructions take the component named in the fourth swizzle slot.
  float Scalar(const ShaderSrc& s) const { return Read(s)[3]; }
};

float Dot3(const ShaderVector& a, const ShaderVector& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
float Dot4(const ShaderVector& a, const ShaderVector& b) { return Dot3(a, b) + a[3] * b[3]; }
ShaderVector Splat(float f) { return {f, f, f, f}; }

// Zero of either sign gives FLT_MAX, so a division by zero does not put an infinity into later
// arithmetic.
float Rcp(float f) { return f == 1.0f ? 1.0f : f == 0.0f ? FLT_MAX : 1.0f / f; }
// The sign is dropped before the root, so -4 gives 0.5 and not a NaN.
float Rsq(float f) {
  f = std::fabs(f);
  return f == 1.0f ? 1.0f : f == 0.0f ? FLT_MAX : 1.0f / std::sqrt(f);
}
// Works on the magnitude: -8 gives 3. Zero gives the lowest finite float in place of minus
// infinity.
float Log(float f) {
  f = std::fabs(f);
  return f == 0.0f ? -FLT_MAX : std::log2(f);
}

// Splits the power into whole and fractional parts. For 2.5, x is 4, y is 0.5 and z is about
// 5.657; for -1.25 the floor is -2, so x is 0.25 and y is 0.75.
ShaderVector Expp(float f) {
  const float e = std::floor(f);
  // The partial-precision power drops the low mantissa bits.
  const float z = std::bit_cast<float>(std::bit_cast<uint32_t>(std::exp2(f)) & 0xFFFFFF00u);
  return {std::exp2(e), f - e, z, 1.0f};
}

ShaderVector Logp(float f) {
  f = std::fabs(f);
  // Zero has no usable exponent bits; the code below would report an exponent of -127 for it.
  if (f == 0.0f) return {-FLT_MAX, 1.0f, -FLT_MAX, 1.0f};
  // fabs has cleared the sign bit, so the shift leaves the exponent alone. For 10, which is 1.25
  // times 2 to the 3rd, x is 3, y is 1.25 and z is about 3.32.
  const uint32_t bits = std::bit_cast<uint32_t>(f);
  return {float(int(bits >> 23) - 127), std::bit_cast<float>((bits & 0x007FFFFFu) | 0x3F800000u), std::log2(f),
          1.0f};
}

// Takes the diffuse term in x, the specular base in y and the power in w. (0.5, 0.5, 0, 2) gives
// (1, 0.5, 0.25, 1). A surface facing away, with x not above zero, gets no specular term either.
ShaderVector Lit(const ShaderVector& s) {
  ShaderVector d = {1.0f, 0.0f, 0.0f, 1.0f};
  if (s[0] > 0.0f) {
    d[1] = s[0];
    if (s[1] > 0.0f) d[2] = std::exp2(std::clamp(s[3], -127.9961f, 127.9961f) * std::log2(s[1]));
  }
  return d;
}

// Works out the value without storing it, so an instruction may read the register it writes: all
// sources are read before RunShader changes anything. The write mask is applied there too.
ShaderVector Evaluate(const Machine& m, const ShaderInstruction& in) {
  const ShaderSrc* s = in.src.data();
  auto each = [&](auto f) {
    const ShaderVector a = m.Read(s[0]), b = m.Read(s[1]);
    ShaderVector out;
    for (size_t k = 0; k < 4; ++k) out[k] = f(a[k], b[k]);
    return out;
  };
  switch (in.op) {
    case ShaderOp::Mov: return m.Read(s[0]);
    case ShaderOp::Add: return each([](float a, float b) { return a + b; });
    case ShaderOp::Sub: return each([](float a, float b) { return a - b; });
    case ShaderOp::Mul: return each([](float a, float b) { return a * b; });
    case ShaderOp::Mad: {
      const ShaderVector a = m.Read(s[0]), b = m.Read(s[1]), c = m.Read(s[2]);
      ShaderVector out;
      for (size_t k = 0; k < 4; ++k) out[k] = a[k] * b[k] + c[k];
      return out;
    }
    // Comparisons with NaN are false, so Min and Max return the first operand when either is NaN,
    // and Slt and Sge return 0.
    case ShaderOp::Min: return each([](float a, float b) { return b < a ? b : a; });
    case ShaderOp::Max: return each([](float a, float b) { return a < b ? b : a; });
    case ShaderOp::Slt: return each([](float a, float b) { return a < b ? 1.0f : 0.0f; });
    case ShaderOp::Sge: return each([](float a, float b) { return a >= b ? 1.0f : 0.0f; });
    case ShaderOp::Rcp: return Splat(Rcp(m.Scalar(s[0])));
    case ShaderOp::Rsq: return Splat(Rsq(m.Scalar(s[0])));
    case ShaderOp::Exp: return Splat(std::exp2(m.Scalar(s[0])));
    case ShaderOp::Log: return Splat(Log(m.Scalar(s[0])));
    case ShaderOp::Expp: return Expp(m.Scalar(s[0]));
    case ShaderOp::Logp: return Logp(m.Scalar(s[0]));
    case ShaderOp::Dp3: return Splat(Dot3(m.Read(s[0]), m.Read(s[1])));
    case ShaderOp::Dp4: return Splat(Dot4(m.Read(s[0]), m.Read(s[1])));
    case ShaderOp::Lit: return Lit(m.Read(s[0]));
    case ShaderOp::Dst: {
      const ShaderVector a = m.Read(s[0]), b = m.Read(s[1]);
      // Builds a distance vector. For distance 2, a holds 4 in y and z, b holds 0.5 in y and w,
      // and the result is (1, 2, 4, 0.5).
      return {1.0f, a[1] * b[1], a[2], b[3]};
    }
    case ShaderOp::Frc: {
      ShaderVector a = m.Read(s[0]);
      // Subtracting the floor keeps the fraction from going negative: -1.25 gives 0.75.
      for (float& x : a) x = x - std::floor(x);
      return a;
    }
    case ShaderOp::M4x4:
    case ShaderOp::M4x3:
    case ShaderOp::M3x4:
    case ShaderOp::M3x3:
    case ShaderOp::M3x2: {
      // The first digit of the name sets the width of the dot product, the second the number of
      // rows. m4x3 with c4 dots the vector with c4, c5 and c6 into x, y and z.
      const bool four = in.op == ShaderOp::M4x4 || in.op == ShaderOp::M4x3;
      const ShaderVector a = m.Read(s[0]);
      ShaderVector out{};
      for (int k = 0; k < ShaderMatrixRows(in.op); ++k) {
        const ShaderVector row = m.Read(s[1], k);
        out[size_t(k)] = four ? Dot4(a, row) : Dot3(a, row);
      }
      return out;
    }
    default: assert(false && "instruction without a value"); return {};
  }
}

void Write(ShaderVector& target, const ShaderVector& value, uint8_t mask) {
  for (size_t k = 0; k < 4; ++k) {
    if (mask & (1u << k)) target[k] = value[k];
  }
}

float Saturate(float x) { return std::min(std::max(x, 0.0f), 1.0f); }

// Assembled byte by byte in little-endian order, so vertex data needs no alignment and the host's
// byte order does not matter.
float Float(const uint8_t* p) {
  uint32_t bits = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  return std::bit_cast<float>(bits);
}

// The cast through int16_t restores the sign: bytes FF FF give -1, not 65535.
float Short(const uint8_t* p) { return float(int16_t(uint16_t(p[0] | p[1] << 8))); }

ShaderVector Element(VertexElementType type, const uint8_t* p) {
  switch (type) {
    case VertexElementType::Float1: return {Float(p), 0, 0, 1};
    case VertexElementType::Float2: return {Float(p), Float(p + 4), 0, 1};
    case VertexElementType::Float3: return {Float(p), Float(p + 4), Float(p + 8), 1};
    case VertexElementType::Float4: return {Float(p), Float(p + 4), Float(p + 8), Float(p + 12)};
    // An ARGB word lies in memory as B, G, R, A.
    case VertexElementType::Color: return {p[2] / 255.0f, p[1] / 255.0f, p[0] / 255.0f, p[3] / 255.0f};
    case VertexElementType::UByte4: return {float(p[0]), float(p[1]), float(p[2]), float(p[3])};
    case VertexElementType::Short2: return {Short(p), Short(p + 2), 0, 1};
    case VertexElementType::Short4: return {Short(p), Short(p + 2), Short(p + 4), Short(p + 6)};
  }
  return {0, 0, 0, 1};
}

}  // namespace

// Each span must start at the vertex being loaded, because element offsets count from there.
// Registers the declaration does not name keep what the caller put in them.
bool LoadShaderInputs(const VertexDeclaration& declaration, std::span<const std::span<const uint8_t>> streams,
                      ShaderInputs& inputs) {
  // All elements are checked before any is decoded, so a failure leaves the inputs unchanged. A
  // Float3 at offset 12 needs 24 bytes in its stream.
  for (int i = 0; i < declaration.elementCount; ++i) {
    const VertexElement& e = declaration.elements[size_t(i)];
    if (e.stream >= streams.size()) return false;
    if (size_t(e.offset) + size_t(VertexElementSize(e.type)) > streams[e.stream].size()) return false;
  }
  for (int i = 0; i < declaration.elementCount; ++i) {
    const VertexElement& e = declaration.elements[size_t(i)];
    inputs.v[e.reg] = Element(e.type, streams[e.stream].data() + e.offset);
  }
  return true;
}

void RunShader(const ShaderProgram& program, const ShaderInputs& inputs, const ShaderConstants& constants,
               ShaderOutputs& out) {
  Machine m{inputs, constants.c};
  // Definitions replace the caller's constants of the same number before the first instruction
  // runs, wherever def stood in the text.
  for (int i = 0; i < program.defCount; ++i) m.c[program.defs[size_t(i)].index] = program.defs[size_t(i)].value;

  // What a shader that never writes an output leaves there, and the starting value for components
  // its masks skip.
  out.pos = {0, 0, 0, 1};
  out.d0 = {1, 1, 1, 1};
  out.d1 = {0, 0, 0, 0};
  out.t.fill({0, 0, 0, 1});
  out.fog = 1;
  out.pts = 1;

  for (int i = 0; i < program.instructionCount; ++i) {
    const ShaderInstruction& in = program.instructions[size_t(i)];
    if (in.op == ShaderOp::Nop) continue;
    const ShaderVector value = Evaluate(m, in);
    uint8_t mask = in.dst.mask & ShaderOpResultMask(in.op);
    // The fraction is made for x and y only; z and w of the destination keep their values.
    if (in.op == ShaderOp::Frc) mask &= 0x3;
    if (mask == 0) continue;
    const ShaderDst& d = in.dst;
    switch (d.reg) {
      case ShaderReg::Temp: Write(m.r[d.index], value, mask); break;
      case ShaderReg::Address: {
        float f = std::floor(value[0]);
        // NaN is tested first because clamp would pass it through, and converting NaN to int is
        // undefined. The floor rounds down for negatives too, so -0.5 selects -1.
        f = std::isnan(f) ? -kAddressLimit : std::clamp(f, -kAddressLimit, kAddressLimit);
        m.a0 = int(f);
        break;
      }
      case ShaderReg::RastOut:
        // Fog and point size are scalars: x of the result, whatever the mask named.
        if (d.index == kRastFog) out.fog = value[0];
        else if (d.index == kRastPts) out.pts = value[0];
        else Write(out.pos, value, mask);
        break;
      case ShaderReg::AttrOut: Write(d.index ? out.d1 : out.d0, value, mask); break;
      case ShaderReg::TexCrdOut: Write(out.t[d.index], value, mask); break;
      default: assert(false && "not a writable register");
    }
  }
  // Done after the loop because partial writes may still change a colour until the last
  // instruction. Position, texture coordinates and point size are left unclamped.
  for (float& x : out.d0) x = Saturate(x);
  for (float& x : out.d1) x = Saturate(x);
  out.fog = Saturate(out.fog);
}

}  // namespace gfx
