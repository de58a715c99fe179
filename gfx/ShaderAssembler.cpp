/*
 * Turns shader text into an unpacked program and then into tokens, in one pass over the lines.
 * AssembleShader cuts the text at newlines and hands each piece to one Assembler, which strips
 * comments, demands a version first and sends the rest to the def or instruction parser. These
 * split the operands and parse registers, masks and swizzles into a ShaderInstruction, which
 * CheckShaderInstruction must accept before anything is stored. Whichever step fails records the
 * message and returns false, and that false travels up unchanged and stops the loop. Encoding
 * happens once, after the last line has passed.
 */
#include "gfx/ShaderAssembler.h"

#include <cctype>
#include <charconv>
#include <cstdio>

namespace gfx {
namespace {

// Register numbers and bracket sums never need more; bigger ones are garbage, not overflow.
constexpr int kMaxRegisterNumber = 2047;

// The cast matters because the text may hold bytes above 0x7F; passing a negative char to tolower
// is undefined.
char Lower(char c) { return char(std::tolower(static_cast<unsigned char>(c))); }

// Newline is absent because AssembleShader has already split on it. Carriage return is included,
// so text with CRLF line ends parses the same.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the same characters, so it lives only as long as the caller's text.
// Blank input gives an empty view.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

// A piece of the text fit to quote in a message: short, and printable whatever the input held.
std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size() && i < 24; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    out += (c >= 0x20 && c < 0x7F) ? char(c) : '?';
  }
  if (s.size() > 24) out += "...";
  out += '"';
  return out;
}

// Carries the state that must last from one line to the next: the version, the slots used and
// whether a0 has been written. Results go straight into the caller's ShaderAssembly, which must
// outlive this object.
class Assembler {
 public:
  explicit Assembler(ShaderAssembly& result) : result_(result) {}

  bool Line(std::string_view line, int number);
  bool Finish(int lastLine);

 private:
  // Always returns false, so a parser can fail with a single return statement. line_ must already
  // be set, which Line and Finish do first.
  bool Error(const std::string& reason) {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "line %d: ", line_);
    result_.errorLine = line_;
    result_.message = prefix + reason;
    return false;
  }

  bool Version(std::string_view word, std::string_view rest);
  bool Instruction(const ShaderOpInfo& info, std::string_view operands);
  bool Def(std::string_view operands);
  bool Register(std::string_view text, ShaderReg& reg, uint16_t& index, bool& relative,
                std::string_view& suffix);
  bool Destination(std::string_view text, ShaderDst& dst);
  bool Source(std::string_view text, ShaderSrc& src);
  bool Number(std::string_view text, int& value);

  // Must stay declared before program_, whose initialiser goes through this reference; members are
  // initialised in declaration order.
  ShaderAssembly& result_;
  ShaderProgram& program_ = result_.program;
  int line_ = 0;
  bool haveVersion_ = false;
  // Set once an instruction with a0 as its destination is accepted; until then Source refuses
  // relative operands.
  bool addressWritten_ = false;
  // Running total of slots, with each instruction counted at its table cost, so a macro may add
  // more than one.
  int slots_ = 0;
};

// The four-digit limit keeps the result at or below 9999, so the multiplication cannot overflow.
// Leading zeros count as digits: "0007" is 7, but "00007" is refused. Signs are refused too, so
// brackets can only add.
bool Assembler::Number(std::string_view text, int& value) {
  text = Trim(text);
  if (text.empty() || text.size() > 4) return Error("bad register number " + Quote(text));
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return Error("bad register number " + Quote(text));
    value = value * 10 + (c - '0');
  }
  return true;
}

// Parses a register with an optional index in brackets; `suffix` gets what follows (".mask" ...).
bool Assembler::Register(std::string_view text, ShaderReg& reg, uint16_t& index, bool& relative,
                         std::string_view& suffix) {
  // The text is cut into letters, digits and the rest: "c4[a0.x + 2].xy" becomes "c", "4" and
  // "[a0.x + 2].xy". Its brackets then give index 6 with relative set, and the suffix is ".xy".
  size_t letters = 0;
  while (letters < text.size() && std::isalpha(static_cast<unsigned char>(text[letters]))) ++letters;
  // No register name is longer than four letters; longer runs are garbage, not worth copying.
  if (letters > 4) return Error("bad register " + Quote(text));
  std::string name;
  for (size_t i = 0; i < letters; ++i) name += Lower(text[i]);
  size_t digits = letters;
  while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
  std::string_view number = text.substr(letters, digits - letters);
  std::string_view rest = text.substr(digits);

  relative = false;
  int value = 0;
  if (!number.empty() && !Number(number, value)) return false;
  // These three outputs are named without a number, and their index is taken from the name
  // instead.
  const bool bare = name == "opos" || name == "ofog" || name == "opts";
  if (name == "r") reg = ShaderReg::Temp;
  else if (name == "v") reg = ShaderReg::Input;
  else if (name == "c") reg = ShaderReg::Const;
  else if (name == "a") reg = ShaderReg::Address;
  else if (name == "od") reg = ShaderReg::AttrOut;
  else if (name == "ot") reg = ShaderReg::TexCrdOut;
  else if (bare) {
    reg = ShaderReg::RastOut;
    value = name == "opos" ? kRastPos : name == "ofog" ? kRastFog : kRastPts;
  } else {
    return Error("bad register " + Quote(text));
  }
  if (bare && !number.empty()) return Error("bad register " + Quote(text));

  // Brackets are understood for c and v alone. After another register they either stay in the
  // suffix, which the callers refuse, or leave the register without a number, as in "r[1]".
  const bool indexed = reg == ShaderReg::Const || reg == ShaderReg::Input;
  if (indexed && !rest.empty() && rest.front() == '[') {
    size_t close = rest.find(']');
    if (close == std::string_view::npos) return Error("missing ] in " + Quote(text));
    std::string_view inside = rest.substr(1, close - 1);
    rest = rest.substr(close + 1);
    // Every literal in the brackets adds to the register number; a0.x makes it relative.
    while (true) {
      size_t plus = inside.find('+');
      // When no plus is left, find gives npos and substr takes the whole remainder. An empty term,
      // as in "c[]" or "c[a0.x+]", reaches Number and fails there.
      std::string_view term = Trim(inside.substr(0, plus));
      if (EqualsNoCase(term, "a0.x")) {
        if (relative) return Error("a0.x used twice in " + Quote(text));
        relative = true;
      } else if (EqualsNoCase(term, "a0")) {
        return Error("the address register is read only as a0.x");
      } else {
        int add = 0;
        if (!Number(term, add)) return false;
        value += add;
        // Tested after each addition, so a long chain of terms cannot grow the sum without limit.
        if (value > kMaxRegisterNumber) return Error("register number too large in " + Quote(text));
      }
      if (plus == std::string_view::npos) break;
      inside = inside.substr(plus + 1);
    }
  } else if (number.empty() && !bare) {
    return Error("register without a number " + Quote(text));
  }
  // The narrowing loses nothing, since a number outside brackets is at most 9999 and a sum made
  // inside them at most 2047. Whether the register exists is left to CheckShaderInstruction.
  index = uint16_t(value);
  suffix = rest;
  return true;
}

// Colour letters are synonyms for the position letters. The -1 for anything else is relied on by
// both callers to spot a bad letter.
int Component(char c) {
  switch (Lower(c)) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'w': case 'a': return 3;
    default: return -1;
  }
}

// Without a suffix all four components are written. Bit k of the mask stands for component k, so
// ".xz" gives 1 + 4 = 5.
bool Assembler::Destination(std::string_view text, ShaderDst& dst) {
  bool relative = false;
  std::string_view suffix;
  if (!Register(text, dst.reg, dst.index, relative, suffix)) return false;
  if (relative) return Error("a destination cannot be addressed through a0");
  if (dst.reg == ShaderReg::Input || dst.reg == ShaderReg::Const) {
    return Error("input and constant registers cannot be written: " + Quote(text));
  }
  dst.mask = kMaskAll;
  if (suffix.empty()) return true;
  if (suffix.front() != '.') return Error("unexpected " + Quote(suffix) + " after the register");
  // The size includes the dot, so one to four letters are allowed.
  if (suffix.size() < 2 || suffix.size() > 5) {
    return Error("bad write mask " + Quote(suffix));
  }
  dst.mask = 0;
  // Starting at -1 lets one comparison catch everything: an unknown letter is -1 and fails at
  // once, while ".xx" and ".zx" fail on their second letter.
  int last = -1;
  for (char c : suffix.substr(1)) {
    int k = Component(c);
    // Components come once each and in x, y, z, w order.
    if (k <= last) return Error("bad write mask " + Quote(suffix));
    dst.mask |= uint8_t(1u << k);
    last = k;
  }
  return true;
}

// The minus sign comes before the register and may be followed by spaces. With no suffix, the
// swizzle stays as ShaderSrc's default sets it.
bool Assembler::Source(std::string_view text, ShaderSrc& src) {
  src = ShaderSrc{};
  if (!text.empty() && text.front() == '-') {
    src.negate = true;
    text = Trim(text.substr(1));
  }
  std::string_view suffix;
  if (!Register(text, src.reg, src.index, src.relative, suffix)) return false;
  if (src.relative && !addressWritten_) return Error("a0 is read before it is written");
  if (suffix.empty()) return true;
  if (suffix.front() != '.') return Error("unexpected " + Quote(suffix) + " after the register");
  if (suffix.size() < 2 || suffix.size() > 5) {
    return Error("bad swizzle " + Quote(suffix));
  }
  std::string_view letters = suffix.substr(1);
  // Two bits per slot, with the first letter in the lowest pair. ".xy" selects 0, 1, 1, 1 and
  // packs to 0 + 4 + 16 + 64 = 0x54; ".w" packs to 0xFF.
  src.swizzle = 0;
  int k = 0;
  for (size_t i = 0; i < 4; ++i) {
    // A short swizzle repeats its last letter.
    if (i < letters.size()) {
      k = Component(letters[i]);
      if (k < 0) return Error("bad swizzle " + Quote(suffix));
    }
    src.swizzle |= uint8_t(k << (2 * i));
  }
  return true;
}

// Splits "a, b, c" into at most `capacity` trimmed operands; returns how many there were.
size_t SplitOperands(std::string_view text, std::string_view* out, size_t capacity) {
  text = Trim(text);
  // Blank text means no operands, not one empty operand, which is what nop needs.
  if (text.empty()) return 0;
  size_t count = 0;
  while (true) {
    size_t comma = text.find(',');
    // Operands beyond the capacity are counted but not stored, so the caller can refuse them and
    // still report the true number. An empty piece counts as well: "r0," gives two operands, the
    // second empty.
    if (count < capacity) out[count] = Trim(text.substr(0, comma));
    ++count;
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  return count;
}

// Runs for the first line that is not blank, whatever it holds, so an instruction placed before
// the version is reported here.
bool Assembler::Version(std::string_view word, std::string_view rest) {
  if (EqualsNoCase(word, "vs.1.1") || EqualsNoCase(word, "vs_1_1")) {
    program_.version = kShaderVersion11;
  } else if (EqualsNoCase(word, "vs.1.0") || EqualsNoCase(word, "vs_1_0")) {
    program_.version = kShaderVersion10;
  } else {
    return Error("expected the version line vs.1.1, found " + Quote(word));
  }
  if (!Trim(rest).empty()) return Error("unexpected text after the version");
  haveVersion_ = true;
  return true;
}

// Uses no instruction slots, and may come before or after the instructions.
bool Assembler::Def(std::string_view operands) {
  std::string_view parts[5];
  if (SplitOperands(operands, parts, 5) != 5) return Error("def takes a register and four numbers");
  ShaderInstruction in;
  in.op = ShaderOp::Def;
  bool relative = false;
  std::string_view suffix;
  if (!Register(parts[0], in.dst.reg, in.dst.index, relative, suffix)) return false;
  if (relative || !suffix.empty()) return Error("def needs a plain constant register");
  // The register is checked before its index goes into the table, so a bad one is reported ahead
  // of any bad number.
  if (const char* why = CheckShaderInstruction(in, program_.version)) return Error(why);
  ShaderDef def;
  def.index = in.dst.index;
  for (int i = 0; i < 4; ++i) {
    std::string_view t = parts[i + 1];
    // std::from_chars does not accept a leading plus, so it is taken off first. A trailing f, as
    // in "1.5f", is dropped for the same reason.
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    if (!t.empty() && (t.back() == 'f' || t.back() == 'F')) t.remove_suffix(1);
    const bool negative = !t.empty() && t.front() == '-';
    std::string_view digits = negative ? t.substr(1) : t;
    // Only plain decimal numbers: no inf, nan or hex spellings.
    if (digits.empty() || !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
      return Error("bad number " + Quote(parts[i + 1]));
    }
    float value = 0;
    auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Both tests are needed: the error code catches values out of float's range such as "1e99",
    // and the end pointer catches leftovers, as in "0x10", where parsing stops after the 0.
    if (ec != std::errc() || end != t.data() + t.size()) return Error("bad number " + Quote(parts[i + 1]));
    def.value[size_t(i)] = value;
  }
  // Refusing repeats also keeps defCount from passing the number of registers the check lets
  // through.
  for (int k = 0; k < program_.defCount; ++k) {
    if (program_.defs[size_t(k)].index == def.index) return Error("constant defined twice");
  }
  program_.defs[size_t(program_.defCount++)] = def;
  return true;
}

// Room for a destination and three sources. SplitOperands counts past four, so the message below
// gives the number actually found.
bool Assembler::Instruction(const ShaderOpInfo& info, std::string_view operands) {
  std::string_view parts[4];
  const size_t expected = info.op == ShaderOp::Nop ? 0 : size_t(1 + info.sourceCount);
  const size_t count = SplitOperands(operands, parts, 4);
  if (count != expected) {
    char text[64];
    std::snprintf(text, sizeof text, "%s takes %zu operands, found %zu", info.mnemonic, expected, count);
    return Error(text);
  }
  ShaderInstruction in;
  in.op = info.op;
  in.sourceCount = info.sourceCount;
  if (expected > 0) {
    for (size_t i = 0; i < expected; ++i) {
      if (parts[i].empty()) return Error("empty operand");
    }
    if (!Destination(parts[0], in.dst)) return false;
    for (size_t i = 0; i < info.sourceCount; ++i) {
      if (!Source(parts[i + 1], in.src[i])) return false;
    }
  }
  // Limits that depend on the version and the opcode are tested here, once all operands are known
  // and before the program changes.
  if (const char* why = CheckShaderInstruction(in, program_.version)) return Error(why);
  slots_ += info.slots;
  if (slots_ > kShaderMaxSlots) return Error("more than 128 instruction slots");
  // Comes after the sources are parsed, so a first "mov a0.x, c[a0.x]" is refused for reading a0
  // too early.
  if (in.dst.reg == ShaderReg::Address) addressWritten_ = true;
  for (size_t i = 0; i < in.sourceCount; ++i) {
    const ShaderSrc& s = in.src[i];
    if (s.relative) program_.usesRelative = true;
    // A relative input cannot be tied to one register before the shader runs, so it sets no bit.
    if (s.reg != ShaderReg::Input || s.relative) continue;
    // The second source of a matrix macro stands for consecutive registers, one per row. "m4x4 r0,
    // v0, v4" reads v0 and v4 to v7, giving bits 0xF1.
    const int rows = i == 1 && ShaderMatrixRows(in.op) ? ShaderMatrixRows(in.op) : 1;
    for (int r = 0; r < rows; ++r) program_.inputsRead |= uint16_t(1u << (s.index + r));
  }
  program_.instructions[size_t(program_.instructionCount++)] = in;
  return true;
}

bool Assembler::Line(std::string_view line, int number) {
  line_ = number;
  size_t cut = line.find(';');
  size_t slash = line.find("//");
  // npos is the largest size_t, so this picks the earlier comment mark even when one or both are
  // absent.
  if (slash < cut) cut = slash;
  line = Trim(line.substr(0, cut == std::string_view::npos ? line.size() : cut));
  if (line.empty()) return true;

  size_t wordEnd = 0;
  while (wordEnd < line.size() && !IsSpace(line[wordEnd])) ++wordEnd;
  std::string_view word = line.substr(0, wordEnd);
  std::string_view rest = line.substr(wordEnd);
  if (!haveVersion_) return Version(word, rest);
  if (EqualsNoCase(word, "def")) return Def(rest);
  for (const ShaderOpInfo& info : ShaderOps()) {
    if (info.op != ShaderOp::Def && EqualsNoCase(word, info.mnemonic)) return Instruction(info, rest);
  }
  // Reached only after the version has been accepted, so that a repeated one gets a clearer
  // message than an unknown instruction.
  if (EqualsNoCase(word.substr(0, 3), "vs.") || EqualsNoCase(word.substr(0, 3), "vs_")) {
    return Error("a second version line");
  }
  return Error("unknown instruction " + Quote(word));
}

// Text with nothing but blanks and comments passes every Line call, so the missing version has to
// be caught at the end.
bool Assembler::Finish(int lastLine) {
  line_ = lastLine;
  if (!haveVersion_) return Error("no version line (vs.1.1)");
  return true;
}

}  // namespace

ShaderAssembly AssembleShader(std::string_view text) {
  ShaderAssembly result;
  Assembler assembler(result);
  int number = 0;
  bool ok = true;
  while (ok) {
    ++number;
    size_t end = text.find('\n');
    // With no newline left, end is npos and the piece is the whole remainder, so a last line
    // without a line break is still assembled.
    ok = assembler.Line(text.substr(0, end), number);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (ok) ok = assembler.Finish(number);
  if (!ok) {
    // Drops the instructions gathered before the fault, so a caller never sees half a program. The
    // tokens are still empty, as encoding comes later.
    result.program = ShaderProgram{};
    return result;
  }
  EncodeShader(result.program, result.tokens);
  result.ok = true;
  return result;
}

}  // namespace gfx
