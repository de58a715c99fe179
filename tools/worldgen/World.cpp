/*
 * Lays out the world in one WorldPlan and encodes it into the archive's files. BuildWorld owns the
 * plan and hands it by reference, inside a Planner, to the placing steps, which add to it and read
 * what earlier steps left there. Model entries, built models and placed objects are tied together
 * by index, with BuiltIndex turning an entry number into a slot of plan.built. Once the objects
 * are placed, the plan is encoded, lit, checked for camera faults and drawn as a map.
 */
#include "tools/worldgen/World.h"

#include <algorithm>
#include <cmath>

#include "tools/assetkit/ImageWriters.h"
#include "tools/worldgen/ByteWriter.h"
#include "tools/worldgen/GrassPlan.h"
#include "tools/worldgen/LightMap.h"
#include "tools/worldgen/Shaders.h"
#include "tools/worldgen/WorldMap.h"
#include "tools/worldgen/WorldPlanner.h"

namespace worldgen {

// Needs plan.rivers filled in. Leaves houseCentre, bridgeEnds and path in the Planner for
// BuildTerrain to read.
void PlaceHouseAndBridge(Planner& pl) {
  WorldPlan& plan = pl.plan;
  BuiltModel house = MakeHouse(plan.house);
  Vec3 lo, hi;
  house.model.Bounds(lo, hi);
  Mat3 r = YawMatrix(kHouseYaw);
  // The anchor (floor centre) follows from where the chimney must stand.
  Vec3 anchor = kChimneyTop - r.Apply(plan.house.chimneyTop - house.anchor);
  plan.chimneyTop = kChimneyTop;
  pl.houseCentre = anchor;
  // The model is moved away here, so its anchor has to be read above. Pushed first, the house
  // becomes built[0], which BuiltIndex counts on.
  plan.built.push_back(std::move(house));

  // The bridge crosses where the river narrows above the house.
  const RiverCourse& main = plan.rivers.main;
  RiverNearest n = NearestOnCourse(main, -165, -280);
  // The flow direction given a quarter turn in the horizontal plane: a tangent of (1, 0, 0) gives
  // (0, 0, 1), and so a bridge yaw of 90 degrees.
  Vec3 across{-n.tangent.z, 0, n.tangent.x};
  plan.bridgeCentre = {n.point.x, n.water + 14, n.point.z};
  plan.bridgeYaw = std::atan2(across.z, across.x) / kDegToRad;
  // Set before the loop below, which uses half of it (95) to place each end, and before BuildWorld
  // passes plan.bridge to MakeBridge.
  plan.bridge.length = 190;
  for (double side : {-1.0, 1.0}) {
    pl.bridgeEnds.push_back(plan.bridgeCentre + across * (side * plan.bridge.length / 2));
  }
  // Puts the end with the smaller x first whichever way the river flows, so the path reaches the
  // house's side of the bridge before the far side.
  std::sort(pl.bridgeEnds.begin(), pl.bridgeEnds.end(), [](Vec3 a, Vec3 b) { return a.x < b.x; });

  // Trodden ground from the door down to the bridge and on into the meadow beyond it.
  Vec3 door = anchor + r.Apply({0, 0, -(plan.house.depth / 2 + 10)});
  pl.path.points = {door, door + Vec3{40, 0, 60}, pl.bridgeEnds[0], pl.bridgeEnds[1],
                    pl.bridgeEnds[1] + Vec3{120, 0, -20}, pl.bridgeEnds[1] + Vec3{260, 0, 30}};
  pl.path.halfWidth = 34;
}

void BuildTerrain(Planner& pl) {
  WorldPlan& plan = pl.plan;
  std::vector<HousePad> pads;
  pads.push_back({pl.houseCentre.x, pl.houseCentre.z, 112, pl.houseCentre.y - 2});
  // A bridge end lies 14 above the water, so the height given here is 10 above it.
  for (Vec3 e : pl.bridgeEnds) pads.push_back({e.x, e.z, 22, e.y - 4});
  plan.terrain = MakeTerrain(plan.rivers, pads, pl.path);
}

namespace {

// Entry -> built model. The house's slot comes first in `built`, so entry e < kHouse is at e + 1.
size_t BuiltIndex(int entry) {
  // The two repeated entries are tested first because they share a model: kTree100b (19) uses
  // built[1] and kBgTreesB (20) uses built[6]. Falling through, they would index past the 19 built
  // models. Of the rest, kStump (13) gives 14, while kBridge (15) stays 15 because the house has
  // left its place in the sequence.
  if (entry == kTree100b) return 1;
  if (entry == kBgTreesB) return 6;
  if (entry == kHouse) return 0;
  if (entry < kHouse) return size_t(entry) + 1;
  return size_t(entry);
}

}  // namespace

ShotScene MakeShotScene(const WorldPlan& plan) {
  ShotScene scene(plan.terrain, plan.rivers);
  for (const PlannedObject& o : plan.objects) {
    if (o.track >= 0) continue;  // creatures fly through the picture
    const BuiltModel& b = plan.built[BuiltIndex(o.model)];
    // The model's own anchor is taken off before scaling and turning, so a vertex at b.anchor
    // lands exactly on o.anchor.
    auto world = [&](Vec3 p) { return o.anchor + o.orientation.Apply((p - b.anchor) * o.scale); };
    const bool tree = o.model <= kTree500 || o.model == kTree100b;
    if (tree) {
      // Scaled in a copy, because objects with the same model share one built shape.
      TreeShape w = b.tree;
      for (double* v : {&w.height, &w.trunkRadius, &w.crownBottom, &w.crownRadius, &w.crownCentre}) *v *= o.scale;
      scene.AddTree({o.anchor, w});
    } else if (o.model == kFern || o.model == kShrub) {
      scene.AddCylinder(o.anchor, b.tree.crownRadius * o.scale, b.tree.height * o.scale);
    } else {
      // Whatever is neither tree, fern nor shrub goes in as world-space triangles, the background
      // trees included.
      std::vector<Vec3> triangles;
      for (const Mesh& m : b.model.meshes) {
        for (const FaceGroup& g : m.groups) {
          for (const auto& t : g.triangles) {
            for (const Corner& c : t) triangles.push_back(world(m.vertices[c.vertex].position));
          }
        }
      }
      scene.AddSolid(std::move(triangles));
    }
  }
  return scene;
}

namespace {

std::vector<uint8_t> EncodeRoads(const RiverCourses& rivers) {
  ByteWriter w;
  // Must equal the number of layers below. Each river is written twice, with a different texture,
  // tiling and width list.
  w.U32(4);
  struct Layer {
    const RiverCourse* course;
    const char* texture;
    double tiling;
    int widths;
  };
  const Layer layers[] = {{&rivers.main, "water.tga", 80, 0},
                          {&rivers.main, "water3.tga", 50, 1},
                          {&rivers.stream, "water.tga", 80, 0},
                          {&rivers.stream, "water3.tga", 50, 1}};
  for (const Layer& l : layers) {
    w.U16(uint16_t(l.course->controls.size()));
    w.U16(0);
    w.String(l.texture);
    w.F32(l.tiling);
    w.I32(0);
    // Both width lists need a value for each control point, since they are read with the same
    // index.
    for (size_t i = 0; i < l.course->controls.size(); ++i) {
      Vec3 p = l.course->controls[i];
      w.F32(p.x);
      w.F32(p.y);
      w.F32(p.z);
      w.F32(l.course->widths[l.widths][i]);
    }
  }
  return w.Take();
}

std::vector<uint8_t> EncodeSkyBox() {
  ByteWriter w;
  w.I32(1);
  for (const char* face : {"bk", "ft", "rt", "lf", "up", "dn"}) {
    w.String(std::string("Texture/SkyBox/valley_day_") + face + ".jpg");
  }
  return w.Take();
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

}  // namespace

World BuildWorld() {
  World world;
  WorldPlan& plan = world.plan;
  plan.rivers = MakeRiverCourses();
  // The Planner keeps a reference to world.plan, so changes made through pl and through plan reach
  // the same object.
  Planner pl(plan);
  PlaceHouseAndBridge(pl);
  // Models in entry order after the house (built[0]); the list index of entry e is e + 1 for the
  // first nineteen distinct files.
  plan.built.push_back(MakePine("tree100", 620, 1.0, 1001));
  plan.built.push_back(MakePine("tree200", 430, 1.15, 1002));
  plan.built.push_back(MakeBroadleaf("tree300", "bark_birch.jpg", "birch_leaves.tga", 480, 125, 8, 5, 1003));
  plan.built.push_back(MakeBroadleaf("tree400", "bark_oak.jpg", "oak_leaves.tga", 520, 230, 26, 6, 1004));
  plan.built.push_back(MakeBroadleaf("tree500", "bark_oak.jpg", "oak_leaves.tga", 380, 160, 16, 5, 1005));
  plan.built.push_back(MakeBackgroundTrees());
  plan.built.push_back(MakeFern());
  plan.built.push_back(MakeShrub());
  plan.built.push_back(MakeRock("rock1", "rockred.jpg", 30, 0.55, 1101));
  plan.built.push_back(MakeRock("rock2", "rockgrey.jpg", 34, 0.6, 1102));
  plan.built.push_back(MakeRock("rock3", "rockred.jpg", 24, 0.8, 1103));
  plan.built.push_back(MakeRock("rock4", "rockgrey.jpg", 40, 0.45, 1104));
  plan.built.push_back(MakeRock("rock5", "rockgrey.jpg", 28, 0.7, 1105));
  plan.built.push_back(MakeStump());
  // The house is built[0]; the bridge needs its length, known now.
  plan.built.push_back(MakeBridge(plan.bridge));
  // From the bridge on, slot and entry number agree: kMoth is 16 and lands in built[16]. A push
  // added, dropped or moved above would break BuiltIndex.
  plan.built.push_back(MakeMoth());
  plan.built.push_back(MakeDragonfly());
  plan.built.push_back(MakeBird());
  auto builtFor = [&](int e) -> BuiltModel& { return plan.built[BuiltIndex(e)]; };
  // One value per entry, in the order of Entry; kHouse, entry 14, gets the 100.
  const int alphaRefs[kEntryCount] = {150, 150, 150, 150, 150, 150, 150, 150, 50, 50, 50,
                                      50,  50,  50,  100, 150, 150, 50,  50,  150, 150};
  // Runs over entries rather than built models, so shared models are listed twice and plan.models
  // can be indexed by an object's model number.
  for (int e = 0; e < kEntryCount; ++e) {
    BuiltModel& b = builtFor(e);
    ModelEntry m;
    m.model = b.model.name;
    m.animation = b.animation ? b.animation->name : "none";
    m.alphaRef = alphaRefs[e];
    b.model.Bounds(m.boundsMin, m.boundsMax);
    m.anchor = b.anchor;
    plan.models.push_back(m);
  }

  BuildTerrain(pl);
  DrawTracks(pl);

  // The house and the bridge first: everything else keeps clear of them.
  {
    PlannedObject house;
    house.model = kHouse;
    house.anchor = kChimneyTop - YawMatrix(kHouseYaw).Apply(plan.house.chimneyTop);
    house.orientation = YawMatrix(kHouseYaw);
    pl.AddObject(house);
    // Later steps that ask ClearOfObstacles add their own radius: something of radius 5 must stay
    // at least 115 from the house centre.
    pl.obstacles.push_back({pl.houseCentre, 110, pl.houseCentre.y + 190});
    PlannedObject bridge;
    bridge.model = kBridge;
    bridge.anchor = plan.bridgeCentre;
    bridge.orientation = YawMatrix(plan.bridgeYaw);
    pl.AddObject(bridge);
    // The radius of 95 is half the bridge's length, so the circle reaches both ends.
    pl.obstacles.push_back({plan.bridgeCentre, 95, plan.bridgeCentre.y + 45});
  }
  std::vector<TreeCaster> trees;
  // The caster list passed here is read again by RenderLightMap, so planting has to come before
  // the light map.
  PlantTrees(pl, trees);
  Scatter(pl);
  RimCards(pl);
  PlaceCreatures(pl);
  GrowGrass(pl);

  // Files.
  std::vector<WorldFile>& f = world.files;
  f.push_back({"Data/Cam_Tracks.evd", EncodeTracks(plan.tracks)});
  f.push_back({"Data/Land.eld", plan.terrain.Encode()});
  f.push_back({"Data/Map.emp", EncodeMap(plan.models, plan.objects)});
  f.push_back({"Data/Road.erd", EncodeRoads(plan.rivers)});
  {
    std::vector<Vec3> centres;
    std::vector<int> counts;
    // Both lists are filled in one pass, so the same index means the same clump in each.
    for (const GrassClump& c : plan.grass) centres.push_back(c.centre), counts.push_back(c.blades);
    f.push_back({"Data/grass.egr", EncodeGrass(centres, counts)});
  }
  f.push_back({"Data/SkyBox.esb", EncodeSkyBox()});
  for (const BuiltModel& b : plan.built) {
    f.push_back({"Models/" + b.model.name, b.model.Encode()});
    if (b.animation) f.push_back({"Models/" + b.animation->name, b.animation->Encode()});
  }
  f.push_back({"shaders/River.vsh", Bytes(RiverShaderText())});
  f.push_back({"shaders/grass.vsh", Bytes(GrassShaderText())});

  std::vector<BoxCaster> boxes;
  boxes.push_back({pl.houseCentre + Vec3{0, 70, 0}, {plan.house.length / 2 + 10, 75, plan.house.depth / 2 + 10},
                   kHouseYaw});
  assetkit::Image light = RenderLightMap(plan.terrain, trees, boxes, 1024);
  // Built after all placing is done, since it turns plan.objects into the shapes the tracks are
  // checked against.
  const ShotScene shots = MakeShotScene(plan);
  for (size_t t = 0; t < plan.tracks.size(); ++t) {
    if (plan.tracks[t].excludeFromCamera) continue;
    // Faults are collected with their track's index and do not stop the build; the caller gets the
    // files either way.
    for (const ShotFault& f : shots.Check(plan.tracks[t])) world.shotFaults.push_back({int(t), f});
  }
  f.push_back({"Texture/Shadow.jpg", assetkit::EncodeJpeg(light, 92)});
  world.map = DrawWorldMap(plan, light);
  return world;
}

}  // namespace worldgen
