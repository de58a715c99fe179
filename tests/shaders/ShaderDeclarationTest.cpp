/*
 * Builds vertex declarations as token words, parses them with ParseVertexDeclaration and checks
 * the elements and constants that come out. Accepted declarations go through ExpectElements, which
 * compares stream, offset, register and type in order. Refused ones must return false with a
 * message and leave no elements. Both ways of calling the parser are used: with a vector, whose
 * length bounds the read, and with a bare pointer, where the end token has to be found.
 */
#include "gfx/ShaderDeclaration.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace gfx {
namespace {

using Words = std::vector<uint32_t>;
using T = VertexElementType;

// An expected element; the rows rely on the order stream, byte offset, register, type.
struct Element { int stream, offset, reg; T type; };

void ExpectElements(const VertexDeclaration& d, const std::vector<Element>& want, const char* what) {
  // A wrong count leaves this helper at once, before the loop could index past the parsed
  // elements. It does not stop the calling test, so `what` is there to tell which case failed.
  ASSERT_EQ(d.elementCount, int(want.size())) << what;
  for (size_t i = 0; i < want.size(); ++i) {
    const VertexElement& e = d.elements[i];
    EXPECT_EQ(e.stream, want[i].stream) << what << " element " << i;
    EXPECT_EQ(e.offset, want[i].offset) << what << " element " << i;
    EXPECT_EQ(e.reg, want[i].reg) << what << " element " << i;
    EXPECT_EQ(e.type, want[i].type) << what << " element " << i;
  }
}

TEST(ShaderDeclaration, ElementsTakeOffsetsInDeclarationOrder) {
  struct Case { const char* what; Words tokens; std::vector<Element> elements; };
  // A register token holds the register in its low bits and the type from bit 16, so 0x40020003
  // loads v3 as Float3. Offsets are running sums: 12 + 12 + 4 + 8 gives the 36 bytes of the first
  // row. A skip counts 4-byte words, and a new stream starts again at 0. In stream 1 a skip of 1
  // puts v7 at 4, and its 8 bytes plus a skip of 15 put v8 at 4 + 8 + 60 = 72. The extension token
  // 0xA2000000 covers two words, so the 0xFFFFFFFF behind it does not end the declaration.
  const Case cases[] = {
      // The ribbon of water: 36-byte vertices.
      {"position, normal, colour, uv",
       {0x20000000, 0x40020000, 0x40020003, 0x40040005, 0x40010007, 0xFFFFFFFF},
       {{0, 0, 0, T::Float3}, {0, 12, 3, T::Float3}, {0, 24, 5, T::Color}, {0, 28, 7, T::Float2}}},
      // The blades: 20-byte vertices.
      {"position, uv", {0x20000000, 0x40020000, 0x40010007, 0xFFFFFFFF},
       {{0, 0, 0, T::Float3}, {0, 12, 7, T::Float2}}},
      {"every type",
       {DeclarationStream(0), DeclarationRegister(0, T::Float1), DeclarationRegister(1, T::Float2),
        DeclarationRegister(2, T::Float3), DeclarationRegister(3, T::Float4), DeclarationRegister(4, T::Color),
        DeclarationRegister(5, T::UByte4), DeclarationRegister(6, T::Short2), DeclarationRegister(15, T::Short4),
        kDeclarationEnd},
       {{0, 0, 0, T::Float1}, {0, 4, 1, T::Float2}, {0, 12, 2, T::Float3}, {0, 24, 3, T::Float4},
        {0, 40, 4, T::Color}, {0, 44, 5, T::UByte4}, {0, 48, 6, T::Short2}, {0, 52, 15, T::Short4}}},
      {"skips and a second stream starting at 0",
       {kDeclarationNop, DeclarationStream(0), DeclarationSkip(3), DeclarationRegister(3, T::Float3),
        DeclarationStream(1), DeclarationSkip(1), DeclarationRegister(7, T::Float2), DeclarationSkip(15),
        DeclarationRegister(8, T::Color), kDeclarationEnd},
       {{0, 12, 3, T::Float3}, {1, 4, 7, T::Float2}, {1, 72, 8, T::Color}}},
      {"extension words are passed over", {0x20000000, 0xA2000000, 0xFFFFFFFF, 0x12345678, 0x40020000, 0xFFFFFFFF},
       {{0, 0, 0, T::Float3}}},
      {"nothing but the end", {0xFFFFFFFF}, {}},
  };
  for (const Case& c : cases) {
    VertexDeclaration d;
    std::string error;
    ASSERT_TRUE(ParseVertexDeclaration(c.tokens, d, &error)) << c.what << ": " << error;
    ExpectElements(d, c.elements, c.what);
    EXPECT_EQ(d.constantCount, 0);
  }
}

TEST(ShaderDeclaration, ConstantsAreListedInOrder) {
  // Two constants take eight data words, four per register: c94 gets 1, 2, 3 and the NaN, and c95
  // gets 0, 0, 0, -0.5.
  const Words tokens = {DeclarationStream(0),
                        DeclarationConstants(94, 2),
                        std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(2.0f), std::bit_cast<uint32_t>(3.0f),
                        // A NaN word equal to the end token is data here, not the end.
                        0xFFFFFFFF,
                        0, 0, 0, std::bit_cast<uint32_t>(-0.5f),
                        DeclarationRegister(0, T::Float3),
                        kDeclarationEnd};
  VertexDeclaration d;
  std::string error;
  // Called with a pointer, so no length is given. Stopping at the first 0xFFFFFFFF would end
  // inside the constant data and lose both c95 and the element after it.
  ASSERT_TRUE(ParseVertexDeclaration(tokens.data(), d, &error)) << error;
  ASSERT_EQ(d.constantCount, 2);
  EXPECT_EQ(d.constants[0].reg, 94);
  EXPECT_EQ(d.constants[0].value[2], 3.0f);
  EXPECT_EQ(d.constants[1].reg, 95);
  EXPECT_EQ(d.constants[1].value[3], -0.5f);
  // Constant data is not vertex data, so the element still starts at offset 0.
  ExpectElements(d, {{0, 0, 0, T::Float3}}, "after the constants");
}

TEST(ShaderDeclaration, RefusesWhatCannotBeBound) {
  struct Case { const char* what; Words tokens; };
  // Each row breaks one rule. The cut-short rows announce more data than follows: one constant
  // needs four words and has three, and extension token 0xA3000000 needs three and has two.
  const Case cases[] = {
      {"empty", {}},
      {"no end", {0x20000000, 0x40020000}},
      {"data before a stream", {0x40020000, 0xFFFFFFFF}},
      {"register v16", {0x20000000, 0x40020010, 0xFFFFFFFF}},
      {"data type 8", {0x20000000, 0x40080000, 0xFFFFFFFF}},
      {"register loaded twice", {0x20000000, 0x40020000, 0x40010000, 0xFFFFFFFF}},
      {"stream declared twice", {0x20000000, 0x40020000, 0x20000000, 0x40010001, 0xFFFFFFFF}},
      {"tessellator stream", {0x30000000, 0xFFFFFFFF}},
      {"tessellator token", {0x20000000, 0x60000000, 0xFFFFFFFF}},
      {"stray bits in a stream token", {0x20000100, 0xFFFFFFFF}},
      {"stray bits in a nop", {0x00000001, 0xFFFFFFFF}},
      {"constants past c95", {DeclarationConstants(95, 2), 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF}},
      {"constant data cut short", {DeclarationConstants(0, 1), 0, 0, 0}},
      {"extension data cut short", {0xA3000000, 0, 0}},
      {"reserved token type", {0xC0000000, 0xFFFFFFFF}},
      {"end-typed word that is not the end", {0xE0000000, 0xFFFFFFFF}},
  };
  for (const Case& c : cases) {
    VertexDeclaration d;
    std::string error;
    EXPECT_FALSE(ParseVertexDeclaration(c.tokens, d, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // Some rows hold a valid element before the bad token, as in "register loaded twice"; that
    // element must not remain after the refusal.
    EXPECT_EQ(d.elementCount, 0) << c.what;
  }
  VertexDeclaration d;
  // The cast selects the pointer form. Passing no error string as well shows that the message is
  // optional on failure.
  EXPECT_FALSE(ParseVertexDeclaration(static_cast<const uint32_t*>(nullptr), d, nullptr));
}

}  // namespace
}  // namespace gfx
