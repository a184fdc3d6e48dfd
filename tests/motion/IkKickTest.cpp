// The synchronised IK kicks: maxAbs and divideAll, the synchronised drive
// (also with no error left or a non-finite one), the joint tests, follow
// flags, aborts, and scripted runs of ikKickA and ikKickB.

#include "FurtherKickBody.h"

#include "motion/KickSteps.h"
#include "motion/KickTablesFurther.h"

#include <cmath>
#include <limits>

using namespace furtherkick;
namespace T = KickTablesFurther;

// ---- maxAbs, divideAll, the synchronised drive ----------------------------------------------

TEST(MaxAbs, LargestMagnitudeOfAllSeven)
{
  EXPECT_EQ(7.0, maxAbs({1, -2, 3, -7, 0, 5, 6}));
  EXPECT_EQ(9.0, maxAbs({-9, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(8.0, maxAbs({0, 0, 0, 0, 0, 0, -8}));
  EXPECT_EQ(0.0, maxAbs({0, 0, 0, 0, 0, 0, 0}));
}

TEST(DivideAll, EveryEntryInPlace)
{
  LegAngles v{2, -4, 6, 8, 0, -10, 1};
  divideAll(v, 2);
  EXPECT_EQ((LegAngles{1, -2, 3, 4, 0, -5, 0.5}), v);
}

TEST_F(FurtherKickTest, SynchronisedDriveScalesTheSixErrorsToTheLargest)
{
  // Right leg: errors in degrees (solution - angle) of 10, -20, 5, 0, 40, -40.
  double const d = 3.141592653589793 / 180;
  LegAngles solution{1, 10 * d, -20 * d, 5 * d, 0.3, 40 * d, -0.2};
  body.angles[Types::RLEG4] = 0.3;
  body.angles[Types::RLEG6] = -0.2 + 40 * d;
  synchronisedLegDrive(body, +1, solution);
  ASSERT_EQ(6u, body.commands.size());
  expectCommand(Types::RLEG1, 'v', 6.14 * 0.25);
  expectCommand(Types::RLEG2, 'v', 6.14 * -0.5);
  expectCommand(Types::RLEG3, 'v', 6.14 * 0.125);
  expectCommand(Types::RLEG4, 'v', 0);
  expectCommand(Types::RLEG5, 'v', 6.14);
  expectCommand(Types::RLEG6, 'v', -6.14);
  // Entry 0 of the solution (the side) plays no part.
  solution[0] = 1e9;
  body.commands.clear();
  synchronisedLegDrive(body, +1, solution);
  expectCommand(Types::RLEG5, 'v', 6.14);
}

TEST_F(FurtherKickTest, SynchronisedDriveWithNothingToMoveByCommandsZero)
{
  // Left leg exactly at its solution: all six errors 0.
  LegAngles solution{-1, 0.1, 0.2, -0.3, 0.4, -0.5, 0.6};
  for (int k = 0; k < 6; ++k)
    body.angles[static_cast<std::size_t>(Types::LLEG1 + k)] = solution[static_cast<std::size_t>(k + 1)];
  synchronisedLegDrive(body, -1, solution);
  ASSERT_EQ(6u, body.commands.size());
  for (auto const &c : body.commands)
    EXPECT_EQ(0.0, c.second.value) << c.first;

  // One error not finite: zero as well, never a NaN command.
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
  {
    body.commands.clear();
    solution[3] = bad;
    synchronisedLegDrive(body, -1, solution);
    ASSERT_EQ(6u, body.commands.size());
    for (auto const &c : body.commands)
      EXPECT_EQ(0.0, c.second.value) << c.first;
  }
}

// ---- ikKickA ------------------------------------------------------------------------------------

namespace {

/// Every leg joint at the memory's latest solution.
void jointsAtSolution(ScriptedKickBody &b, KickMemory const &m)
{
  for (int k = 0; k < 6; ++k)
  {
    b.angles[static_cast<std::size_t>(Types::LLEG1 + k)] = m.leftSolution[static_cast<std::size_t>(k + 1)];
    b.angles[static_cast<std::size_t>(Types::RLEG1 + k)] = m.rightSolution[static_cast<std::size_t>(k + 1)];
  }
}

}  // namespace

TEST_F(FurtherKickTest, IkKickStopsTheWalkThenHoldsTheYawJoints)
{
  KickSequence const &s = T::ikKickA();
  KickMemory m(0, 2);
  body.walkResults = {1, 0};
  body.place(s, V(-0.02, 0.05, -0.3), V(-0.02, -0.05, -0.3));
  call(s, m);
  EXPECT_EQ(-2, m.state);
  EXPECT_EQ(0, m.mode);
  EXPECT_TRUE(body.commands.empty());
  expectVector(V(-0.02, -0.05, -0.3), m.rightStart);  // the first call's ankles
  expectVector(V(-0.02, 0.05, -0.3), m.left);
  call(s, m);
  EXPECT_EQ(-1, m.state);
  call(s, m);
  EXPECT_EQ(1, m.state);
  EXPECT_EQ(2u, body.commands.size());
  expectCommand(Types::LLEG1, 'v', 0);
  expectCommand(Types::RLEG1, 'v', 0);
}

TEST_F(FurtherKickTest, IkKickJointTestComparesWithThePreviousSolution)
{
  KickSequence const &s = T::ikKickA();
  KickMemory m(1, 0);
  m.lastTime = body.now;
  m.started = true;
  m.right = V(0.1, -0.05, -0.3);
  m.left = V(0.0, 0.05, -0.3);
  // Before any drive both solutions are zero: joints 1.0 off pass (inclusive).
  body.angles[Types::RLEG3] = 1.0;
  call(s, m);
  EXPECT_EQ(2, m.state);
  EXPECT_EQ(1, m.followFlags[2]);  // side 1, z
  EXPECT_EQ(0, m.followFlags[0]);
  expectVector(V(0.1, -0.125, -0.3), m.right);
  expectVector(V(0.0, -0.01, -0.3), m.left);
  expectCommand(Types::RLEG2, 't', -0.125, 200);  // gain drive 200, mode 2

  // State 2 compares with that solution: RLEG3 at -0.3 is within 1.0 of -0.3;
  // the follow update of z already acted at the start of this call.
  body.angles[Types::RLEG3] = 1.0;
  call(s, m);
  EXPECT_EQ(2, m.state);  // 1.0 - (-0.3) = 1.3 off
  EXPECT_DOUBLE_EQ(-0.335, m.right.z());
  body.angles[Types::RLEG3] = -0.3;
  call(s, m);
  EXPECT_EQ(3, m.state);
  EXPECT_EQ(1, m.followFlags[0]);
  EXPECT_EQ(1, m.followFlags[1]);
}

TEST_F(FurtherKickTest, IkKickFollowUpdate)
{
  KickSequence const &a = T::ikKickA();
  KickMemory m(50, 0);
  m.lastTime = body.now;
  m.started = true;
  m.followFlags = {1, 1, 1, 0, 0, 0};
  m.followSide = 1;
  body.ballPosition = V(0.2, 0.05, 0);
  call(a, m);
  EXPECT_EQ(50, m.state);  // no row: no action of its own
  expectVector(V(0.2 + 0.08 - 0.03, 0.05 - 0.1, -0.335), m.right);
  m.followFlags = {0, 0, 0, 1, 1, 0};
  m.followSide = 2;
  call(a, m);
  expectVector(V(0.2 + 0.12 - 0.03, 0.05 + 0.15, -0.335), m.right);

  KickSequence const &b = T::ikKickB();
  KickMemory n(50, 0);
  n.lastTime = body.now;
  n.started = true;
  n.followFlags = {1, 1, 1, 0, 0, 0};
  call(b, n);
  expectVector(V(0.2 + 0.08, 0.05 + 0.1 - 0.03, -0.335), n.left);
  n.followFlags = {0, 0, 0, 1, 1, 1};
  n.followSide = 2;
  call(b, n);
  expectVector(V(0.2 + 0.12, 0.05 - 0.15 - 0.03, -0.335), n.left);
  expectVector(V::Zero(), n.right);

  // A non-finite ball leaves the targets where they were.
  body.ballPosition = V(std::nan(""), 0, 0);
  call(b, n);
  expectVector(V(0.2 + 0.12, 0.05 - 0.15 - 0.03, -0.335), n.left);
}

TEST_F(FurtherKickTest, IkKickAbortsToTheReturnState)
{
  KickSequence const &a = T::ikKickA();
  KickMemory m(3, 2);
  m.lastTime = body.now;
  m.started = true;
  m.right = V(0.1, -0.1, -0.3);
  body.angles[Types::RLEG1] = 5;  // the joint test fails
  body.now = 7.0;
  m.lastTime = 7.0;
  call(a, m);  // 7.02 s: above 7.0
  EXPECT_EQ(88, m.state);
  call(a, m);
  EXPECT_EQ(6, m.state);
  expectCommand(Types::RLEG2, 't', -0.1, 200);  // state 88 keeps the drive

  // Without the clock: a target outside its window, or the ball behind.
  struct Case
  {
    V right;
    V ball;
    int state;
  };
  for (Case const &k : {Case{V(0.1, -0.3, -0.3), V(0.2, 0, 0), 88}, Case{V(0.1, 0.1, -0.3), V(0.2, 0, 0), 88},
                        Case{V(0.28, -0.1, -0.3), V(0.2, 0, 0), 88}, Case{V(0, -0.1, -0.3), V(0.2, 0, 0), 88},
                        Case{V(0.1, -0.1, -0.3), V(0, 0, 0), 88}, Case{V(0.1, -0.1, -0.3), V(0.2, 0, 0), 4}})
  {
    body.now = 3.0;
    m.lastTime = 3.0;
    m.state = 4;
    m.right = k.right;
    body.ballPosition = k.ball;
    call(a, m);
    EXPECT_EQ(k.state, m.state) << k.right.transpose() << " ball " << k.ball.transpose();
  }

  // A joint test that passes replaces the abort with the next state.
  body.now = 8.0;
  m.lastTime = 8.0;
  m.state = 3;
  m.right = V(0.1, -0.1, -0.3);
  jointsAtSolution(body, m);
  call(a, m);
  EXPECT_EQ(4, m.state);
}

TEST_F(FurtherKickTest, IkKickSwingStateSynchronisesOneLeg)
{
  KickSequence const &a = T::ikKickA();
  KickMemory m(5, 2);
  m.lastTime = body.now;
  m.started = true;
  m.right = V(0.2, -0.1, -0.3);
  body.angles[Types::RLEG1] = 5;  // the joint test fails
  body.angles[Types::RLEG2] = 15 * 3.141592653589793 / 180 + 1e-12;
  call(a, m);
  EXPECT_EQ(6, m.state);  // the hip roll alone decides
  EXPECT_EQ(3, m.mode);
  EXPECT_EQ(2, m.followSide);
  EXPECT_EQ(0, m.followFlags[3]);  // side-2 flags only after a passed joint test
  ASSERT_EQ(6u, body.commands.size());  // the left leg gets nothing
  for (int k = 0; k < 6; ++k)
    EXPECT_TRUE(body.has(Types::RLEG1 + k));
  EXPECT_DOUBLE_EQ(-6.14, body.at(Types::RLEG1).value);  // the largest error, 5 - 0.2

  KickSequence const &b = T::ikKickB();
  KickMemory n(5, 2);
  n.lastTime = body.now;
  n.started = true;
  body.now = 7.5;
  n.lastTime = 7.5;
  jointsAtSolution(body, n);
  body.angles[Types::LLEG2] = -15 * 3.141592653589793 / 180 - 1e-12;
  n.leftSolution[2] = body.angles[Types::LLEG2];
  call(b, n);
  EXPECT_EQ(6, n.state);  // the clock abort is replaced
  EXPECT_EQ(1, n.followFlags[3]);
  EXPECT_EQ(1, n.followFlags[4]);
  EXPECT_EQ(1, n.followFlags[5]);
  EXPECT_FALSE(body.has(Types::RLEG1));

  n.state = 5;
  body.angles[Types::LLEG2] = 0;
  call(b, n);
  EXPECT_EQ(88, n.state);
}

TEST_F(FurtherKickTest, IkKickBTestsTheClockFromStateFourAndOneDegree)
{
  KickSequence const &b = T::ikKickB();
  KickMemory n(3, 2);
  n.started = true;
  n.left = V(0.1, 0.1, -0.3);
  body.now = 9.0;
  n.lastTime = 9.0;
  body.angles[Types::LLEG1] = 0.0175;  // just over one degree off the zero solution
  call(b, n);
  EXPECT_EQ(3, n.state);  // no clock test in state 3
  n.state = 4;
  call(b, n);
  EXPECT_EQ(88, n.state);

  n.state = 3;
  jointsAtSolution(body, n);
  body.angles[Types::LLEG1] += 0.0174;  // within one degree
  call(b, n);
  EXPECT_EQ(4, n.state);
}

TEST_F(FurtherKickTest, IkKicksRunToTheirFinishAndAlternateAfterwards)
{
  for (bool left : {false, true})
  {
    SCOPED_TRACE(left);
    KickSequence const &s = left ? T::ikKickB() : T::ikKickA();
    KickMemory m(0, 0);
    body.now = 1.0;
    body.ballPosition = V(0.15, left ? 0.05 : -0.05, 0);
    body.place(s, V(-0.02, 0.055, -0.3), V(-0.02, -0.055, -0.3));
    auto script = [](ScriptedKickBody &b, KickMemory const &mem) {
      jointsAtSolution(b, mem);
      // Once the swing's joint test has passed, the hip roll swings out.
      if (mem.state == 5 && mem.followFlags[3] == 1)
      {
        b.angles[Types::RLEG2] = 0.3;
        b.angles[Types::LLEG2] = -0.3;
      }
    };
    bool finished = false;
    std::vector<int> const states = runToFinish(s, m, 100, finished, script);
    EXPECT_TRUE(finished);
    EXPECT_EQ((std::vector<int>{-2, -1, 1, 2, 3, 4, 5, 6, 7}), states);
    EXPECT_EQ(6, m.state);
    expectVector(V(-0.02, 0.055, -0.3), m.leftStart);
    // The follow update ran first in the finishing call too (side 2).
    if (left)
      expectVector(V(0.15 + 0.12, 0.05 - 0.15 - 0.03, -0.335), m.left);
    else
      expectVector(V(0.15 + 0.12 - 0.03, -0.05 + 0.15, -0.335), m.right);
    // The flags stay set, and the follow update acts in the next run.
    for (int f : m.followFlags)
      EXPECT_EQ(1, f);

    // Calls in consecutive cycles: state 6 (joints there) and 7 alternate.
    std::vector<bool> results;
    for (int i = 0; i < 4; ++i)
    {
      jointsAtSolution(body, m);
      results.push_back(cycle(s, m));
    }
    EXPECT_EQ((std::vector<bool>{false, true, false, true}), results);
  }
}
