/*
 * Checks how an object map is read and where its objects end up, standing at their file position
 * or moving along a track. The fixture supplies two models, an animation, a texture and a track;
 * tests write records with MapImage and load them through FakeAssets. Followers of an existing
 * track go through StartFollowers before UpdateObjects moves them. PlaceObject writes its result
 * into the model that objects share, so a test reads that model's world matrix right after the
 * call.
 */
#include "world/ObjectMap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/world/FakeAssets.h"
#include "tests/world/ModelImage.h"
#include "tests/world/TrackImage.h"
#include "world/VectorMath.h"

namespace {

using namespace testing_world;
using world::ObjectMap;
using world::PlacedObject;

// The defaults describe an object of the first model that stands still (track -1) and has no depth
// limit (maxDepth -1).
struct ObjectDesc {
  float x = 0, y = 0, z = 0, height = 10;
  float maxDepth = -1;
  int32_t keepHeight = 0;
  float offset[3] = {0, 0, 0};
  int32_t track = -1, startSegment = 0, cameraMayFollow = 0, model = 0;
};

std::vector<uint8_t> MapImage(const std::vector<std::array<std::string, 2>>& models,
                              const std::vector<ObjectDesc>& objects) {
  Bytes b;
  b.U32(uint32_t(models.size()));
  // The 150 comes back as the model's alphaRef.
  for (const auto& m : models) b.Str(m[0]).Str(m[1]).I32(150);
  b.U32(uint32_t(objects.size()));
  for (const ObjectDesc& o : objects) {
    b.V3(o.x, o.y, o.z).F(o.height);
    // Writes a 4 x 4 identity matrix: entries 0, 5, 10 and 15 are the diagonal.
    for (int i = 0; i < 16; ++i) b.F(i % 5 == 0 ? 1.0f : 0.0f);
    b.F(0).F(0).F(o.maxDepth).F(0).F(0).I32(o.keepHeight).F(1.0f);
    b.V3(o.offset[0], o.offset[1], o.offset[2]);
    b.I32(o.track).I32(o.startSegment).I32(o.cameraMayFollow).I32(0).I32(o.model);
  }
  return b.data;
}

class ObjectMapTest : public ::testing::Test {
 protected:
  // FakeAssets matches paths exactly, so the folders, backslashes and upper-case extensions must
  // be spelled as the loader asks for them. moth.tga has no entry on purpose: its texture number
  // comes out as -1.
  void SetUp() override {
    assets.files["Models\\rock.EMD"] = ModelImage({"rockred.jpg"}, {Quad(0, 20)});
    assets.files["Models\\moth.EMD"] = ModelImage({"moth.tga"}, {Quad(0, 2)}, 1);
    assets.files["Models\\moth.ESA"] = AnimationImage(466, 100, {CountingKeys(466, 100)});
    assets.files["Texture\\rockred.jpg"] = {1};
    // Track 0: four straight segments of 30 along +X at height 50.
    TrackImage image(1);
    auto keys = StraightSegments(4, 30);
    for (auto& k : keys) k.position.y = 50;
    image.Track(keys, true, true);
    ASSERT_TRUE(tracks->LoadTracks(image.bytes));
    map.tracks = tracks.get();
  }

  // Puts every follower at its start segment, as the scene does at start-up.
  void StartFollowers() {
    for (PlacedObject& o : map.objects) {
      if (!map.FollowsTrack(o)) continue;
      tracks->useTargets = false;
      // StartSegment leaves its result in the track set, which all followers share, so yaw, pitch,
      // segment and position are copied to the object before the next one overwrites them.
      tracks->StartSegment(o.track, o.startSegment);
      tracks->useTargets = true;
      o.yaw = tracks->yaw, o.pitch = tracks->pitch;
      o.distance = 0;
      o.segment = tracks->segment;
      o.position = tracks->position;
    }
  }

  FakeAssets assets;
  // The map keeps a raw pointer to this set. Declared before the map, it is destroyed after it.
  std::unique_ptr<world::TrackSet> tracks = std::make_unique<world::TrackSet>();
  ObjectMap map;
  world::Matrix view;  // identity: view-space z is world z
};

TEST_F(ObjectMapTest, LoadsModelsTexturesAndAnimations) {
  // The word none stands for a model without an animation. gone.EMD has no file, yet the load
  // succeeds and keeps an empty entry, so the numbers by which objects name their models still
  // fit.
  ASSERT_TRUE(map.LoadObjectMap(MapImage({{"rock.EMD", "none"}, {"moth.EMD", "moth.ESA"}, {"gone.EMD", "none"}},
                                         {ObjectDesc{}, ObjectDesc{}}),
                                assets));
  ASSERT_EQ(map.models.size(), 3u);
  EXPECT_EQ(map.objects.size(), 2u);
  EXPECT_FALSE(map.models[0].model.empty());
  EXPECT_FALSE(map.models[0].model.animated);
  EXPECT_EQ(map.models[0].model.materials[0].texture, 0);
  EXPECT_EQ(map.models[1].model.materials[0].texture, -1);  // missing texture file
  EXPECT_TRUE(map.models[1].model.animated);
  EXPECT_TRUE(map.models[2].model.empty());
  EXPECT_EQ(map.models[0].alphaRef, 150);
}

TEST_F(ObjectMapTest, RefusesImagesBeyondItsLimits) {
  auto good = MapImage({{"rock.EMD", "none"}}, {ObjectDesc{}});
  // One model is listed, so 0 is the last valid number and 1 is just past it.
  ObjectDesc badModel;
  badModel.model = 1;
  std::vector<std::pair<std::vector<uint8_t>, const char*>> cases = {
      {MapImage(std::vector<std::array<std::string, 2>>(51, {"rock.EMD", "none"}), {}), "51 models"},
      {MapImage({{"rock.EMD", "none"}}, std::vector<ObjectDesc>(201)), "201 objects"},
      {std::vector<uint8_t>(good.begin(), good.end() - 1), "truncated record"},
      {std::vector<uint8_t>(good.begin(), good.begin() + 6), "truncated name"},
      {MapImage({{"rock.EMD", "none"}}, {badModel}), "object of an unlisted model"},
  };
  // The good image is parsed first so that a refusal has entries to clear. The cut at 6 bytes
  // leaves the model count and two letters of the first name.
  for (auto& [bytes, what] : cases) {
    ASSERT_TRUE(map.ParseObjectMap(good));
    EXPECT_FALSE(map.ParseObjectMap(bytes)) << what;
    EXPECT_TRUE(map.objects.empty()) << what;
    EXPECT_TRUE(map.models.empty()) << what;
  }
  // Exactly 50 models and 200 objects are still accepted, which pins both limits together with the
  // 51 and 201 above.
  EXPECT_TRUE(map.ParseObjectMap(MapImage(std::vector<std::array<std::string, 2>>(50, {"rock.EMD", "none"}),
                                          std::vector<ObjectDesc>(200))));
}

TEST_F(ObjectMapTest, StandingObjectKeepsItsPlaceAndHeight) {
  ObjectDesc rock;
  rock.x = 100, rock.y = 5, rock.z = -40, rock.height = 10;
  ASSERT_TRUE(map.LoadObjectMap(MapImage({{"rock.EMD", "none"}}, {rock}), assets));
  // Repeating update and placement shows that nothing accumulates: the scale stays 0.5 (a 20 high
  // quad brought to 10) and the centre (10, 10, 0) lands on the file position in every frame.
  for (int frame = 0; frame < 3; ++frame) {
    map.UpdateObjects(1);
    ASSERT_TRUE(map.PlaceObject(map.objects[0], view));
    const world::Model& m = map.models[0].model;
    EXPECT_FLOAT_EQ(m.scale.y, 0.5f);
    world::Vector3 centre = world::TransformCoord({10, 10, 0}, m.world);
    EXPECT_FLOAT_EQ(centre.x, 100);
    EXPECT_FLOAT_EQ(centre.y, 5);
    EXPECT_FLOAT_EQ(centre.z, -40);
  }
}

TEST_F(ObjectMapTest, FollowerStartsAtItsSegmentAndFlies) {
  ObjectDesc moth;
  // Segment 3 begins after three segments of 30, at x 90. The file's y of 7 differs from the
  // track's 50, so the checks can tell which height was used.
  moth.model = 1, moth.track = 0, moth.startSegment = 3;
  moth.y = 7;
  ASSERT_TRUE(map.LoadObjectMap(MapImage({{"rock.EMD", "none"}, {"moth.EMD", "moth.ESA"}}, {moth}), assets));
  StartFollowers();
  PlacedObject& o = map.objects[0];
  EXPECT_EQ(o.segment, 3);
  ASSERT_TRUE(map.PlaceObject(o, view));
  world::Vector3 at = world::TransformCoord({1, 1, 0}, map.models[1].model.world);
  EXPECT_NEAR(at.x, 90, 1e-3f);
  EXPECT_NEAR(at.y, 50, 1e-3f);
  // At speed 1, 5 units of time carry the follower from x 90 to 95, still inside the last segment.
  map.UpdateObjects(5);
  EXPECT_NEAR(o.position.x, 95, 1e-2f);
  EXPECT_EQ(map.tracks->turnRate, 0.125f);  // handed back for the camera
  EXPECT_TRUE(map.tracks->useTargets);
  // The model's clock runs with the frame: 5 units are 500 ms, wrapped in the 466 ms clip.
  EXPECT_NEAR(map.models[1].model.clock, 34, 1e-3f);
  // keepHeight 1: the file's height instead of the track's.
  o.keepHeight = 1;
  ASSERT_TRUE(map.PlaceObject(o, view));
  at = world::TransformCoord({1, 1, 0}, map.models[1].model.world);
  EXPECT_NEAR(at.x, 95, 1e-2f);
  EXPECT_NEAR(at.y, 7, 1e-3f);
}

TEST_F(ObjectMapTest, FollowerHeadsAlongItsTrack) {
  ObjectDesc moth;
  moth.model = 1, moth.track = 0;
  moth.offset[0] = 1;
  ASSERT_TRUE(map.LoadObjectMap(MapImage({{"rock.EMD", "none"}, {"moth.EMD", "moth.ESA"}}, {moth}), assets));
  StartFollowers();
  map.UpdateObjects(2);
  PlacedObject& o = map.objects[0];
  ASSERT_TRUE(map.PlaceObject(o, view));
  const world::Model& m = map.models[1].model;
  EXPECT_EQ(m.rotationOrder, 5);
  world::Vector3 centre = world::TransformCoord({1, 1, 0}, m.world);
  // Two units from the start of segment 0 put the follower at x 2, and the offset of 1 brings the
  // model's centre to 1.
  EXPECT_NEAR(centre.x, 2 - 1, 1e-3f);  // the track offset is taken off
}

TEST_F(ObjectMapTest, DepthLimitHidesFarObjects) {
  struct Case { float maxDepth, z; bool drawn; };
  // The view is the identity, so z is the depth. A limit of -1 lets even 60,000 through, and with
  // a limit of 500 a depth of -600 is hidden like 600.
  const Case cases[] = {{500, 600, false}, {500, 400, true}, {-1, 60000, true}, {500, -600, false}};
  for (const Case& c : cases) {
    ObjectDesc rock;
    rock.z = c.z, rock.maxDepth = c.maxDepth;
    ASSERT_TRUE(map.LoadObjectMap(MapImage({{"rock.EMD", "none"}}, {rock}), assets));
    EXPECT_EQ(map.PlaceObject(map.objects[0], view), c.drawn) << c.maxDepth << " " << c.z;
  }
}

TEST_F(ObjectMapTest, FollowableObjectShowsOnlyWhileFollowed) {
  ObjectDesc moth;
  moth.model = 1, moth.track = 0, moth.cameraMayFollow = 1;
  ASSERT_TRUE(map.LoadObjectMap(MapImage({{"rock.EMD", "none"}, {"moth.EMD", "moth.ESA"}}, {moth}), assets));
  StartFollowers();
  PlacedObject& o = map.objects[0];
  // An object the camera may follow stays hidden until it is followed, even though it has a valid
  // place on its track.
  EXPECT_FALSE(map.PlaceObject(o, view));
  o.followed = true;
  EXPECT_TRUE(map.PlaceObject(o, view));
  // Four segments of 30 at speed 1: the loop wraps after 120 units.
  map.UpdateObjects(100);
  EXPECT_TRUE(o.followed);
  map.UpdateObjects(30);
  EXPECT_FALSE(o.followed);
  EXPECT_FALSE(map.PlaceObject(o, view));
  // showTracks overrides the rule, so the object is drawn although followed is now false.
  map.showTracks = true;
  EXPECT_TRUE(map.PlaceObject(o, view));
}

TEST_F(ObjectMapTest, FollowerOfAMissingTrackStandsAtItsFilePlace) {
  ObjectDesc moth;
  // The fixture has just track 0, so 7 names none. StartFollowers is not called here, and the file
  // position has to serve.
  moth.model = 1, moth.track = 7, moth.x = 3, moth.y = 4, moth.z = 5;
  ASSERT_TRUE(map.LoadObjectMap(MapImage({{"rock.EMD", "none"}, {"moth.EMD", "moth.ESA"}}, {moth}), assets));
  // The yaw belongs to the shared track set, so updating an object without a usable track must
  // leave it as it was.
  float yaw = tracks->yaw;
  map.UpdateObjects(1);
  EXPECT_EQ(tracks->yaw, yaw);
  ASSERT_TRUE(map.PlaceObject(map.objects[0], view));
  world::Vector3 centre = world::TransformCoord({1, 1, 0}, map.models[1].model.world);
  EXPECT_FLOAT_EQ(centre.x, 3);
  EXPECT_FLOAT_EQ(centre.z, 5);
}

}  // namespace
