; a shader with a typo
vs.1.1
m4x4 oPos, v0, c4
mvo oT0.xy, v7
