// Vision, raw measurements and the orientation step.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "LocalizerWorld.h"
#include "localisation/FrameMath.h"

using namespace dovu;
using namespace loctest;

namespace {

/// Angle of the rotation between two rotation matrices, radians.
double angleBetween(Eigen::Matrix3d const &a, Eigen::Matrix3d const &b)
{
  // Composes a with the inverse of b (the transpose, for a rotation matrix) and takes the
  // axis-angle magnitude. The result is the size of the turn from b to a, between 0 and pi
  // whatever the axis.
  return Eigen::AngleAxisd(a * b.transpose()).angle();
}

// The upper-left 3x3 block of a homogeneous transform is its rotation part; the translation column
// is dropped.
Eigen::Matrix3d rotationOf(Eigen::Matrix4d const &t) { return t.topLeftCorner<3, 3>(); }

/// The nine landmarks' field places on the default field (left side).
struct Landmark
{
  const char *name;
  Eigen::Vector3d field;
};
// Field positions the helpers below aim at: corner flags on the ground at x = ±15, y = ±10, and
// goal posts 0.8 m up at x = ±15, y = ±1.05. The names follow the message's "L"/"R" naming as seen
// from the left side.
const Landmark leftSideLandmarks[] = {
  {"F1L", vec(-15, 10, 0)},   {"F2L", vec(-15, -10, 0)},  {"F1R", vec(15, 10, 0)},
  {"F2R", vec(15, -10, 0)},   {"G1L", vec(-15, 1.05, 0.8)}, {"G2L", vec(-15, -1.05, 0.8)},
  {"G1R", vec(15, 1.05, 0.8)}, {"G2R", vec(15, -1.05, 0.8)},
};

/// A message in which an upright agent at `position` facing `yaw` sees the
/// named landmarks.
Message seeing(double now, std::vector<std::string> const &names, Eigen::Vector3d const &position, double yaw)
{
  // The sightings are added in the table's order, not in the order of `names`. A name not in the
  // table is silently dropped, and a name listed twice adds two sightings of that landmark.
  Message m(now);
  for (Landmark const &l : leftSideLandmarks)
    for (std::string const &n : names)
      if (n == l.name)
        m.see(l.name, sightOf(l.field, position, yaw));
  return m;
}

} // namespace

TEST(KalmanLocalizerUpdate, NewVisionOnlyWithAFreshVisionMessage)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // A vision message at 10.0 s holding only a ball sighting, so the first update must report fresh
  // vision with the ball visible.
  Message withVision = Message(10.0).see("B", vec(2, 0, 0));

  world.perceive(withVision.text());
  loc.update();
  EXPECT_TRUE(loc.hasNewVision());
  EXPECT_TRUE(loc.getBall()->visible);

  // A blind message has no "(See" block at all, so this cycle reports no new vision even though
  // time advanced.
  world.perceive(Message(10.02).blind().text());
  loc.update();
  EXPECT_FALSE(loc.hasNewVision());
  // The flags of the last vision cycle stand.
  EXPECT_TRUE(loc.getBall()->visible);

  // An empty "(See)" block still counts as a vision cycle, and with no ball in it the ball is no
  // longer flagged visible.
  world.perceive(Message(10.04).text());
  loc.update();
  EXPECT_TRUE(loc.hasNewVision());
  EXPECT_FALSE(loc.getBall()->visible);
}

TEST(KalmanLocalizerUpdate, ReplayedMessageIsNoNewVisionAndStaysFinite)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Vector3d const at(-5, 2, 0);
  Message m = seeing(20.0, {"F1L", "F2L", "G1L", "G2L", "F1R", "G1R"}, at, 0.3);
  // Adds a ball and an opponent's head to the landmark sighting, so the replayed message touches
  // landmarks, the ball and a player record.
  m.see("B", sightOf(vec(-3, 2, 0), at, 0.3)).player("others", 4, sightOf(vec(-2, 0, 0.5), at, 0.3));

  world.perceive(m.text());
  loc.update();
  ASSERT_TRUE(loc.hasNewVision());
  // The main loop re-reads the same message after a failed receive.
  world.perceive(m.text());
  loc.update();
  // The same message twice carries the same time stamp, so the localiser must not treat it as a
  // fresh vision cycle.
  EXPECT_FALSE(loc.hasNewVision());
  world.perceive(m.text());
  loc.update();

  // An empty name from nonFiniteEstimate means both transforms and every object's local and global
  // state are finite after the replays.
  EXPECT_EQ("", nonFiniteEstimate(loc));
  for (rf<ObjectInfo> const &o : loc.getObjects())
  {
    SCOPED_TRACE(o->name);
    EXPECT_TRUE(finite(o->rawMeasurement));
    EXPECT_TRUE(finite(o->globalMeasurement));
  }
}

TEST(KalmanLocalizerUpdate, SightingsMapToRecordsBySide)
{
  struct Case
  {
    const char *side;
    const char *seen;
    int object;
  } const cases[] = {
    {"left", "F1L", Types::FLAG1US},   {"left", "F2L", Types::FLAG2US},   {"left", "F1R", Types::FLAG1THEM},
    {"left", "F2R", Types::FLAG2THEM}, {"left", "G1L", Types::GOAL1US},   {"left", "G2L", Types::GOAL2US},
    {"left", "G1R", Types::GOAL1THEM}, {"left", "G2R", Types::GOAL2THEM}, {"right", "F1L", Types::FLAG2THEM},
    {"right", "F2L", Types::FLAG1THEM}, {"right", "F1R", Types::FLAG2US}, {"right", "F2R", Types::FLAG1US},
    {"right", "G1L", Types::GOAL2THEM}, {"right", "G2L", Types::GOAL1THEM}, {"right", "G1R", Types::GOAL2US},
    {"right", "G2R", Types::GOAL1US},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(std::string(c.side) + " " + c.seen);
    // A fresh world per case resets the singletons, so no case inherits the side or visibility
    // flags of the one before.
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    // The side string ends up in the "(GS ... (team side) ...)" part of the message text.
    world.perceive(Message(5.0, "PlayOn", c.side).see(c.seen, vec(6, 0.2, 0)).text());
    loc.update();
    // Exactly one landmark record may be visible: the one the case names, and all others stay
    // false.
    for (rf<ObjectInfo> const &l : loc.getLandmarks())
      EXPECT_EQ(l->visible, l->id == c.object) << l->name;
  }
}

TEST(KalmanLocalizerUpdate, SideNotYetKnownReadsAsTheRightSide)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // Checks that no game-state message has set a side yet, so the mapping below reads the world
  // model's starting side value.
  ASSERT_EQ(SWorldModel::getInstance().getTeamSide(), 2);
  EXPECT_EQ(loc.getCochleaIdForObject(loc.getObject(Types::FLAG1US)), Cochlea::iFlag2R);
  EXPECT_EQ(loc.getCochleaIdForObject(loc.getObject(Types::GOAL2THEM)), Cochlea::iGoal1L);
  EXPECT_EQ(loc.getCochleaIdForObject(loc.getObject(static_cast<Types::Object>(31))), Cochlea::iCenterCircle);
  EXPECT_EQ(loc.getCochleaIdForObject(loc.getBall()), Cochlea::iBall);
  EXPECT_EQ(loc.getCochleaIdForObject(loc.getTeamMate(5)), 23);
  EXPECT_EQ(loc.getCochleaIdForObject(loc.getOpponent(5)), 35);
}

TEST(KalmanLocalizerUpdate, FreshnessOfASighting)
{
  struct Case
  {
    double later;
    bool visible;
  } const cases[] = {{0.0, true}, {0.004, true}, {0.02, false}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.later);
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    world.perceive(Message(8.0).see("B", vec(3, 0, 0)).text());
    loc.update();
    // With later = 0 the second message would repeat the time stamp and be no new vision, so it is
    // skipped.
    if (c.later > 0)
    {
      world.perceive(Message(8.0 + c.later).text());
      loc.update();
    }
    EXPECT_EQ(loc.getBall()->visible, c.visible);
  }
}

TEST(KalmanLocalizerUpdate, CornerFlagAveragedWithNearbyLineEnds)
{
  struct Case
  {
    double endAngle; // radians, at the flag's distance
    double measuredAngle;
  } const cases[] = {{0.02, 0.01}, {0.1, 0.0}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.endAngle);
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    // The line's far end at 12 m and 1.2 rad lies well away from the flag, so only the near end
    // can be taken in.
    world.perceive(Message(3.0).see("F1L", vec(5, 0, 0)).line(vec(5, c.endAngle, 0), vec(12, 1.2, 0)).text());
    loc.update();
    rf<ObjectInfo> flag = loc.getObject(Types::FLAG1US);
    ASSERT_TRUE(flag->visible);
    Eigen::Vector3d expected = measured(vec(5, c.measuredAngle, 0));
    EXPECT_TRUE(positionOf(flag->rawMeasurement).isApprox(expected, 1e-9))
      << positionOf(flag->rawMeasurement).transpose();
  }
}

TEST(KalmanLocalizerUpdate, GoalPostsAreNotAveragedWithLines)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // Same geometry as the averaged flag case (an end 0.02 rad away), yet the goal post keeps its
  // own bearing of 0.
  world.perceive(Message(3.0).see("G1L", vec(5, 0, 0)).line(vec(5, 0.02, 0), vec(12, 1.2, 0)).text());
  loc.update();
  EXPECT_TRUE(positionOf(loc.getObject(Types::GOAL1US)->rawMeasurement).isApprox(measured(vec(5, 0, 0))));
}

TEST(KalmanLocalizerUpdate, RawMeasurementNoiseAndVelocity)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // Only the distance differs between the two sightings, so the ball moves straight along the line
  // of sight.
  Eigen::Vector3d const s1(4, 0.3, -0.1), s2(4.06, 0.3, -0.1);
  world.perceive(Message(1.0).see("B", s1).text());
  loc.update();
  world.perceive(Message(1.06).see("B", s2).text());
  loc.update();

  rf<NormalDistribution> raw = loc.getBall()->rawMeasurement;
  Eigen::Vector3d const p1 = measured(s1), p2 = measured(s2);
  Eigen::VectorXd mean = raw->getMean();
  // The position part of the raw state is the latest sighting, taken through the camera into the
  // torso frame.
  EXPECT_TRUE(mean.head<3>().isApprox(p2, 1e-9));
  // Moved 0.06 m along its line of sight in 0.06 s.
  EXPECT_TRUE(mean.tail<3>().isApprox((p2 - p1) / 0.06, 1e-6));
  // 0.06 m over 0.06 s gives a speed of exactly 1 m/s, which holds because the camera transform
  // keeps lengths.
  EXPECT_NEAR(mean.tail<3>().norm(), 1.0, 1e-6);

  // The spread of the point for a 0.0965 % distance and 0.1225 / 0.148 degree
  // angle error.
  double sigma = (measured(vec(4.06 * 1.000965, 0.3 + 0.1225 * degree, -0.1 + 0.148 * degree)) - p2).norm();
  // The test expects the position block to have every diagonal entry equal to that spread and no
  // cross terms between axes or between position and velocity.
  Eigen::MatrixXd R = raw->getCovariance();
  EXPECT_NEAR(R(0, 0), sigma, 1e-9);
  EXPECT_NEAR(R(2, 2), sigma, 1e-9);
  EXPECT_EQ(R(0, 1), 0.0);
  EXPECT_EQ(R(0, 3), 0.0);
  // The same spread for the earlier sighting at 4 m. The velocity variance the test expects is the
  // current spread divided by the 0.06 s step plus the earlier spread.
  double sigma1 = (measured(vec(4 * 1.000965, 0.3 + 0.1225 * degree, -0.1 + 0.148 * degree)) - p1).norm();
  EXPECT_NEAR(R(3, 3), sigma / 0.06 + sigma1, 1e-6);
}

TEST(KalmanLocalizerUpdate, SightingStampedTwiceInOneMessageHasUnknownVelocity)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  world.perceive(Message(1.0).see("B", vec(4, 0, 0)).text());
  loc.update();
  // Two ball sightings: the second stamp comes 0 s after the first.
  world.perceive(Message(1.06).see("B", vec(4, 0, 0)).see("B", vec(4.5, 0, 0)).text());
  loc.update();
  rf<NormalDistribution> raw = loc.getBall()->rawMeasurement;
  ASSERT_TRUE(finite(raw));
  // With a zero time step no velocity can be formed: the test expects it set to zero with a large
  // variance (at least 30) rather than a division by zero.
  EXPECT_TRUE(raw->getMean().tail<3>().isZero(0.0));
  EXPECT_GE(raw->getCovariance()(3, 3), 30.0);
  EXPECT_TRUE(finite(loc.getBall()->globalState));
}

TEST(KalmanLocalizerUpdate, OwnRecordAndLimbs)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  std::vector<std::pair<std::string, Eigen::Vector3d>> limbs = {
    {"llowerarm", vec(3, 0.1, 0)}, {"rfoot", vec(3.2, 0.05, -0.2)}};
  // World(1) makes us number 1, so the "krasp" player 1 sighting is our own body, while "others"
  // player 3 is an opponent with the same limbs.
  world.perceive(Message(2.0)
                   .player(ourTeam, 1, vec(3, 0, 0), limbs)
                   .player("others", 3, vec(3, 0, 0.1), limbs)
                   .text());
  loc.update();

  rf<PlayerInfo> me = loc.getMe();
  // A sighting of our own number must not mark our record visible or any of its limbs seen.
  EXPECT_FALSE(me->visible);
  for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
    EXPECT_FALSE(me->limbSeen[k]);

  rf<PlayerInfo> other = loc.getOpponent(3);
  EXPECT_TRUE(other->visible);
  EXPECT_TRUE(other->positionValid);
  // The limb slots the test expects llowerarm and rfoot to fill are 0 and 3; the other slots stay
  // unseen.
  bool const seen[] = {true, false, false, true};
  for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
    EXPECT_EQ(other->limbSeen[k], seen[k]) << k;
  // The player filter and the frame step have turned the measured limb into
  // an offset from the head.
  Eigen::Vector3d offset = measured(vec(3, 0.1, 0)) - measured(vec(3, 0, 0.1));
  EXPECT_TRUE(other->limbLocal[0].isApprox(offset, 1e-9)) << other->limbLocal[0].transpose();
  // A team mate with the opponent's number stays unseen, so team and number together pick the
  // record.
  EXPECT_FALSE(loc.getTeamMate(3)->visible);
}

TEST(KalmanLocalizerOrientation, GyroscopeStepWithoutVision)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Matrix4d start = loc.d_orientation;
  world.perceive(Message(1.0).blind().gyro(vec(0, 0, 90)).text());
  world.perceive(Message(1.02).blind().gyro(vec(0, 0, 90)).text());
  // Both messages are taken in without an update; updateOrientation is then called once, straight
  // on what the body model holds.
  Eigen::Matrix4d before = loc.d_orientation;
  loc.updateOrientation();
  // 1.8 degrees about the torso's z: (90 + 90) / 2 degrees per second for 0.02 s.
  Eigen::Matrix4d expected = before * eulerToTransform(vec(0, 0, 1.8 * degree));
  EXPECT_TRUE(loc.d_orientation.isApprox(expected, 1e-12));
  EXPECT_NEAR(angleBetween(rotationOf(loc.d_orientation), rotationOf(start)), 1.8 * degree, 1e-12);
}

TEST(KalmanLocalizerOrientation, HeadingErrorShrinksByFivePercentPerVisionCycle)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Vector3d const at(0, 0, 0);
  double const yaw = 0.4;
  Eigen::Matrix3d const truth = uprightFacing(yaw);

  world.perceive(seeing(4.0, {"F1L", "F2L", "F1R", "F2R", "G1L", "G2L", "G1R", "G2R"}, at, yaw).text());
  // updateRaw is called without update here, so the fresh vision flag is set by hand first.
  loc.d_newVision = true;
  loc.updateRaw();
  Eigen::Matrix3d measured;
  ASSERT_TRUE(loc.estimateHeadingFromLandmarks(measured));
  EXPECT_TRUE(measured.isApprox(truth, 1e-9));

  // Starts the orientation 10 degrees off the truth about the field's vertical. One correction
  // must leave 10 * 0.95 = 9.5 degrees.
  Eigen::Matrix3d const wrong = Eigen::AngleAxisd(10 * degree, Eigen::Vector3d::UnitZ()).toRotationMatrix() * truth;
  loc.d_orientation.topLeftCorner<3, 3>() = wrong;
  loc.updateOrientation();
  EXPECT_NEAR(angleBetween(rotationOf(loc.d_orientation), truth) / degree, 9.5, 1e-9);
}

TEST(KalmanLocalizerOrientation, CorrectionAboutAnyAxis)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Matrix3d const truth = uprightFacing(-2.0);
  // Two basic axes and one skewed unit axis show the correction does not depend on the error lying
  // about z.
  Eigen::Vector3d const axes[] = {vec(1, 0, 0), vec(0, 1, 0), vec(1, 2, 3).normalized()};
  for (Eigen::Vector3d const &axis : axes)
  {
    for (double angle : {10.0, 170.0, -40.0})
    {
      loc.d_orientation.topLeftCorner<3, 3>() = Eigen::AngleAxisd(angle * degree, axis).toRotationMatrix() * truth;
      ASSERT_TRUE(loc.correctHeading(truth));
      // Each call removes 5 % of the error angle whatever its size, e.g. 170 degrees becomes 161.5
      // and -40 becomes 38.
      EXPECT_NEAR(angleBetween(rotationOf(loc.d_orientation), truth) / degree, 0.95 * std::fabs(angle), 1e-7);
    }
  }
  // No error, no change.
  loc.d_orientation.topLeftCorner<3, 3>() = truth;
  ASSERT_TRUE(loc.correctHeading(truth));
  EXPECT_TRUE(rotationOf(loc.d_orientation).isApprox(truth, 1e-15));
}

TEST(KalmanLocalizerOrientation, SkewedMeasurementGivesNoCorrection)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Matrix4d before = loc.d_orientation;
  // A "rotation" that halves lengths: the difference doubles them, and its
  // quaternion's w lies beyond 1.
  EXPECT_FALSE(loc.correctHeading(0.5 * rotationOf(before)));
  // A refused correction leaves the whole transform untouched, translation included.
  EXPECT_EQ(loc.d_orientation, before);
}

TEST(KalmanLocalizerOrientation, OwnGoalLineAloneGivesTheHeading)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Vector3d const at(-10, 3, 0);
  double const yaw = 2.5; // looking back at the own goal
  // Only the two flags and two posts on our own goal line are seen.
  world.perceive(seeing(4.0, {"F1L", "F2L", "G1L", "G2L"}, at, yaw).text());
  loc.d_newVision = true;
  loc.updateRaw();
  Eigen::Matrix3d measured;
  ASSERT_TRUE(loc.estimateHeadingFromLandmarks(measured));
  EXPECT_TRUE(measured.isApprox(uprightFacing(yaw), 1e-9));
}

TEST(KalmanLocalizerOrientation, TooFewLandmarksGiveNoHeading)
{
  struct Case
  {
    std::vector<std::string> seen;
  } const cases[] = {
    {{"F1L", "F1R"}},          // no y pair
    {{"F1L", "F2L"}},          // a y pair, no x pair, too few for the cross pairs
    {{}},
  };
  // Each case builds a fresh world, so landmarks seen in an earlier case do not count here.
  for (Case const &c : cases)
  {
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    world.perceive(seeing(4.0, c.seen, vec(0, 0, 0), 0.0).text());
    loc.d_newVision = true;
    loc.updateRaw();
    Eigen::Matrix3d measured;
    EXPECT_FALSE(loc.estimateHeadingFromLandmarks(measured));
  }
}

TEST(KalmanLocalizerOrientation, DegenerateLandmarksGiveNoHeading)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  loc.d_newVision = true;
  // Writes a visible record and a raw measurement straight into the localiser, skipping message
  // parsing, so exact field-like geometry can be set up. The unit covariance is only needed to
  // make the record valid.
  auto place = [&](Types::Object id, Eigen::Vector3d const &p) {
    rf<ObjectInfo> o = loc.getObject(id);
    o->visible = true;
    o->rawMeasurement->init(state(p.x(), p.y(), p.z(), 0, 0, 0), Matrix6d::Identity());
  };
  Eigen::Matrix3d measured;

  // Coincident points: each pair measured at one point.
  place(Types::FLAG1US, vec(1, 5, 0));
  place(Types::FLAG2US, vec(1, 5, 0));
  place(Types::FLAG1THEM, vec(1, 5, 0));
  EXPECT_FALSE(loc.estimateHeadingFromLandmarks(measured));

  // Parallel axes: the y pair and the x pair point the same way.
  place(Types::FLAG2US, vec(0, 5, 0));
  place(Types::FLAG1US, vec(1, 5, 0));
  place(Types::FLAG1THEM, vec(2, 5, 0));
  EXPECT_FALSE(loc.estimateHeadingFromLandmarks(measured));

  // Opposite y pairs cancel out: no axis at all.
  place(Types::FLAG2THEM, vec(1, 7, 0));
  place(Types::FLAG1THEM, vec(0, 7, 0));
  Eigen::Matrix4d before = loc.d_orientation;
  EXPECT_FALSE(loc.estimateHeadingFromLandmarks(measured));
  // After a failed estimate, an orientation step with no gyro input and no correction must leave
  // the orientation finite and unchanged.
  loc.updateOrientation();
  EXPECT_TRUE(loc.d_orientation.allFinite());
  EXPECT_TRUE(loc.d_orientation.isApprox(before, 1e-12));
}

TEST(KalmanLocalizerUpdate, SightingsAreTakenFromTheHead)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Vector3d const s(3, 0.2, -0.3);
  world.perceive(Message(2.0).see("B", s).text());
  loc.update();

  rf<BodyPart> head = Singleton<AgentModel>::getInstance().getBodyPart(Types::HEAD);
  ASSERT_TRUE(head);
  // The head's pose in the torso frame, set up by the posture step that perceive runs in the body
  // model.
  Eigen::Matrix4d const camera = head->getTransform();
  // The head sits above the torso's centre.
  EXPECT_GT(camera(2, 3), 0.1);
  // The raw ball position is expected to be the sighting in Cartesian form, carried through the
  // head transform into the torso frame.
  Eigen::Vector3d const expected = framemath::applyPoint(camera, polarToCartesian(s));
  // (The message carries the angles in degrees to ten digits.)
  EXPECT_TRUE(positionOf(loc.getBall()->rawMeasurement).isApprox(expected, 1e-8));
}
