// The further kick sequences kickSequenceTest, altKickA/B, kickVariantA/B,
// kneeKick and kickSequencePrintTest: states against values typed from their
// tables, and scripted runs on a body that follows perfectly.

#include "FurtherKickBody.h"

#include "motion/KickTablesFurther.h"

#include <string>

using namespace furtherkick;
namespace T = KickTablesFurther;

// ---- kickSequenceTest -------------------------------------------------------------------

TEST_F(FurtherKickTest, KickSequenceTestAimsAtTheCapturedBall)
{
  // Checks kickSequenceTest, altKickA/B, kickVariantA/B, kneeKick and kickSequencePrintTest in the
  // same way as the other kick tests. A KickMemory is put in a chosen state and mode, the body is
  // placed and angled, and one call is compared with the state, targets, rotations, solves and
  // commands typed from the tables. Setting lastTime to body.now stops a call from restarting,
  // while moving body.now forward by 0.15 or 0.2 s forces a restart. Whole runs go through
  // runToFinish with a cycle limit, and sequences whose last state has no way out are shown either
  // never to finish or to hold still.
  KickSequence const &s = T::kickSequenceTest();
  KickMemory m(0);
  body.ballPosition = V(0.4, 0.1, 0);
  call(s, m);  // the first call takes the ball
  expectVector(V(0.4, 0.1, 0), m.ball);

  // The ball moves before state 0 is met; reaching it copies the ball at that moment, (0.3, 0.05).
  body.ballPosition = V(0.3, 0.05, 0);
  body.place(s, V(-0.005, 0.14, -0.35), V(-0.005, 0, -0.35));
  call(s, m);
  EXPECT_EQ(1, m.state);
  expectVector(V(0.3, 0.05, 0), m.ball);  // captured when state 0 was reached

  // The live ball is now far off, yet the left x target is taken from the captured ball: 0.3 -
  // 0.1225 = 0.1775.
  body.ballPosition = V(0.5, 0.5, 0);
  call(s, m);
  expectVector(V(0.3 - 0.1225, 0.05, -0.3), m.left);
  expectVector(V(-0.005, 0, -0.36), m.right);
  expectCommand(Types::LLEG1, 't', 0.3 - 0.1225, 200);
}

TEST_F(FurtherKickTest, KickSequenceTestSwingStates)
{
  KickSequence const &s = T::kickSequenceTest();
  KickMemory m(2);
  m.lastTime = body.now;
  // With the knee at 0.3, state 2 holds and sends only three targets at gain 200.
  body.angles[Types::RLEG4] = 0.3;
  call(s, m);
  EXPECT_EQ(2, m.state);
  EXPECT_EQ(3u, body.commands.size());  // no drive
  expectCommand(Types::LLEG5, 't', -0.2617993877991494, 200);
  expectCommand(Types::RLEG4, 't', 0.17453292519943295, 200);
  expectCommand(Types::RLEG5, 't', -0.17453292519943295, 200);
  // The lower reading of 0.2094 lets it advance to 3.
  body.angles[Types::RLEG4] = 0.20943951023931956;
  call(s, m);
  EXPECT_EQ(3, m.state);

  // State 3 holds while LLEG3 reads -0.1, sending two targets along with velocities that stop the
  // right leg and move the left.
  body.angles[Types::LLEG3] = -0.1;
  body.angles[Types::RLEG4] = 0.6;
  call(s, m);
  EXPECT_EQ(3, m.state);
  expectCommand(Types::RLEG5, 't', -1.7453292519943295, 200);
  expectCommand(Types::LLEG5, 't', 0.08726646259971647, 200);
  expectCommand(Types::RLEG3, 'v', 0);
  expectCommand(Types::RLEG4, 'v', 0);
  expectCommand(Types::LLEG1, 'v', -M);
  expectCommand(Types::LLEG4, 'v', -M);

  // At -1.23 the LLEG3 reading ends state 3: the left leg stops and RLEG3 gets a velocity.
  body.angles[Types::LLEG3] = -1.23;
  body.angles[Types::RLEG4] = 0.5;
  call(s, m);
  EXPECT_EQ(4, m.state);
  expectCommand(Types::LLEG1, 'v', 0);
  expectCommand(Types::LLEG3, 'v', 0);
  expectCommand(Types::LLEG4, 'v', 0);
  expectCommand(Types::RLEG3, 'v', M);
}

TEST_F(FurtherKickTest, KickSequenceTestRunsToItsFinish)
{
  KickSequence const &s = T::kickSequenceTest();
  KickMemory m(0);
  bool finished = false;
  // At most 100 cycles; states 0 through 5, finishing back in 0 with nothing commanded.
  std::vector<int> const states = runToFinish(s, m, 100, finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(range(0, 5), states);
  EXPECT_EQ(0, m.state);
  EXPECT_TRUE(body.commands.empty());
}

// ---- altKickA, altKickB ----------------------------------------------------------------------

TEST_F(FurtherKickTest, AltKickStopsTheWalkAndTakesTheAnklesFirst)
{
  KickSequence const &s = T::altKickA();
  KickMemory m(0);
  // Walk results 1 then 0. The first call only stops the walk, stays at -1, and records the
  // measured ankles as targets and start points.
  body.walkResults = {1, 0};
  body.place(s, V(-0.03, 0.05, -0.29), V(-0.03, -0.05, -0.29));
  call(s, m);
  EXPECT_EQ(-1, m.state);
  EXPECT_TRUE(body.commands.empty());  // only the walk
  expectVector(V(-0.03, 0.05, -0.29), m.left);
  expectVector(V(-0.03, -0.05, -0.29), m.rightStart);
  call(s, m);
  EXPECT_EQ(0, m.state);

  // Slightly off the stance values, state 0 still passes. It records the measured left foot as
  // leftStart and sends the right z, -0.3009, as an 'a' command.
  body.place(s, V(-0.03499, 0.0555, -0.3), V(-0.035, -0.055, -0.3009));
  call(s, m);
  EXPECT_EQ(1, m.state);
  expectVector(V(-0.03499, 0.0555, -0.3), m.leftStart);
  expectVector(V(-0.035, -0.055, -0.3009), m.right);
  expectCommand(Types::RLEG3, 'a', -0.3009);
}

TEST_F(FurtherKickTest, AltKickAWindowStates)
{
  KickSequence const &s = T::altKickA();
  KickMemory m(3);
  m.lastTime = body.now;
  m.started = true;
  m.right = V(-0.03, 0.08, -0.25);  // outside the window
  body.ballPosition = V(0.2, 0.18, 0);
  body.place(s, V(-0.08, 0, -0.3), V(-0.03, 0.07, -0.25));
  call(s, m);
  EXPECT_EQ(4, m.state);  // reached in the same cycle: 4 replaces 6
  // The right x target is the ball's x less 0.025: 0.2 - 0.025 = 0.175.
  EXPECT_DOUBLE_EQ(0.2 - 0.025, m.right.x());

  m.state = 3;
  // Measured at right y 0, the foot is not at its target, so only the window's 6 remains.
  body.place(s, V(-0.08, 0, -0.3), V(-0.03, 0.0, -0.25));
  call(s, m);
  EXPECT_EQ(6, m.state);

  m.state = 4;
  // In state 4, a right x target of 0.15 leads to 6, and so does a ball at the origin with a
  // target x of 0.1.
  m.right = V(0.15, 0, -0.25);
  call(s, m);
  EXPECT_EQ(6, m.state);

  m.state = 4;
  m.right = V(0.1, 0, -0.25);
  body.ballPosition = V(0, 0, 0);
  call(s, m);
  EXPECT_EQ(6, m.state);

  // State 2 aims the right foot beside the ball.
  m.state = 2;
  m.right = V(-0.03, -0.11, -0.25);
  // A ball y of 0.03 gives the right y target 0.03 - 0.1 = -0.07.
  body.ballPosition = V(0.2, 0.03, 0);
  body.place(s, V(-0.08, 0, -0.3), V(-0.03, -0.11, -0.254));
  call(s, m);
  EXPECT_EQ(3, m.state);
  EXPECT_DOUBLE_EQ(0.03 - 0.1, m.right.y());
}

TEST_F(FurtherKickTest, AltKickHipRollStates)
{
  KickSequence const &a = T::altKickA();
  KickMemory m(5);
  m.lastTime = body.now;
  m.started = true;
  // At 0.05 rad state 5 holds with three step commands. RLEG2's is 350 × 0.00030558 = 0.106953 and
  // the other two are 50 × 0.00030558 = 0.015279.
  body.angles[Types::RLEG2] = 0.05;
  call(a, m);
  EXPECT_EQ(5, m.state);
  EXPECT_EQ(3u, body.commands.size());
  expectCommand(Types::RLEG1, 's', 0.015279000000000001);
  expectCommand(Types::RLEG6, 's', 0.015279000000000001);
  EXPECT_EQ(0.10695299999999999, body.at(Types::RLEG2).value);
  // 0.0524 rad moves it to 6 and stops RLEG2.
  body.angles[Types::RLEG2] = 0.0524;
  call(a, m);
  EXPECT_EQ(6, m.state);
  expectCommand(Types::RLEG2, 's', 0);

  KickSequence const &b = T::altKickB();
  KickMemory n(5);
  n.lastTime = body.now;
  n.started = true;
  // altKickB does the same on the left leg, with the LLEG6 and LLEG2 signs reversed.
  body.angles[Types::LLEG2] = -0.05;
  call(b, n);
  EXPECT_EQ(5, n.state);
  expectCommand(Types::LLEG1, 's', 0.015279000000000001);
  expectCommand(Types::LLEG6, 's', -0.015279000000000001);
  EXPECT_EQ(-0.10695299999999999, body.at(Types::LLEG2).value);
  body.angles[Types::LLEG2] = -0.0524;
  call(b, n);
  EXPECT_EQ(6, n.state);
}

TEST_F(FurtherKickTest, AltKickReturnStatesNeedOneCoordinate)
{
  KickSequence const &s = T::altKickA();
  KickMemory m(6);
  m.lastTime = body.now;
  m.started = true;
  m.rightStart = V(-0.035, -0.055, -0.3);
  m.right = V(0.1, 0.02, -0.25);
  body.place(s, V(-0.08, 0, -0.3), V(-0.0355, 0.03, -0.25));  // x there, y not
  // Reaching x alone is enough. The right target goes back to rightStart's x and y but keeps z at
  // -0.25.
  call(s, m);
  EXPECT_EQ(7, m.state);
  expectVector(V(-0.035, -0.055, -0.25), m.right);

  KickSequence const &b = T::altKickB();
  KickMemory n(1);
  n.lastTime = body.now;
  n.started = true;
  n.left = V(-0.035, 0.055, -0.3);
  n.right = V(-0.035, -0.055, -0.3);
  // In altKickB's state 1 the right foot at y 0.004 passes and its y target becomes 0. The left
  // target moves to y 0.11 and rises by 0.05 to z -0.25.
  body.place(b, V(-0.035, 0.055, -0.3), V(-0.08, 0.004, -0.3));
  call(b, n);
  EXPECT_EQ(2, n.state);
  expectVector(V(-0.08, 0, -0.3), n.right);
  expectVector(V(-0.035, 0.11, -0.3 + 0.05), n.left);
}

TEST_F(FurtherKickTest, AltKicksRunToTheirFinish)
{
  for (bool leftKicks : {false, true})
  {
    SCOPED_TRACE(leftKicks);
    KickSequence const &s = leftKicks ? T::altKickB() : T::altKickA();
    KickMemory m(0);
    // The ball is on the kicking side at x 0.12; the run visits states -1 through 9, and each foot
    // ends at its start.
    body.ballPosition = V(0.12, leftKicks ? 0.02 : -0.02, 0);
    bool finished = false;
    std::vector<int> const states = runToFinish(s, m, 200, finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(range(-1, 9), states);
    EXPECT_EQ(-1, m.state);
    expectVector(V(-0.03499, 0.055, -0.3), m.leftStart);
    expectVector(m.rightStart, m.right);
    expectVector(m.leftStart, m.left);
  }
}

// ---- kickVariantA ------------------------------------------------------------------------------

TEST_F(FurtherKickTest, KickVariantARotationsAndImpulses)
{
  KickSequence const &s = T::kickVariantA();
  KickMemory m(1);
  m.lastTime = body.now;
  call(s, m);
  ASSERT_EQ(2u, body.solves.size());
  expectVector(V(0, 0, 0.5235987755982988), body.solves[0].rotation);  // the left foot's
  expectVector(V(-0.005, 0.11, -0.34), body.solves[0].target);
  // The left leg's last joint gets the rotation's third component, 0.5236, at gain 200.
  expectCommand(Types::LLEG6, 't', 0.5235987755982988, 200);

  // State 7 sets both rotations and moves the right target to (0.07, -0.05, -0.3).
  m.state = 7;
  call(s, m);
  expectVector(V(0, -0.3490658503988659, 0.5235987755982988), m.leftRotation);
  expectVector(V(0, 0.4363323129985824, 0), m.rightRotation);
  expectVector(V(0.07, -0.05, -0.3), m.right);

  // State 9 sends ten velocity commands on arms and legs, then moves on.
  m.state = 9;
  call(s, m);
  EXPECT_EQ(10, m.state);
  EXPECT_EQ(10u, body.commands.size());
  expectCommand(Types::LARM1, 'v', M);
  expectCommand(Types::RARM1, 'v', M);
  expectCommand(Types::LLEG1, 'v', -M);
  expectCommand(Types::LLEG3, 'v', M);
  expectCommand(Types::LLEG4, 'v', M);
  expectCommand(Types::LLEG5, 'v', -M);
  expectCommand(Types::RLEG1, 'v', -M);
  expectCommand(Types::RLEG5, 'v', -M);

  // State 12 clears both rotations.
  m.state = 12;
  call(s, m);
  EXPECT_EQ(V::Zero(), m.leftRotation);
  EXPECT_EQ(V::Zero(), m.rightRotation);
}

TEST_F(FurtherKickTest, KickVariantARestartZeroesTheRotations)
{
  KickSequence const &s = T::kickVariantA();
  KickMemory m(5);
  m.leftRotation = V(0, 0, 0.5);
  m.rightRotation = V(0, 0.4, 0);
  // A 0.2 s gap restarts the sequence at 0 and zeroes the rotations set before.
  m.lastTime = body.now - 0.2;
  call(s, m);
  EXPECT_EQ(0, m.state);
  EXPECT_EQ(V::Zero(), m.leftRotation);
  EXPECT_EQ(V::Zero(), m.rightRotation);
}

TEST_F(FurtherKickTest, KickVariantARunsToItsFinish)
{
  KickSequence const &s = T::kickVariantA();
  KickMemory m(0);
  bool finished = false;
  std::vector<int> const states = runToFinish(s, m, 100, finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(range(0, 13), states);
  EXPECT_EQ(0, m.state);
  EXPECT_TRUE(body.commands.empty());
}

// ---- kickVariantB --------------------------------------------------------------------------------

TEST_F(FurtherKickTest, KickVariantBStates)
{
  KickSequence const &s = T::kickVariantB();
  KickMemory m(20, 0);
  m.lastTime = body.now;
  body.place(s, V(-0.01, 0.05, -0.31), V(-0.01, -0.05, -0.31));
  call(s, m);  // the first call takes the ankles as targets
  expectVector(V(-0.01, 0.05, -0.31), m.left);
  EXPECT_TRUE(body.commands.empty());

  // In mode 2, state 5 switches to mode 1, whose follow drive sends the right z target, -0.27.
  m.state = 5;
  m.mode = 2;
  call(s, m);
  EXPECT_EQ(1, m.mode);
  expectCommand(Types::RLEG3, 'f', -0.27);  // follow drive of mode 1

  m.state = 7;
  m.mode = 2;
  m.left = V(-0.005, -0.01, -0.329);
  m.right = V(-0.075, -0.08, -0.2755);
  call(s, m);
  EXPECT_EQ(8, m.state);
  // The gain drive 250 toward the state-6 targets replaces the support leg's velocities.
  expectCommand(Types::LLEG3, 't', -0.329, 250);
  expectCommand(Types::RLEG2, 't', -0.08, 250);

  // State 8 drops to mode 0 and sends five step commands with no drive.
  call(s, m);
  EXPECT_EQ(9, m.state);
  EXPECT_EQ(0, m.mode);
  EXPECT_EQ(5u, body.commands.size());
  expectCommand(Types::RLEG3, 's', -200 * 0.00030558);
  expectCommand(Types::LLEG3, 's', 25 * 0.00030558);

  m.state = 15;
  call(s, m);
  EXPECT_EQ(16, m.state);
  expectCommand(Types::LLEG3, 's', -400 * 0.00030558);
  expectCommand(Types::RLEG5, 's', 400 * 0.00030558);

  // The pose state no state leads to.
  m.state = 22;
  // The pose reports ready on the next pose call, so this call returns true and restarts at 0.
  body.poseReadyAfter = body.poseCalls + 1;
  EXPECT_TRUE(call(s, m));
  EXPECT_EQ(0, m.state);
}

TEST_F(FurtherKickTest, KickVariantBHoldsAfterItsVelocityStates)
{
  KickSequence const &s = T::kickVariantB();
  KickMemory m(0, 0);
  bool finished = false;
  // Sixty cycles stop at state 20 without finishing.
  std::vector<int> const states = runToFinish(s, m, 60, finished);
  EXPECT_FALSE(finished);
  EXPECT_EQ(range(0, 20), states);
  // Five more cycles stay at 20 and command nothing.
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_FALSE(cycle(s, m));
    EXPECT_EQ(20, m.state);
    EXPECT_TRUE(body.commands.empty());
  }
}

// ---- kneeKick --------------------------------------------------------------------------------------

TEST_F(FurtherKickTest, KneeKickStates)
{
  KickSequence const &s = T::kneeKick();
  KickMemory m(1);
  m.lastTime = body.now;
  // State 1 sets the left target (0.022, 0.11, -0.27) and drives its z at gain 100.
  call(s, m);
  expectVector(V(0.022, 0.11, -0.27), m.left);
  expectCommand(Types::LLEG3, 't', -0.27, 100);

  m.state = 2;
  // State 2 holds while the left knee is 0.0089 short of its target 2.2689, and sends seven gain
  // targets.
  body.angles[Types::LLEG4] = 2.26;
  call(s, m);
  EXPECT_EQ(2, m.state);
  EXPECT_EQ(7u, body.commands.size());
  expectCommand(Types::LLEG4, 't', 2.2689280275926285, 100);
  expectCommand(Types::LLEG3, 't', 1.5707963267948966, 100);
  expectCommand(Types::RLEG4, 't', 0, 70);
  expectCommand(Types::RLEG5, 't', -0.5410520681182421, 100);
  expectCommand(Types::RLEG3, 't', 0.8726646259971648, 100);
  expectCommand(Types::LLEG6, 't', 0, 100);
  expectCommand(Types::LLEG5, 't', 0.08726646259971647, 100);
  // 0.0087 short is close enough, and it advances to 3.
  body.angles[Types::LLEG4] = 2.260201381332657;
  call(s, m);
  EXPECT_EQ(3, m.state);

  // State 16 sends ten velocity commands and moves to 17, whose call sends its own set.
  m.state = 16;
  call(s, m);
  EXPECT_EQ(17, m.state);
  EXPECT_EQ(10u, body.commands.size());
  expectCommand(Types::RLEG4, 'v', -M);
  expectCommand(Types::RLEG5, 'v', M);
  expectCommand(Types::LLEG3, 'v', -M);
  call(s, m);
  expectCommand(Types::LARM1, 'v', -M);
  expectCommand(Types::LLEG1, 'v', -M);
  expectCommand(Types::LLEG5, 'v', M);
}

TEST_F(FurtherKickTest, KneeKickFinishesIntoItsSecondStance)
{
  KickSequence const &s = T::kneeKick();
  KickMemory m(0);
  // The pose reports ready on the fourth pose call.
  body.poseReadyAfter = 4;
  bool finished = false;
  std::vector<int> const states = runToFinish(s, m, 100, finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(range(0, 18), states);
  EXPECT_EQ(1, m.state);
  cycle(s, m);  // the next cycle: the second stance, not the first
  expectVector(V(0.022, 0.11, -0.27), m.left);
  // A 0.15 s pause restarts it, and the left target becomes the first stance's (-0.005, 0.11,
  // -0.31).
  body.now += 0.15;
  cycle(s, m);
  expectVector(V(-0.005, 0.11, -0.31), m.left);
}

// ---- kickSequencePrintTest -----------------------------------------------------------------------

TEST_F(FurtherKickTest, KickSequencePrintTestStancesThroughTheSoleSolver)
{
  KickSequence const &s = T::kickSequencePrintTest();
  KickMemory m(1, 0);
  body.place(s, V(-0.005, 0.095, -0.3), V(-0.005 + 0.01, -0.015, -0.3));
  testing::internal::CaptureStdout();
  call(s, m);  // a pause: state 0
  EXPECT_EQ("i = 0\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(0, m.state);  // strict: exactly 0.01 off does not pass
  EXPECT_EQ(2, m.mode);
  // Both legs are solved for their soles, each with offset (-0.03, 0, 0.04), and driven at gain
  // 400.
  ASSERT_EQ(2u, body.solves.size());
  for (auto const &solve : body.solves)
  {
    EXPECT_FALSE(solve.ankle);
    expectVector(V(-0.03, 0, 0.04), solve.offset);
  }
  expectCommand(Types::LLEG2, 't', 0.095, 400);
  expectCommand(Types::RLEG2, 't', -0.015, 400);

  // A right y 0.009 off passes, and the state moves to 1.
  body.place(s, V(-0.005, 0.095, -0.3), V(-0.005, -0.015 + 0.009, -0.3));
  testing::internal::CaptureStdout();
  call(s, m);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(1, m.state);
}

TEST_F(FurtherKickTest, KickSequencePrintTestHoldsItsRightLegPose)
{
  KickSequence const &s = T::kickSequencePrintTest();
  KickMemory m(2, 2);
  m.lastTime = body.now;
  testing::internal::CaptureStdout();
  call(s, m);
  EXPECT_EQ("i = 2\n", testing::internal::GetCapturedStdout());
  EXPECT_EQ(2, m.state);
  EXPECT_EQ(3, m.mode);
  expectVector(V(-0.005, -0.055, -0.29), m.right);
  // State 2 in mode 3 solves the right leg alone with yaw -1.5708 and moves the left leg by
  // velocities, leaving LLEG3 without a command.
  ASSERT_EQ(1u, body.solves.size());  // the right leg alone
  EXPECT_EQ(1, body.solves[0].side);
  expectVector(V(0, 0, -1.5707963267948966), body.solves[0].rotation);
  expectCommand(Types::RLEG2, 't', -0.055, 300);
  expectCommand(Types::LLEG2, 'v', M);
  expectCommand(Types::LLEG6, 'v', M);
  EXPECT_FALSE(body.has(Types::LLEG3));

  // After a pause it starts again at 0; the yaw keeps its value.
  body.now += 0.2;
  testing::internal::CaptureStdout();
  call(s, m);
  EXPECT_EQ("i = 0\n", testing::internal::GetCapturedStdout());
  expectVector(V(0, 0, -1.5707963267948966), body.solves.back().rotation);

  // The end state no state leads to.
  m.state = 21;
  testing::internal::CaptureStdout();
  // State 21 returns true, goes back to 0 and commands nothing.
  EXPECT_TRUE(call(s, m));
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(0, m.state);
  EXPECT_TRUE(body.commands.empty());
}

TEST_F(FurtherKickTest, KickSequencePrintTestNeverFinishes)
{
  KickSequence const &s = T::kickSequencePrintTest();
  KickMemory m(0, 0);
  bool finished = false;
  testing::internal::CaptureStdout();
  // At most 30 cycles: states 0 to 2, with state 2 printing on every cycle it holds.
  std::vector<int> const states = runToFinish(s, m, 30, finished);
  std::string const out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(finished);
  EXPECT_EQ(range(0, 2), states);
  EXPECT_NE(std::string::npos, out.find("i = 1\ni = 2\ni = 2\n"));
  EXPECT_EQ(2, m.state);
}
