vs.1.1
m4x4 oPos, v0, c4   ; position
mov oT0.xy, v7
