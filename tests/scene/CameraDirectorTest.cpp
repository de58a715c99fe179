/*
 * Tests how the camera picks shots, follows them and cuts from one to the next. A shot rides along
 * a camera track or watches a creature on its loop; StartUp builds the list, and each UpdateCamera
 * moves the current shot on and calls the cut handler when it ends. The tracks are made in memory
 * with straight segments, so the expected places can be worked out by hand. The director and the
 * object map step through one shared TrackSet, so each has to bring back its own position before
 * it moves.
 */
#include "scene/CameraDirector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/world/TrackImage.h"
#include "world/VectorMath.h"

namespace {

using namespace testing_world;
using scene::CameraDirector;
using scene::Shot;

// Copies the shot and the eye at the moment of the call, which lets a test tell whether the cut
// came before or after the camera moved.
class CountingCuts : public scene::CutHandler {
 public:
  explicit CountingCuts(CameraDirector* d) : director(d) {}
  void CutToNextShot() override {
    ++cuts;
    shotAtCut = director->shots[director->currentShot];
    eyeAtCut = director->cameraEye;
  }
  CameraDirector* director;
  int cuts = 0;
  Shot shotAtCut;
  world::Vector3 eyeAtCut;
};

class CameraDirectorTest : public ::testing::Test {
 protected:
  // cameraTracks camera tracks of one 30-unit segment each (track t along z = 10 t), then excluded
  // creature loops.
  void Load(int cameraTracks, int creatureTracks = 0) {
    TrackImage image(uint32_t(cameraTracks + creatureTracks));
    for (int t = 0; t < cameraTracks + creatureTracks; ++t) {
      auto keys = StraightSegments(1, 30);
      // The z offset marks the track: an eye at z = 10 is on track 1.
      for (auto& k : keys) k.position.z = float(10 * t);
      image.Track(keys, t >= cameraTracks, t >= cameraTracks);
    }
    ASSERT_TRUE(tracks->LoadTracks(image.bytes));
  }
  // Hands out pointers to the members, so this can run before Load, which fills the same TrackSet
  // in place.
  void Wire() {
    director.tracks = tracks.get();
    director.objectMap = &map;
    director.random = &random;
    director.cuts = &cuts;
    map.tracks = tracks.get();
  }
  void SetUp() override {
    random.Seed(7);
    Wire();
  }

  std::unique_ptr<world::TrackSet> tracks = std::make_unique<world::TrackSet>();
  world::ObjectMap map;
  scene::SceneRandom random;
  CameraDirector director;
  // Holds a pointer to director and is therefore declared after it.
  CountingCuts cuts{&director};
};

TEST_F(CameraDirectorTest, CameraTracksOnlyMakeTheList) {
  Load(19, 5);
  director.StartUp();
  ASSERT_EQ(director.shotCount, 19);
  std::vector<bool> seen(19);
  for (int i = 0; i < director.shotCount; ++i) {
    EXPECT_FALSE(director.shots[i].followObject);
    ASSERT_LT(director.shots[i].index, 19);
    seen[director.shots[i].index] = true;
  }
  for (int t = 0; t < 19; ++t) EXPECT_TRUE(seen[t]) << t;
  EXPECT_EQ(director.currentShot, 0);
  EXPECT_EQ(tracks->track, director.shots[0].index);
}

TEST_F(CameraDirectorTest, ConsecutiveListsNeverRepeatAtTheSeam) {
  Load(3);
  for (uint32_t seed = 1; seed < 300; ++seed) {
    random.Seed(seed);
    // Starts each seed from an empty list. The last shot has to be copied before the second build
    // replaces the list.
    director.shotCount = 0;
    director.BuildShotList();
    Shot last = director.shots[director.shotCount - 1];
    director.BuildShotList();
    EXPECT_FALSE(director.shots[0] == last) << "seed " << seed;
  }
}

TEST_F(CameraDirectorTest, SingleShotPlaysAgainBehindACut) {
  Load(1);
  director.StartUp();
  ASSERT_EQ(director.shotCount, 1);
  // One segment of 30 at speed 1: it ends every 30 units.
  for (int frame = 0; frame < 95; ++frame) director.UpdateCamera(1);
  EXPECT_EQ(cuts.cuts, 3);
  EXPECT_EQ(director.currentShot, 0);
  EXPECT_FALSE(director.shots[0].followObject);
}

TEST_F(CameraDirectorTest, CutHappensBeforeTheNewShotMovesTheCamera) {
  Load(2);
  director.StartUp();
  Shot first = director.shots[0];
  world::Vector3 eye;
  for (int frame = 0; frame < 40 && cuts.cuts == 0; ++frame) {
    // Saved before each update, so after the loop it holds the camera of the frame before the cut.
    eye = director.cameraEye;
    director.UpdateCamera(1);
  }
  ASSERT_EQ(cuts.cuts, 1);
  EXPECT_TRUE(cuts.shotAtCut == first);
  EXPECT_FLOAT_EQ(cuts.eyeAtCut.z, eye.z);  // the snapshot sees last frame's camera
  EXPECT_FALSE(director.shots[director.currentShot] == first);
  EXPECT_FLOAT_EQ(director.cameraEye.z, float(10 * director.shots[director.currentShot].index));
}

TEST_F(CameraDirectorTest, TrackShotTakesThePathsPlaceAndTurnsSmoothly) {
  Load(1);
  director.StartUp();
  director.cameraYaw = 40;
  director.UpdateCamera(1);
  EXPECT_NEAR(director.cameraEye.x, 1, 1e-3f);
  // The track heads along yaw 0, and one step closes an eighth of the gap: 40 - 5 = 35.
  EXPECT_NEAR(director.cameraYaw, 40 - 40 * 0.125f, 1e-2f);
  EXPECT_NEAR(director.savedDistance, 1, 1e-4f);
  // The view looks along the yaw from the eye.
  world::Matrix view = director.UpdateCamera(1);
  float yaw = director.cameraYaw * world::kRadiansPerDegree;
  world::Vector3 ahead = director.cameraEye + world::Vector3{std::cos(yaw), 0, std::sin(yaw)} * 10.0f;
  // A point 10 units ahead of the eye must come out at x = 0 and depth 10 in view space.
  world::Vector3 v = world::TransformCoord(ahead, view);
  EXPECT_NEAR(v.x, 0, 1e-3f);
  EXPECT_NEAR(v.z, 10, 1e-3f);
}

TEST_F(CameraDirectorTest, ObjectStepsInBetweenDoNotDisturbTheCamera) {
  Load(1, 1);
  director.StartUp();
  director.UpdateCamera(1);
  float distance = director.savedDistance;
  // Another follower steps through the shared set between camera frames.
  tracks->track = 1;
  // Leaves the shared set on the creature's track at 17 and moves it on to 20. The camera must go
  // on from its own saved distance; were it to use what it finds here, its eye would be at z = 10
  // and not at 0.
  tracks->distance = 17;
  tracks->segment = 0;
  tracks->AdvanceTrack(3);
  director.UpdateCamera(1);
  EXPECT_NEAR(director.savedDistance, distance + 1, 1e-4f);
  EXPECT_NEAR(director.cameraEye.z, 0, 1e-4f);
}

TEST_F(CameraDirectorTest, NoShotsKeepsTheCameraStill) {
  director.cameraEye = {5, 60, -7};
  director.cameraYaw = 30;
  // No tracks are loaded at this point, so the list stays empty, and the updates and NextShot must
  // cope with that.
  director.StartUp();
  EXPECT_EQ(director.shotCount, 0);
  for (int frame = 0; frame < 5; ++frame) director.UpdateCamera(1);
  director.NextShot();
  EXPECT_EQ(cuts.cuts, 0);
  EXPECT_FLOAT_EQ(director.cameraEye.y, 60);
  EXPECT_FLOAT_EQ(director.cameraYaw, 30);
  // Tracks that cannot move (fewer than four keys) make no shots either.
  TrackImage image(1);
  image.Track(std::vector<KeyDesc>(3, Key({1, 2, 3})));
  ASSERT_TRUE(tracks->LoadTracks(image.bytes));
  director.StartUp();
  EXPECT_EQ(director.shotCount, 0);
}

TEST_F(CameraDirectorTest, ObjectShotWatchesTheCreatureFromTheKeyTarget) {
  // Track 0 is the creature's loop (excluded from the camera); its first key's target is the stand.
  TrackImage image(1);
  auto keys = StraightSegments(2, 30);
  keys[0].hasTarget = true;
  keys[0].target = {0, 20, -50};
  keys[3].hasTarget = true;
  keys[3].target = {0, 20, -50};
  image.Track(keys, true, true);
  ASSERT_TRUE(tracks->LoadTracks(image.bytes));
  world::PlacedObject moth;
  moth.track = 0;
  moth.cameraMayFollow = true;
  map.objects.push_back(moth);
  map.models.resize(1);
  director.StartUp();
  ASSERT_EQ(director.shotCount, 1);
  EXPECT_TRUE(director.shots[0].followObject);
  EXPECT_TRUE(map.objects[0].followed);
  for (int frame = 0; frame < 50; ++frame) {
    // The creature moves first, because the camera aims at its position in this frame; the other
    // order would leave the view one step behind.
    map.UpdateObjects(1);
    director.UpdateCamera(1);
    const world::Vector3 p = map.objects[0].position;
    world::Vector3 d = p - world::Vector3{0, 20, -50};
    // Scaled to length 1, so that its y is the sine of the pitch.
    d = d * (1.0f / world::Length(d));
    EXPECT_FLOAT_EQ(director.cameraEye.z, -50);
    EXPECT_NEAR(director.cameraPitch, std::asin(d.y) / world::kRadiansPerDegree, 1e-3f);
    float yaw;
    ASSERT_TRUE(world::YawOfDirection(d, &yaw));
    EXPECT_NEAR(director.cameraYaw, yaw, 1e-3f) << frame;
  }
  // The loop is 60 long: it wraps during the 61st unit and the shot ends with a cut on the next frame.
  for (int frame = 50; frame < 62; ++frame) {
    map.UpdateObjects(1);
    director.UpdateCamera(1);
  }
  EXPECT_EQ(cuts.cuts, 1);
  // With one shot in the list the next shot is the same creature, so its mark must be set again
  // after the cut.
  EXPECT_TRUE(map.objects[0].followed);  // played again: the only shot
}

}  // namespace
