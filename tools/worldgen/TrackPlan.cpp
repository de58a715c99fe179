// The camera tracks and the creatures' loops, drawn by hand over the valley's layout.
#include <cmath>

#include "tools/worldgen/WorldPlanner.h"

namespace worldgen {

void DrawTracks(Planner& pl) {
  WorldPlan& plan = pl.plan;
  const TerrainGrid& g = plan.terrain;
  const RiverCourse& main = plan.rivers.main;
  Vec3 houseLook = pl.houseCentre + Vec3{0, 80, 0};
  Vec3 chimney = plan.chimneyTop;
  Vec3 pool = RiverPointAt(main, 910);  // the widest water, in the glade
  Vec3 oak{-430, g.RenderedHeight(-430, 180) + 240, 180};
  Vec3 valley{-250, g.RenderedHeight(-250, -600) + 40, -600};  // down the valley past the house
  auto T = [](std::optional<Vec3> t) { return t; };
  std::vector<std::vector<Waypoint>> camera = {
      // 0: a push in toward the house from across the river.
      {{-40, -650, 95, 1.3, T(houseLook)}, {-105, -620, 80, 1.0, {}}},
      // 1: the long glide down the river from the north rim past the bridge.
      {{330, 980, 160, 2.2, {}},
       {345, 780, 140, 2.4, {}},
       {300, 540, 120, 2.4, {}},
       {170, 320, 110, 2.2, {}},
       {0, 120, 100, 2.2, {}},
       {-120, -120, 95, 2.0, {}},
       {-170, -330, 100, 1.8, {}},
       {-150, -720, 130, 1.6, {}}},
      // 2: walking the path over the bridge toward the house.
      {{60, -330, 55, 1.4, {}}, {-80, -300, 80, 1.2, {}}, {-200, -250, 80, 1.2, T(houseLook)}, {-235, -300, 80, 1.0, {}}},
      // 3: rising from the pool's edge above the trees.
      {{240, 230, 70, 0.9, T(pool + Vec3{-150, 0, 150})}, {190, 190, 200, 1.3, T(valley)}, {120, 120, 300, 1.0, {}}},
      // 4: down the side stream from the east.
      {{960, -190, 110, 2.3, {}}, {760, -80, 100, 2.3, {}}, {520, 20, 90, 2.0, {}}, {300, 90, 80, 1.8, {}},
       {140, 170, 90, 1.5, {}}},
      // 5: round the great oak of the west meadow, looking at it.
      {{-430 + 600 * std::cos(5.2), 180 + 600 * std::sin(5.2), 150, 1.5, T(oak)},
       {-430 + 600 * std::cos(5.9), 180 + 600 * std::sin(5.9), 160, 1.5, T(oak)},
       {-430 + 600 * std::cos(0.6), 180 + 600 * std::sin(0.6), 170, 1.5, T(oak)},
       {-430 + 600 * std::cos(1.3), 180 + 600 * std::sin(1.3), 160, 1.5, {}},
       {-430 + 600 * std::cos(2.0), 180 + 600 * std::sin(2.0), 150, 1.5, {}}},
      // 6: low over the water past the house.
      {{-150, -380, 40, 1.5, {}}, {-200, -520, 38, 1.3, {}}, {-150, -690, 45, 1.4, {}}, {-60, -800, 55, 1.6, {}}},
      // 7: high over the valley from the south.
      {{-50, -820, 320, 3.0, {}}, {120, -350, 290, 3.75, {}}, {200, 150, 250, 3.0, {}}},
      // 8: along the wooded east slope.
      {{760, 560, 190, 2.0, {}}, {640, 260, 180, 2.0, {}}, {560, -80, 180, 2.0, {}}, {380, -380, 170, 1.8, {}}},
      // 9: drifting slowly along the house's front.
      {{-60, -760, 110, 0.8, T(chimney)}, {-50, -600, 100, 0.7, T(houseLook)}, {-70, -420, 110, 0.8, {}}},
      // 10: skimming the meadow grass.
      {{420, 120, 32, 1.6, {}}, {260, 0, 30, 1.5, {}}, {80, -60, 32, 1.5, {}}, {-20, -160, 36, 1.4, {}}},
      // 11: down the west slope toward the house.
      {{-780, 300, 185, 2.2, {}}, {-720, -50, 180, 2.2, {}}, {-640, -380, 170, 2.0, {}},
       {-560, -720, 160, 1.8, T(houseLook)}, {-420, -820, 140, 1.6, {}}},
      // 12: over the pool from the north-east.
      {{600, 700, 170, 2.0, {}}, {430, 540, 160, 1.8, T(pool + Vec3{-420, 140, -120})}, {260, 470, 150, 1.6, {}}, {80, 430, 150, 1.6, {}}},
      // 13: from the house up the river.
      {{-180, -700, 70, 1.4, {}}, {-190, -430, 90, 1.6, {}}, {-130, -170, 100, 1.8, {}}, {20, 80, 110, 2.0, {}},
       {200, 330, 120, 2.0, {}}},
      // 14: where the stream runs into the river.
      {{320, -120, 90, 1.4, {}}, {210, -10, 90, 1.2, T(Vec3{-40, 70, 300})}, {200, 150, 120, 1.2, {}}},
      // 15: following the river out to the south.
      {{-190, -640, 90, 1.8, {}}, {-120, -800, 100, 2.0, {}}, {-20, -860, 120, 2.0, {}}},
      // 16: up from the bridge, looking back at the chimney.
      {{-40, -250, 50, 1.2, {}}, {-165, -285, 100, 1.0, T(chimney)}, {-250, -270, 170, 1.0, {}}},
      // 17: along the pine hillside under the north rim.
      {{820, 780, 195, 2.4, {}}, {600, 800, 210, 2.4, {}}, {280, 860, 200, 2.4, {}}, {-60, 830, 200, 2.2, {}},
       {-380, 760, 210, 2.2, {}}},
  };
  std::vector<Waypoint> glade = Circle(150, 0, 330, 6, 200, 150, 2.2, 0.08);
  glade.push_back(glade.front());  // 23: once round the glade

  for (auto& way : camera) plan.tracks.push_back(CameraTrack(g, way));

  // 18, 19: dragonflies darting over the pool and over the water below the bridge.
  double poolAt = 950, lowAt = 2010;
  std::vector<Waypoint> fly18 = {Beside(main, poolAt - 150, 0.5, 16, 3.75), Beside(main, poolAt + 20, 0.65, 22, 3.75),
                                 Beside(main, poolAt + 200, 0.2, 18, 3.75), Beside(main, poolAt + 60, -0.6, 24, 3.75),
                                 Beside(main, poolAt - 120, -0.3, 15, 3.75)};
  std::vector<Waypoint> fly19 = {Beside(main, lowAt - 200, 0.4, 15, 3.75), Beside(main, lowAt - 60, 0.6, 22, 3.75),
                                 Beside(main, lowAt + 100, 0.5, 18, 3.75), Beside(main, lowAt + 220, 0.1, 25, 3.75),
                                 Beside(main, lowAt + 120, -0.5, 17, 3.75), Beside(main, lowAt - 40, -0.6, 24, 3.75),
                                 Beside(main, lowAt - 180, -0.3, 16, 3.75)};
  // 20, 21: moths round the trunks of the great oak and of the birch by the house, under the leaves.
  Vec3 birch{-520, 0, -330};
  auto mothLoop = [&](Vec3 c, double radius, int points, double start, double above) {
    std::vector<Waypoint> w = Circle(c.x, c.z, radius, points, start, 0, 3.75, 0.15);
    for (size_t i = 0; i < w.size(); ++i) {
      w[i].height = g.MaxHeightAround(w[i].x, w[i].z, 20) + above + 25 * std::sin(i * 2.1);
    }
    return w;
  };
  std::vector<Waypoint> moth20 = mothLoop({-430, 0, 180}, 105, 7, 10, 75);
  std::vector<Waypoint> moth21 = mothLoop(birch, 90, 9, 80, 70);
  // 22: birds wheeling high over the valley, faster than anything else.
  std::vector<Waypoint> birds = Circle(40, -60, 620, 9, 30, 700, 6.0, 0.12);
  for (size_t i = 0; i < birds.size(); ++i) birds[i].speed = 6.0 + 0.3 * (0.5 + 0.5 * std::sin(i * 1.7));
  for (auto* loop : {&fly18, &fly19, &moth20, &moth21, &birds}) plan.tracks.push_back(CreatureLoop(*loop));
  plan.tracks.push_back(CameraTrack(g, glade));

  for (TrackData& t : plan.tracks) {
    if (!t.excludeFromCamera) Lift(t, g, kCameraMargin);
  }
  // The glade circle rests at its end for a while (the pause of a last key never starts a segment).
  plan.tracks.back().keys.back().pause = 30;
  // A handle of the slow drift by the house is marked nearly still; handles carry no speed.
  plan.tracks[9].keys[1].speed = 0.006;

  for (const TrackData& t : plan.tracks) {
    for (int s = 0; s < t.SegmentCount(); ++s)
      for (int i = 0; i <= 40; ++i) pl.trackSamples.push_back(t.Point(s, i / 40.0));
  }
}

}  // namespace worldgen
