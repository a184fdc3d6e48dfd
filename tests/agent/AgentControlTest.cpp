/*
 * Tests AgentControl's joint velocity laws, its command sending, beam and the leg inverse
 * kinematics wrappers, using one static control object over the fixture's singletons. Each law
 * clamps its result to `limit` and writes it into the global `jointVelocityCommand` array, which
 * the fixture zeroes before each test. `sendJointVelocities` turns every command into an action
 * speed with the ten sign-flipped joints negated, records what it sent in `lastJointVelocity`, and
 * empties the commands. Several laws read the current joint angle in the player sign, so `SetUp`
 * first sets every body angle to 0.
 */
#include "AgentControlFixture.h"

#include "model/Action.h"
#include "model/BeamAction.h"
#include "model/Geometry.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

// The magnitude every velocity law clamps a command to, as the cases below expect it stored.
double const limit = 6.139544709740452;
// `fromAction` is the reciprocal of `toAction`, since 57.2957... times 0.0174532... is 1, so it
// turns an action speed back into rad/s.
double const toAction = 57.29577951308232 * 0.00030558;  // rad/s -> action speed
double const fromAction = 0.017453292519943295 / 0.00030558;

AgentControl &control()
{
  // Static, so all tests share one object; the fixture re-installs the singletons it reads before
  // each test.
  static AgentControl c("T", "", "localhost", 3100, 5);
  return c;
}

}  // namespace

class AgentControlTest : public PlayerBodyTest
{
protected:
  void SetUp() override
  {
    PlayerBodyTest::SetUp();
    control();  // constructed (and its output printed) before any capture
    // Every joint starts at angle 0, so the angle-based laws see the target itself as the error.
    for (int j = 0; j < 22; ++j)
      setBodyAngle(j, 0.0);
  }
};

TEST_F(AgentControlTest, ConstructionPrintsAndZeroesTheCommands)
{
  // Both arrays are filled with 1 first, so the expectations show that construction resets them to
  // 0.
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, 1.0);
  std::fill(lastJointVelocity, lastJointVelocity + 22, 1.0);
  testing::internal::CaptureStdout();
  AgentControl c("T", "", "localhost", 3100, 5);
  EXPECT_EQ("setting KraspAgentModelDone.setting AgentControls.\nDone.\n",
            testing::internal::GetCapturedStdout());
  for (int j = 0; j < 22; ++j)
  {
    EXPECT_EQ(0.0, jointVelocityCommand[j]);
    EXPECT_EQ(0.0, lastJointVelocity[j]);
  }
}

// Each case gives joint, requested velocity, returned status and stored command: joint 3 is
// clamped both ways, 1.5 fits, and exactly `-limit` passes, so the clamp is inclusive; every case
// returns 0.
TEST_F(AgentControlTest, SetJointVelocityLimitsAndChecksTheJoint)
{
  struct Case
  {
    int joint;
    double velocity;
    int result;
    double stored;
  } const cases[] = {
      {3, 10.0, 0, limit}, {3, -10.0, 0, -limit}, {0, 1.5, 0, 1.5}, {21, -limit, 0, -limit},
  };
  for (auto const &c : cases)
  {
    EXPECT_EQ(c.result, control().setJointVelocity(c.joint, c.velocity));
    EXPECT_EQ(c.stored, jointVelocityCommand[c.joint]);
  }
}

TEST_F(AgentControlTest, EveryLawRejectsUnknownJoints)
{
  // `INT_MIN` is included, so the joint check must reject negatives without relying on overflow.
  for (int joint : {22, -1, 1000, std::numeric_limits<int>::min()})
  {
    SCOPED_TRACE(joint);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, control().setJointVelocity(joint, 1.0));
    EXPECT_EQ(0.0, control().setJointVelocityScaled(joint, 0.05));
    EXPECT_EQ(-1, control().setJointTarget(joint, 1.0, 200));
    EXPECT_EQ(0.0, control().approachJointAngle(joint, 1.0));
    EXPECT_EQ(0.0, control().approachJointAngleDeg(joint, 30.0, 0.05));
    EXPECT_EQ(-1, control().setJointVelocityFromTarget(joint, 1.0));
    std::string const err = testing::internal::GetCapturedStderr();
    std::string const line = "error this joint not found.\n";
    // Each of the six laws prints exactly one line per bad joint, and none writes a command.
    EXPECT_EQ(line + line + line + line + line + line, err);
    for (int j = 0; j < 22; ++j)
      EXPECT_EQ(0.0, jointVelocityCommand[j]) << j;
  }
}

// The command is the angle error times the gain divided by 50: an error of 1.0 with gain 200 gives
// 4.0 and status 1. An error of 2.0 gives 8.0, above `limit`, so it is clamped and the status is
// -2; -2.0 with gain 330 gives -13.2, clamped to `-limit`.
TEST_F(AgentControlTest, JointTargetIsProportionalAndLimited)
{
  EXPECT_EQ(1, control().setJointTarget(dovu::Types::HEAD1, 1.0, 200));
  EXPECT_DOUBLE_EQ(4.0, jointVelocityCommand[dovu::Types::HEAD1]);
  EXPECT_EQ(-2, control().setJointTarget(dovu::Types::HEAD1, 2.0, 200));
  EXPECT_EQ(limit, jointVelocityCommand[dovu::Types::HEAD1]);
  EXPECT_EQ(-2, control().setJointTarget(dovu::Types::HEAD1, -2.0, 330));
  EXPECT_EQ(-limit, jointVelocityCommand[dovu::Types::HEAD1]);
  // The angle is read in the player sign: HEAD2 at body 0.5 is -0.5.
  setBodyAngle(dovu::Types::HEAD2, 0.5);
  EXPECT_EQ(1, control().setJointTarget(dovu::Types::HEAD2, 0.0, 100));
  // The error is 0 - (-0.5) = 0.5, and 0.5 * 100 / 50 = 1.0.
  EXPECT_DOUBLE_EQ(1.0, jointVelocityCommand[dovu::Types::HEAD2]);
}

// The law stores 0.1 times the error, converted from action speed to rad/s, and returns the stored
// value. For 2.0 that would be 0.2 * fromAction, about 11.4, so the limit applies instead; the
// expected value goes through `toAction` and back, so it differs from `limit` only by rounding.
TEST_F(AgentControlTest, ApproachJointAngle)
{
  struct Case
  {
    double error;
    double stored;
  } const cases[] = {
      {0.5, 0.1 * 0.5 * fromAction},  // about 5.7115 x the error
      {-0.5, -0.1 * 0.5 * fromAction},
      {2.0, limit * toAction * fromAction},  // the velocity limit, through the action unit
      {0.0, 0.0},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.error);
    double const got = control().approachJointAngle(dovu::Types::RARM2, c.error);
    EXPECT_DOUBLE_EQ(c.stored, got);
    EXPECT_EQ(got, jointVelocityCommand[dovu::Types::RARM2]);
  }
  // With the clamp, 0.5 still gives about 2.856 and 2.0 gives about 6.1395.
  EXPECT_NEAR(2.856, control().approachJointAngle(dovu::Types::RARM2, 0.5), 1e-3);
  EXPECT_NEAR(6.1395, control().approachJointAngle(dovu::Types::RARM2, 2.0), 1e-4);
}

TEST_F(AgentControlTest, ApproachJointAngleDrivesBothHipYawsAlike)
{
  // Both hip yaws start at 0, so a -pi/2 target makes the right command negative.
  double const target = -1.5707963267948966;
  control().approachJointAngle(dovu::Types::RLEG1, target);
  control().approachJointAngle(dovu::Types::LLEG1, target);
  double const right = jointVelocityCommand[dovu::Types::RLEG1];
  double const left = jointVelocityCommand[dovu::Types::LLEG1];
  EXPECT_LT(right, 0);
  // LLEG1 is commanded in the player sign, which the wire negates again.
  EXPECT_EQ(-right, left);
}

// With a target in degrees: up to 10 degrees the command is 0.1 times the error in radians,
// converted with `fromAction`; beyond that it is the given speed, signed by the error, converted
// the same way.
TEST_F(AgentControlTest, ApproachJointAngleDeg)
{
  double const speed = 0.05;
  struct Case
  {
    double targetDeg;
    double stored;
  } const cases[] = {
      {5.0, 0.1 * 5.0 * 0.017453292519943295 * fromAction},  // small error: proportional
      {-5.0, -0.1 * 5.0 * 0.017453292519943295 * fromAction},
      {20.0, speed * fromAction},  // beyond 10 degrees: the given speed
      {-20.0, -speed * fromAction},
      {0.0, 0.0},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.targetDeg);
    EXPECT_NEAR(c.stored, control().approachJointAngleDeg(dovu::Types::LARM2, c.targetDeg, speed), 1e-12);
  }
  // A speed above the limit is limited.
  EXPECT_NEAR(limit, control().approachJointAngleDeg(dovu::Types::LARM2, 90.0, 1.0), 1e-12);
  // LLEG1's target is in the body model's sign.
  EXPECT_NEAR(-speed * fromAction, control().approachJointAngleDeg(dovu::Types::LLEG1, 20.0, speed), 1e-12);
}

// Here the target is a velocity: 1.0 - 0.25 = 0.75 is stored. A target of 100 is clamped to
// `limit` but still returns 0, unlike the -2 of `setJointTarget`.
TEST_F(AgentControlTest, VelocityFromTargetSubtractsTheLastCommand)
{
  lastJointVelocity[dovu::Types::LARM3] = 0.25;
  EXPECT_EQ(0, control().setJointVelocityFromTarget(dovu::Types::LARM3, 1.0));
  EXPECT_DOUBLE_EQ(0.75, jointVelocityCommand[dovu::Types::LARM3]);
  EXPECT_EQ(0, control().setJointVelocityFromTarget(dovu::Types::LARM3, 100.0));
  EXPECT_EQ(limit, jointVelocityCommand[dovu::Types::LARM3]);
}

// The results go into `v`, never into the command array. Element 0 of `v` keeps the caller's 7;
// the solution's 9 is not copied. A remaining angle difference becomes a velocity times 50, so
// 0.01 and 0.02 give 0.5 and 1.0. When 0.1 and 0.2 would give 5 and 10, all elements are scaled so
// the largest is `limit`, halving the other to `limit / 2`; the last digit of that expected value
// is a rounding difference.
TEST_F(AgentControlTest, ScaleLegVelocitiesKeepsTheProportions)
{
  struct Case
  {
    int side;
    LegAngles solution;
    LegAngles expected;
  } const cases[] = {
      {-1, {9, 0.01, 0, 0, 0.02, 0, 0}, {7, 0.5, 0, 0, 1.0, 0, 0}},
      {1, {9, 0.01, 0, 0, 0.02, 0, 0}, {7, 0.5, 0, 0, 1.0, 0, 0}},
      {-1, {9, 0.1, 0, 0, 0.2, 0, 0}, {7, limit / 2, 0, 0, 6.139544709740453, 0, 0}},
      {1, {9, 0, -0.04, 0, 0, 0, 0.02}, {7, 0, -2.0, 0, 0, 0, 1.0}},
      {-1, {9, 0, 0, 0, 0, 0, 0}, {7, 0, 0, 0, 0, 0, 0}},  // nothing left to do
  };
  for (auto const &c : cases)
  {
    LegAngles v{};
    v[0] = 7;
    control().scaleLegVelocities(c.side, c.solution, v);
    for (int k = 0; k < 7; ++k)
      EXPECT_NEAR(c.expected[k], v[k], 1e-12) << "side " << c.side << " element " << k;
    for (int j = 0; j < 22; ++j)
      EXPECT_EQ(0.0, jointVelocityCommand[j]);
  }
}

TEST_F(AgentControlTest, ScaleLegVelocitiesReadsItsOwnLegAndLastCommand)
{
  // Right knee at body 0.1 rad (player -0.1); last command 1 rad/s moves it
  // 0.02 more: the remaining error of a 0 target is 0.1 - 0.02.
  setBodyAngle(dovu::Types::RLEG4, 0.1);
  lastJointVelocity[dovu::Types::RLEG4] = 1.0;
  LegAngles v{};
  control().scaleLegVelocities(1, LegAngles{}, v);
  // The remaining error 0.1 - 0.02 = 0.08 times 50 gives 4.0 for the knee element.
  EXPECT_NEAR(50 * 0.08, v[4], 1e-12);
  // The left leg does not see it.
  control().scaleLegVelocities(-1, LegAngles{}, v);
  // The left knee is at 0 with no last command, so its element stays 0.
  EXPECT_EQ(0.0, v[4]);
}

// 1.0 rad/s becomes 1.0 * toAction, about 0.0175 on the hinge, and HEAD2, a flipped joint, gets
// the negative. NaN and infinite commands are sent and recorded as 0.
TEST_F(AgentControlTest, SendJointVelocitiesConvertsAndEmpties)
{
  jointVelocityCommand[dovu::Types::HEAD1] = 1.0;
  jointVelocityCommand[dovu::Types::HEAD2] = 1.0;
  jointVelocityCommand[dovu::Types::LARM4] = std::numeric_limits<double>::quiet_NaN();
  jointVelocityCommand[dovu::Types::RARM4] = -std::numeric_limits<double>::infinity();
  control().sendJointVelocities(dovu::Singleton<dovu::AgentSocketComm>::getInstance());

  EXPECT_EQ(0.0, jointVelocityCommand[dovu::Types::HEAD1]);
  EXPECT_EQ(1.0, lastJointVelocity[dovu::Types::HEAD1]);
  EXPECT_EQ(0.0, lastJointVelocity[dovu::Types::LARM4]);  // sent as 0
  EXPECT_EQ(0.0, lastJointVelocity[dovu::Types::RARM4]);
  EXPECT_DOUBLE_EQ(0.017508444303607696, cerebellum().getLastHingeSpeed(dovu::Types::HEAD1));
  EXPECT_DOUBLE_EQ(-0.017508444303607696, cerebellum().getLastHingeSpeed(dovu::Types::HEAD2));
  EXPECT_EQ(0.0, cerebellum().getLastHingeSpeed(dovu::Types::LARM4));
  EXPECT_EQ(0.0, cerebellum().getLastHingeSpeed(dovu::Types::RARM4));
  for (int j = 0; j < 22; ++j)
    EXPECT_EQ(0.0, jointVelocityCommand[j]) << j;
  // Hinge speeds do not go on the cerebellum's action list.
  EXPECT_TRUE(cerebellum().getActions().empty());
}

TEST_F(AgentControlTest, SendJointVelocitiesSignsOnTheWire)
{
  // Every joint gets its command; the ten of the sign convention negated.
  for (int j = 0; j < 22; ++j)
    jointVelocityCommand[j] = 0.5;
  dovu::AgentSocketComm &comm = dovu::Singleton<dovu::AgentSocketComm>::getInstance();
  control().sendJointVelocities(comm);
  for (int j = 0; j < 22; ++j)
    EXPECT_DOUBLE_EQ((flipped(j) ? -0.5 : 0.5) * toAction, cerebellum().getLastHingeSpeed(j)) << j;

  int fds[2];
  // A connected socket pair lets the test read the bytes `send` writes, without a server.
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  comm.setSocket(nuxo::Socket::adopt(fds[0]));
  comm.send();
  char buffer[4096];
  ssize_t n = ::read(fds[1], buffer, sizeof buffer);
  ::close(fds[1]);
  ASSERT_GT(n, 4);
  // The first four bytes before the message text are skipped.
  std::string const text(buffer + 4, static_cast<std::size_t>(n - 4));
  std::string const he1 = body().getJoint(dovu::Types::HEAD1)->getEffector();
  std::string const he2 = body().getJoint(dovu::Types::HEAD2)->getEffector();
  // 0.5 rad/s reaches the wire as about 0.5016 degrees per second.
  EXPECT_NE(std::string::npos, text.find("(" + he1 + " 0.50158)")) << text;
  EXPECT_NE(std::string::npos, text.find("(" + he2 + " -0.50158)")) << text;
}

TEST_F(AgentControlTest, BeamAddsOneBeamAction)
{
  // The beam's x, y and angle are stored unchanged in one action, whose type is 4.
  control().beam(Eigen::Vector3d(-3.0, 0.5, 90.0));
  auto const &actions = cerebellum().getActions();
  ASSERT_EQ(1u, actions.size());
  auto const *beam = static_cast<dovu::BeamAction const *>(actions[0].get());
  EXPECT_EQ(4, actions[0]->getType());
  EXPECT_EQ(-3.0, beam->getX());
  EXPECT_EQ(0.5, beam->getY());
  EXPECT_EQ(90.0, beam->getAngle());
}

// Each wrapper must equal a direct `legInverseKinematics` call with the ankle moved by the
// sole-point offset. That offset is (0.03, 0, -0.04) plus any extra offset, (-0.05, 0, -0.05) for
// the heel and (0.11, 0, -0.05) for the toe, each turned by the foot rotation: under `yawed`, (x,
// y, z) becomes (-y, x, z).
TEST_F(AgentControlTest, InverseKinematicsWrappersPlaceTheSolePoint)
{
  Eigen::Vector3d const target(-0.01, 0.055, -0.3);
  Eigen::Matrix4d const identity = Eigen::Matrix4d::Identity();
  Eigen::Vector3d const zero = Eigen::Vector3d::Zero();
  Eigen::Vector3d const quarterYaw(0, 0, M_PI / 2);
  // Rz(pi/2) turns a foot-frame point (x, y, z) into (-y, x, z).
  Eigen::Matrix4d yawed = identity;
  yawed.block<2, 2>(0, 0) << 0, -1, 1, 0;

  struct Case
  {
    char const *name;
    std::function<int(LegAngles &)> wrapper;
    int side;
    Eigen::Vector3d ankle;  // where the wrapper must put the ankle
    Eigen::Matrix4d rotation;
  } const cases[] = {
      {"left", [&](LegAngles &o) { return control().solveLeftLegIK(o, target, 0.0); }, -1, target, identity},
      {"right", [&](LegAngles &o) { return control().solveRightLegIK(o, Eigen::Vector3d(-0.01, -0.055, -0.3), 0.0); },
       1, Eigen::Vector3d(-0.01, -0.055, -0.3), identity},
      {"offset", [&](LegAngles &o) { return control().solveLegIKWithOffset(o, -1, target, zero, Eigen::Vector3d(0.01, 0, 0)); },
       -1, target - Eigen::Vector3d(0.04, 0, -0.04), identity},
      {"offset yawed", [&](LegAngles &o) { return control().solveLegIKWithOffset(o, 1, target, quarterYaw, zero); },
       1, target - Eigen::Vector3d(0, 0.03, -0.04), yawed},
      {"offset matrix", [&](LegAngles &o) { return control().solveLegIKWithOffsetMatrix(o, -1, target, yawed, zero); },
       -1, target - Eigen::Vector3d(0, 0.03, -0.04), yawed},
      {"heel", [&](LegAngles &o) { return control().solveLegIKForHeel(o, -1, target, zero); },
       -1, target - Eigen::Vector3d(-0.05, 0, -0.05), identity},
      {"heel matrix", [&](LegAngles &o) { return control().solveLegIKForHeelMatrix(o, -1, target, yawed); },
       -1, target - Eigen::Vector3d(0, -0.05, -0.05), yawed},
      {"toe", [&](LegAngles &o) { return control().solveLegIKForToe(o, 1, target, zero); },
       1, target - Eigen::Vector3d(0.11, 0, -0.05), identity},
      {"toe matrix", [&](LegAngles &o) { return control().solveLegIKForToeMatrix(o, 1, target, yawed); },
       1, target - Eigen::Vector3d(0, 0.11, -0.05), yawed},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.name);
    LegAngles got{}, want{};
    // Element 0 starts at 42 on both sides, so the comparison also shows that no wrapper writes
    // the side entry.
    got[0] = want[0] = 42;
    int const status = c.wrapper(got);
    EXPECT_EQ(legInverseKinematics(want, c.side, c.ankle, c.rotation), status);
    for (int k = 0; k < 7; ++k)
      EXPECT_NEAR(want[k], got[k], 1e-12) << k;
  }
  LegAngles straight{};
  // A left foot straight below at 0.3 m depth reaches, giving the knee and ankle values of the
  // reference solutions.
  EXPECT_EQ(0, control().solveLeftLegIK(straight, target, 0.0));
  EXPECT_NEAR(-0.4745, straight[3], 1e-4);
  EXPECT_NEAR(1.1089, straight[4], 1e-4);
}
