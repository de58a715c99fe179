// SceneTimers: the scene's clocks that run with the frame: the ambient-effect timer, the shader
// clock shared by the river and grass shaders, and the smoke spawn timer.
//
// UpdateFrame turns the frame's milliseconds into time units (x 0.01: 100 ms is one unit) and
// advances each clock in its place of the frame. Owned by the scene; no allocation, no device.
#pragma once

#include "scene/SceneRandom.h"

namespace scene {

// One ambient effect to play: which of the five sounds, its volume (60 to 100) and pan (-100 to 100).
struct AmbientEffect {
  int slot = 0;
  int volume = 0;
  int pan = 0;
};

constexpr float kMillisecondsToUnits = 0.01f;
constexpr float kShaderTimeWrap = 3141.5928f;
constexpr float kSmokeSpawnInterval = 1.25f;

struct SceneTimers {
  float ambientTimer = 0;
  float ambientInterval = 2.0f;
  float shaderTime = 0;
  float smokeSpawnTimer = 0;

  void Reset() { *this = SceneTimers{}; }

  // True when an effect starts this frame; the timer restarts and the next interval is drawn.
  bool AdvanceAmbient(float dt, SceneRandom& random, AmbientEffect* effect);
  void AdvanceShaderTime(float dt);
  // True when one particle is to be spawned this frame (never more than one).
  bool AdvanceSmokeSpawn(float dt);
};

}  // namespace scene
