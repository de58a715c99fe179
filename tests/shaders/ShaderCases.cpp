/*
 * Holds the shader snippets, their expected oT0 values and the register contents they run on. The
 * three parts depend on each other: each expected vector is worked out from the values set in
 * CaseInputs and CaseConstants, so changing one of those registers means reworking the rows that
 * read it. Components a snippet leaves unwritten are expected at the output default (0, 0, 0, 1).
 */
#include "ShaderCases.h"

#include <bit>
#include <cfloat>

namespace gfx::test {
namespace {

// Lets a row state a result by its exact bits, which the expp rows need because their low mantissa
// byte is cleared.
float Bits(uint32_t b) { return std::bit_cast<float>(b); }

// Sources are read in full before the destination changes. In the mad on r3, (4, 3, 2, 1) * 2 -
// (1, 2, 3, 4) is (7, 4, 1, -2), and the xz mask leaves (7, 2, 1, 4). Relative reads outside
// c0-c95 give zero: m4x4 from c93 meets two zero rows, then c95 with 7 * 10 = 70, then the absent
// c96. A def is also seen by relative reads, as 5 + 2 = 7 finds the defined c7.
const ShaderCase kCases[] = {
    {"mov oT0, v0.wzyx", {4, 3, 2, 1}},
    {"mov oT0, -v0.yx", {-2, -1, -1, -1}},
    {"mov oT0, v0.rgba", {1, 2, 3, 4}},
    {"add oT0, v0, -v1", {0.5f, 1.5f, 2.5f, 3.5f}},
    {"sub oT0, v0, v1", {0.5f, 1.5f, 2.5f, 3.5f}},
    {"mul oT0, v0, v1.x", {0.5f, 1, 1.5f, 2}},
    {"mad oT0, v0, v1, v0", {1.5f, 3, 4.5f, 6}},
    {"dp3 oT0, v0, v0", {14, 14, 14, 14}},
    {"dp4 oT0, v0, v0", {30, 30, 30, 30}},
    {"dp4 oT0.y, v0, c0", {0, 20, 0, 1}},
    {"min oT0, v0, c0", {1, 2, 2, 2}},
    {"max oT0, v0, c0", {2, 2, 3, 4}},
    {"slt oT0, v0, c0", {1, 0, 0, 0}},
    {"sge oT0, v0, c0", {0, 1, 1, 1}},
    {"rcp oT0, v0.y", {0.5f, 0.5f, 0.5f, 0.5f}},
    {"rcp oT0, v0", {0.25f, 0.25f, 0.25f, 0.25f}},  // no replicate swizzle: the w slot
    {"rcp oT0, c1.z", {-0.25f, -0.25f, -0.25f, -0.25f}},
    {"rcp oT0, c1.x", {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}},
    {"rcp oT0, -c1.x", {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}},
    {"rcp oT0.zw, c1.y", {0, 0, 1, 1}},
    {"rsq oT0, -c2.x", {0.5f, 0.5f, 0.5f, 0.5f}},
    {"rsq oT0, c1.x", {FLT_MAX, FLT_MAX, FLT_MAX, FLT_MAX}},
    {"rsq oT0, c1.y", {1, 1, 1, 1}},
    {"exp oT0, v0.z", {8, 8, 8, 8}},
    {"exp oT0, -c1.y", {0.5f, 0.5f, 0.5f, 0.5f}},
    {"log oT0, c1.w", {3, 3, 3, 3}},
    {"log oT0, c2.y", {-2, -2, -2, -2}},
    {"log oT0, -c2.y", {-2, -2, -2, -2}},
    {"log oT0, c1.x", {-FLT_MAX, -FLT_MAX, -FLT_MAX, -FLT_MAX}},
    // 2^2.5 = 0x40B504F3, 2^-1.5 = 0x3EB504F3; the low byte is dropped.
    {"expp oT0, c3.z", {4, 0.5f, Bits(0x40B50400), 1}},
    {"expp oT0, c3.w", {0.25f, 0.5f, Bits(0x3EB50400), 1}},
    {"expp oT0.xy, c0.x", {4, 0, 0, 1}},
    // 12 = 1.5 * 2^3, 0.375 = 1.5 * 2^-2
    {"logp oT0, c2.z", {3, 1.5f, 3.5849625f, 1}},
    {"logp oT0, c2.w", {-2, 1.5f, -1.4150375f, 1}},
    {"logp oT0, c1.x", {-FLT_MAX, 1, -FLT_MAX, 1}},
    {"lit oT0, c8", {1, 0.5f, 0.0625f, 1}},
    {"lit oT0, c9", {1, 0, 0, 1}},
    {"lit oT0, c10", {1, 0.5f, 0, 1}},
    {"lit oT0, c11", {1, 1, 3.3936373e38f, 1}},  // power clamped to 127.9961
    {"dst oT0, v2, v3", {1, 2, 4, 0.5f}},
    {"frc oT0, v4", {0.25f, 0.75f, 0, 1}},  // z and w are not made
    {"mov oT0, v4\nfrc oT0.y, v4", {1.25f, 0.75f, 3.5f, 7.75f}},
    {"m4x4 oT0, v0, c4", {1, 4, 9, 10}},
    {"m4x3 oT0.xyz, v0, c4", {1, 4, 9, 1}},
    {"m3x4 oT0, v0, c4", {1, 4, 9, 6}},
    {"m3x3 oT0.xyz, v0, c4", {1, 4, 9, 1}},
    {"m3x2 oT0.xy, v0, c4", {1, 4, 0, 1}},
    {"m4x4 oT0.xw, v0, c4", {1, 0, 0, 10}},
    {"mov r0, v0\nmov r0.yw, v1\nmov oT0, r0", {1, 0.5f, 3, 0.5f}},
    {"mov r3, v0\nmad r3.xz, r3.wzyx, c0, -r3\nmov oT0, r3", {7, 2, 1, 4}},
    // a0.x is floor(x): 5.7 -> 5, -0.5 -> -1.
    {"mov a0.x, c3.x\nmov oT0, c[a0.x + 2]", {1, 1, 1, 1}},
    {"mov a0.x, c3.y\nmov oT0, c[a0.x + 2]", {0, 1, -4, 8}},
    {"mov a0.x, c3.yxzw\nmov oT0, -c1[a0.x].w", {-2, -2, -2, -2}},
    {"mov a0.x, c3.x\nmov oT0, c[a0.x + 91]", {0, 0, 0, 0}},   // c96 does not exist
    {"mov a0.x, c3.y\nmov oT0, c[a0.x]", {0, 0, 0, 0}},        // nor c-1
    {"mov a0.x, c1.y\nmov oT0, c[a0.x + 94]", {7, 7, 7, 7}},
    {"mov a0.x, c3.x\nm4x4 oT0, v0, c[a0.x + 88]", {0, 0, 70, 0}},  // rows c93-c96
    {"mov a0.x, c1.y\nm3x3 oT0.xyz, v0, c[a0.x + 3]", {1, 4, 9, 1}},
    {"def c0, 1, -2, 0.5, 3\nmov oT0, c0", {1, -2, 0.5f, 3}},
    {"def c7, 1, -2, 0.5, 3\nmov a0.x, c3.x\nmov oT0, c[a0.x + 2]", {1, -2, 0.5f, 3}},
    {"def c90, 5, 5, 5, 5\nmov a0.x, c1.y\nmov oT0, c[a0.x + 1].x", {4, 4, 4, 4}},
    {"nop\nmov oT0, c2", {4, 0.25f, 12, -0.375f}},
};

}  // namespace

ShaderInputs CaseInputs() {
  ShaderInputs in;
  in.v[0] = {1, 2, 3, 4};
  in.v[1] = {0.5f, 0.5f, 0.5f, 0.5f};
  // With v3 this feeds dst, which gives (1, 4 * 0.5, 4, 0.5). The nines sit in the components dst
  // ignores, so reading a wrong one shows up in the result.
  in.v[2] = {9, 4, 4, 9};
  in.v[3] = {9, 0.5f, 9, 0.5f};
  in.v[4] = {1.25f, -1.25f, 3.5f, 7.75f};
  return in;
}

ShaderConstants CaseConstants() {
  ShaderConstants k;
  k.c[0] = {2, 2, 2, 2};
  k.c[1] = {0, 1, -4, 8};
  k.c[2] = {4, 0.25f, 12, -0.375f};
  // x and y are loaded into a0.x to show floor on both signs, and z and w are the expp exponents.
  k.c[3] = {5.7f, -0.5f, 2.5f, -1.5f};
  k.c[4] = {1, 0, 0, 0};
  k.c[5] = {0, 2, 0, 0};
  k.c[6] = {0, 0, 3, 0};
  k.c[7] = {1, 1, 1, 1};
  // c8-c11 feed lit, which uses x, y and w. Here 0.25^2 gives 0.0625; a negative x in c9 zeroes
  // both y and z of the result, and a negative y in c10 zeroes only z.
  k.c[8] = {0.5f, 0.25f, 0, 2};
  k.c[9] = {-0.5f, 0.25f, 0, 2};
  k.c[10] = {0.5f, -0.25f, 0, 2};
  k.c[11] = {1, 2, 0, 200};
  k.c[95] = {7, 7, 7, 7};
  return k;
}

// The span views a static array, so it stays valid for the whole run.
std::span<const ShaderCase> ShaderCases() { return kCases; }

}  // namespace gfx::test
