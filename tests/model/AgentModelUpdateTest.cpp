/*
 * Tests AgentModel::update and the posture functions on built descriptions. The fixture's setInfo
 * and perceive put readings into the Cochlea, and update copies joint angles (degrees turned to
 * radians), rates, torques, foot forces, the accelerometer and the gyro. update then recomputes
 * every transform outward from the torso as the identity, and derives the fall direction from the
 * fixture's localizer, its gyro and its foot forces. Other tests cover non-finite readings,
 * extrapolated and stored-angle postures, copies and the singletons that update needs.
 */
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "model/AgentModelFixture.h"
#include "support/ErrorText.h"

using namespace dovu;
using bodytest::BodyTest;

namespace {

// Tolerance for transforms built from trigonometric values, which are not exact in floating point.
const double tol = 1e-12;

// Homogeneous rotation about x by theta with no translation. For theta = π/2 it maps (0, 0, 0.05)
// to (0, -0.05, 0).
Eigen::Matrix4d rotationX(double theta)
{
  Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
  m(1, 1) = std::cos(theta);
  m(1, 2) = -std::sin(theta);
  m(2, 1) = std::sin(theta);
  m(2, 2) = std::cos(theta);
  return m;
}

} // namespace

TEST_F(BodyTest, HingeOnTheTorsoRotatesItsFarSide)
{
  AgentModel &body = build("body-hinge.xml");
  // 90 degrees must arrive as π/2 radians after update.
  setInfo(Cochlea::InfoID(58), 90.0, 3.5, -1.25); // head1: angle (degrees), rate, torque
  body.update();

  rf<Joint> joint = body.getJoint(Types::HEAD1);
  // The posture starts at the torso as the identity.
  EXPECT_EQ(Eigen::Matrix4d::Identity(), body.getTorso()->getTransform());

  // The joint frame only moves to the first anchor, 0.1 up, and is not rotated by the angle.
  Eigen::Matrix4d expectedJoint = Eigen::Matrix4d::Identity();
  expectedJoint(2, 3) = 0.1;
  EXPECT_TRUE(joint->getTransform().isApprox(expectedJoint, tol)) << joint->getTransform();

  // The neck is rotated by the angle and offset from the joint by its second anchor. Here (0, 0,
  // 0.1) plus rotationX(π/2) applied to (0, 0, 0.05) gives the origin (0, -0.05, 0.1).
  Eigen::Matrix4d expectedNeck = rotationX(M_PI / 2);
  expectedNeck.col(3).head<3>() = Eigen::Vector3d(0, -0.05, 0.1);
  Eigen::Matrix4d neck = body.getBodyPart(Types::NECK)->getTransform();
  EXPECT_LT((neck - expectedNeck).cwiseAbs().maxCoeff(), tol) << neck;

  EXPECT_DOUBLE_EQ(M_PI / 2, joint->getAngle()->getMean()(0));
  // A fresh reading sets the angle's variance to 1.
  EXPECT_EQ(1.0, joint->getAngle()->getCovariance()(0, 0));
  EXPECT_EQ(3.5, joint->getRate());
  EXPECT_EQ(-1.25, joint->getTorque());
}

TEST_F(BodyTest, PerceptorNamesReachTheJoint)
{
  AgentModel &body = build("body-hinge.xml");
  // The perceptor name hj1 in the text message resolves to head1, and ax -30 degrees becomes -π/6.
  perceive("(time (now 1.5))(HJ (n hj1) (ax -30) (rt 2) (tq 0.5))");
  body.update();
  rf<Joint> joint = body.getJoint(Types::HEAD1);
  EXPECT_NEAR(-M_PI / 6, joint->getAngleValue(), tol);
  EXPECT_EQ(2.0, joint->getRate());
  EXPECT_EQ(0.5, joint->getTorque());
  Eigen::Matrix4d expectedNeck = rotationX(-M_PI / 6);
  // The rotation turns (0, 0, 0.05) into (0, 0.025, 0.0433), so the neck's origin is at (0, 0.025,
  // 0.1433).
  expectedNeck.col(3).head<3>() = Eigen::Vector3d(0, 0, 0.1) + expectedNeck.topLeftCorner<3, 3>() * Eigen::Vector3d(0, 0, 0.05);
  EXPECT_TRUE(body.getBodyPart(Types::NECK)->getTransform().isApprox(expectedNeck, tol));

  // The next message does not report the joint: angle, rate and torque 0.
  perceive("(time (now 1.52))(GYR (n torso) (rt 0 0 0))");
  body.update();
  EXPECT_EQ(0.0, joint->getAngleValue());
  EXPECT_EQ(0.0, joint->getRate());
  EXPECT_EQ(0.0, joint->getTorque());
  Eigen::Matrix4d straight = Eigen::Matrix4d::Identity();
  // At angle 0 the two offsets simply add: 0.1 + 0.05 = 0.15 straight up.
  straight(2, 3) = 0.15;
  EXPECT_TRUE(body.getBodyPart(Types::NECK)->getTransform().isApprox(straight, tol));
}

// Foot, force and accelerometer readings are stored as given, but the gyro is converted from
// degrees per second to radians per second: 180 becomes π and -90 becomes -π/2.
TEST_F(BodyTest, SensorsAreCopiedAndTheGyroConverted)
{
  AgentModel &body = build("body-hinge.xml");
  setInfo(Cochlea::iLeftFoot, 0.01, 0.02, -0.03);
  setInfo(Cochlea::iLeftFootForce, 1, 2, 30);
  setInfo(Cochlea::iRightFoot, -0.01, 0.04, 0.05);
  setInfo(Cochlea::iRightFootForce, -4, 5, 60);
  setInfo(Cochlea::iAcc, 0.1, -0.2, 9.81);
  setInfo(Cochlea::iTorsoGyro, 180, 0, -90);
  body.update();
  EXPECT_EQ(Eigen::Vector3d(0.01, 0.02, -0.03), body.getFootForceCenter(Types::LEFT));
  EXPECT_EQ(Eigen::Vector3d(1, 2, 30), body.getFootForce(Types::LEFT));
  EXPECT_EQ(Eigen::Vector3d(-0.01, 0.04, 0.05), body.getFootForceCenter(Types::RIGHT));
  EXPECT_EQ(Eigen::Vector3d(-4, 5, 60), body.getFootForce(Types::RIGHT));
  EXPECT_EQ(Eigen::Vector3d(0.1, -0.2, 9.81), body.getAccelerometer());
  EXPECT_TRUE(body.getGyro().isApprox(Eigen::Vector3d(M_PI, 0, -M_PI / 2), tol));
  // Before a second update the previous gyro is still zero; afterwards it holds the last cycle's
  // converted value.
  EXPECT_EQ(Eigen::Vector3d::Zero(), body.getPreviousGyro());

  setInfo(Cochlea::iTorsoGyro, -36, 18, 0);
  body.update();
  EXPECT_TRUE(body.getGyro().isApprox(Eigen::Vector3d(-M_PI / 5, M_PI / 10, 0), tol));
  EXPECT_TRUE(body.getPreviousGyro().isApprox(Eigen::Vector3d(M_PI, 0, -M_PI / 2), tol));
}

// A reading with any non-finite component is dropped as a whole. The gyro keeps (π/2, 0, 0) even
// though only its y is infinite, and the accelerometer keeps (0, 0, 9.81) although only x is NaN.
TEST_F(BodyTest, NonFiniteReadingsKeepThePreviousValues)
{
  AgentModel &body = build("body-hinge.xml");
  setInfo(Cochlea::InfoID(58), 45.0, 1, 2);
  setInfo(Cochlea::iTorsoGyro, 90, 0, 0);
  setInfo(Cochlea::iAcc, 0, 0, 9.81);
  body.update();
  Eigen::Matrix4d neck = body.getBodyPart(Types::NECK)->getTransform();

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  setInfo(Cochlea::InfoID(58), nan, 1, 2);
  setInfo(Cochlea::iTorsoGyro, 0, inf, 0);
  setInfo(Cochlea::iAcc, nan, 0, 0);
  setInfo(Cochlea::iLeftFootForce, 0, 0, -inf);
  body.update();
  EXPECT_NEAR(M_PI / 4, body.getJoint(Types::HEAD1)->getAngleValue(), tol);
  // The joint keeps 45 degrees, π/4, so the neck transform is unchanged bit for bit.
  EXPECT_EQ(neck, body.getBodyPart(Types::NECK)->getTransform());
  EXPECT_TRUE(body.getGyro().allFinite());
  EXPECT_TRUE(body.getGyro().isApprox(Eigen::Vector3d(M_PI / 2, 0, 0), tol));
  EXPECT_EQ(Eigen::Vector3d(0, 0, 9.81), body.getAccelerometer());
  EXPECT_TRUE(body.getFootForce(Types::LEFT).allFinite());
}

TEST_F(BodyTest, ExtrapolatedPostureRepeatsTheCyclesPosture)
{
  AgentModel &body = build("body-small.xml");
  // One message carries hinge readings and a universal reading with two axes.
  perceive("(time (now 3.26))(HJ (n hj1) (ax 40) (rt 1) (tq 0))(HJ (n hj2) (ax -20))"
           "(UJ (n laj1) (ax1 30) (rate1 1) (ax2 -60) (rate2 2))(HJ (n raj1) (ax 10))");
  // The clock is updated before the model, since update needs it (see PostureNeedsTheClock).
  Singleton<Clock>::getInstance().update();
  body.update();
  // Fixed-size Eigen matrices need the aligned allocator when stored in a std::vector.
  std::vector<Eigen::Matrix4d, Eigen::aligned_allocator<Eigen::Matrix4d>> before;
  std::vector<double> angles;
  // The transforms are collected as body parts first, then joints, each time in map order. The
  // checks below walk the maps in that same order, so the indices line up.
  for (auto const &entry : body.getBodyParts())
    before.push_back(entry.second->getTransform());
  for (auto const &entry : body.getJoints())
  {
    before.push_back(entry.second->getTransform());
    angles.push_back(entry.second->getAngleValue());
  }
  // The second axis of the universal joint arrives under the next id.
  EXPECT_NEAR(-M_PI / 3, body.getJoint(Types::LARM2)->getAngleValue(), tol);
  EXPECT_NEAR(M_PI / 6, body.getJoint(Types::LARM1)->getAngleValue(), tol);

  // Extrapolation must reproduce exactly the transforms and angles that this cycle's update
  // produced.
  body.updatePostureExtrapolated();
  std::size_t i = 0;
  for (auto const &entry : body.getBodyParts())
    EXPECT_EQ(before[i++], entry.second->getTransform()) << entry.second->getName();
  std::size_t a = 0;
  for (auto const &entry : body.getJoints())
  {
    EXPECT_EQ(before[i++], entry.second->getTransform()) << entry.second->getName();
    EXPECT_EQ(angles[a++], entry.second->getAngleValue());
  }
  EXPECT_EQ(Eigen::Matrix4d::Identity(), body.getTorso()->getTransform());
}

TEST_F(BodyTest, PostureWithoutReadingUsesTheStoredAngles)
{
  AgentModel &body = build("body-hinge.xml");
  setInfo(Cochlea::InfoID(58), 90.0);
  // The stored angle -π/2 replaces the Cochlea's 90 degrees, because this call is made so that it
  // does not read the Cochlea.
  body.getJoint(Types::HEAD1)->setAngle(-M_PI / 2, 1.0);
  body.updatePosture(false, rf<BodyPart>(), false);
  Eigen::Matrix4d neck = body.getBodyPart(Types::NECK)->getTransform();
  // rotationX(-π/2) turns (0, 0, 0.05) into (0, 0.05, 0).
  EXPECT_NEAR(0.05, neck(1, 3), tol); // rotated the other way: origin at y = +0.05
  EXPECT_NEAR(-M_PI / 2, body.getJoint(Types::HEAD1)->getAngleValue(), tol);

  // Starting at a part other than the torso makes that part the identity.
  body.updatePosture(false, body.getBodyPart(Types::NECK), false);
  EXPECT_EQ(Eigen::Matrix4d::Identity(), body.getBodyPart(Types::NECK)->getTransform());
}

// A copy shares the joints and limbs, so it follows later posture updates. Its gyro and unum,
// however, are its own values from the time of the copy.
TEST_F(BodyTest, ACopyFollowsThePostureButKeepsItsSensors)
{
  AgentModel &body = build("body-hinge.xml");
  setInfo(Cochlea::iTorsoGyro, 180, 0, 0);
  body.setUnum(4);
  body.update();
  AgentModel copy(body);

  setInfo(Cochlea::InfoID(58), 90.0);
  setInfo(Cochlea::iTorsoGyro, 0, 0, 0);
  body.setUnum(5);
  body.update();
  EXPECT_NEAR(M_PI / 2, copy.getJoint(Types::HEAD1)->getAngleValue(), tol);
  EXPECT_EQ(body.getBodyPart(Types::NECK)->getTransform(), copy.getBodyPart(Types::NECK)->getTransform());
  // The copy still holds 180 degrees per second, π, from before it was made.
  EXPECT_NEAR(M_PI, copy.getGyro().x(), tol);
  EXPECT_EQ(0.0, body.getGyro().x());
  EXPECT_EQ(4, copy.getUnum());
}

TEST_F(BodyTest, UnumIsStoredAsGiven)
{
  AgentModel body;
  EXPECT_EQ(0, body.getUnum());
  body.setUnum(7);
  EXPECT_EQ(7, body.getUnum());
}

namespace {

// One fall detection case: torso tilt, gyro, and the vertical force on each foot.
struct FallCase
{
  const char *what;
  Eigen::Vector3d up;    // the torso's up axis in the field frame
  Eigen::Vector3d gyro;  // rad/s
  double leftForceZ;
  double rightForceZ;
  // The expected getFallDirection result: 0 for no fall, 1 to 4 for the direction.
  int expected;
};

} // namespace

// The spin gyro's x and y magnitudes add up to 1.1 rad/s, above π/3 (about 1.047), so in most
// cases only the tilt and the feet decide. A fall needs both feet under 2 in z and that gyro sum
// of at least π/3. The larger of the up axis's x and y then picks the direction, with ties going
// to x.
TEST_F(BodyTest, FallDirectionsByTheTable)
{
  const Eigen::Vector3d spin(1.0, 0.1, 0);
  const FallCase cases[] = {
      {"toward -y", {0, -0.6, 0.8}, spin, 0, 0, 1},
      {"toward +y", {0, 0.6, 0.8}, spin, 0, 0, 2},
      {"toward -x", {-0.6, 0, 0.8}, spin, 0, 0, 3},
      {"toward +x", {0.6, 0, 0.8}, spin, 0, 0, 4},
      {"equal magnitudes go to x", {0.5, 0.5, 0.7}, spin, 0, 0, 4},
      {"y of 0.9 or more does not count", {0, 0.95, 0.3}, spin, 0, 0, 0},
      {"negative y is not limited", {0, -0.95, 0.3}, spin, 0, 0, 1},
      {"upside down", {0, 0, -1}, spin, 0, 0, 3},
      {"left foot loaded", {0, -0.6, 0.8}, spin, 2.0, 0, 0},
      {"right foot loaded", {0, -0.6, 0.8}, spin, 0, 2.0, 0},
      {"rounds to two in single precision", {0, -0.6, 0.8}, spin, 1.99999999, 0, 0},
      {"slow gyro", {0, -0.6, 0.8}, {1.04, 0, 0}, 0, 0, 0},
      {"gyro of exactly pi/3 counts", {0, -0.6, 0.8}, {M_PI / 3, 0, 0}, 0, 0, 1},
      {"gyro sum of both axes", {0, -0.6, 0.8}, {-0.6, 0.5, 0}, 0, 0, 1},
      {"gyro about z does not count", {0, -0.6, 0.8}, {0, 0, 5}, 0, 0, 0},
      {"upright enough", {0, -0.5, 0.86}, spin, 0, 0, 0},
      {"standing", {0, 0, 1}, spin, 0, 0, 0},
  };
  AgentModel &body = build("body-hinge.xml");
  // All cases run on one model, and each case overwrites every reading the decision uses.
  for (FallCase const &c : cases)
  {
    SCOPED_TRACE(c.what);
    // The model turns gyro readings from degrees back to radians, so the rad/s values are given in
    // degrees here.
    setInfo(Cochlea::iTorsoGyro, c.gyro.x() * 180 / M_PI, c.gyro.y() * 180 / M_PI, c.gyro.z() * 180 / M_PI);
    setInfo(Cochlea::iLeftFootForce, 0, 0, c.leftForceZ);
    setInfo(Cochlea::iRightFootForce, 0, 0, c.rightForceZ);
    // Column 2 of the localizer's global transform is taken as the torso's up axis in the field
    // frame.
    localizer->global = Eigen::Matrix4d::Identity();
    localizer->global.col(2).head<3>() = c.up;
    body.update();
    EXPECT_EQ(c.expected, body.getFallDirection());
  }
}

TEST_F(BodyTest, WithoutALocalizerTheSensorsAreStoredAndTheFallKept)
{
  AgentModel &body = build("body-hinge.xml");
  setInfo(Cochlea::iTorsoGyro, 90, 0, 0);
  localizer->global.col(2).head<3>() = Eigen::Vector3d(0.6, 0, 0.8);
  body.update();
  ASSERT_EQ(4, body.getFallDirection());

  // With the localizer gone, update stores the accelerometer and gyro and then throws. The fall
  // direction from the previous cycle stays at 4.
  Singleton<Localizer>::destroy();
  // The fixture's pointer is cleared together with the destroyed singleton.
  localizer = nullptr;
  setInfo(Cochlea::iTorsoGyro, 0, 0, 0);
  setInfo(Cochlea::iAcc, 1, 2, 3);
  EXPECT_EQ("A Singleton<PN4dovu9LocalizerE> must be initialized before use. Call initialize first.",
            testsupport::errorText([&] { body.update(); }));
  EXPECT_EQ(Eigen::Vector3d(1, 2, 3), body.getAccelerometer());
  EXPECT_EQ(Eigen::Vector3d::Zero(), body.getGyro());
  EXPECT_EQ(4, body.getFallDirection());
}

TEST_F(BodyTest, PostureNeedsTheClock)
{
  AgentModel &body = build("body-hinge.xml");
  Singleton<Clock>::destroy();
  EXPECT_THROW(body.update(), std::runtime_error);
}

// A plain test without the fixture, so it creates and destroys the Cochlea and an RC3DClock
// itself. Both update calls abort on the torso assertion because nothing was built.
TEST(BodyDeathTest, UpdateBeforeBuildingFailsTheTorsoAssertion)
{
  Singleton<Cochlea>::initialize();
  Singleton<Clock>::initialize<RC3DClock>();
  AgentModel body;
  EXPECT_DEATH(body.update(), "torso");
  EXPECT_DEATH(body.updatePostureExtrapolated(), "torso");
  Singleton<Clock>::destroy();
  Singleton<Cochlea>::destroy();
}
