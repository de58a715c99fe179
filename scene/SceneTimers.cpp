/*
 * Advances the scene's frame clocks; the ambient and smoke timers restart from zero once past
 * their limit and drop the overshoot, so a long frame fires each at most once.
 */
#include "scene/SceneTimers.h"

namespace scene {

bool SceneTimers::AdvanceAmbient(float dt, SceneRandom& random, AmbientEffect* effect) {
  ambientTimer += dt;
  if (!(ambientTimer > ambientInterval)) return false;
  ambientTimer = 0;
  ambientInterval = 30 + 10 * float(random.Next()) / 32767;
  int slot = int(float(random.Next()) * 5 / 32767);
  // Next() can return 32767, which gives exactly 5, so the clamp keeps the slot within 0 to 4.
  effect->slot = slot > 4 ? 4 : slot;
  effect->pan = int(float(random.Next()) * 200 / 32767 - 100);
  effect->volume = int(float(random.Next()) * 40 / 32767 + 60);
  return true;
}

void SceneTimers::AdvanceShaderTime(float dt) {
  shaderTime += dt * 0.1f;
  while (shaderTime > kShaderTimeWrap) shaderTime -= kShaderTimeWrap;
}

bool SceneTimers::AdvanceSmokeSpawn(float dt) {
  smokeSpawnTimer += dt;
  if (!(smokeSpawnTimer > kSmokeSpawnInterval)) return false;
  smokeSpawnTimer = 0;
  return true;
}

}  // namespace scene
