/*
 * Drives a track set through loading, placement and stepping, using byte images built in memory. A
 * typical test writes keys into an image, loads it, calls StartSegment to choose a track and
 * segment, overrides fields such as distance, yaw or pauseLeft, and then calls AdvanceTrack with a
 * time step. The overrides of yaw, pitch and pauseLeft have to follow StartSegment, which sets
 * those fields itself. Results are read back from the same public fields, so consecutive steps
 * within a test build on each other.
 */
#include "world/TrackSet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "tests/world/TrackImage.h"

namespace {

using testing_world::Key;
using testing_world::KeyDesc;
using testing_world::StraightSegments;
using testing_world::TrackImage;
using world::TrackSet;

class TrackSetTest : public ::testing::Test {
 protected:
  // An ASSERT needs a function returning void, and its failure leaves this helper but not the
  // calling test.
  void Load(const TrackImage& image) { ASSERT_TRUE(set->LoadTracks(image.bytes)); }
  std::unique_ptr<TrackSet> set = std::make_unique<TrackSet>();
};

TEST_F(TrackSetTest, SegmentCountFollowsKeyCount) {
  struct Case { int keys; int segments; };
  // The count is (keys - 1) / 3 in whole numbers: the first segment takes four keys and each
  // further one takes three more. With 5 or 6 keys the extra ones form no segment.
  const Case cases[] = {{0, 0}, {1, 0}, {2, 0}, {4, 1}, {5, 1}, {6, 1}, {7, 2}, {22, 7}};
  TrackImage image(std::size(cases));
  for (const Case& c : cases) {
    std::vector<KeyDesc> keys;
    // Keys lie 10 apart on x, so the four-key track runs from 0 to 30, the length measured at the
    // end.
    for (int i = 0; i < c.keys; ++i) keys.push_back(Key({float(i) * 10, 0, 0}));
    image.Track(keys);
  }
  Load(image);
  ASSERT_EQ(set->trackCount, int(std::size(cases)));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(set->tracks[i].segmentCount, cases[i].segments) << cases[i].keys << " keys";
  }
  EXPECT_EQ(set->track, 0);
  // A straight segment of 30 keys apart measures its chord length.
  EXPECT_NEAR(set->tracks[3].segmentLength[0], 30.0f, 1e-3f);
}

TEST_F(TrackSetTest, FlagsAndTargetsAreRead) {
  std::vector<KeyDesc> keys = StraightSegments(1, 30);
  keys[0].hasTarget = true;
  keys[0].target = {5, 6, 7};
  keys[0].pause = 4;
  TrackImage image(1);
  image.Track(keys, true, true, false);
  Load(image);
  const world::Track& t = set->tracks[0];
  EXPECT_TRUE(t.closedLoop);
  EXPECT_TRUE(t.excludeFromCamera);
  EXPECT_FALSE(t.lookAtTarget);
  EXPECT_TRUE(t.keys[0].hasTarget);
  EXPECT_FLOAT_EQ(t.keys[0].target.z, 7);
  EXPECT_FLOAT_EQ(t.keys[0].pause, 4);
  // A target adds 12 bytes to its key, so key 1 reads correctly only if the reader consumed
  // exactly those bytes of key 0.
  EXPECT_FALSE(t.keys[1].hasTarget);
}

TEST_F(TrackSetTest, RefusesOversizedOrTruncatedImages) {
  TrackImage good(2);
  good.Track(StraightSegments(1, 30)).Track(StraightSegments(2, 30));

  std::vector<std::vector<uint8_t>> bad;
  bad.push_back(TrackImage(51).bytes);                          // too many tracks
  TrackImage manyKeys(1);
  manyKeys.Track(std::vector<KeyDesc>(151));                    // too many keys
  bad.push_back(manyKeys.bytes);
  // A key without a target takes 21 bytes. Cuts of 1 and 3 end inside the last key's pause, 10
  // inside its position, and 40 inside the position of the key before it.
  for (size_t cut : {size_t(1), size_t(3), size_t(10), size_t(40)}) {  // truncated anywhere
    bad.emplace_back(good.bytes.begin(), good.bytes.end() - cut);
  }
  bad.push_back({});
  for (const auto& bytes : bad) {
    // Loading a good image first gives the set two tracks, so the zero count below shows that a
    // refused load also drops what was there.
    ASSERT_TRUE(set->LoadTracks(good.bytes));
    EXPECT_FALSE(set->LoadTracks(bytes)) << bytes.size() << " bytes";
    EXPECT_EQ(set->trackCount, 0) << bytes.size() << " bytes";
  }
  // With 150 keys the track is still accepted.
  TrackImage edge(1);
  edge.Track(std::vector<KeyDesc>(150));
  EXPECT_TRUE(set->LoadTracks(edge.bytes));
}

TEST_F(TrackSetTest, SpeedIsInterpolatedAlongTheSegmentWithAFloor) {
  struct Case { float startSpeed, endSpeed, atDistance, speed; };
  const Case cases[] = {
      {0.75f, 1.75f, 150, 1.25f},  // halfway
      {0.75f, 1.75f, 0, 0.75f},
      {0, 0, 100, 0.01f},          // stopped ends still creep
      {-5, -5, 10, 0.01f},
  };
  for (const Case& c : cases) {
    std::vector<KeyDesc> keys = StraightSegments(1, 300);
    // Keys 0 and 3 are the ends of the segment. The two handles between them keep speed 1, which
    // the expected speeds show to have no influence.
    keys[0].speed = c.startSpeed;
    keys[3].speed = c.endSpeed;
    TrackImage image(1);
    image.Track(keys);
    Load(image);
    set->StartSegment(0, 0);
    set->distance = c.atDistance;
    set->AdvanceTrack(1);
    // Speed is taken at the distance before the move: at 150 of 300 it is 0.75 + 1.0 x 0.5 = 1.25,
    // and the step then ends at 151.25.
    EXPECT_NEAR(set->speed, c.speed, 1e-4f) << c.startSpeed << " to " << c.endSpeed;
    EXPECT_NEAR(set->distance, c.atDistance + c.speed, 1e-3f);
    EXPECT_NEAR(set->position.x, c.atDistance + c.speed, 1e-2f);
  }
}

TEST_F(TrackSetTest, PlacementFollowsArcLengthNotTheParameter) {
  // Handles bunched near the start: the parameter runs unevenly along the line, the arc length does not.
  std::vector<KeyDesc> keys = {Key({0, 0, 0}), Key({1, 0, 0}), Key({2, 0, 0}), Key({300, 0, 0})};
  TrackImage image(1);
  image.Track(keys);
  Load(image);
  set->StartSegment(0, 0);
  // Using distance over length directly as the Bezier parameter would fail here: for 100 of about
  // 300 it would place x near 12.
  for (float d : {10.0f, 100.0f, 250.0f}) {
    set->distance = d - 1;  // speed 1, dt 1
    set->AdvanceTrack(1);
    EXPECT_NEAR(set->position.x, d, 0.5f);
  }
}

TEST_F(TrackSetTest, DtZeroStillCreeps) {
  TrackImage image(1);
  image.Track(StraightSegments(1, 300, 1, 0, 2.0f));
  Load(image);
  set->StartSegment(0, 0);
  set->distance = 50;
  set->AdvanceTrack(0);
  // A dt of 0 acts as 0.0001, so at speed 2 the distance grows by 0.0002.
  EXPECT_NEAR(set->distance, 50 + 0.0001f * 2.0f, 1e-6f);
}

TEST_F(TrackSetTest, PausesHoldAndHandOverTheirOvershoot) {
  struct Case { float pause, dt, pauseAfter, moved; };
  // A pause of 1 with dt 3 leaves 2 for travel, which at speed 1.5 moves 3 units. When pause and
  // dt are equal, nothing is left and the distance stays put, without even the creep of a zero dt.
  const Case cases[] = {{5, 2, 3, 0}, {1, 3, 0, 2}, {2, 2, 0, 0}};
  for (const Case& c : cases) {
    TrackImage image(1);
    image.Track(StraightSegments(1, 300, 1, 0, 1.5f));
    Load(image);
    set->StartSegment(0, 0);
    set->distance = 20;
    set->pauseLeft = c.pause;
    set->AdvanceTrack(c.dt);
    EXPECT_FLOAT_EQ(set->pauseLeft, c.pauseAfter) << "pause " << c.pause << " dt " << c.dt;
    EXPECT_NEAR(set->distance, 20 + c.moved * 1.5f, 1e-4f) << "pause " << c.pause << " dt " << c.dt;
  }
}

TEST_F(TrackSetTest, SegmentStartPauseComesFromItsFirstKey) {
  std::vector<KeyDesc> keys = StraightSegments(2, 30);
  // Key 3 is shared: it ends segment 0 and starts segment 1, and its pause belongs to the segment
  // it starts.
  keys[3].pause = 7;
  TrackImage image(1);
  image.Track(keys);
  Load(image);
  set->StartSegment(0, 0);
  EXPECT_FLOAT_EQ(set->pauseLeft, 0);
  set->distance = 29;
  // From 29 the step reaches 32, which is 2 into segment 1. That overshoot is kept as distance and
  // is not taken off the new pause, which starts at its full 7.
  set->AdvanceTrack(3);  // crosses into segment 1
  EXPECT_EQ(set->segment, 1);
  EXPECT_FLOAT_EQ(set->pauseLeft, 7);
  EXPECT_NEAR(set->distance, 2, 1e-3f);
  set->StartSegment(0, 1);
  EXPECT_FLOAT_EQ(set->pauseLeft, 7);
}

TEST_F(TrackSetTest, PassingTheLastSegmentWrapsAndEndsForOneStep) {
  TrackImage image(1);
  image.Track(StraightSegments(2, 30));
  Load(image);
  set->StartSegment(0, 1);
  set->distance = 28;
  // 28 + 5 = 33 passes the end at 30 and lands 3 into segment 0. The track is not flagged as a
  // closed loop, yet it wraps all the same.
  set->AdvanceTrack(5);
  EXPECT_TRUE(set->ended);
  EXPECT_EQ(set->segment, 0);
  EXPECT_NEAR(set->distance, 3, 1e-3f);
  set->AdvanceTrack(1);
  // The end flag holds for the step that wrapped, and the next step clears it.
  EXPECT_FALSE(set->ended);
  EXPECT_NEAR(set->distance, 4, 1e-3f);
}

TEST_F(TrackSetTest, AVeryLongStepWrapsWithoutSpinning) {
  TrackImage image(1);
  image.Track(StraightSegments(2, 30));
  Load(image);
  set->StartSegment(0, 0);
  set->AdvanceTrack(60 * 1000 + 5);  // many laps of 60 units
  EXPECT_TRUE(set->ended);
  EXPECT_LE(set->distance, 30);
  // The two segments form one 60-unit lap, so 60005 units are 1000 laps and 5 more. The wide
  // tolerance allows for float rounding at such distances.
  EXPECT_NEAR(set->segment * 30 + set->distance, 5, 0.05f);
}

TEST_F(TrackSetTest, DegenerateTracksDoNotMove) {
  TrackImage image(2);
  image.Track(std::vector<KeyDesc>(7, Key({4, 5, 6})));  // two segments of zero length
  image.Track(std::vector<KeyDesc>(2, Key({1, 2, 3})));  // no segment at all
  Load(image);
  for (int t = 0; t < 2; ++t) {
    // Yaw and pitch start as ordinary numbers, so a NaN afterwards can only come from computing a
    // direction where the path has none.
    set->yaw = 33;
    set->pitch = 4;
    set->StartSegment(t, 0);
    set->AdvanceTrack(10);
    EXPECT_FALSE(set->ended) << t;
    EXPECT_FLOAT_EQ(set->distance, 0) << t;
    EXPECT_FALSE(std::isnan(set->yaw)) << t;
    EXPECT_FALSE(std::isnan(set->pitch)) << t;
  }
}

TEST_F(TrackSetTest, StartSegmentFacesAlongThePath) {
  struct Case { float dx, dz, yaw; };
  // Yaw is in degrees from +X towards +Z and is kept within 0 to 360, so a heading of -45 is
  // expected as 315.
  const Case cases[] = {{1, 0, 0}, {0.70710678f, 0.70710678f, 45}, {-1, 0, 180},
                        {0.70710678f, -0.70710678f, 315}, {-0.70710678f, -0.70710678f, 225}};
  for (const Case& c : cases) {
    TrackImage image(1);
    image.Track(StraightSegments(1, 30, c.dx, c.dz));
    Load(image);
    set->StartSegment(0, 0);
    EXPECT_NEAR(set->yaw, c.yaw, 1e-3f) << c.dx << "," << c.dz;
    EXPECT_NEAR(set->pitch, 0, 1e-3f);
  }
}

TEST_F(TrackSetTest, YawTurnsTheShortWayRound) {
  // Travel heading 350 degrees, follower at 10: delta is -20, not +340.
  float a = 350 * world::kRadiansPerDegree;
  TrackImage image(1);
  image.Track(StraightSegments(1, 300, std::cos(a), std::sin(a)));
  Load(image);
  set->StartSegment(0, 0);
  set->distance = 10;
  // Set after StartSegment, which would otherwise turn the follower to the travel heading and
  // leave no difference to close.
  set->yaw = 10;
  set->turnRate = 0.125f;
  set->AdvanceTrack(1);
  EXPECT_NEAR(set->yaw, 10 - 20 * 0.125f, 1e-2f);
  // Turning past 0 comes back into 0 to 360.
  set->yaw = 1;
  set->turnRate = 0.5f;
  set->AdvanceTrack(1);
  // From 1 to 350 the short way is -11. Half of that gives -4.5, which is stored as 355.5.
  EXPECT_NEAR(set->yaw, 360 + 1 - 11 * 0.5f, 1e-2f);
}

TEST_F(TrackSetTest, FastTurnRateSnapsAndPitchIsSmoothed) {
  float a = 90 * world::kRadiansPerDegree;
  TrackImage image(1);
  image.Track(StraightSegments(1, 300, std::cos(a), std::sin(a)));
  Load(image);
  set->StartSegment(0, 0);
  set->distance = 10;
  set->yaw = 0;
  set->pitch = 40;
  // dt x turnRate is 0.95 x 10.5 = 9.975, and a factor of 1 or more lands exactly on the heading
  // instead of swinging past it.
  set->turnRate = 10.5f;
  set->AdvanceTrack(0.95f);  // 9.5 ms: dt x turnRate just reaches 1
  EXPECT_NEAR(set->yaw, 90, 1e-2f);
  EXPECT_NEAR(set->pitch, 0, 1e-3f);
  set->pitch = 40;
  set->turnRate = 0.125f;
  set->AdvanceTrack(2);
  // The factor is now 2 x 0.125 = 0.25, so pitch covers a quarter of the way to 0 and ends at 30.
  EXPECT_NEAR(set->pitch, 40 - 40 * 0.25f, 1e-2f);
}

TEST_F(TrackSetTest, KeyTargetsAreFacedUnlessTargetsAreOff) {
  std::vector<KeyDesc> keys = StraightSegments(1, 300);  // travels along +X
  keys[0].hasTarget = true;
  keys[0].target = {0, 0, 500};  // straight to +Z from the start
  TrackImage image(1);
  image.Track(keys);
  Load(image);

  // Set before StartSegment, which already uses it to choose the initial facing.
  set->useTargets = true;
  set->StartSegment(0, 0);
  EXPECT_NEAR(set->yaw, 90, 1e-3f);
  // With dt 1 this rate exceeds a full turn, so the yaw below is the exact bearing and not a
  // smoothed one.
  set->turnRate = 20;
  set->distance = 50;
  set->AdvanceTrack(1);
  // The step ends at x = 51, so the target lies at (-51, 500) from there. Because x is negative,
  // atan gives about -84.2 and adding 180 makes 95.8.
  float expected = std::atan(500.0f / -(50.0f + 1)) / world::kRadiansPerDegree + 180;
  EXPECT_NEAR(set->yaw, expected, 0.1f);

  // The key still carries its target, but with targets off both the start and the step face along
  // the path, at yaw 0.
  set->useTargets = false;
  set->StartSegment(0, 0);
  EXPECT_NEAR(set->yaw, 0, 1e-3f);
  set->AdvanceTrack(1);
  EXPECT_NEAR(set->yaw, 0, 1e-3f);
}

}  // namespace
