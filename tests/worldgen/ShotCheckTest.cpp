// The check that watches every camera track: the generated world's tracks pass it, and shots that
// nobody would want to watch are refused, each for its own reason.
#include "tools/worldgen/ShotCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/worldgen/World.h"
#include "tools/worldgen/WorldPlanner.h"

namespace worldgen_test {
namespace {

const worldgen::World& Generated() {
  static const worldgen::World world = worldgen::BuildWorld();
  return world;
}

std::string Describe(const std::vector<worldgen::ShotFault>& faults) {
  std::string s;
  for (const worldgen::ShotFault& f : faults) s += "\n  at " + std::to_string(int(f.seconds)) + " s: " + f.what;
  return s;
}

// A straight, slow track from a to b; every segment looks at the target when one is given.
worldgen::TrackData Straight(worldgen::Vec3 a, worldgen::Vec3 b, std::optional<worldgen::Vec3> target = {}) {
  worldgen::TrackData t;
  for (int i = 0; i <= 3; ++i) t.keys.push_back({worldgen::Lerp(a, b, i / 3.0), target, 0.8, 0});
  return t;
}

TEST(ShotCheck, EveryCameraTrackOfTheWorldPasses) {
  const worldgen::World& w = Generated();
  const worldgen::ShotScene scene = worldgen::MakeShotScene(w.plan);
  int checked = 0;
  for (size_t t = 0; t < w.plan.tracks.size(); ++t) {
    if (w.plan.tracks[t].excludeFromCamera) continue;
    ++checked;
    std::vector<worldgen::ShotFault> faults = scene.Check(w.plan.tracks[t]);
    EXPECT_TRUE(faults.empty()) << "camera track " << t << Describe(faults);
  }
  EXPECT_EQ(checked, 19);
  EXPECT_TRUE(w.shotFaults.empty());
}

TEST(ShotCheck, RefusesShotsNotWorthWatching) {
  const worldgen::World& w = Generated();
  const worldgen::WorldPlan& plan = w.plan;
  const worldgen::TerrainGrid& g = plan.terrain;
  const worldgen::ShotScene scene = worldgen::MakeShotScene(plan);
  auto above = [&](double x, double z, double h) { return worldgen::Vec3{x, g.RenderedHeight(x, z) + h, z}; };
  // The house: its chimney top is a fixed point of the world, the walls stand below it.
  const worldgen::Vec3 chimney = plan.chimneyTop;
  const worldgen::Vec3 wall{chimney.x, chimney.y - 110, chimney.z};
  // A straight reach of the main river, and the great oak of the west meadow.
  const worldgen::Vec3 river = worldgen::RiverPointAt(plan.rivers.main, 1500);
  const worldgen::Vec3 downstream = worldgen::RiverPointAt(plan.rivers.main, 1560);
  const worldgen::Vec3 oak = above(-430, 180, 0);
  // 153 degrees round from +x, 12.4 degrees down.
  const double yaw = 153 * worldgen::kDegToRad, pitch = -12.4 * worldgen::kDegToRad;
  const worldgen::Vec3 glimpse = above(800, 700, 200) + worldgen::Vec3{std::cos(pitch) * std::cos(yaw), std::sin(pitch),
                                                                       std::cos(pitch) * std::sin(yaw)} * 1000;
  struct Case {
    const char* name;
    worldgen::TrackData track;
    const char* fault;  // a phrase the refusal names
  };
  const Case cases[] = {
      {"straight up at the sky", Straight(above(100, -100, 150), above(110, -110, 160), above(100, -100, 5000)),
       "the sky fills"},
      {"against the house wall", Straight(wall + worldgen::Vec3{90, 0, -20}, wall + worldgen::Vec3{85, 0, 20}, wall),
       "one model fills"},
      {"skimming the water", Straight(river + worldgen::Vec3{0, 22, 0}, downstream + worldgen::Vec3{0, 22, 0},
                                      worldgen::Lerp(river, downstream, 2) + worldgen::Vec3{0, -10, 0}),
       "the water fills"},
      {"along the ground", Straight(above(350, -500, 8), above(300, -550, 8)), "of the ground or water"},
      {"down at the end of the world", Straight(above(1000, 0, 700), above(1010, 20, 700), {{2600, -900, 0}}),
       "the end of the terrain"},
      // Down the pine hillside toward the north rim: a few rays pass over the crest and off the end.
      {"a glimpse past the north rim", Straight(above(800, 700, 200), above(791, 682, 200), glimpse),
       "the end of the terrain"},
      {"through the oak's trunk", Straight(oak + worldgen::Vec3{-60, 60, 0}, oak + worldgen::Vec3{60, 60, 0}),
       "of a model"},
  };
  for (const Case& c : cases) {
    std::vector<worldgen::ShotFault> faults = scene.Check(c.track);
    bool named = false;
    for (const worldgen::ShotFault& f : faults) named = named || f.what.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << c.name << ": expected \"" << c.fault << "\", got" << Describe(faults);
  }
  // A good shot of the same places passes: over the meadow toward the house, well clear of it.
  std::vector<worldgen::ShotFault> good =
      scene.Check(Straight(wall + worldgen::Vec3{420, 40, -60}, wall + worldgen::Vec3{380, 40, 60}, wall));
  EXPECT_TRUE(good.empty()) << Describe(good);
}

}  // namespace
}  // namespace worldgen_test
