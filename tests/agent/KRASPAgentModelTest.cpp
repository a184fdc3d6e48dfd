/*
 * Tests the body model layer: joint angles in the player sign, positions and sensors in player
 * axes, the foot-side check and the accelerometer filter. The fixture's `perceive` stores each
 * sensor value as a message would and runs the body update, so every accessor reads what was just
 * perceived. Player axes turn the library's (x, y, z) into (y, -x, z), and the ten ids of
 * `flipped` have their angles negated.
 */
#include "AgentControlFixture.h"

#include <cmath>

namespace {

// Perception ids the body model reads its sensors from.
constexpr int gyroId = 81;
constexpr int leftFootCentreId = 83;
constexpr int leftFootForceId = 84;
constexpr int rightFootForceId = 86;
constexpr int accelerometerId = 187;

// Construction prints a progress line; the first call comes in a test that does not capture
// output.
KRASPAgentModel &model()
{
  // One layer object for the accessors; construction prints its progress line.
  static KRASPAgentModel m("T", "", "localhost", 3100, 5);
  return m;
}

}  // namespace

using KRASPAgentModelTest = PlayerBodyTest;

TEST_F(KRASPAgentModelTest, ConstructionPrintsItsProgressWithoutLineEnds)
{
  testing::internal::CaptureStdout();
  KRASPAgentModel m("T", "", "localhost", 3100, 5);
  // The progress text has no line end.
  EXPECT_EQ("setting KraspAgentModelDone.", testing::internal::GetCapturedStdout());
}

TEST_F(KRASPAgentModelTest, JointAnglesInPlayerSign)
{
  for (int j = 0; j < 22; ++j)
    setBodyAngle(j, 0.3 + 0.01 * j);
  // `getJointAngles` returns the raw body-model values; only `getJointAngle` applies the sign
  // flip.
  Eigen::VectorXd const raw = model().getJointAngles();
  ASSERT_EQ(22, raw.size());
  for (int j = 0; j < 22; ++j)
  {
    SCOPED_TRACE(j);
    double const bodyAngle = 0.3 + 0.01 * j;
    EXPECT_EQ(flipped(j), KRASPAgentModel::isSignFlipped(j));
    EXPECT_DOUBLE_EQ(flipped(j) ? -bodyAngle : bodyAngle, model().getJointAngle(j));
    EXPECT_DOUBLE_EQ(bodyAngle, raw(j));  // the body model's own sign
  }
}

// The angle counts as reached only when its distance from the target is strictly below the
// tolerance: 0.5 against 0.25 is exactly 0.25 away, so a tolerance of 0.25 fails.
TEST_F(KRASPAgentModelTest, JointAngleReachedIsStrict)
{
  setBodyAngle(dovu::Types::HEAD1, 0.5);
  EXPECT_FALSE(model().isJointAngleReached(dovu::Types::HEAD1, 0.25, 0.25));
  EXPECT_TRUE(model().isJointAngleReached(dovu::Types::HEAD1, 0.25, 0.2500001));
  EXPECT_TRUE(model().isJointAngleReached(dovu::Types::HEAD1, 0.75, 0.26));
}

TEST_F(KRASPAgentModelTest, PositionsInPlayerAxesTransformsUnchanged)
{
  Eigen::Matrix4d t = Eigen::Matrix4d::Identity();
  t.block<3, 1>(0, 3) = Eigen::Vector3d(0.1, 0.2, -0.3);
  body().getBodyPart(dovu::Types::LFOOT)->setTransform(t);
  body().getJoint(dovu::Types::LLEG4)->setTransform(t);
  // The translation (0.1, 0.2, -0.3) comes out as (0.2, -0.1, -0.3), but the transform itself is
  // returned unchanged.
  EXPECT_TRUE(model().getLimbPosition(dovu::Types::LFOOT).isApprox(Eigen::Vector3d(0.2, -0.1, -0.3)));
  EXPECT_TRUE(model().getJointPosition(dovu::Types::LLEG4).isApprox(Eigen::Vector3d(0.2, -0.1, -0.3)));
  EXPECT_EQ(t, model().getLimbTransform(dovu::Types::LFOOT));
}

TEST_F(KRASPAgentModelTest, SensorsInPlayerAxes)
{
  // 1 rad/s about the library's x axis, perceived in degrees per second.
  perceive(gyroId, Eigen::Vector3d(180.0 / M_PI, 0, 0));
  // Degrees become radians, and library x becomes player -y.
  EXPECT_TRUE(model().getGyro().isApprox(Eigen::Vector3d(0, -1, 0)));

  perceive(leftFootForceId, Eigen::Vector3d(1, 2, 3));
  EXPECT_TRUE(model().getFootForce(-1).isApprox(Eigen::Vector3d(2, -1, 3)));
  perceive(rightFootForceId, Eigen::Vector3d(4, 5, 6));
  EXPECT_TRUE(model().getFootForce(1).isApprox(Eigen::Vector3d(5, -4, 6)));
  perceive(leftFootCentreId, Eigen::Vector3d(0.01, 0.02, 0));
  EXPECT_TRUE(model().getFootForceCenter(-1).isApprox(Eigen::Vector3d(0.02, -0.01, 0)));
}

TEST_F(KRASPAgentModelTest, UnknownFootSideIsReported)
{
  // Any side other than -1 or 1 gives a zero vector and prints one "unknown side." line per call.
  for (int side : {0, 2, -2})
  {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Eigen::Vector3d::Zero(), model().getFootForce(side));
    EXPECT_EQ(Eigen::Vector3d::Zero(), model().getFootForceCenter(side));
    EXPECT_EQ("unknown side.\nunknown side.\n", testing::internal::GetCapturedStderr());
  }
}

TEST_F(KRASPAgentModelTest, AccelerometerFilterFollowsSlowly)
{
  // Each update moves the filtered value one tenth of the way toward the reading: from 0 to 1.0,
  // and after n updates 10 * (1 - 0.9^n), about 6.513 for n = 10.
  perceive(accelerometerId, Eigen::Vector3d(0, 0, 10));
  model().updateFilteredAcceleration();
  EXPECT_NEAR(1.0, model().getFilteredAcceleration().z(), 1e-12);
  for (int i = 1; i < 10; ++i)
    model().updateFilteredAcceleration();
  EXPECT_NEAR(10 * (1 - std::pow(0.9, 10)), model().getFilteredAcceleration().z(), 1e-12);
  EXPECT_NEAR(6.513, model().getFilteredAcceleration().z(), 1e-3);

  // The library's x is the player's -y.
  KRASPAgentModel::resetFilteredAcceleration();
  perceive(accelerometerId, Eigen::Vector3d(2, 0, 0));
  model().updateFilteredAcceleration();
  EXPECT_EQ(0.0, model().getFilteredAcceleration().x());
  EXPECT_NEAR(-0.2, model().getFilteredAcceleration().y(), 1e-12);
  EXPECT_EQ(0.0, model().getFilteredAcceleration().z());
}
