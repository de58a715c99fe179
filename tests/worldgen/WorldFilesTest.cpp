// Each generated file read back by the reader the program uses, against the facts the program and its
// data rely on: counts, ranges, names and sizes.
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "tests/worldgen/WorldFixture.h"

namespace worldgen_test {
namespace {

TEST(LandFile, GridNamesAndHeights) {
  std::span<const uint8_t> bytes = FileBytes("Data/Land.eld");
  EXPECT_EQ(bytes.size(), 25710u);
  const world::Terrain& t = Loaded().terrain;
  // Asserted before the loop below, which indexes the layers up to 5.
  ASSERT_EQ(t.layerCount, 6);
  const char* names[6] = {"Black.bmp", "forest_lightdirt.jpg", "forestfloor.jpg", "forestfloor_dark.jpg",
                          "greyish_mud.jpg", "fresh_water.jpg"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(t.layers[i].name, names[i]);
  ASSERT_EQ(t.columns, 40);
  ASSERT_EQ(t.rows, 40);
  EXPECT_FLOAT_EQ(t.sizeX, 2500);
  EXPECT_FLOAT_EQ(t.sizeZ, 2500);
  float lo = 1e9f, hi = -1e9f;
  std::set<int> used;
  for (int r = 0; r < 40; ++r) {
    for (int c = 0; c < 40; ++c) {
      const world::TerrainVertex& v = t.At(c, r);
      // Columns run along +x, rows along -z.
      EXPECT_NEAR(v.x, -1250 + c * 2500.0 / 39, 0.01) << c << "," << r;
      // Forty vertices span 39 cells, so the spacing is 2500 / 39, about 64.1, and row 39 ends at
      // z = -1250.
      EXPECT_NEAR(v.z, 1250 - r * 2500.0 / 39, 0.01) << c << "," << r;
      lo = std::min(lo, v.y), hi = std::max(hi, v.y);
      used.insert(v.layer);
    }
  }
  // Compared exactly: the lowest and highest points must be these very values, not merely lie
  // within them.
  EXPECT_EQ(lo, -30.0f);
  EXPECT_EQ(hi, 458.0f);
  // No vertex uses layer 0, Black.bmp, or layer 5, fresh_water.jpg, though both stay in the list
  // and keep the numbering of the others.
  EXPECT_EQ(used, (std::set<int>{1, 2, 3, 4}));
  // The water layer is named but draws nothing.
  EXPECT_EQ(t.layerLists[5].opaque.triangleCount + t.layerLists[5].blend.triangleCount, 0);
}

TEST(TrackFile, CameraTracksAndCreatureLoops) {
  const world::TrackSet& ts = Loaded().tracks;
  ASSERT_EQ(ts.trackCount, 24);
  EXPECT_EQ(ts.tracks[0].keyCount, 4);
  EXPECT_EQ(ts.tracks[0].segmentCount, 1);
  EXPECT_EQ(ts.tracks[1].keyCount, 22);
  // Each segment takes three new keys and shares its first with the one before, so segments =
  // (keys - 1) / 3: 4 keys make 1 and 22 make 7.
  EXPECT_EQ(ts.tracks[1].segmentCount, 7);
  float minCamera = 1e9f, maxCamera = 0;
  int withTargets = 0, pauses = 0, minLoop = 1000, maxLoop = 0;
  for (int i = 0; i < ts.trackCount; ++i) {
    const world::Track& t = ts.tracks[i];
    // Tracks 18 to 22 are the creatures' loops; the other 19 belong to the camera. The two flags
    // checked below must agree with this split for every track.
    bool creature = i >= 18 && i <= 22;
    // The track's own flag stays off even where single keys carry a target, which is counted
    // separately through hasTarget.
    EXPECT_FALSE(t.lookAtTarget) << i;
    EXPECT_EQ(t.excludeFromCamera, creature) << i;
    EXPECT_EQ(t.closedLoop, creature) << i;
    bool targets = false;
    for (int k = 0; k < t.keyCount; ++k) {
      const world::TrackKey& key = t.keys[k];
      targets = targets || key.hasTarget;
      // A pause is allowed only on the last key of a track, and the total at the end permits just
      // one in the whole file.
      if (key.pause != 0) {
        ++pauses;
        EXPECT_EQ(k, t.keyCount - 1) << "a pause that starts a segment, track " << i;
      }
      if (creature) {
        // Track 22, the bird's, flies faster and with a slightly varying speed; the other four
        // loops keep one exact speed.
        if (i == 22) {
          EXPECT_GE(key.speed, 6.0f) << i;
          EXPECT_LE(key.speed, 6.3f) << i;
        } else {
          EXPECT_EQ(key.speed, 3.75f) << i;
        }
      } else {
        minCamera = std::min(minCamera, key.speed), maxCamera = std::max(maxCamera, key.speed);
      }
    }
    if (creature) {
      EXPECT_FALSE(targets) << i;
      minLoop = std::min<int>(minLoop, t.keyCount), maxLoop = std::max<int>(maxLoop, t.keyCount);
      // A closed loop ends where it starts.
      const world::Vector3 a = t.keys[0].position, b = t.keys[t.keyCount - 1].position;
      EXPECT_NEAR(a.x, b.x, 1e-3) << i;
      EXPECT_NEAR(a.y, b.y, 1e-3) << i;
      EXPECT_NEAR(a.z, b.z, 1e-3) << i;
    } else {
      EXPECT_GE(t.keyCount, 4) << i;
      EXPECT_LE(t.keyCount, 22) << i;
      // Adds one for a track with any targeted key, however many of its keys have one.
      withTargets += targets;
    }
  }
  // Both loop lengths fit the segment rule: 16 keys make 5 segments and 28 make 9.
  EXPECT_EQ(minLoop, 16);
  EXPECT_EQ(maxLoop, 28);
  EXPECT_FLOAT_EQ(minCamera, 0.006f);
  EXPECT_FLOAT_EQ(maxCamera, 3.75f);
  EXPECT_GE(withTargets, 3);
  EXPECT_EQ(pauses, 1);
}

TEST(MapFile, ModelEntriesAndObjects) {
  const world::ObjectMap& map = Loaded().map;
  ASSERT_EQ(map.models.size(), 21u);
  ASSERT_EQ(map.objects.size(), 116u);
  std::map<std::string, int> uses;
  int unanimated = 0;
  // Entries and files are counted apart, because one model file may appear in several entries. Two
  // files used twice and 17 used once make the 21 entries.
  for (const world::ModelEntry& e : map.models) {
    ++uses[e.modelFile];
    unanimated += e.animationFile == "none";
  }
  // The size has to be read before the lookups below, since indexing the map with a missing name
  // would add it.
  EXPECT_EQ(uses.size(), 19u);
  EXPECT_EQ(uses["tree100.EMD"], 2);
  EXPECT_EQ(uses["bgtrees1.EMD"], 2);
  // Leaves 11 animated entries, the number the clip test expects to have checked.
  EXPECT_EQ(unanimated, 10);
  // Alpha references by kind of model.
  for (const world::ModelEntry& e : map.models) {
    const std::string& f = e.modelFile;
    // The house takes 100, the rocks, the stump, the dragonfly and the bird 50, and everything
    // else 150. The rock test matches a prefix, so it covers every file whose name begins with it.
    int expected = f == "house.EMD" ? 100
                   : (f.rfind("rock", 0) == 0 || f == "stump.EMD" || f == "dragonfly.EMD" || f == "bird.EMD") ? 50
                                                                                                                : 150;
    EXPECT_EQ(e.alphaRef, expected) << f;
  }
  std::map<int, std::set<std::string>> flyers;
  int following = 0;
  for (const world::PlacedObject& o : map.objects) {
    EXPECT_EQ(o.fogStart, 0.0f);
    EXPECT_EQ(o.fogEnd, 0.0f);
    EXPECT_EQ(o.maxDepth, -1.0f);
    EXPECT_EQ(o.animationRate, 1.0f);
    EXPECT_FALSE(o.cameraMayFollow);
    EXPECT_GT(o.height, 0.0f);
    // A track of -1 marks an object that stands still. For the others the start segment must exist
    // on their track, and the model's file name is noted under it.
    if (o.track != -1) {
      ++following;
      flyers[o.track].insert(map.models[size_t(o.model)].modelFile);
      EXPECT_LT(o.startSegment, Loaded().tracks.tracks[o.track].segmentCount);
    }
  }
  EXPECT_EQ(following, 14);
  EXPECT_EQ(flyers[18], std::set<std::string>{"dragonfly.EMD"});
  EXPECT_EQ(flyers[19], std::set<std::string>{"dragonfly.EMD"});
  EXPECT_EQ(flyers[20], std::set<std::string>{"moth.EMD"});
  EXPECT_EQ(flyers[21], std::set<std::string>{"moth.EMD"});
  EXPECT_EQ(flyers[22], std::set<std::string>{"bird.EMD"});
  // With the five sets above matched, a total of five shows that no object follows a camera track.
  EXPECT_EQ(flyers.size(), 5u);
}

TEST(ModelFiles, LoadWithinTheReadersLimits) {
  const LoadedWorld& w = Loaded();
  std::set<std::string> seen;
  const std::set<std::string> boned = {"bird.EMD", "moth.EMD", "dragonfly.EMD", "fern.EMD", "shrub.EMD"};
  for (size_t i = 0; i < w.models.size(); ++i) {
    // Loaded models and map entries run in parallel, so index i names the file of model i. A file
    // listed twice is checked twice but counted once in seen.
    const std::string& file = w.map.models[i].modelFile;
    const world::Model& m = w.models[i];
    seen.insert(file);
    std::span<const uint8_t> bytes = FileBytes("Models/" + file);
    ASSERT_GE(bytes.size(), 6u);
    // Two bytes, low one first: byte 4 must be 0x00 and byte 5 must be 0x03. The size check above
    // makes both readable.
    EXPECT_EQ(bytes[4] | (bytes[5] << 8), 0x0300) << file;
    EXPECT_FALSE(m.empty()) << file;
    // Only names that begin with tree count, so bgtrees1.EMD is expected to have no bones.
    bool wantsBones = boned.count(file) || file.rfind("tree", 0) == 0;
    EXPECT_EQ(!m.bones.empty(), wantsBones) << file;
    for (const world::Mesh& mesh : m.meshes) {
      EXPECT_LE(size_t(mesh.renderVertexCount), world::kMaxRenderVertices) << file;
      for (const world::SourceVertex& v : mesh.vertices) {
        EXPECT_LE(v.influences.size(), 6u) << file;
        EXPECT_GE(v.normals.size(), 1u) << file;
        EXPECT_LE(v.normals.size(), 15u) << file;
        EXPECT_EQ(v.channels.size(), 1u) << file;
        float weights = 0;
        for (const world::Influence& inf : v.influences) {
          // The sign is tested on its own because the cast in the next check would turn a negative
          // index into a huge one.
          EXPECT_GE(inf.bone, 0);
          EXPECT_LT(size_t(inf.bone), m.bones.size()) << file;
          weights += inf.weight;
        }
        // A vertex without influences has a weight sum of 0 and is left out; where there are any,
        // they must share out the whole vertex.
        if (!v.influences.empty()) {
          EXPECT_NEAR(weights, 1.0f, 1e-4) << file;
        }
      }
    }
    // Every texture a model names is in the archive's texture folder (made by the art generator),
    // and the alpha pass is decided by the name alone.
    for (const world::ModelMaterial& mat : m.materials) {
      EXPECT_FALSE(mat.textureName.empty()) << file;
    }
  }
  EXPECT_EQ(seen.size(), 19u);
  // The background strip: three single cards.
  auto it = std::find_if(w.map.models.begin(), w.map.models.end(),
                         [](const world::ModelEntry& e) { return e.modelFile == "bgtrees1.EMD"; });
  ASSERT_NE(it, w.map.models.end());
  const world::Model& bg = w.models[size_t(it - w.map.models.begin())];
  ASSERT_EQ(bg.meshes.size(), 3u);
  for (const world::Mesh& mesh : bg.meshes) {
    // Two triangles of three corners each account for the six vertices.
    EXPECT_EQ(mesh.vertices.size(), 6u);
    ASSERT_EQ(mesh.groups.size(), 1u);
    EXPECT_EQ(mesh.groups[0].triangleCount, 2);
    EXPECT_TRUE(mesh.groups[0].alphaPass);
  }
  ASSERT_EQ(bg.materials.size(), 1u);
  EXPECT_EQ(bg.materials[0].textureName, "forest_bgtrees2.tga");
}

TEST(AnimationFiles, ClipLengthsKeysAndBones) {
  struct Case {
    const char* prefix;
    int length;
    std::vector<int> times;  // empty: every 100 ms and the end
    int minBones, maxBones;
  };
  // One key each 100 ms from 0 to 3300 makes 34, and the clip's end at 3333 makes 35. The last gap
  // is therefore only 33 ms.
  std::vector<int> tree;
  for (int t = 0; t <= 3300; t += 100) tree.push_back(t);
  tree.push_back(3333);
  const Case cases[] = {{"bird", 466, {0, 100, 200, 300, 400, 466}, 3, 3},
                        {"moth", 466, {0, 100, 200, 300, 400, 466}, 3, 3},
                        {"dragonfly", 200, {0, 100, 200}, 5, 5},
                        {"fern", 3333, tree, 10, 20},
                        {"shrub", 3333, tree, 10, 20},
                        {"tree", 3333, tree, 10, 20}};
  const LoadedWorld& w = Loaded();
  int checked = 0;
  for (size_t i = 0; i < w.models.size(); ++i) {
    const world::ModelEntry& e = w.map.models[i];
    if (e.animationFile == "none") continue;
    const world::Model& m = w.models[i];
    const Case* c = nullptr;
    // No prefix in the table is the start of another, so at most one case matches and their order
    // does not matter. An animated model that fits none stops the test.
    for (const Case& k : cases)
      if (e.modelFile.rfind(k.prefix, 0) == 0) c = &k;
    ASSERT_NE(c, nullptr) << e.modelFile;
    ++checked;
    EXPECT_TRUE(m.animated) << e.animationFile;
    EXPECT_EQ(m.length, c->length) << e.animationFile;
    EXPECT_EQ(m.keyInterval, 100) << e.animationFile;
    EXPECT_GE(int(m.bones.size()), c->minBones) << e.animationFile;
    EXPECT_LE(int(m.bones.size()), c->maxBones) << e.animationFile;
    for (const world::Bone& b : m.bones) {
      // The key counts are asserted before the loop indexes both lists by the expected times.
      ASSERT_EQ(b.positionKeys.size(), c->times.size()) << e.animationFile;
      ASSERT_EQ(b.rotationKeys.size(), c->times.size()) << e.animationFile;
      for (size_t k = 0; k < c->times.size(); ++k) {
        EXPECT_EQ(b.positionKeys[k].time, c->times[k]);
        EXPECT_EQ(b.rotationKeys[k].time, c->times[k]);
        const world::RotationKey& q = b.rotationKeys[k];
        // Each rotation must be a unit quaternion.
        EXPECT_NEAR(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w, 1.0f, 1e-4);
      }
      // The loop closes: the last key repeats the first.
      EXPECT_NEAR(b.positionKeys.front().position.x, b.positionKeys.back().position.x, 1e-3);
      EXPECT_NEAR(b.positionKeys.front().position.y, b.positionKeys.back().position.y, 1e-3);
      EXPECT_NEAR(b.rotationKeys.front().w, b.rotationKeys.back().w, 1e-4);
    }
  }
  EXPECT_EQ(checked, 11);
}

TEST(AnimationFiles, TreesSwayGentlyAndWingsBeat) {
  const LoadedWorld& w = Loaded();
  for (size_t i = 0; i < w.models.size(); ++i) {
    const world::ModelEntry& e = w.map.models[i];
    if (e.animationFile == "none") continue;
    // A copy, because AnimateModel rewrites the render vertices and the loaded world is shared
    // with the other tests.
    world::Model m = w.models[i];
    const float height = m.boundsMax.y - m.boundsMin.y;
    const float span = m.boundsMax.z - m.boundsMin.z;
    std::vector<world::ModelVertex> bind;
    // The rest pose is gathered before the first animation step. Meshes are walked in the same
    // order later, so the running index k pairs each moved vertex with its own rest position.
    for (const world::Mesh& mesh : m.meshes) bind.insert(bind.end(), mesh.renderVertices.begin(), mesh.renderVertices.end());
    float most = 0, rise = 0, fall = 0;
    for (int step = 0; step < 70; ++step) {
      // Seventy equal steps add up to one full clip; for a tree of 3333 ms each is about 47.6 ms.
      m.AnimateModel(m.length / 70.0f);
      size_t k = 0;
      for (const world::Mesh& mesh : m.meshes) {
        for (const world::ModelVertex& v : mesh.renderVertices) {
          const world::ModelVertex& b = bind[k++];
          float d = std::sqrt((v.x - b.x) * (v.x - b.x) + (v.y - b.y) * (v.y - b.y) + (v.z - b.z) * (v.z - b.z));
          most = std::max(most, d);
          // Both start at 0, so rise is never negative and fall never positive, and rise - fall is
          // the full vertical range over the clip.
          rise = std::max(rise, v.y - b.y), fall = std::min(fall, v.y - b.y);
        }
      }
    }
    if (e.modelFile == "bird.EMD" || e.modelFile == "moth.EMD" || e.modelFile == "dragonfly.EMD") {
      // Wing tips travel a good share of the half span up and down.
      EXPECT_GT(rise - fall, 0.3f * span / 2) << e.modelFile;
    } else {
      // Trees bend by a few hundredths of their height at most; small plants nod a little more.
      EXPECT_GT(most, 0.5f) << e.modelFile << " does not move";
      // A model 300 high may move less than 15, one 100 high less than 12. A height of exactly 200
      // still falls under the looser share.
      EXPECT_LT(most, (height > 200 ? 0.05f : 0.12f) * height) << e.modelFile << " moves too much";
    }
  }
}

TEST(GrassFile, ClumpsAndBladeTotals) {
  std::vector<Clump> clumps = ParseGrass(FileBytes("Data/grass.egr"));
  ASSERT_EQ(clumps.size(), 114u);
  int sum = 0, dense = 0, normal = 0;
  for (const Clump& c : clumps) {
    EXPECT_GE(c.blades, 14);
    EXPECT_LE(c.blades, 32);
    sum += c.blades;
    // The fraction is dropped for each clump before adding: 14 blades become 15 here and 10 at
    // 0.75. Scaling the sum of 2596 instead would give 2855 and 1947, not the 2813 and 1913
    // expected below.
    dense += int(c.blades * 1.1f);
    normal += int(c.blades * 0.75f);
  }
  EXPECT_EQ(sum, 2596);
  EXPECT_EQ(dense, 2813);
  EXPECT_EQ(normal, 1913);
}

TEST(SkyBoxFile, OneSetOfSixFaces) {
  std::span<const uint8_t> b = FileBytes("Data/SkyBox.esb");
  // Four bytes of count and six names of 32 characters, each with a closing zero: 4 + 6 * 33 =
  // 202.
  ASSERT_EQ(b.size(), 202u);
  EXPECT_EQ(b[0] | (b[1] << 8) | (b[2] << 16) | (b[3] << 24), 1);
  std::string text(b.begin() + 4, b.end());
  std::string expected;
  for (const char* f : {"bk", "ft", "rt", "lf", "up", "dn"}) {
    expected += std::string("Texture/SkyBox/valley_day_") + f + ".jpg";
    // Added as a single character, because appending a string literal would stop at the zero. The
    // comparison also fixes the order of the faces.
    expected.push_back('\0');
  }
  EXPECT_EQ(text, expected);
}

TEST(RoadFile, FourRibbonsOnTwoCourses) {
  const std::vector<RoadPath>& roads = Loaded().roads;
  ASSERT_EQ(roads.size(), 4u);
  const struct {
    const char* texture;
    float tiling;
    size_t points;
  } expected[4] = {{"water.tga", 80, 28}, {"water3.tga", 50, 28}, {"water.tga", 80, 10}, {"water3.tga", 50, 10}};
  // Ribbons 0 and 1 lie on one course, 2 and 3 on the other. Their point counts follow the same
  // rule as the tracks: 28 points make 9 curve segments and 10 make 3.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(roads[i].texture, expected[i].texture);
    EXPECT_EQ(roads[i].tiling, expected[i].tiling);
    EXPECT_EQ(roads[i].points.size(), expected[i].points);
    EXPECT_NE(roads[i].closed, 1);
  }
  float lo = 1e9f, hi = 0;
  bool differ = false;
  // Steps from pair to pair; both ribbons of a pair must run through exactly the same points.
  for (int pair = 0; pair < 4; pair += 2) {
    for (size_t k = 0; k < roads[pair].points.size(); ++k) {
      const auto &a = roads[pair].points[k], &b = roads[pair + 1].points[k];
      EXPECT_EQ(a.x, b.x);
      EXPECT_EQ(a.y, b.y);
      EXPECT_EQ(a.z, b.z);
      // Widths are read only at every third point, where the curve segments meet.
      if (k % 3 == 0) {
        lo = std::min({lo, a.width, b.width}), hi = std::max({hi, a.width, b.width});
        // Only the first pair, the river, must differ in width somewhere; the second pair is not
        // held to that.
        differ = differ || (pair == 0 && a.width != b.width);
      }
    }
  }
  EXPECT_EQ(lo, 10.0f);
  EXPECT_EQ(hi, 79.0f);
  EXPECT_TRUE(differ) << "the two layers of the river are equally wide";
}

}  // namespace
}  // namespace worldgen_test
