// Walk cycles: the measured leg angles go to the walking engine in degrees,
// its speeds come back as this cycle's leg commands in rad/s (with the server
// signs at the omnidirectional engine), and the arms swing by step count.

#include "recognition/ScriptedWorld.h"

#include "agent/AgentControl.h"
#include "motion/Motion.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using dovu::Types;

const double degToRad = 0.017453292519943295;
const double radToDeg = 57.29577951308232;
// The speed ceiling per joint in rad/s, the same value the kick tests use.
const double maxSpeed = 6.139544709740452;

/// Joints whose player sign is the opposite of the server's.
bool serverFlipped(int joint)
{
  // Seven leg joints change sign between player and server conventions; the other five leg joints
  // keep it.
  return joint == Types::LLEG1 || joint == Types::LLEG3 || joint == Types::LLEG4 || joint == Types::LLEG5 ||
         joint == Types::RLEG3 || joint == Types::RLEG4 || joint == Types::RLEG5;
}

class WalkCycleTest : public ::testing::Test
{
protected:
  scripted::ScriptedWorld world{2};
  Motion motion{"KRASP", "", "localhost", 3100, 2};

  void SetUp() override
  {
    WalkEngine &engine = motion.walkEngine;
    // The feet's height is derived from the engine's comHeight, so a change of comHeight moves
    // them with it.
    double const footZ = 0.05 - engine.comHeight - 0.083;
    engine.resetWithFeet(Eigen::Vector3d(-0.035, 0.055, footZ), Eigen::Vector3d(-0.035, -0.055, footZ));
  }

  /// The engine's joint targets of the cycle become the measured angles.
  void feedBack()
  {
    for (int k = 0; k < 6; ++k)
    {
      // The engine's leg arrays are read from index 1 to 6 and hold degrees; converted to radians,
      // they become the next cycle's measured angles, as if each joint reached its target.
      world.setJointAngle(Types::LLEG1 + k, motion.walkEngine.leftLeg[k + 1] * degToRad);
      world.setJointAngle(Types::RLEG1 + k, motion.walkEngine.rightLeg[k + 1] * degToRad);
    }
  }

  /// Runs go-false cycles until the engine stands still.
  void settle()
  {
    for (int c = 0; c < 100; ++c)
    {
      // walkCycle returns 0 once the engine stands still; feeding back even on that cycle keeps
      // the measured angles and the engine's targets in step.
      int const r = motion.walkCycle(false, 0, 0, 0);
      feedBack();
      if (r == 0)
        return;
    }
    FAIL() << "the engine did not come to a stop";
  }

  /// The twelve measured leg angles in degrees, player signs.
  void legAnglesDeg(double *angles) const
  {
    // Reads the twelve leg joints as LLEG1 onward, so the right leg's six follow the left's in the
    // Types numbering.
    for (int k = 0; k < 12; ++k)
      angles[k] = motion.getJointAngle(Types::LLEG1 + k) * radToDeg;
  }

  static double clampSpeed(double v) { return std::max(-maxSpeed, std::min(maxSpeed, v)); }
};

// ---- arm swing ----------------------------------------------------------------

struct SwingCase
{
  int steps;
  double leftPitch, rightPitch; ///< shoulder pitch targets, rad
};

// Names each instance after its step count in the test output.
void PrintTo(SwingCase const &c, std::ostream *os) { *os << "step count " << c.steps; }

class ArmSwing : public WalkCycleTest, public ::testing::WithParamInterface<SwingCase>
{
};

TEST_P(ArmSwing, ShouldersFollowTheStepCountRollsAndElbowsHold)
{
  SwingCase const c = GetParam();
  // Settles first, so the call below starts from a standing engine.
  settle();
  motion.walkEngine.stepCount = c.steps;
  // Measured arm angles near the targets, so no command reaches the clamp.
  struct Arm
  {
    int joint;
    double measured, target;
  };
  // Each arm command is 4 × (target − measured); for step count 1, LARM1 gives 4 × (2.0944 − 1.5)
  // ≈ 2.378 rad/s and LARM3 gives 4 × (−1.5708 + 1.5) ≈ −0.283, both below the ceiling.
  Arm const arms[] = {
    {Types::LARM1, 1.5, c.leftPitch},   {Types::RARM1, 1.5, c.rightPitch},
    {Types::LARM2, 0.0, 5 * degToRad},  {Types::RARM2, 0.0, -5 * degToRad},
    {Types::LARM3, -1.5, -90 * degToRad}, {Types::RARM3, 1.5, 90 * degToRad},
  };
  for (Arm const &a : arms)
    world.setJointAngle(a.joint, a.measured);
  // The elbow rolls are preset to values the walk would not write, to show that it leaves them
  // alone.
  jointVelocityCommand[Types::LARM4] = 0.7;
  jointVelocityCommand[Types::RARM4] = -0.7;

  EXPECT_EQ(0, motion.walkCycle(false, 0.1, 0, 0));
  EXPECT_EQ(c.steps, motion.walkEngine.getStepCount());
  for (Arm const &a : arms)
    EXPECT_NEAR(4 * (a.target - a.measured), jointVelocityCommand[a.joint], 1e-12) << "joint " << a.joint;
  // The elbow rolls are not the walk's.
  EXPECT_EQ(0.7, jointVelocityCommand[Types::LARM4]);
  EXPECT_EQ(-0.7, jointVelocityCommand[Types::RARM4]);
}

// Step count 0 holds both shoulders at 90 degrees; odd counts swing the left to 120 and the right
// to 60, and even non-zero counts the other way.
INSTANTIATE_TEST_SUITE_P(StepCounts, ArmSwing,
                         ::testing::Values(SwingCase{0, 90 * degToRad, 90 * degToRad},
                                           SwingCase{1, 120 * degToRad, 60 * degToRad},
                                           SwingCase{2, 60 * degToRad, 120 * degToRad},
                                           SwingCase{7, 120 * degToRad, 60 * degToRad},
                                           SwingCase{10, 60 * degToRad, 120 * degToRad}),
                         testsupport::PrintedName());

// ---- legs -----------------------------------------------------------------------

TEST_F(WalkCycleTest, AStandingEngineWithGoFalseCommandsEveryLegJointToRest)
{
  settle();
  // Presets all 22 commands to 1.0, so any joint the cycle writes shows as a change.
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, 1.0);
  EXPECT_EQ(0, motion.walkCycle(false, 0.1, 0.02, 0.3));
  for (int j = Types::LLEG1; j <= Types::RLEG6; ++j)
    EXPECT_EQ(0.0, jointVelocityCommand[j]) << "joint " << j;
  // The arms are still commanded (toward their targets, away from the preset 1.0).
  EXPECT_NE(1.0, jointVelocityCommand[Types::LARM1]);
  EXPECT_NE(1.0, jointVelocityCommand[Types::RARM3]);
  // The head is not part of the walk and keeps its preset.
  EXPECT_EQ(1.0, jointVelocityCommand[Types::HEAD1]);
}

TEST_F(WalkCycleTest, EachCycleCommandsTheEngineSpeedsInRadiansPerSecond)
{
  // Distinct measured angles, so a joint mixed up with another shows.
  for (int k = 0; k < 12; ++k)
    world.setJointAngle(Types::LLEG1 + k, 0.02 * (k + 1) * (k % 2 == 0 ? 1 : -1));
  // Counts the leg commands that hit the ceiling across the run, reported as a test property
  // rather than asserted.
  int clamped = 0;
  for (int c = 0; c < 60; ++c)
  {
    // A copy of the engine, fed the same measured angles in degrees, gives the speeds the agent
    // should send this cycle.
    WalkEngine twin = motion.walkEngine;
    double angles[12], speeds[12] = {};
    legAnglesDeg(angles);
    ASSERT_EQ(1, twin.update(angles, speeds, 0.06, 0.01, 0.1, true));
    ASSERT_EQ(1, motion.walkCycle(true, 0.06, 0.01, 0.1)) << "cycle " << c;
    for (int k = 0; k < 12; ++k)
    {
      // Each speed is converted to rad/s and clamped; for example, 400 deg/s becomes 6.981 and is
      // sent as 6.1395.
      ASSERT_EQ(clampSpeed(speeds[k] * degToRad), jointVelocityCommand[Types::LLEG1 + k])
        << "cycle " << c << " joint " << Types::LLEG1 + k;
      clamped += std::fabs(speeds[k] * degToRad) > maxSpeed;
    }
    EXPECT_EQ(twin.getStepCount(), motion.walkEngine.getStepCount());
    feedBack();
  }
  // More than one step proves the run actually walked.
  EXPECT_GT(motion.walkEngine.getStepCount(), 1);
  RecordProperty("clampedLegCommands", clamped);
}

TEST_F(WalkCycleTest, GoFalseInTheMiddleOfAStepWalksToTheEndOfItsPhaseFirst)
{
  for (int c = 0; c < 17; ++c) // past the 0.2 s stand, into a step
  {
    ASSERT_EQ(1, motion.walkCycle(true, 0.08, 0, 0));
    feedBack();
  }
  // The engine must be mid-walk, not in state -2, before go turns false.
  ASSERT_NE(-2, motion.walkEngine.state);
  int walking = 0;
  int result = 1;
  // Counts the go-false cycles that still returned 1, capped at 100 so that an engine that never
  // stops still ends the loop.
  while (result == 1 && walking < 100)
  {
    WalkEngine const before = motion.walkEngine;
    result = motion.walkCycle(false, 0.08, 0, 0);
    feedBack();
    if (result == 0)
    {
      // A stop may come only from states 1, 4 or -2, and only once walkTime has passed
      // phaseEndTime, so the step in progress is finished first.
      EXPECT_TRUE(before.state == 1 || before.state == 4 || before.state == -2) << before.state;
      EXPECT_GT(before.walkTime, before.phaseEndTime);
    }
    else
    {
      ++walking;
    }
  }
  EXPECT_EQ(0, result);
  EXPECT_GT(walking, 0);
  // Once stopped, every leg joint is commanded to rest.
  for (int j = Types::LLEG1; j <= Types::RLEG6; ++j)
    EXPECT_EQ(0.0, jointVelocityCommand[j]);
  // Stopped, it stays stopped.
  EXPECT_EQ(0, motion.walkCycle(false, 0.08, 0, 0));
}

// ---- the omnidirectional gait -------------------------------------------------------

TEST_F(WalkCycleTest, TheOmnidirectionalEngineWorksInServerSigns)
{
  // Switches the engine to the omnidirectional gait before any cycle.
  motion.walkEngine.resetForOmniWalk();
  for (int k = 0; k < 12; ++k)
    world.setJointAngle(Types::LLEG1 + k, 0.1);
  WalkEngine twin = motion.walkEngine;
  double angles[12], speeds[12] = {};
  for (int k = 0; k < 12; ++k)
    angles[k] = serverFlipped(Types::LLEG1 + k) ? -0.1 * radToDeg : 0.1 * radToDeg;
  ASSERT_EQ(1, twin.updateOmni(angles, speeds, true, 0.04, 0.1, 0.05, 1.0));

  ASSERT_EQ(1, motion.omniWalkCycle(true, 0.04, 0.1, 0.05, 1.0));
  for (int k = 0; k < 6; ++k)
  {
    // The agent feeds the engine the same server-sign degrees, checked through the engine's
    // measured arrays.
    EXPECT_NEAR(angles[k], motion.walkEngine.leftLegMeasured[k + 1], 1e-12) << k;
    EXPECT_NEAR(angles[k + 6], motion.walkEngine.rightLegMeasured[k + 1], 1e-12) << k;
  }
  // LLEG1, LLEG3-5 and RLEG3-5 arrive negative, the other five positive.
  EXPECT_LT(motion.walkEngine.leftLegMeasured[1], 0);
  EXPECT_GT(motion.walkEngine.leftLegMeasured[2], 0);
  EXPECT_GT(motion.walkEngine.rightLegMeasured[1], 0);
  EXPECT_LT(motion.walkEngine.rightLegMeasured[4], 0);
  EXPECT_GT(motion.walkEngine.rightLegMeasured[6], 0);
  for (int k = 0; k < 12; ++k)
  {
    int const joint = Types::LLEG1 + k;
    // Speeds come back in server signs and are flipped again before conversion and clamping.
    double const player = serverFlipped(joint) ? -speeds[k] : speeds[k];
    EXPECT_EQ(clampSpeed(player * degToRad), jointVelocityCommand[joint]) << "joint " << joint;
  }
}

TEST_F(WalkCycleTest, FastOmniWalkSetsTheSecondGaitAndWalksAtSpeedFactorOne)
{
  motion.walkEngine.resetForOmniWalk();
  // These gait values differ from the fast gait's, so its overwrite on the first cycle shows.
  motion.walkEngine.stepPeriod = 0.3;
  motion.walkEngine.stepHeight = 0.02;
  motion.walkEngine.doubleSupportTime = 0.1;
  motion.walkEngine.doubleSupportEnabled = true;
  motion.walkEngine.setComHeight(0.25);
  for (int c = 0; c < 80; ++c)
  {
    WalkEngine twin = motion.walkEngine;
    // The twin applies the second gait's parameters itself: step period 0.16, COM height 0.226, no
    // double support and step height 0.045.
    twin.setStepPeriod(0.16);
    twin.setComHeight(0.226);
    twin.setDoubleSupportTime(0.02);
    twin.setDoubleSupportEnabled(false);
    twin.setStepHeight(0.045);
    double angles[12], speeds[12] = {};
    legAnglesDeg(angles);
    for (int k = 0; k < 12; ++k)
      if (serverFlipped(Types::LLEG1 + k))
        angles[k] = -angles[k];
    // Walks for 50 cycles, then runs 30 cycles of go false.
    bool const go = c < 50;
    // With go false, the first two motion arguments reach the engine as 0 while the third stays
    // 0.2, and the speed factor is 1.0 on both paths.
    int const expected = twin.updateOmni(angles, speeds, go, go ? 0.05 : 0, go ? 0.3 : 0, 0.2, 1.0);
    ASSERT_EQ(expected, motion.fastOmniWalk(go, 0.05, 0.3, 0.2)) << "cycle " << c;
    for (int k = 0; k < 12; ++k)
    {
      int const joint = Types::LLEG1 + k;
      double const player = serverFlipped(joint) ? -speeds[k] : speeds[k];
      ASSERT_EQ(clampSpeed(player * degToRad), jointVelocityCommand[joint]) << "cycle " << c << " joint " << joint;
    }
    if (c == 0)
    {
      EXPECT_EQ(0.16, motion.walkEngine.stepPeriod);
      EXPECT_EQ(0.226, motion.walkEngine.comHeight);
      EXPECT_EQ(0.045, motion.walkEngine.stepHeight);
      EXPECT_EQ(0.02, motion.walkEngine.doubleSupportTime);
      EXPECT_FALSE(motion.walkEngine.doubleSupportEnabled);
    }
    feedBack();
  }
  // Thirty cycles of go false bring the engine to a stop.
  EXPECT_EQ(0, motion.fastOmniWalk(false, 0.05, 0.3, 0.2));
}

TEST_F(WalkCycleTest, FastOmniWalkFullPassesItsArgumentsUnchanged)
{
  motion.walkEngine.resetForOmniWalk();
  // Two twins start from the same state: one at speed factor 0.5, as the agent is asked, and one
  // at 1.0 to show that the factor matters.
  WalkEngine atHalf = motion.walkEngine;
  WalkEngine atOne = motion.walkEngine;
  int differing = 0;
  for (int c = 0; c < 60; ++c)
  {
    double angles[12], speedsHalf[12] = {}, speedsOne[12] = {};
    legAnglesDeg(angles);
    for (int k = 0; k < 12; ++k)
      if (serverFlipped(Types::LLEG1 + k))
        angles[k] = -angles[k];
    // Both twins get the second gait's parameters each cycle before updating, matching what the
    // agent is expected to set.
    for (WalkEngine *twin : {&atHalf, &atOne})
    {
      twin->setStepPeriod(0.16);
      twin->setComHeight(0.226);
      twin->setDoubleSupportTime(0.02);
      twin->setDoubleSupportEnabled(false);
      twin->setStepHeight(0.045);
    }
    atHalf.updateOmni(angles, speedsHalf, true, 0.05, 0.3, 0.2, 0.5);
    atOne.updateOmni(angles, speedsOne, true, 0.05, 0.3, 0.2, 1.0);
    ASSERT_EQ(1, motion.fastOmniWalkFull(true, 0.05, 0.3, 0.2, 0.5));
    for (int k = 0; k < 12; ++k)
    {
      int const joint = Types::LLEG1 + k;
      double const player = serverFlipped(joint) ? -speedsHalf[k] : speedsHalf[k];
      ASSERT_EQ(clampSpeed(player * degToRad), jointVelocityCommand[joint]) << "cycle " << c << " joint " << joint;
      // Counts the joint speeds that the two factors set apart.
      differing += speedsHalf[k] != speedsOne[k];
    }
    feedBack();
  }
  // The speed factor shows in the steps, so a factor lost on the way would show above.
  EXPECT_GT(differing, 0);
}

} // namespace
