/*
 * Checks the scene's timers, its smoke pool and the fade after a cut as plain objects, with no
 * device. Elapsed time is passed in as units of 100 ms; the timers report when something is due,
 * the smoke system ages and moves its particles, and the transition lowers its alpha. Vertices for
 * the smoke are written to an ordinary vector, so positions and colours can be read back. Several
 * tests set a timer, an age or a flag directly to reach a state without stepping up to it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "scene/CutTransition.h"
#include "scene/SceneTimers.h"
#include "scene/SmokeSystem.h"

namespace {

using scene::SmokeParticle;
using scene::SmokeSystem;

TEST(SceneTimers, FrameMillisecondsBecomeTimeUnits) {
  scene::SceneTimers timers;
  scene::SceneRandom random;
  scene::AmbientEffect effect;
  // 100 ms is one unit for every timer.
  float dt = 100 * scene::kMillisecondsToUnits;
  EXPECT_FALSE(timers.AdvanceAmbient(dt, random, &effect));
  EXPECT_FLOAT_EQ(timers.ambientTimer, 1.0f);
  EXPECT_FALSE(timers.AdvanceSmokeSpawn(dt));
  EXPECT_FLOAT_EQ(timers.smokeSpawnTimer, 1.0f);
  // 1000 ms advance the shader clock by exactly one second.
  timers.AdvanceShaderTime(1000 * scene::kMillisecondsToUnits);
  EXPECT_FLOAT_EQ(timers.shaderTime, 1.0f);
  // Ten units are one second, which takes the clock to 3142. That is past 1000 pi (3141.5928), so
  // it wraps to about 0.407.
  timers.shaderTime = 3141.0f;
  timers.AdvanceShaderTime(10);
  EXPECT_NEAR(timers.shaderTime, 3142.0f - 3141.5928f, 1e-3f);
}

TEST(SceneTimers, AmbientEffectsStartAfterTwoUnitsThenEveryThreeToFourSeconds) {
  scene::SceneTimers timers;
  scene::SceneRandom random;
  random.Seed(3);
  scene::AmbientEffect effect;
  // The limit must be passed, not just met: exactly 2 units start nothing, and 0.01 more does.
  // Each start sets the timer to zero and draws a new interval of 30 to 40 units.
  EXPECT_FALSE(timers.AdvanceAmbient(2.0f, random, &effect));
  ASSERT_TRUE(timers.AdvanceAmbient(0.01f, random, &effect));
  EXPECT_FLOAT_EQ(timers.ambientTimer, 0);
  for (int i = 0; i < 200; ++i) {
    EXPECT_GE(timers.ambientInterval, 30.0f);
    EXPECT_LE(timers.ambientInterval, 40.0f);
    EXPECT_GE(effect.slot, 0);
    EXPECT_LE(effect.slot, 4);
    EXPECT_GE(effect.volume, 60);
    EXPECT_LE(effect.volume, 100);
    EXPECT_GE(effect.pan, -100);
    EXPECT_LE(effect.pan, 100);
    // Putting the timer right at its limit makes the next small step start an effect, so 200 draws
    // are checked without stepping through the waits.
    timers.ambientTimer = timers.ambientInterval;
    ASSERT_TRUE(timers.AdvanceAmbient(0.01f, random, &effect));
  }
}

TEST(SceneTimers, SmokeSpawnsAtMostOncePerFrame) {
  // At 5 frames per second (2 units a frame) one particle a frame, not two.
  scene::SceneTimers timers;
  int spawned = 0;
  for (int frame = 0; frame < 10; ++frame) spawned += timers.AdvanceSmokeSpawn(200 * scene::kMillisecondsToUnits);
  EXPECT_EQ(spawned, 10);
  // At 60 frames per second the timer passes 1.25 units on every eighth frame: 75 in 600 frames.
  timers.Reset();
  spawned = 0;
  // A frame is 0.1667 units: seven make 1.167 and eight 1.333, the first value past 1.25. The
  // timer restarts from zero; carrying the remainder over would give 100 / 1.25 = 80 spawns
  // instead of 75.
  for (int frame = 0; frame < 600; ++frame) spawned += timers.AdvanceSmokeSpawn(1000.0f / 60 * 0.01f);
  EXPECT_EQ(spawned, 75);
}

class SmokeTest : public ::testing::Test {
 protected:
  std::unique_ptr<SmokeSystem> smoke = std::make_unique<SmokeSystem>();
  // Each particle is written as six vertices, so this holds a full pool.
  std::vector<scene::SmokeVertex> vertices = std::vector<scene::SmokeVertex>(6 * scene::kMaxSmokeParticles);
};

TEST_F(SmokeTest, AlphaFadesInHoldsAndFadesOut) {
  struct Case { float age, fadeOutAge, peak, lifetime; uint32_t alpha; const char* what; };
  // The fade-in lasts 2.5 units and comes before any fade-out: age 1.25 gives 200 / 2 = 100, and
  // 2.4 gives 244.8, cut to 244. The fade-out runs from fadeOutAge to the lifetime: age 2.5 gives
  // 255 * 57.5 / 59 = 248.5, cut to 248. The last two cases have no such span to divide by.
  const Case cases[] = {
      {1.25f, 20, 200, 60, 100, "half-way through the fade-in"},
      {10, 20, 200, 60, 200, "held at its peak"},
      {40, 20, 200, 60, 100, "half-way through the fade-out"},
      {2.4f, 1, 255, 60, 244, "early fade-out still fades in first"},
      {2.5f, 1, 255, 60, 248, "then jumps straight into the fade-out"},
      {30, 20, 0, 60, 0, "peak 0 stays invisible"},
      {30, 60, 200, 60, 200, "no fade-out span"},
      {61, 60, 200, 60, 0, "past a zero fade-out span"},
  };
  for (const Case& c : cases) {
    SmokeParticle p;
    p.age = c.age, p.fadeOutAge = c.fadeOutAge, p.peakAlpha = c.peak, p.lifetime = c.lifetime;
    EXPECT_EQ(SmokeSystem::AlphaOf(p), c.alpha) << c.what;
  }
}

TEST_F(SmokeTest, ParticlesDriftGrowAndDie) {
  // The arguments after position, direction and speed are start size, end size, lifetime, peak
  // alpha and fade-out age. The direction is used at its full length: 5 units move x by 0.5 and y
  // by 5.
  smoke->SpawnSmoke({-357, 199, -468}, {0.1f, 1, 0}, 1.0f, 3, 13, 10, 255, 5);
  EXPECT_TRUE(smoke->particles[0].alive);
  smoke->UpdateSmoke(5);
  EXPECT_NEAR(smoke->particles[0].position.y, 204, 1e-4f);
  EXPECT_NEAR(smoke->particles[0].position.x, -356.5f, 1e-4f);
  ASSERT_EQ(smoke->WriteParticles(vertices.data(), 0, 0), 1);
  // The size is worked out when the vertices are written: half-way through its life it is 3 + (13
  // - 3) / 2 = 8.
  EXPECT_FLOAT_EQ(smoke->particles[0].size, 8);
  smoke->UpdateSmoke(5);
  EXPECT_TRUE(smoke->particles[0].alive);  // age 10 is not past a lifetime of 10
  smoke->UpdateSmoke(0.1f);
  EXPECT_FALSE(smoke->particles[0].alive);
  EXPECT_EQ(smoke->WriteParticles(vertices.data(), 0, 0), 0);
}

// Spawns fill the first free slot, so the last slot holds the last particle that fitted and the
// five extra ones vanish. Freeing slot 7 makes it the only place for the next spawn.
TEST_F(SmokeTest, FullPoolSkipsSpawns) {
  for (int i = 0; i < scene::kMaxSmokeParticles + 5; ++i) smoke->SpawnSmoke({float(i), 0, 0}, {0, 1, 0}, 1, 1, 1, 80, 255, 40);
  EXPECT_FLOAT_EQ(smoke->particles.back().position.x, float(scene::kMaxSmokeParticles - 1));
  smoke->particles[7].alive = false;
  smoke->SpawnSmoke({-1, 0, 0}, {0, 1, 0}, 1, 1, 1, 80, 255, 40);
  EXPECT_FLOAT_EQ(smoke->particles[7].position.x, -1);
  EXPECT_EQ(smoke->WriteParticles(vertices.data(), 0, 0), scene::kMaxSmokeParticles);
}

TEST_F(SmokeTest, SquaresFaceTheCamera) {
  struct Case { float yaw, pitch; };
  const Case cases[] = {{0, 0}, {90, 0}, {225, 20}, {300, -35}};
  for (const Case& c : cases) {
    smoke = std::make_unique<SmokeSystem>();
    smoke->SpawnSmoke({10, 20, 30}, {0, 1, 0}, 0, 2, 2, 50, 128, 40);
    // Age 10 lies between the fade-in and the fade-out at 40, so the alpha is the peak of 128, the
    // 0x80 checked below.
    smoke->particles[0].age = 10;
    ASSERT_EQ(smoke->WriteParticles(vertices.data(), c.yaw, c.pitch), 1);
    float yaw = c.yaw * world::kRadiansPerDegree, pitch = c.pitch * world::kRadiansPerDegree;
    // Yaw 0 looks along +x and yaw 90 along +z. Corners at right angles to this direction lie in a
    // plane facing the camera, and a size of 2 is half a side, so each is 2 * sqrt(2) from the
    // centre.
    world::Vector3 view{std::cos(yaw) * std::cos(pitch), std::sin(pitch), std::sin(yaw) * std::cos(pitch)};
    for (int i = 0; i < 6; ++i) {
      const scene::SmokeVertex& v = vertices[i];
      world::Vector3 offset = world::Vector3{v.x, v.y, v.z} - world::Vector3{10, 20, 30};
      EXPECT_NEAR(world::Dot(offset, view), 0, 1e-4f) << c.yaw << " " << c.pitch;
      EXPECT_NEAR(world::Length(offset), 2 * std::sqrt(2.0f), 1e-4f);
      EXPECT_EQ(v.color, 0x80FFFFFFu);
    }
    // The normal is scaled away along z, so it vanishes: the squares are drawn unlit.
    EXPECT_NEAR(world::Length({vertices[0].nx, vertices[0].ny, vertices[0].nz}), 0, 1e-6f);
  }
}

TEST(CutTransition, SnapshotFallsFromOpaqueToNothing) {
  scene::CutTransition t;
  // No textures are loaded here, so the flag that lets the transition run is set by hand.
  t.ready = true;
  t.rising = false;
  t.speed = 30;
  t.StartTransition();
  EXPECT_FLOAT_EQ(t.alpha, 255);
  t.UpdateTransition(1);
  EXPECT_FLOAT_EQ(t.alpha, 225);
  // The speed is alpha per unit: 7.5 * 30 takes off the remaining 225 exactly, and the next update
  // must not go below zero.
  t.UpdateTransition(7.5f);
  EXPECT_FLOAT_EQ(t.alpha, 0);
  t.UpdateTransition(1);
  EXPECT_FLOAT_EQ(t.alpha, 0);
  // Without its textures the transition never moves.
  scene::CutTransition off;
  off.rising = false;
  off.StartTransition();
  off.UpdateTransition(3);
  EXPECT_FLOAT_EQ(off.alpha, 255);
}

}  // namespace
