// The self, ball and player filters and the frame step.
#include <gtest/gtest.h>

#include <Eigen/Geometry>

#include "LocalizerWorld.h"
#include "localisation/FrameMath.h"

using namespace dovu;
using namespace loctest;

// With an identity covariance and a velocity of 1 along x, one ball prediction gives the numbers
// below: the velocity loses 0.02/2.6 (1 - 0.00769 = 0.99231), and x gains 0.02 less 0.0002/2.6,
// half of 0.02² over 2.6.
TEST(KalmanLocalizerBall, UnseenBallRollsAndSlows)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<DynamicObjectInfo> ball = loc.getBall();
  ball->globalState->init(state(0, 0, 0, 1, 0, 0), Matrix6d::Identity());
  loc.updateBall();
  Eigen::VectorXd m = ball->globalState->getMean();
  EXPECT_NEAR(m(3), 0.99231, 5e-6);
  EXPECT_NEAR(m(3), 1 - 0.02 / 2.6, 1e-12);
  EXPECT_NEAR(m(0), 0.019923, 5e-7);
  EXPECT_NEAR(m(0), 0.02 - 0.0002 / 2.6, 1e-12);
  EXPECT_EQ(m(1), 0.0);
  // The x variance matches P00 + 2·0.02·P03 + 0.02²·P33 plus 0.0005 of added noise, with P03 = 0
  // and P00 = P33 = 1 from the identity.
  EXPECT_NEAR(ball->globalState->getCovariance()(0, 0), 1 + 2 * 0.02 * 0 + 0.02 * 0.02 + 0.0005, 1e-12);

  // A ball at rest stays at rest.
  ball->globalState->init(state(2, 3, 0, 0, 0, 0), Matrix6d::Identity());
  // With zero velocity there is nothing to roll or slow, so the mean must come out exactly equal.
  loc.updateBall();
  EXPECT_EQ(ball->globalState->getMean(), Eigen::VectorXd(state(2, 3, 0, 0, 0, 0)));
}

TEST(KalmanLocalizerBall, SeenBallVelocityOnlyInPlay)
{
  // Each play mode is paired with whether the ball measurement may carry a velocity.
  struct Case
  {
    const char *playMode;
    bool moving;
  } const cases[] = {{"PlayOn", true}, {"BeforeKickOff", false}, {"KickIn_Left", false}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.playMode);
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    // Two sightings 0.06 s apart, with the ball 0.06 m further along, imply 1 m/s along x.
    world.perceive(Message(6.0, c.playMode).see("B", vec(2, 0, 0)).text());
    loc.update();
    world.perceive(Message(6.06, c.playMode).see("B", vec(2.06, 0, 0)).text());
    loc.update();
    rf<DynamicObjectInfo> ball = loc.getBall();
    EXPECT_TRUE(ball->positionValid);
    Eigen::VectorXd z = ball->globalMeasurement->getMean();
    // Straight ahead of an agent facing the field's +x.
    EXPECT_TRUE(z.head<3>().isApprox(framemath::applyPoint(loc.d_orientation, measured(vec(2.06, 0, 0))), 1e-9))
      << z.transpose();
    // Only PlayOn turns the two sightings into a velocity; in the other modes the velocity part is
    // exactly zero.
    if (c.moving)
      EXPECT_TRUE(z.tail<3>().isApprox(vec(1, 0, 0), 1e-6)) << z.transpose();
    else
      EXPECT_TRUE(z.tail<3>().isZero(0.0));
    EXPECT_TRUE(finite(ball->globalState));
    EXPECT_GT(positionOf(ball->globalState).x(), 0.0);
  }
}

// Two player predictions with no sighting, to check how uncertainty and velocity evolve per cycle.
TEST(KalmanLocalizerPlayers, UnseenPlayerGrowsUncertain)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<PlayerInfo> p = loc.getOpponent(7);
  p->globalState->init(state(3, -2, 0.5, 1, 0, 0), 0.5 * Matrix6d::Identity());
  loc.updatePlayers();
  loc.updatePlayers();
  Eigen::MatrixXd P = p->globalState->getCovariance();
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(P(i, i), 0.5 + 2 * 0.003, 1e-12) << i;
  Eigen::VectorXd m = p->globalState->getMean();
  // The position does not follow the velocity; the velocity shrinks by 0.2 % a cycle.
  EXPECT_NEAR(m(0), 3 - 0.00002 - 0.00002 * 0.998, 1e-12);
  EXPECT_NEAR(m(3), 0.998 * 0.998, 1e-12);
  EXPECT_EQ(m(1), -2.0);
}

TEST(KalmanLocalizerPlayers, SeenPlayerIsMeasuredWithItsLimbs)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // The agent is sure of its place at the origin.
  loc.getMe()->globalState->init(state(0, 0, 0, 0, 0, 0), 1e-6 * Matrix6d::Identity());
  Eigen::Vector3d const head(3, 1, 0.5); // field frame
  Eigen::Vector3d const foot(3, 1.05, 0.05);
  Eigen::Vector3d const otherFoot(3, 0.95, 0.05);
  world.perceive(Message(9.0)
                   .player(ourTeam, 6, sightOf(head, vec(0, 0, 0), 0),
                           {{"lfoot", sightOf(foot, vec(0, 0, 0), 0)}, {"rfoot", sightOf(otherFoot, vec(0, 0, 0), 0)}})
                   .text());
  loc.update();
  rf<PlayerInfo> mate = loc.getTeamMate(6);
  EXPECT_TRUE(mate->positionValid);
  EXPECT_TRUE(mate->limbSeen[PlayerInfo::LEFT_FOOT]);
  // Limb positions are kept relative to the head: 1.05 - 1 in y and 0.05 - 0.5 in z.
  EXPECT_TRUE(mate->limbGlobal[PlayerInfo::LEFT_FOOT].isApprox(foot - head, 1e-9));
  EXPECT_FALSE(mate->footHigh); // both feet 0.45 below the head: standing
}

TEST(KalmanLocalizerSelf, LandmarkPullsTheEstimate)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Vector3d const at(-4, 2, 0);
  loc.getMe()->globalState->init(state(0, 0, 0, 0, 0, 0), Matrix6d::Identity());
  // The flag is seen from (-4, 2), while the prior estimate sits at the origin with unit variance.
  world.perceive(Message(9.0).see("F1R", sightOf(vec(15, 10, 0), at, 0)).text());
  loc.update();
  Eigen::Vector3d p = positionOf(loc.getMe()->globalState);
  // Toward the place the flag implies.
  EXPECT_LT(p.x(), -1.0);
  EXPECT_GT(p.y(), 0.5);
  EXPECT_TRUE(loc.getMe()->globalState->getCovariance().allFinite());
  // The global transform carries the estimated position (of the self
  // filter, before the player pass predicts the own record once more).
  EXPECT_TRUE(loc.getGlobalTransform().col(3).head<3>().isApprox(p, 1e-3));
  // The own record is estimated by the self filter but never counted as seen or as a validated
  // position.
  EXPECT_FALSE(loc.getMe()->visible);
  EXPECT_FALSE(loc.getMe()->positionValid);
}

TEST(KalmanLocalizerSelf, NoLandmarkLeavesThePrediction)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  loc.getMe()->globalState->init(state(1, 2, 0.3, 0, 0, 0), Matrix6d::Identity());
  // A ball is not a landmark, so the self filter has nothing to correct with.
  world.perceive(Message(9.0).see("B", vec(2, 0, 0)).text());
  loc.update();
  EXPECT_TRUE(positionOf(loc.getMe()->globalState).isApprox(vec(1, 2, 0.3)));
  EXPECT_TRUE(loc.getGlobalTransform().col(3).head<3>().isApprox(vec(1, 2, 0.3)));
  // Predicted twice: by the self filter and in the player pass.
  EXPECT_NEAR(loc.getMe()->globalState->getCovariance()(0, 0), 1 + 0.0001 + 0.003, 1e-12);
}

TEST(KalmanLocalizerSelf, ConvergesOverManyCycles)
{
  World world(4);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Vector3d const at(5, -3, 0);
  double const yaw = 0.8;
  loc.getMe()->globalState->init(state(0, 0, 0, 0, 0, 0), Matrix6d::Identity());
  for (int i = 0; i < 150; ++i)
  {
    Message m(1.0 + 0.06 * i);
    // Four landmarks seen from (5, -3) at yaw 0.8 on each of 150 cycles, 0.06 s apart.
    for (auto const &l : {std::make_pair("F1R", vec(15, 10, 0)), std::make_pair("F2R", vec(15, -10, 0)),
                          std::make_pair("G1R", vec(15, 1.05, 0.8)), std::make_pair("G2R", vec(15, -1.05, 0.8))})
      m.see(l.first, sightOf(l.second, at, yaw));
    world.perceive(m.text());
    loc.update();
  }
  Eigen::Vector3d p = positionOf(loc.getMe()->globalState);
  EXPECT_NEAR(p.x(), 5, 0.1);
  EXPECT_NEAR(p.y(), -3, 0.1);
  // The heading has come round from the start (facing +x) toward 0.8 rad.
  Eigen::Vector3d forward = loc.getGlobalTransform().block<3, 1>(0, 1);
  EXPECT_NEAR(std::atan2(forward.y(), forward.x()), yaw, 0.2);
}

TEST(KalmanLocalizerFrames, UprightTorsoKeepsTheTorsoFrame)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // An upright torso at any yaw and position needs no levelling, so the local transform stays the
  // identity.
  loc.d_globalTransform.topLeftCorner<3, 3>() = uprightFacing(1.0);
  loc.d_globalTransform.col(3).head<3>() = vec(1, 2, 0.4);
  loc.updateFrames();
  EXPECT_TRUE(loc.getLocalTransform().isIdentity(1e-12));
}

TEST(KalmanLocalizerFrames, ConstructorTransformPutsTheFieldAhead)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  loc.updateFrames();
  Eigen::Matrix4d fieldToLocal = loc.getLocalTransform() * loc.getGlobalTransform().inverse();
  // The constructor transform maps field +x to local +y and field +y to local -x.
  EXPECT_TRUE(framemath::applyPoint(fieldToLocal, vec(15, 0, 0)).isApprox(vec(0, 15, 0)));
  EXPECT_TRUE(framemath::applyPoint(fieldToLocal, vec(0, 3, 0)).isApprox(vec(-3, 0, 0)));
  // The far goal's first post at field (15, 1.05, 0.8) lands at local (-1.05, 15, 0.8) under that
  // mapping.
  EXPECT_TRUE(positionOf(loc.getObject(Types::GOAL1THEM)->localState).isApprox(vec(-1.05, 15, 0.8)));
}

TEST(KalmanLocalizerFrames, TiltedTorsoIsLevelled)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // Leaning 30 degrees forward: the torso's y axis dips.
  Eigen::Matrix3d tilt = Eigen::AngleAxisd(-30 * degree, Eigen::Vector3d::UnitX()).toRotationMatrix();
  loc.d_globalTransform.topLeftCorner<3, 3>() = uprightFacing(0) * tilt;
  loc.updateFrames();
  Eigen::Matrix4d L = loc.getLocalTransform();
  // A point straight ahead of the tilted torso lies ahead and below in the local frame.
  Eigen::Vector3d p = framemath::applyPoint(L, vec(0, 1, 0));
  EXPECT_NEAR(p.x(), 0.0, 1e-12);
  EXPECT_NEAR(p.y(), std::cos(30 * degree), 1e-12);
  EXPECT_NEAR(p.z(), -std::sin(30 * degree), 1e-12);
  // The field's up is the local z.
  Eigen::Vector3d up = framemath::applyPoint(L * loc.getGlobalTransform().inverse(), vec(0, 0, 1)) -
                       framemath::applyPoint(L * loc.getGlobalTransform().inverse(), vec(0, 0, 0));
  EXPECT_TRUE(up.isApprox(vec(0, 0, 1), 1e-12));
}

TEST(KalmanLocalizerFrames, LyingFlatKeepsThePreviousFrame)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Matrix3d tilt = Eigen::AngleAxisd(-30 * degree, Eigen::Vector3d::UnitX()).toRotationMatrix();
  loc.d_globalTransform.topLeftCorner<3, 3>() = uprightFacing(0) * tilt;
  loc.updateFrames();
  Eigen::Matrix4d const previous = loc.getLocalTransform();

  // In each of these poses the torso's forward axis has no horizontal direction left to level by.
  Eigen::Matrix3d const flat[] = {
    Eigen::AngleAxisd(-90 * degree, Eigen::Vector3d::UnitX()).toRotationMatrix(), // on the face
    Eigen::AngleAxisd(90 * degree, Eigen::Vector3d::UnitX()).toRotationMatrix(),  // on the back
    Eigen::AngleAxisd(90 * degree, Eigen::Vector3d::UnitY()).toRotationMatrix(),  // on the side
  };
  for (Eigen::Matrix3d const &pose : flat)
  {
    loc.d_globalTransform.topLeftCorner<3, 3>() = uprightFacing(0) * pose;
    loc.updateFrames();
    // The frame from the tilted pose is kept for every flat pose, and every local state must
    // remain finite.
    EXPECT_TRUE(loc.getLocalTransform().isApprox(previous, 1e-12));
    for (rf<ObjectInfo> const &o : loc.getObjects())
      EXPECT_TRUE(finite(o->localState)) << o->name;
  }
}

TEST(KalmanLocalizerFrames, LocalCovarianceDropsCorrelations)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Matrix6d P = Matrix6d::Identity();
  // P(0,3) correlates x position with x velocity, and P(1,2) correlates y with z.
  P(0, 3) = P(3, 0) = 0.5;
  P(1, 2) = P(2, 1) = 0.25;
  rf<PlayerInfo> p = loc.getOpponent(2);
  // Behind the agent, out of view: its covariance is left to the filters.
  p->globalState->init(state(-1, 0, 0, 0, 1, 0), P);
  loc.updateFrames();
  Eigen::MatrixXd local = p->localState->getCovariance();
  // The local covariance drops every position–velocity correlation while keeping those inside the
  // position block.
  EXPECT_TRUE(local.block(0, 3, 3, 3).isZero(0.0));
  EXPECT_TRUE(local.block(3, 0, 3, 3).isZero(0.0));
  // Field x is the local y: the (y, z) correlation moves to (x, z).
  EXPECT_NEAR(std::fabs(local(0, 2)), 0.25, 1e-12);
  // Field position (-1, 0, 0) maps to local (0, -1, 0), and field velocity (0, 1, 0) to local (-1,
  // 0, 0).
  EXPECT_TRUE(positionOf(p->localState).isApprox(vec(0, -1, 0)));
  // Field +y is to the agent's left.
  EXPECT_TRUE(p->localState->getMean().tail<3>().isApprox(vec(-1, 0, 0)));
}

TEST(KalmanLocalizerFrames, FootHigh)
{
  struct Case
  {
    double leftZ, rightZ;
    bool high;
  } const cases[] = {{-0.45, -0.45, false}, {-0.1, -0.45, true}, {-0.45, -0.2, true}, {-0.35, -0.36, false}};
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<PlayerInfo> p = loc.getOpponent(9);
  for (Case const &c : cases)
  {
    p->limbGlobal[PlayerInfo::LEFT_FOOT] = vec(-0.05, 0, c.leftZ);
    p->limbGlobal[PlayerInfo::RIGHT_FOOT] = vec(0.05, 0, c.rightZ);
    // The frame step recomputes footHigh from the limb offsets each time, so one record serves
    // every case.
    loc.updateFrames();
    EXPECT_EQ(p->footHigh, c.high) << c.leftZ << " " << c.rightZ;
  }
}

TEST(KalmanLocalizerFrames, FacingFollowsTheLimbs)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<PlayerInfo> p = loc.getOpponent(5);
  // Never seen: all offsets zero, no direction.
  loc.updateFrames();
  EXPECT_TRUE(p->facing.isZero(0.0));

  // Facing local +y: left limbs at -x, right limbs at +x, feet below the arms.
  p->limbLocal[PlayerInfo::LEFT_LOWER_ARM] = vec(-0.2, 0, -0.2);
  p->limbLocal[PlayerInfo::RIGHT_LOWER_ARM] = vec(0.2, 0, -0.2);
  p->limbLocal[PlayerInfo::LEFT_FOOT] = vec(-0.05, 0, -0.5);
  p->limbLocal[PlayerInfo::RIGHT_FOOT] = vec(0.05, 0, -0.5);
  loc.updateFrames();
  // Each frame step moves the facing a tenth of the way toward the direction the limbs give: 0 +
  // 0.1·1 = 0.1, then 0.1 + 0.1·(1 - 0.1) = 0.19.
  EXPECT_TRUE(p->facing.isApprox(vec(0, 0.1, 0), 1e-12)) << p->facing.transpose();
  loc.updateFrames();
  EXPECT_TRUE(p->facing.isApprox(vec(0, 0.19, 0), 1e-12)) << p->facing.transpose();

  // Lying flat, limbs straight below one another: the facing stands.
  for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
    p->limbLocal[k] = vec(0, 0, -0.1 * k);
  // With all limbs on one vertical line there is no horizontal direction, so the smoothed facing
  // is left as it was.
  loc.updateFrames();
  EXPECT_TRUE(p->facing.isApprox(vec(0, 0.19, 0), 1e-12));
}

TEST(KalmanLocalizerFrames, UnseenObjectInViewBecomesUncertain)
{
  struct Case
  {
    double angle; // degrees to the left of the view
    bool lost;
  } const cases[] = {{0, true}, {20, true}, {-45, true}, {60, false}, {180, false}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.angle);
    World world(1);
    ProbeLocalizer &loc = world.makeLocalizer();
    rf<DynamicObjectInfo> ball = loc.getBall();
    double a = c.angle * degree;
    ball->globalState->init(state(2 * std::cos(a), 2 * std::sin(a), 0, 0, 0, 0), 0.1 * Matrix6d::Identity());
    ball->positionValid = true;
    loc.updateFrames();
    double expected = c.lost ? 30.0 : 0.1;
    // An object in view but not seen gets its variance reset to 30 and loses positionValid;
    // outside the view the 0.1 stays.
    EXPECT_NEAR(ball->globalState->getCovariance()(0, 0), expected, 1e-12);
    EXPECT_NEAR(ball->localState->getCovariance()(4, 4), expected, 1e-12);
    EXPECT_EQ(ball->positionValid, !c.lost);
    // The mean stays.
    EXPECT_NEAR(positionOf(ball->globalState).x(), 2 * std::cos(a), 1e-12);
  }
}

TEST(KalmanLocalizerFrames, LargeSpreadInvalidatesThePosition)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<PlayerInfo> p = loc.getOpponent(1);
  // Behind the agent, out of view.
  struct Case
  {
    double variance;
    bool valid;
  } const cases[] = {{2.0, true}, {2.26, false}};
  for (Case const &c : cases)
  {
    p->globalState->init(state(-3, 0, 0, 0, 0, 0), c.variance * Matrix6d::Identity());
    p->positionValid = true;
    loc.updateFrames();
    EXPECT_EQ(p->positionValid, c.valid) << c.variance;
  }
}

TEST(KalmanLocalizerSoak, EveryEstimateStaysFinite)
{
  World world(7);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Vector3d at(-2, 1, 0);
  for (int i = 0; i < 100; ++i)
  {
    // The agent turns 0.05 rad per 0.02 s cycle, and the gyro reports that rate in degrees per
    // second.
    double yaw = 0.05 * i;
    Message m(1.0 + 0.02 * i);
    m.gyro(vec(0, 0, 0.05 / 0.02 / degree));
    // Cycles rotate through three kinds: a full sighting, a blind message, and a message with
    // neither.
    if (i % 3 == 0)
    {
      m.see("F1R", sightOf(vec(15, 10, 0), at, yaw)).see("G2R", sightOf(vec(15, -1.05, 0.8), at, yaw));
      m.see("B", sightOf(vec(1, 0.1 * i, 0), at, yaw));
      m.player("others", 2, sightOf(vec(3, -1, 0.5), at, yaw), {{"rfoot", sightOf(vec(3, -1, 0.05), at, yaw)}});
      m.player(ourTeam, 7, sightOf(at, at, yaw)); // ourselves, at distance 0
    }
    else if (i % 3 == 1)
      m.blind();
    world.perceive(m.text());
    loc.update();
    // Every tenth message is fed twice in a row to check that a repeated message leaves no
    // non-finite value.
    if (i % 10 == 0) // now and then the previous message again
    {
      world.perceive(m.text());
      loc.update();
    }
  }
  EXPECT_EQ("", nonFiniteEstimate(loc));
}
