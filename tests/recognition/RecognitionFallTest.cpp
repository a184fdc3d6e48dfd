// Fall detection from the filtered accelerometer and the arms' reaction to a
// sideways fall, on a body whose sensors the test sets.

#include "recognition/Recognition.h"
#include "recognition/SensedBody.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

using dovu::Types;
using Reaction = Recognition::ArmReaction;

namespace {

class FallTest : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{3};
  // The body writes the sensor values the agent reads back through getGyro, angle and its filtered
  // acceleration; each test sets these before calling the agent.
  scripted::SensedBody body{world};
  Recognition agent{"KRASP", "", "localhost", 3100, 3};

  /// Every joint command set to a value no law produces, to see which the
  /// reaction replaces.
  static constexpr double untouched = 1234.5;
  // All 22 commands must be marked before reactToFallWithArms, so that any entry the reaction
  // writes differs from untouched and any entry left over from an earlier call is overwritten.
  void markCommands() { std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched); }
};

struct FallCase
{
  Eigen::Vector3d filtered;
  bool fallen;
};

void PrintTo(FallCase const &c, std::ostream *os)
{
  *os << "(" << c.filtered.transpose() << ")";
}

class FallenReading : public FallTest, public ::testing::WithParamInterface<FallCase>
{
};

// The table encodes the rule: fallen only when |x| or |y| exceeds 9, |z| is strictly below 2, and
// no component reaches 11.5. For example, (0.2, 9.6, -1.5) has |y| = 9.6 > 9 and |z| = 1.5 < 2, so
// it is fallen; (9.0, 9.0, 0) is not, because neither component exceeds 9.
TEST_P(FallenReading, IsFallenOnlyWithGravityAlongXOrYAndNoImpact)
{
  // setFilteredAcceleration sets the agent's filter state directly, so no filter updates are
  // needed before isFallen.
  body.setFilteredAcceleration(agent, GetParam().filtered);
  EXPECT_EQ(GetParam().fallen, agent.isFallen()) << GetParam().filtered.transpose();
}

INSTANTIATE_TEST_SUITE_P(
  Readings, FallenReading,
  ::testing::Values(
    FallCase{{0, 0, 9.81}, false},       // standing
    FallCase{{0, 0, 0}, false},          // before the first filter update
    FallCase{{-9.5, 0.3, 1.0}, true},    // on the back or front
    FallCase{{0.2, 9.6, -1.5}, true},    // on a side
    FallCase{{0.2, -9.6, 1.9}, true},    // on the other side
    FallCase{{0.2, 9.6, 2.0}, false},    // |z| not below 2
    FallCase{{0.2, 9.6, -2.0}, false},
    FallCase{{12.0, 0, 0}, false},       // an impact
    FallCase{{11.5, 0, 0}, false},       // the impact bound is strict
    FallCase{{9.5, 11.5, 0}, false},
    FallCase{{9.0, 9.0, 0}, false},      // neither exceeds 9
    FallCase{{-9.0, -9.0, 1.0}, false}),
                         testsupport::PrintedName());

TEST_F(FallTest, AJumpOfTheReadingIsFallenFromThe24thFilterUpdate)
{
  // The filter starts upright while the raw reading points along x, so each
  // updateFilteredAcceleration moves the filtered value from z toward x.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, 0, 9.81));
  body.setAccelerometer(Eigen::Vector3d(9.81, 0, 0));
  for (int update = 1; update <= 30; ++update)
  {
    agent.updateFilteredAcceleration();
    Eigen::Vector3d const a = agent.getFilteredAcceleration();
    // The vertical share falls below 2 after 16 updates, the forward one
    // exceeds 9 only after 24.
    EXPECT_EQ(update >= 16, a.z() < 2) << update;
    // Fallen needs both conditions, and x crossing 9 is the later one, so isFallen first turns
    // true at update 24 even though z is below 2 from update 16.
    EXPECT_EQ(update >= 24, agent.isFallen()) << "update " << update << ": " << a.transpose();
  }
}

struct ReactionCase
{
  char const *name;
  // a is the acceleration and g the gyro reading; only a.y and g.x decide the side in these cases.
  Eigen::Vector3d a, g;
  double larm1, larm2, rarm1, rarm2;  // degrees
  Reaction expected;
};

void PrintTo(ReactionCase const &c, std::ostream *os)
{
  *os << c.name;
}

class ArmChoice : public ::testing::TestWithParam<ReactionCase>
{
};

// The cases show this order: |a.y| above 9 picks the left arm whatever its sign; otherwise a roll
// rate strictly beyond 1.3 picks left when negative and right when positive; otherwise None. The
// chosen arm relaxes instead when it is already at its limit: for the left, larm2 at or above 50
// or larm1 at or below -50; for the right, rarm1 or rarm2 at or below -50.
TEST_P(ArmChoice, ChoosesTheSideBySidewaysAccelerationThenRollRate)
{
  ReactionCase const &c = GetParam();
  EXPECT_EQ(c.expected, Recognition::chooseArmReaction(c.a, c.g, c.larm1, c.larm2, c.rarm1, c.rarm2));
}

// This is the next double above 1.3; together with the exactly-1.3 cases it shows the rate bound
// is strict.
double const justAbove1_3 = std::nextafter(1.3, 2.0);

INSTANTIATE_TEST_SUITE_P(
  Cases, ArmChoice,
  ::testing::Values(
    ReactionCase{"LyingOnTheRightStillTakesTheLeft", {0, -9.5, 0}, {2.0, 0, 0}, 0, 0, 0, 0, Reaction::SwingLeft},
    ReactionCase{"SidewaysAboveNineAnySign", {0, 9.5, 0}, {0, 0, 0}, 0, 0, 0, 0, Reaction::SwingLeft},
    ReactionCase{"AnImpactStillCounts", {0, 20, 0}, {0, 0, 0}, 0, 0, 0, 0, Reaction::SwingLeft},
    ReactionCase{"SidewaysNineIsNotAbove", {0, 9, 0}, {0, 0, 0}, 0, 0, 0, 0, Reaction::None},
    ReactionCase{"RollRateLeft", {0, 5, 0}, {-justAbove1_3, 0, 0}, 0, 0, 0, 0, Reaction::SwingLeft},
    ReactionCase{"RollRateRight", {0, 5, 0}, {justAbove1_3, 0, 0}, 0, 0, 0, 0, Reaction::SwingRight},
    ReactionCase{"RollRateExactlyMinus1_3", {0, 9, 0}, {-1.3, 0, 0}, 0, 0, 0, 0, Reaction::None},
    ReactionCase{"RollRateExactly1_3", {0, -9, 0}, {1.3, 0, 0}, 0, 0, 0, 0, Reaction::None},
    ReactionCase{"LeftRollAt50Relaxes", {0, 9.5, 0}, {0, 0, 0}, 0, 50, 0, 0, Reaction::Relax},
    ReactionCase{"LeftRollBelow50Swings", {0, 9.5, 0}, {0, 0, 0}, 0, 49.9, 0, 0, Reaction::SwingLeft},
    ReactionCase{"LeftPitchAtMinus50Relaxes", {0, 9.5, 0}, {0, 0, 0}, -50, 0, 0, 0, Reaction::Relax},
    ReactionCase{"LeftIgnoresTheRightArm", {0, 9.5, 0}, {0, 0, 0}, 0, 0, -90, -90, Reaction::SwingLeft},
    ReactionCase{"RightRollAtMinus60Relaxes", {0, 5, 0}, {2.0, 0, 0}, 0, 0, 0, -60, Reaction::Relax},
    ReactionCase{"RightRollAtMinus50Relaxes", {0, 5, 0}, {2.0, 0, 0}, 0, 0, 0, -50, Reaction::Relax},
    ReactionCase{"RightPitchAtMinus50Relaxes", {0, 5, 0}, {2.0, 0, 0}, 0, 0, -50, 0, Reaction::Relax},
    ReactionCase{"RightIgnoresTheLeftArm", {0, 5, 0}, {2.0, 0, 0}, -90, 90, 0, 0, Reaction::SwingRight},
    ReactionCase{"UprightAndStill", {0, 0, 9.81}, {0, 0, 0}, 0, 0, 0, 0, Reaction::None}),
  [](::testing::TestParamInfo<ReactionCase> const &info) { return std::string(info.param.name); });

TEST_F(FallTest, NothingIsCommandedWhileTheReactionIsOff)
{
  // These readings would pick a left swing, so the untouched commands show that the flag alone
  // suppresses the reaction.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, 9.5, 0));
  body.setGyro(Eigen::Vector3d(2.0, 0, 0));
  agent.fallReactionEnabled = false;
  markCommands();
  agent.reactToFallWithArms();
  for (int j = 0; j < 22; ++j)
    EXPECT_EQ(untouched, jointVelocityCommand[j]) << j;
}

TEST_F(FallTest, LeftSwingReplacesTheBehavioursShoulderCommands)
{
  agent.fallReactionEnabled = true;
  // With a.y = -9.5 the sideways rule wins over the gyro's 2.0, which on its own would pick the
  // right arm.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, -9.5, 0));
  body.setGyro(Eigen::Vector3d(2.0, 0, 0));
  markCommands();
  agent.reactToFallWithArms();
  for (int j = 0; j < 22; ++j)
  {
    double const expected = j == Types::LARM1 ? -M_PI : j == Types::LARM2 ? M_PI : untouched;
    EXPECT_EQ(expected, jointVelocityCommand[j]) << j;
  }
}

TEST_F(FallTest, RightSwingByTheRollRate)
{
  agent.fallReactionEnabled = true;
  // 5 is not above 9, so the choice falls to the roll rate: 1.5 exceeds 1.3 and is positive, so
  // the right arm swings.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, 5, 0));
  body.setGyro(Eigen::Vector3d(1.5, 0, 0));
  markCommands();
  agent.reactToFallWithArms();
  for (int j = 0; j < 22; ++j)
  {
    double const expected = j == Types::RARM1 || j == Types::RARM2 ? -M_PI : untouched;
    EXPECT_EQ(expected, jointVelocityCommand[j]) << j;
  }
}

TEST_F(FallTest, RelaxDrivesAllFourShouldersToZeroWithGain330)
{
  agent.fallReactionEnabled = true;
  // The right arm is chosen by the rate 2.0, and RARM2 at -60 degrees is at or below -50, so the
  // reaction is Relax.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, -5, 0));
  body.setGyro(Eigen::Vector3d(2.0, 0, 0));
  body.setAngleDeg(Types::LARM1, 20);
  body.setAngleDeg(Types::LARM2, -10);
  body.setAngleDeg(Types::RARM1, 30);
  body.setAngleDeg(Types::RARM2, -60);
  markCommands();
  agent.reactToFallWithArms();
  // 20 degrees is 0.349 rad, so the command is -6.6 * 0.349 = -2.30 rad/s.
  EXPECT_NEAR(-6.6 * body.angle(Types::LARM1), jointVelocityCommand[Types::LARM1], 1e-12);
  EXPECT_NEAR(-6.6 * body.angle(Types::LARM2), jointVelocityCommand[Types::LARM2], 1e-12);
  EXPECT_NEAR(-6.6 * body.angle(Types::RARM1), jointVelocityCommand[Types::RARM1], 1e-12);
  // 6.6 * 60 degrees lies beyond the joint speed limit.
  EXPECT_EQ(AgentControl::maxJointVelocity, jointVelocityCommand[Types::RARM2]);
  for (int j = 0; j < 22; ++j)
  {
    if (j != Types::LARM1 && j != Types::LARM2 && j != Types::RARM1 && j != Types::RARM2)
    {
      EXPECT_EQ(untouched, jointVelocityCommand[j]) << j;
    }
  }
}

TEST_F(FallTest, RollRateAtTheThresholdCommandsNothing)
{
  agent.fallReactionEnabled = true;
  // Sideways 9.0 does not exceed 9, so only the roll rate could trigger a reaction.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(0, 9.0, 9.81));
  // Rates just inside the threshold, as the body model delivers them.
  for (double rate : {1.29999, -1.29999})
  {
    body.setGyro(Eigen::Vector3d(rate, 0, 0));
    // The assertion checks that the rate read back from the body stays within 1.3 before relying
    // on it.
    ASSERT_LE(std::fabs(agent.getGyro().x()), 1.3);
    markCommands();
    agent.reactToFallWithArms();
    for (int j = 0; j < 22; ++j)
      EXPECT_EQ(untouched, jointVelocityCommand[j]) << rate << " joint " << j;
  }
}

}  // namespace
