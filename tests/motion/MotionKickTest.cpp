// The kick sequences on the agent itself: the table's commands reach this
// cycle's joint commands through the agent's control laws and limits.

#include "MotionAgentTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dovu::Types;

// Joint speed ceiling in rad/s, about 351.77 degrees per second; 400 deg/s is 6.981 rad/s and so
// lands on it.
constexpr double limit = 6.139544709740452;

class MotionKickTest : public MotionAgentTest
{
protected:
  /// Puts a sequence's memory in a state, with its previous call one cycle ago.
  void inState(KickMemory &memory, int state, int mode = 0)
  {
    memory.state = state;
    memory.mode = mode;
    memory.lastTime = agent->getTime();
  }
};

TEST_F(MotionKickTest, ImpulsesOf400DegreesPerSecondAreSentAtTheJointLimit)
{
  inState(agent->kickMemories.strongKickLeft, 10);
  EXPECT_FALSE(agent->strongKickLeft());
  EXPECT_EQ(11, agent->kickMemories.strongKickLeft.state);
  // RLEG3 and LLEG1 clip to +limit and RLEG5 to -limit, so the sign of each impulse survives the
  // clamp.
  EXPECT_EQ(limit, jointVelocityCommand[Types::RLEG3]);
  EXPECT_EQ(-limit, jointVelocityCommand[Types::RLEG5]);
  EXPECT_EQ(limit, jointVelocityCommand[Types::LLEG1]);
  EXPECT_EQ(0.0, jointVelocityCommand[Types::LLEG5]);
  EXPECT_EQ(0.0, jointVelocityCommand[Types::RLEG1]) << "not commanded in state 10";
}

TEST_F(MotionKickTest, AThirdOfTheLimitPassesUnchanged)
{
  inState(agent->kickMemories.kickRight, 19);
  EXPECT_FALSE(agent->kickRight());
  // State 19 of kickRight moves on to 99 after one call.
  EXPECT_EQ(99, agent->kickMemories.kickRight.state);
  // -2.0465149032468175 is -limit / 3, inside the ceiling, so the clamp passes it as sent.
  for (int joint : {Types::RLEG3, Types::RLEG4, Types::RLEG5})
    EXPECT_EQ(-2.0465149032468175, jointVelocityCommand[joint]);
}

TEST_F(MotionKickTest, FootTargetStatesDriveTheLegsAndTheArm)
{
  inState(agent->kickMemories.frontKickAimLeft, 1);
  agent->frontKickAimLeft();
  // The arm follows a proportional law of gain 8 toward its target, clipped to ±limit; with the
  // joint at 0 the command would be 8 × -0.2456 ≈ -1.965 rad/s.
  double const expected = 8.0 * (-0.2455817883896181 - agent->getJointAngle(Types::RARM2));
  EXPECT_DOUBLE_EQ(std::fmax(-limit, std::fmin(limit, expected)), jointVelocityCommand[Types::RARM2]);
  // At least one leg joint must move, and none may be non-finite or exceed the ceiling.
  int moving = 0;
  for (int joint = Types::LLEG1; joint <= Types::RLEG6; ++joint)
  {
    EXPECT_TRUE(std::isfinite(jointVelocityCommand[joint]));
    EXPECT_LE(std::fabs(jointVelocityCommand[joint]), limit);
    moving += jointVelocityCommand[joint] != 0.0;
  }
  EXPECT_GT(moving, 0);
}

TEST_F(MotionKickTest, TheStrongKickApproachesItsAnkleTargets)
{
  inState(agent->kickMemories.strongKickRight, 1, 2);
  agent->strongKickRight();
  EXPECT_EQ(2, agent->kickMemories.strongKickRight.mode);
  LegAngles solved{};
  // Solves the same ankle target outside the sequence; the solver's angles are in degrees, as the
  // conversion below shows.
  agent->solveRightLegIK(solved, Eigen::Vector3d(-0.005, -0.11, -0.3), 0);
  double const e = solved[3] - agent->getJointAngle(Types::RLEG3);
  // Largest step per cycle in degrees: limit × 57.2958 × 0.00030558 ≈ 0.1075. The step is a tenth
  // of the error, so an error of 0.5 gives 0.05 and a command of 0.05 × 0.01745 / 0.00030558 ≈
  // 2.856 rad/s.
  double const most = limit * 57.29577951308232 * 0.00030558;
  double const step = std::fmax(-most, std::fmin(most, 0.1 * e));
  EXPECT_NEAR(step * 0.017453292519943295 / 0.00030558, jointVelocityCommand[Types::RLEG3], 1e-9);
}

TEST_F(MotionKickTest, TheStrongKicksEndThroughTheInitialPose)
{
  // The body stands with every joint at 0, away from the initial pose: the pose
  // state commands it and holds.
  inState(agent->kickMemories.strongKickLeft, 19);
  EXPECT_FALSE(agent->strongKickLeft());
  // The state stays at 19 while the pose has not been reached.
  EXPECT_EQ(19, agent->kickMemories.strongKickLeft.state);
  int commanded = 0;
  for (double v : jointVelocityCommand)
    commanded += v != 0.0;
  EXPECT_GT(commanded, 0);
}

TEST_F(MotionKickTest, ACustomStateWalksThroughTheAgentsWalkCycle)
{
  KickSequence s;
  s.rows = {kickCustom(0, [](KickContext &c) {
    // State 1 is set only once the agent's walk cycle reports 0.
    if (c.body.walkCycle(false, 0, 0, 0) == 0)
      c.memory.state = 1;
  })};
  KickMemory memory;
  memory.lastTime = agent->getTime();
  EXPECT_FALSE(agent->runKickSequence(s, memory));
  // The walk cycle's arm swing: shoulder pitches toward 90 degrees from 0.
  EXPECT_GT(jointVelocityCommand[Types::LARM1], 0.0);
  EXPECT_GT(jointVelocityCommand[Types::RARM1], 0.0);
  // Up to 50 more cycles for the walk to return 0.
  for (int cycle = 0; cycle < 50 && memory.state == 0; ++cycle)
    agent->runKickSequence(s, memory);
  EXPECT_EQ(1, memory.state) << "the walk came to a stand";
}

}  // namespace
