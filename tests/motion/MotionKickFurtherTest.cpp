// The further kick sequences on the agent itself: each method runs its own
// table with its own memory, and the commands reach this cycle's joint
// commands through the agent's control laws.

#include "MotionAgentTest.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using dovu::Types;

class MotionKickFurtherTest : public MotionAgentTest
{
protected:
  void TearDown() override
  {
    // Puts std::cout back to its default of six significant digits before the base teardown, so a
    // precision changed during a test does not carry into the next one.
    std::cout.precision(6);
    MotionAgentTest::TearDown();
  }
};

using Method = bool (Motion::*)();
using Memory = KickMemory Motion::FurtherKickMemories::*;

// Ties a sequence method to its own field in FurtherKickMemories through pointers to members, so
// one loop can call any sequence and read any memory.
struct Wiring
{
  char const *name;
  Method method;
  Memory memory;
};

}  // namespace

TEST_F(MotionKickFurtherTest, EachMethodRunsWithItsOwnMemory)
{
  using F = Motion::FurtherKickMemories;
  Wiring const wiring[] = {
    {"footPlacementTest", &Motion::footPlacementTest, &F::footPlacementTest},
    {"forwardKick", &Motion::forwardKick, &F::forwardKick},
    {"forwardKickMirror", &Motion::forwardKickMirror, &F::forwardKickMirror},
    {"stepKickA", &Motion::stepKickA, &F::stepKickA},
    {"stepKickB", &Motion::stepKickB, &F::stepKickB},
    {"strongKickTestA", &Motion::strongKickTestA, &F::strongKickTestA},
    {"strongKickTestB", &Motion::strongKickTestB, &F::strongKickTestB},
    {"strongKickTestC", &Motion::strongKickTestC, &F::strongKickTestC},
    {"kickSequenceTest", &Motion::kickSequenceTest, &F::kickSequenceTest},
    {"altKickA", &Motion::altKickA, &F::altKickA},
    {"altKickB", &Motion::altKickB, &F::altKickB},
    {"kickVariantA", &Motion::kickVariantA, &F::kickVariantA},
    {"kickVariantB", &Motion::kickVariantB, &F::kickVariantB},
    {"kneeKick", &Motion::kneeKick, &F::kneeKick},
    {"kickSequencePrintTest", &Motion::kickSequencePrintTest, &F::kickSequencePrintTest},
    {"ikKickA", &Motion::ikKickA, &F::ikKickA},
    {"ikKickB", &Motion::ikKickB, &F::ikKickB},
  };
  for (Wiring const &w : wiring)
  {
    SCOPED_TRACE(w.name);
    // Marks every memory with lastTime -5 before each call, so a write to any memory other than
    // the called one's shows as a value other than -5.
    for (Wiring const &other : wiring)
      (agent->furtherKickMemories.*other.memory).lastTime = -5;
    // Captured only to keep printing sequences quiet; the text is read back and dropped.
    testing::internal::CaptureStdout();
    EXPECT_FALSE((agent.get()->*w.method)());
    testing::internal::GetCapturedStdout();
    // The called method's memory takes the agent's clock as lastTime, while the sixteen others
    // keep the -5 mark.
    for (Wiring const &other : wiring)
      EXPECT_EQ(&other == &w ? double(agent->getTime()) : -5.0, (agent->furtherKickMemories.*other.memory).lastTime)
        << other.name;
  }
}

TEST_F(MotionKickFurtherTest, StartingStatesAndModes)
{
  // strongKickTestB and strongKickTestC start at state -1 and the others checked here at 0; the
  // strongKickTest A and B modes start at 1 and ikKickB's at 0.
  Motion::FurtherKickMemories const &m = agent->furtherKickMemories;
  EXPECT_EQ(0, m.strongKickTestA.state);
  EXPECT_EQ(1, m.strongKickTestA.mode);
  EXPECT_EQ(-1, m.strongKickTestB.state);
  EXPECT_EQ(1, m.strongKickTestB.mode);
  EXPECT_EQ(-1, m.strongKickTestC.state);
  EXPECT_EQ(0, m.stepKickA.state);
  EXPECT_EQ(0, m.ikKickA.state);
  EXPECT_EQ(0, m.ikKickB.mode);
}

TEST_F(MotionKickFurtherTest, ScaledVelocitiesPassWithoutTheLimit)
{
  KickMemory &m = agent->furtherKickMemories.strongKickTestA;
  m.state = 10;
  m.mode = 0;
  // lastTime is set to the agent's clock, the value the first test shows each call leaves behind.
  m.lastTime = agent->getTime();
  testing::internal::CaptureStdout();
  agent->strongKickTestA();
  // The captured line matches the state set above, so state 10 is the one that ran.
  EXPECT_EQ("10\n", testing::internal::GetCapturedStdout());
  // 400 degrees per second, above the limit of 351.77.
  EXPECT_NEAR(400 * 0.017453292519943295, jointVelocityCommand[Types::LLEG1], 1e-12);
  // Example: 400 × 0.0174533 ≈ 6.981 rad/s, above 6.1395, yet it is sent unchanged, with the sign
  // kept for RLEG5.
  EXPECT_NEAR(-400 * 0.017453292519943295, jointVelocityCommand[Types::RLEG5], 1e-12);
  EXPECT_EQ(0.0, jointVelocityCommand[Types::LLEG5]);

  // The same speeds through setJointVelocity are limited.
  KickMemory &k = agent->furtherKickMemories.kneeKick;
  // In state 3 kneeKick drives LARM1, which comes out at exactly the 6.139544709740452 rad/s
  // ceiling.
  k.state = 3;
  k.lastTime = agent->getTime();
  agent->kneeKick();
  EXPECT_EQ(6.139544709740452, jointVelocityCommand[Types::LARM1]);
}
