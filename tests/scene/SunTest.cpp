// Where the sun lands and how large it is as the view turns away from it.
#include <gtest/gtest.h>

#include <cmath>

#include "scene/Sun.h"
#include "world/WorldAssets.h"
#include "world/VectorMath.h"

namespace {

// The scene's projection: 54 by 44 degrees, w = z + 1.
world::Matrix Projection() {
  world::Matrix p;
  const float nearZ = 0.05f, farZ = 300.0f;
  p._11 = 1 / std::tan(0.9424778f / 2);
  p._22 = 1 / std::tan(0.7679449f / 2);
  p._33 = farZ / (farZ - nearZ);
  p._34 = 1;
  p._43 = -nearZ * farZ / (farZ - nearZ);
  p._44 = 1;
  return p;
}

// A camera at eye looking `off` degrees below the sun (positive) or above it (negative).
world::Matrix ViewOffSun(const scene::Sun& sun, float off, world::Vector3 eye = {}) {
  const float yaw = sun.yaw * world::kRadiansPerDegree, pitch = (sun.pitch - off) * world::kRadiansPerDegree;
  const world::Vector3 dir{std::cos(pitch) * std::cos(yaw), std::sin(pitch), std::cos(pitch) * std::sin(yaw)};
  world::Matrix view;
  EXPECT_TRUE(world::LookAtMatrix(eye, eye + dir, {0, 1, 0}, &view));
  return view;
}

TEST(Sun, OnTheAxisItIsLargestAndCentred) {
  scene::Sun sun;
  // The camera's position does not move the sun.
  for (world::Vector3 eye : {world::Vector3{}, world::Vector3{-400, 120, 900}}) {
    const scene::SunPlacement p = sun.Place(world::Matrix{}, ViewOffSun(sun, 0, eye), Projection());
    ASSERT_TRUE(p.visible);
    EXPECT_NEAR(p.viewAngle, 0, 0.05);
    EXPECT_NEAR(p.size, 1.1f, 1e-3);         // viewport heights
    EXPECT_NEAR(p.size * 0.75f, 0.825f, 1e-3);  // viewport widths
    EXPECT_NEAR(p.x, 0.5f, 1e-3);
    EXPECT_NEAR(p.y, 0.5f, 1e-3);
  }
}

TEST(Sun, SizeAndVisibilityByAngle) {
  struct Case { float off; bool visible; float size; };
  const Case cases[] = {
      {11, true, 0.35f + 0.75f * 0.5f},  // half way to the growth angle
      {-11, true, 0.35f + 0.75f * 0.5f},
      {25, true, 0.35f},
      {-25, true, 0.35f},
      {31.5f, true, 0.35f},
      {33, false, 0},
      {-33, false, 0},
      {180, false, 0},  // behind the camera
      {100, false, 0},
  };
  scene::Sun sun;
  for (const Case& c : cases) {
    const scene::SunPlacement p = sun.Place(world::Matrix{}, ViewOffSun(sun, c.off), Projection());
    EXPECT_EQ(p.visible, c.visible) << c.off;
    if (!c.visible) continue;
    EXPECT_NEAR(p.viewAngle, std::fabs(c.off), 0.05) << c.off;
    EXPECT_NEAR(p.size, c.size, 2e-3) << c.off;
    // Looking below the sun puts it above the centre, and the other way round.
    EXPECT_EQ(p.y < 0.5f, c.off > 0) << c.off;
    EXPECT_NEAR(p.x, 0.5f, 1e-3) << c.off;
  }
}

TEST(Sun, LoadingSetsTheSpriteValues) {
  struct NoAssets : world::WorldAssets {
    bool Extract(std::string_view, std::vector<uint8_t>*) override { return false; }
    int LoadTexture(std::string_view, std::string_view name) override { return name == "corona.tga" ? 7 : -1; }
  } assets;
  scene::Sun sun;
  sun.baseSize = 0;
  sun.maxAngle = 90;
  sun.colour = {1, 2, 3};
  sun.LoadSunTextures(assets);
  EXPECT_EQ(sun.textures[0], 7);
  EXPECT_EQ(sun.baseSize, 0.35f);
  EXPECT_EQ(sun.maxAngle, 32);
  EXPECT_EQ(sun.growAngle, 22);
  EXPECT_EQ(sun.growth, 0.75f);
  EXPECT_EQ(sun.colour, (std::array<uint8_t, 3>{230, 180, 55}));
}

}  // namespace
