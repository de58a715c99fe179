/*
 * Holds two vertex programs as plain text, both of which displace vertices by periodic waves of
 * time. Both first reduce the wave phase to one period, because the short power series that stands
 * in for sine or cosine is accurate only near zero. The displaced position then goes through the
 * matrix in c4-c7.
 */
#include "tools/worldgen/Shaders.h"

namespace worldgen {

// Both waves run along u + v, one with time subtracted and one with it added. The wrap turns a
// phase of 4 into 4 - 2 pi = -2.28 before the series is evaluated. Only y is displaced; the colour
// passes through unchanged.
std::string RiverShaderText() {
  return R"(vs.1.1
; River ribbon: two cosine waves running against each other across the water, texture sliding
; downstream. Inputs: v0 position, v3 normal (unused), v5 colour, v7 texture u, v.
; c0 = (0, 0.5, 1, 2), c1.x = time, c4-c7 = view x projection (transposed),
; c20 = cosine series (1, -1/2, 0.041, -0.001388), c21 = (pi, 1/(2 pi), 2 pi, -),
; c22.x / c22.z = wave frequencies, c23.x / c23.y = wave heights.
mov r9, c1
mov r7, v7
add r0.x, r7.x, -r9.x
add r0.x, r0.x, r7.y
mul r0.x, r0.x, c22.x
add r0.y, r7.x, r9.x
add r0.y, r0.y, r7.y
mul r0.y, r0.y, c22.z
; bring both phases into -pi..pi
add r1.xy, r0.xy, c21.x
mul r1.xy, r1.xy, c21.y
frc r1.xy, r1.xy
mad r1.xy, r1.xy, c21.z, -c21.x
; cos(a) ~ 1 - a^2/2 + 0.041 a^4 - 0.001388 a^6
mul r2.xy, r1.xy, r1.xy
mul r3.xy, r2.xy, r2.xy
mul r4.xy, r3.xy, r2.xy
mad r5.xy, r2.xy, c20.y, c20.x
mad r5.xy, r3.xy, c20.z, r5.xy
mad r5.xy, r4.xy, c20.w, r5.xy
add r5.xy, r5.xy, c0.x
mul r5.x, r5.x, c23.x
mul r5.y, r5.y, c23.y
mov r6, v0
add r6.y, r6.y, r5.x
add r6.y, r6.y, r5.y
m4x4 oPos, r6, c4
mov oD0, v5
add r7.x, r7.x, -r9.x
mov oT0.xy, r7
)";
}

// The bend is scaled by (1 - v) squared, so half way up (v = 0.5) a blade moves a quarter as far
// as its tip. The offsets are added before the matrix and so are in the stored, enlarged units. As
// frc fills two components, the four phases are handled as two pairs.
std::string GrassShaderText() {
  return R"(vs.1.1
; Grass blades: four travelling sine waves bend the blades (the foot stays, the tip moves most)
; and tint them. Inputs: v0 position (stored four times the world size), v7 texture u, v.
; c0 = (0, 0.5, 1, 2), c1.x = time, c4-c7 = world x view x projection (transposed),
; c8 = sine series (x^3 .. x^9), c10.x = phase stretch, c11-c13 = offsets per wave along x, y, z,
; c14, c15 = wave numbers along x and y, c16 = wave speeds, c17.w = 2 pi, c18 = tint per wave,
; c19 = (0.6, 0.7, 0.2, 0).
mov r9, c1
mul r0, v0.x, c14
mad r0, v0.y, c15, r0
mad r0, r9.x, c16, r0
; fraction of all four phases (frc yields x and y)
frc r1.xy, r0
mov r2.xy, r0.zwww
frc r2.xy, r2
mov r1.zw, r2.xxxy
mul r1, r1, c10.x
add r1, r1, -c0.y
mul r1, r1, c17.w
; sin(p) ~ p + c8.x p^3 + c8.y p^5 + c8.z p^7 + c8.w p^9
mul r2, r1, r1
mul r3, r2, r1
mad r4, r3, c8.x, r1
mul r3, r3, r2
mad r4, r3, c8.y, r4
mul r3, r3, r2
mad r4, r3, c8.z, r4
mul r3, r3, r2
mad r4, r3, c8.w, r4
; bend, growing with the square of the distance from the foot (v = 1 at the foot)
dp4 r5.x, r4, c11
dp4 r5.y, r4, c12
dp4 r5.z, r4, c13
add r6.x, c0.z, -v7.y
mul r6.x, r6.x, r6.x
mul r5.xyz, r5.xyz, r6.x
mov r7, v0
add r7.xyz, r7.xyz, r5.xyz
m4x4 oPos, r7, c4
; tint: red = blue = 0.7 - 0.6 k, green = alpha = 0.7 - 0.2 k
dp4 r8.x, r4, c18
mad oD0, -r8.x, c19.xzxz, c19.y
mov oT0.xy, v7
)";
}

}  // namespace worldgen
