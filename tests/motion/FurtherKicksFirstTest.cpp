// The further kick sequences footPlacementTest, forwardKick(Mirror), stepKickA/B
// and strongKickTestA/B/C: states against values typed from their tables, and
// scripted runs on a body that follows perfectly.

#include "FurtherKickBody.h"

#include "motion/KickTablesFurther.h"
#include "support/CaseName.h"

#include <sstream>
#include <string>

using namespace furtherkick;
namespace T = KickTablesFurther;

namespace {

// Checks the kick sequences footPlacementTest, forwardKick and its mirror, stepKickA/B and
// strongKickTestA/B/C. Each test puts a KickMemory in a chosen state, places and angles the
// fixture body, and makes one call. It then compares the new state, the stored targets and the
// recorded joint commands with values from the tables. Setting lastTime to body.now keeps a call
// from restarting; a memory left without it restarts, as at state 7 below. Longer tests run whole
// sequences through runToFinish under a cycle limit, and printed output is captured from stdout
// and split by this helper.
std::vector<std::string> lines(std::string const &text)
{
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
  {
    // An all-space line gives npos and is stored as an empty string; any other line keeps
    // everything from its first non-space character, so "  0.01" becomes "0.01" and indentation
    // never affects a match.
    auto const b = line.find_first_not_of(' ');
    out.push_back(b == std::string::npos ? "" : line.substr(b));
  }
  return out;
}

}  // namespace

// ---- footPlacementTest ----------------------------------------------------------------

TEST_F(FurtherKickTest, FootPlacementTestStancesAndDrives)
{
  KickSequence const &s = T::footPlacementTest();
  KickMemory m(0);
  m.lastTime = body.now;  // no restart
  // Both feet sit on the positions state 0 waits for, so the first call moves on to state 1 and
  // solves both legs for their soles.
  body.place(s, V(-0.005, 0.055, -0.36), V(-0.005, -0.055, -0.36));
  EXPECT_FALSE(call(s, m));
  EXPECT_EQ(1, m.state);
  // Scaled drive x1 on sole targets: both legs solved without rotation or offset.
  ASSERT_EQ(2u, body.solves.size());
  for (auto const &solve : body.solves)
  {
    EXPECT_FALSE(solve.ankle);
    EXPECT_EQ(V::Zero(), solve.rotation);
    EXPECT_EQ(V::Zero(), solve.offset);
  }
  expectCommand(Types::LLEG3, 'v', -0.36);
  expectCommand(Types::RLEG2, 'v', -0.055);

  // The second call stays in state 1 and moves the targets: left y from 0.055 to 0.11 and right y
  // from -0.055 to -0.02, with the right leg driven toward -0.02 at gain 300.
  EXPECT_FALSE(call(s, m));
  EXPECT_EQ(1, m.state);
  expectVector(V(-0.005, 0.11, -0.36), m.left);
  expectVector(V(-0.005, -0.02, -0.36), m.right);
  expectCommand(Types::RLEG2, 't', -0.02, 300);
}

TEST_F(FurtherKickTest, FootPlacementTestFollowsTheRightForceCentreAndPrints)
{
  KickSequence const &s = T::footPlacementTest();
  KickMemory m(2);
  m.lastTime = body.now;
  // State 2 prints this force centre; its three coordinates come out as the first three output
  // lines.
  body.rightForceCentre = V(0.01, 0.02, 0);
  body.place(s, V(-0.005, 0.11, -0.32999999999999996), V(-0.005, 0.015, -0.36));
  testing::internal::CaptureStdout();
  EXPECT_FALSE(call(s, m));
  std::string const out = testing::internal::GetCapturedStdout();
  // The fourth line ends with the right foot's y target, 0.015, which equals the measured right y
  // placed above.
  EXPECT_EQ((std::vector<std::string>{"0.01", "0.02", "0", "vEve0.015"}), lines(out));
  // lines() drops the difference between output that ends in a newline and output that does not,
  // so the last character is checked on its own.
  EXPECT_EQ('\n', out.back());
  EXPECT_EQ(2, m.state);
  expectVector(V(-0.005, 0.015, -0.36), m.right);
  expectVector(V(-0.005, 0.11, -0.32999999999999996), m.left);
  expectCommand(Types::RLEG2, 't', 0.015, 300);
}

TEST_F(FurtherKickTest, FootPlacementTestNeverFinishes)
{
  KickSequence const &s = T::footPlacementTest();
  KickMemory m(0);
  bool finished = false;
  testing::internal::CaptureStdout();
  // State 2 has no exit here: forty cycles never finish and the visited states stop at 0, 1, 2.
  // Its printing is captured only to keep it off the console.
  std::vector<int> const states = runToFinish(s, m, 40, finished);
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(finished);
  EXPECT_EQ((std::vector<int>{0, 1, 2}), states);
  EXPECT_EQ(2, m.state);
}

// ---- forwardKick, forwardKickMirror ------------------------------------------------------

struct BehindBallCase
{
  // Picks forwardKickMirror, whose kicking foot is the left one, over forwardKick, whose kicking
  // foot is the right one.
  bool mirror;
  // Ball stored in KickMemory::ball before the call; the live ball is moved elsewhere, so only
  // this value can shape the target.
  V captured;
  // Expected target of the kicking foot after one call in state 1.
  V kickingFoot;
};

// Gives gtest a readable form of each case: side and ball position.
void PrintTo(BehindBallCase const &k, std::ostream *os)
{
  *os << (k.mirror ? "mirror" : "forward") << " ball (" << k.captured.transpose() << ")";
}

class ForwardKickAim : public FurtherKickTest, public ::testing::WithParamInterface<BehindBallCase>
{
};

TEST_P(ForwardKickAim, KickingFootBehindTheCapturedBall)
{
  BehindBallCase const &k = GetParam();
  KickSequence const &s = k.mirror ? T::forwardKickMirror() : T::forwardKick();
  KickMemory m(1);
  m.lastTime = body.now;
  m.ball = k.captured;
  body.ballPosition = V(5, 5, 0);  // the live ball plays no part
  EXPECT_FALSE(call(s, m));
  EXPECT_EQ(1, m.state);
  expectVector(k.kickingFoot, k.mirror ? m.left : m.right);
  expectVector(V(-0.005, 0, -0.36), k.mirror ? m.right : m.left);
  // The kicking leg's first joint gets the aimed x as its target, at gain 250.
  expectCommand(k.mirror ? Types::LLEG1 : Types::RLEG1, 't', k.kickingFoot.x(), 250);
}

// Some cases copy the ball's y into the target; in others the target y becomes 0.15 or -0.15, or
// its x becomes 0.03 or -0.03. For ball x 0.2 with y 0 or 0.1, x is 0.2 - 0.1225 = 0.0775 in the
// plain kick and 0.076 in the mirror.
INSTANTIATE_TEST_SUITE_P(
  FurtherKick, ForwardKickAim,
  ::testing::Values(BehindBallCase{false, V(0.35, 0.05, 0), V(0.03, 0.05, -0.277)},
                    BehindBallCase{false, V(0.1, -0.25, 0), V(-0.03, -0.15, -0.277)},
                    BehindBallCase{false, V(0.2, 0.1, 0), V(0.2 - 0.1225, 0.1, -0.277)},
                    BehindBallCase{false, V(0.2, 0.16, 0), V(0.2 - 0.1225, -0.15, -0.277)},
                    BehindBallCase{true, V(0.2, 0, 0), V(0.076, 0, -0.277)},
                    BehindBallCase{true, V(0.2, -0.002, 0), V(0.076, 0.15, -0.277)},
                    BehindBallCase{true, V(0.4, 0.21, 0), V(0.03, 0.15, -0.277)}),
                         testsupport::PrintedName());

TEST_F(FurtherKickTest, ForwardKickCapturesTheBallWhenTheStanceIsReached)
{
  KickSequence const &s = T::forwardKick();
  KickMemory m(0);
  m.lastTime = body.now;
  body.ballPosition = V(0.3, 0.02, 0.04);
  // The feet are placed on state 0's stance, 0.14 apart at height -0.35, so this call reaches
  // state 1 and copies the live ball into m.ball at that moment.
  body.place(s, V(-0.005, 0, -0.35), V(-0.005, -0.14, -0.35));
  EXPECT_FALSE(call(s, m));
  EXPECT_EQ(1, m.state);
  expectVector(V(0.3, 0.02, 0.04), m.ball);
  // Both legs are then driven toward their y targets at gain 140.
  expectCommand(Types::LLEG2, 't', 0, 140);
  expectCommand(Types::RLEG2, 't', -0.14, 140);
}

TEST_F(FurtherKickTest, ForwardKickImpulsesAndSwing)
{
  KickSequence const &s = T::forwardKick();
  KickMemory m(2);
  m.lastTime = body.now;
  // State 2 sends exactly four velocity commands, with opposite signs on neighbouring joints of
  // each leg, and moves on at once.
  call(s, m);
  EXPECT_EQ(3, m.state);
  EXPECT_EQ(4u, body.commands.size());
  expectCommand(Types::RLEG5, 'v', M);
  expectCommand(Types::RLEG6, 'v', -M);
  expectCommand(Types::LLEG4, 'v', M);
  expectCommand(Types::LLEG5, 'v', -M);

  // The swing with the support knee between 33 and 40 degrees and the kicking
  // hip pitch past -70 degrees.
  m.state = 9;
  // 0.6 rad is about 34.4 degrees, inside the knee window, and -1.3 rad is about -74.5 degrees,
  // past the hip limit. So the swing ends: the kicking leg's joints stop and the support leg gets
  // new velocities.
  body.angles[Types::LLEG4] = 0.6;
  body.angles[Types::RLEG3] = -1.3;
  call(s, m);
  EXPECT_EQ(10, m.state);
  expectCommand(Types::RLEG3, 'v', 0);
  expectCommand(Types::RLEG4, 'v', 0);
  expectCommand(Types::RLEG1, 'v', 0);
  expectCommand(Types::RLEG5, 'v', 0);
  expectCommand(Types::LLEG5, 'v', 0);
  expectCommand(Types::LLEG3, 'v', M);
  expectCommand(Types::LLEG4, 'v', M);

  m.state = 9;
  // 0.7 rad, about 40.1 degrees, is above the window, and -1.2 rad, about -68.8 degrees, is not
  // past -70. So state 9 holds, keeps the kicking hip moving and leaves RLEG1 without a command.
  body.angles[Types::LLEG4] = 0.7;
  body.angles[Types::RLEG3] = -1.2;
  call(s, m);
  EXPECT_EQ(9, m.state);
  expectCommand(Types::LLEG3, 'v', 0);
  expectCommand(Types::RLEG3, 'v', -M);
  EXPECT_FALSE(body.has(Types::RLEG1));
}

TEST_F(FurtherKickTest, ForwardKickMirrorSwingWatchesTheOtherLeg)
{
  KickSequence const &s = T::forwardKickMirror();
  KickMemory m(2);
  m.lastTime = body.now;
  call(s, m);
  expectCommand(Types::LLEG5, 'v', M);
  expectCommand(Types::LLEG6, 'v', M);
  expectCommand(Types::RLEG4, 'v', M);
  expectCommand(Types::RLEG5, 'v', -M);
  // The mirror reads the right knee and the left hip instead: 0.58 rad is about 33.2 degrees, and
  // a hip at about -70 degrees already ends the swing.
  m.state = 9;
  body.angles[Types::RLEG4] = 0.58;
  body.angles[Types::LLEG3] = -1.2217304763960306;
  call(s, m);
  EXPECT_EQ(10, m.state);
  expectCommand(Types::LLEG1, 'v', 0);
  expectCommand(Types::LLEG3, 'v', 0);
  expectCommand(Types::LLEG5, 'v', 0);
  expectCommand(Types::RLEG3, 'v', M);
}

TEST_F(FurtherKickTest, ForwardKicksRunToTheirFinish)
{
  for (bool mirror : {false, true})
  {
    SCOPED_TRACE(mirror);
    KickSequence const &s = mirror ? T::forwardKickMirror() : T::forwardKick();
    KickMemory m(0);
    // The ball lies on the kicking foot's side: negative y for the right foot, positive for the
    // left.
    body.ballPosition = V(0.25, mirror ? 0.05 : -0.05, 0);
    bool finished = false;
    // At most 80 cycles; the run visits states 0 through 11 in order and finishes back in 0.
    std::vector<int> const states = runToFinish(s, m, 80, finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(range(0, 11), states);
    EXPECT_EQ(0, m.state);
    EXPECT_TRUE(body.commands.empty());  // the finishing cycle commands nothing
    expectVector(V(0.005, 0.055, -0.35), m.left);
  }
}

// ---- stepKickA, stepKickB -----------------------------------------------------------------

TEST_F(FurtherKickTest, StepKickFirstStateGivesUpOutsideTheWindow)
{
  KickSequence const &a = T::stepKickA();
  KickMemory m(1);
  m.lastTime = body.now;
  m.left = V(-0.035, 0.055, -0.27);
  m.right = V(-0.035, -0.055, -0.27);
  body.ballPosition = V(0.3, 0, 0);
  // With the left foot measured at y 0.03, state 1 jumps straight to 9, yet the left target is
  // still moved to y 0.
  body.place(a, V(-0.035, 0.03, -0.27), V(-0.035, -0.055, -0.27));
  call(a, m);
  EXPECT_EQ(9, m.state);
  EXPECT_EQ(0.0, m.left.y());  // the shift still goes on

  m.state = 1;
  // Measured at y 0.004 instead, state 1 is met. It moves to 2 and lifts the right target by 0.03,
  // from -0.27 to -0.24, which is sent as the right leg's 'a' command.
  body.place(a, V(-0.035, 0.004, -0.27), V(-0.035, -0.055, -0.27));
  call(a, m);
  EXPECT_EQ(2, m.state);
  EXPECT_DOUBLE_EQ(-0.27 + 0.03, m.right.z());
  expectCommand(Types::RLEG3, 'a', -0.24);

  KickSequence const &b = T::stepKickB();
  KickMemory n(1);
  n.lastTime = body.now;
  n.left = V(-0.035, 0.055, -0.27);
  n.right = V(-0.035, -0.055, -0.27);
  // stepKickB mirrors this: the right foot measured at y 0 also sends it to 9, and its targets
  // stay as they were.
  body.place(b, V(-0.035, 0.055, -0.27), V(-0.035, 0, -0.27));
  call(b, n);
  EXPECT_EQ(9, n.state);
  expectVector(V(-0.035, -0.055, -0.27), n.right);  // nothing else changes
  expectVector(V(-0.035, 0.055, -0.27), n.left);
}

TEST_F(FurtherKickTest, StepKickTargetsMoveByTheBall)
{
  KickSequence const &a = T::stepKickA();
  KickMemory m(2);
  m.lastTime = body.now;
  m.right = V(-0.035, -0.055, -0.24);
  // The ball sets the kicking foot's y: start y + ball y - 0.03 = -0.055 + 0.02 - 0.03 = -0.065.
  body.ballPosition = V(0.15, 0.02, 0);
  body.place(a, V(-0.035, 0, -0.27), V(-0.035, -0.055, -0.244));
  call(a, m);
  EXPECT_EQ(3, m.state);
  EXPECT_DOUBLE_EQ(-0.055 + 0.02 - 0.03, m.right.y());
  expectCommand(Types::RLEG2, 'f', m.right.y());  // follow drive in states 2 to 4

  // With the foot at that y, state 3 sets x to start x + ball x - 0.02 = -0.035 + 0.15 - 0.02 =
  // 0.095.
  body.place(a, V(-0.035, 0, -0.27), V(-0.035, -0.065 + 0.019, -0.24));
  call(a, m);
  EXPECT_EQ(4, m.state);
  EXPECT_DOUBLE_EQ(-0.035 + 0.15 - 0.02, m.right.x());

  body.ballPosition = V(0.26, 0.02, 0);  // leaves the window
  call(a, m);
  EXPECT_EQ(7, m.state);

  KickSequence const &b = T::stepKickB();
  KickMemory n(2);
  n.lastTime = body.now;
  n.left = V(-0.035, 0.055, -0.24);
  // stepKickB's left foot adds 0.03 instead of subtracting it: 0.055 + 0.07 + 0.03 = 0.155.
  body.ballPosition = V(0.15, 0.07, 0);
  body.place(b, V(-0.035, 0.055, -0.24), V(-0.035, 0, -0.27));
  call(b, n);
  EXPECT_EQ(3, n.state);
  EXPECT_DOUBLE_EQ(0.055 + 0.07 + 0.03, n.left.y());
}

TEST_F(FurtherKickTest, StepKickHipRollExits)
{
  KickSequence const &a = T::stepKickA();
  KickMemory m(5);
  m.lastTime = body.now;
  body.angles[Types::RLEG2] = 0.052;  // 2.98 degrees
  // Below 3 degrees state 5 holds and sends four step commands, each a multiple of 0.00030558,
  // with no position drive.
  call(a, m);
  EXPECT_EQ(5, m.state);
  expectCommand(Types::RLEG1, 's', 50 * 0.00030558);
  expectCommand(Types::RLEG3, 's', -50 * 0.00030558);
  expectCommand(Types::RLEG6, 's', 350 * 0.00030558);
  expectCommand(Types::RLEG2, 's', 350 * 0.00030558);
  EXPECT_EQ(4u, body.commands.size());  // no drive in state 5
  // Just past 3 degrees the state moves to 6, and the RLEG6 and RLEG2 steps drop to 0.
  body.angles[Types::RLEG2] = 0.0524;  // 3.002 degrees
  call(a, m);
  EXPECT_EQ(6, m.state);
  expectCommand(Types::RLEG6, 's', 0);
  expectCommand(Types::RLEG2, 's', 0);

  KickSequence const &b = T::stepKickB();
  KickMemory n(5);
  n.lastTime = body.now;
  // stepKickB watches LLEG2 against -10 degrees instead, with the signs reversed.
  body.angles[Types::LLEG2] = -0.17;  // -9.74 degrees
  call(b, n);
  EXPECT_EQ(5, n.state);
  expectCommand(Types::LLEG6, 's', -350 * 0.00030558);
  body.angles[Types::LLEG2] = -0.1746;  // -10.004 degrees
  call(b, n);
  EXPECT_EQ(6, n.state);
  expectCommand(Types::LLEG2, 's', 0);
}

TEST_F(FurtherKickTest, StepKickRestartStopsTheWalkFirst)
{
  KickSequence const &a = T::stepKickA();
  KickMemory m(3);
  m.lastTime = body.now;
  // Walk calls return 1, 1, then 0. The state stays at -1 while they return 1 and reaches 0 on the
  // third call.
  body.walkResults = {1, 1, 0};
  body.now += 0.13;  // a pause of more than 0.1 s
  call(a, m);
  EXPECT_EQ(-1, m.state);
  EXPECT_EQ(1, body.walkCalls);
  EXPECT_TRUE(body.commands.empty());
  call(a, m);
  EXPECT_EQ(-1, m.state);
  call(a, m);
  EXPECT_EQ(0, m.state);
}

TEST_F(FurtherKickTest, StepKicksRunToTheirFinish)
{
  for (bool leftKicks : {false, true})
  {
    SCOPED_TRACE(leftKicks);
    KickSequence const &s = leftKicks ? T::stepKickB() : T::stepKickA();
    KickMemory m(0);
    body.ballPosition = V(0.15, 0.01, 0);
    // The feet start off the stance. leftStart ends at (-0.03499, 0.055, -0.27), so it does not
    // come from this first placement.
    body.place(s, V(-0.03, 0.06, -0.28), V(-0.03, -0.06, -0.28));
    bool finished = false;
    // At most 200 cycles; states -1 through 9 in order, ending back at -1.
    std::vector<int> const states = runToFinish(s, m, 200, finished);
    EXPECT_TRUE(finished);
    EXPECT_EQ(range(-1, 9), states);
    EXPECT_EQ(-1, m.state);
    // The kicking foot is back at its start point.
    expectVector(m.rightStart, m.right);
    expectVector(m.leftStart, m.left);
    expectVector(V(-0.03499, 0.055, -0.27), m.leftStart);
  }
}

TEST_F(FurtherKickTest, StepKickGivesUpWhenTheBallLeaves)
{
  KickSequence const &s = T::stepKickB();
  KickMemory m(0);
  body.ballPosition = V(0.15, 0.01, 0);
  bool finished = false;
  // When the run reaches state 2 the ball moves out to y 0.09. The kick then skips from 2 to 7 and
  // finishes through 8 and 9, with the left foot back at its start.
  auto script = [](ScriptedKickBody &b, KickMemory const &mem) {
    if (mem.state == 2)
      b.ballPosition = V(0.15, 0.09, 0);
  };
  std::vector<int> const states = runToFinish(s, m, 200, finished, script);
  EXPECT_TRUE(finished);
  EXPECT_EQ((std::vector<int>{-1, 0, 1, 2, 7, 8, 9}), states);
  expectVector(m.leftStart, m.left);
}

// ---- strongKickTestA, B, C --------------------------------------------------------------------

struct BallYCase
{
  // Live ball y, with the ball at x 0.2.
  double ballY;
  // Expected left target y: the ball's y held between 0.03 and 0.11.
  double leftY;
};

void PrintTo(BallYCase const &k, std::ostream *os) { *os << "ball y " << k.ballY; }

class StrongKickTestAim : public FurtherKickTest, public ::testing::WithParamInterface<BallYCase>
{
};

TEST_P(StrongKickTestAim, KickingFootFollowsTheBallWithinLimits)
{
  KickSequence const &s = T::strongKickTestA();
  KickMemory m(2, 2);
  m.lastTime = body.now;
  body.ballPosition = V(0.2, GetParam().ballY, 0);
  testing::internal::CaptureStdout();
  call(s, m);
  // State 2 prints only its own number.
  EXPECT_EQ("2\n", testing::internal::GetCapturedStdout());
  expectVector(V(0.03, GetParam().leftY, -0.28), m.left);
  expectVector(V(-0.05, 0, -0.32), m.right);
  expectCommand(Types::LLEG2, 't', GetParam().leftY, 100);
  // The kicking leg is solved for its ankle, unlike footPlacementTest's sole targets.
  EXPECT_TRUE(body.solves.front().ankle);
}

// A ball y of 0.2 is cut to 0.11, -0.1 is raised to 0.03, and 0.05 is copied.
INSTANTIATE_TEST_SUITE_P(FurtherKick, StrongKickTestAim,
                         ::testing::Values(BallYCase{0.2, 0.11}, BallYCase{-0.1, 0.03}, BallYCase{0.05, 0.05}),
                         testsupport::PrintedName());

TEST_F(FurtherKickTest, StrongKickTestAPrintsItsStateAndTheRightAnkle)
{
  KickSequence const &s = T::strongKickTestA();
  KickMemory m(7, 0);  // a restart takes it to 0
  // The right ankle is placed far off; the printout rounds 0.123456 to 0.1235.
  body.place(s, V(-0.005, 0.055, -0.3), V(0.123456, -0.5, -0.125));
  testing::internal::CaptureStdout();
  call(s, m);
  EXPECT_EQ((std::vector<std::string>{"0", "0.1235", "-0.5", "-0.125"}), lines(testing::internal::GetCapturedStdout()));
  EXPECT_EQ(0, m.state);
  EXPECT_EQ(2, m.mode);
  // Strict test: a coordinate exactly 0.005 off does not pass.
  body.place(s, V(-0.005, 0.055, -0.3), V(-0.005 + 0.005, -0.055, -0.3));
  testing::internal::CaptureStdout();
  call(s, m);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(0, m.state);
}

TEST_F(FurtherKickTest, StrongKickTestVelocityStates)
{
  KickSequence const &s = T::strongKickTestA();
  KickMemory m(3, 2);
  m.lastTime = body.now;
  m.left = V(0.03, 0.05, -0.28);
  m.right = V(-0.05, 0, -0.32);
  testing::internal::CaptureStdout();
  call(s, m);
  EXPECT_EQ(4, m.state);
  // The gain drive of mode 2 replaces the support leg's velocities.
  expectCommand(Types::RLEG3, 't', -0.32, 100);
  expectCommand(Types::RLEG4, 't', 0, 100);
  call(s, m);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(5, m.state);
  EXPECT_EQ(0, m.mode);
  EXPECT_EQ(5u, body.commands.size());  // no drive from state 4 on
  expectCommand(Types::LLEG3, 's', -200 * 0.00030558);
  expectCommand(Types::LLEG4, 's', 300 * 0.00030558);
  // 0.0076395 is 25 × 0.00030558.
  expectCommand(Types::RLEG3, 's', 0.0076395000000000005);
  expectCommand(Types::RLEG5, 's', -40 * 0.00030558);

  KickSequence const &b = T::strongKickTestB();
  // strongKickTestB's state 15 steps both legs by 400 multiples of the same factor and moves on to
  // 16.
  KickMemory n(15, 0);
  n.lastTime = body.now;
  call(b, n);
  EXPECT_EQ(16, n.state);
  expectCommand(Types::LLEG3, 's', -400 * 0.00030558);
  expectCommand(Types::RLEG5, 's', 400 * 0.00030558);
  expectCommand(Types::RLEG1, 's', -400 * 0.00030558);
}

TEST_F(FurtherKickTest, StrongKickTestCTolerances)
{
  KickSequence const &s = T::strongKickTestC();
  KickMemory m(-1, 1);
  m.lastTime = body.now;
  // At state -1, a right x off by 0.003 is already enough to hold the state.
  body.place(s, V(-0.005, 0.055, -0.3), V(-0.005 + 0.003, -0.055, -0.3));
  call(s, m);
  EXPECT_EQ(-1, m.state);
  m.state = 0;
  // At state 0, a left y off by 0.003 also holds the state.
  body.place(s, V(-0.035, 0 + 0.003, -0.3), V(-0.035, -0.12, -0.3));
  call(s, m);
  EXPECT_EQ(0, m.state);
  for (int state = 1; state <= 6; ++state)
  {
    SCOPED_TRACE(state);
    KickRow const *row = s.find(state);
    ASSERT_NE(nullptr, row);
    m.state = state;
    // States 1 to 6 accept 0.004 off in left x and in right z, and each one advances by one.
    body.place(s, row->left + V(0.004, 0, 0), row->right + V(0, 0, -0.004));
    call(s, m);
    EXPECT_EQ(state + 1, m.state);
  }
  // State 7 onward: strongKickTestA's states 3 on, four numbers later.
  m.state = 14;
  m.mode = 0;
  call(s, m);
  EXPECT_EQ(15, m.state);
  expectCommand(Types::LLEG1, 's', 400 * 0.00030558);
  expectCommand(Types::LLEG5, 's', 0);
}

TEST_F(FurtherKickTest, StrongKickTestsRunToTheirFinish)
{
  struct Run
  {
    KickSequence const *sequence;
    KickMemory memory;
    std::vector<int> states;
  };
  // A starts at 0, and B and C start at -1; every run must end at -1.
  std::vector<Run> runs = {{&T::strongKickTestA(), KickMemory(0, 1), range(0, 18)},
                           {&T::strongKickTestB(), KickMemory(-1, 1), range(0, 23)},
                           {&T::strongKickTestC(), KickMemory(-1, 1), range(-1, 22)}};
  for (Run &r : runs)
  {
    SCOPED_TRACE(r.sequence->name);
    // Counted from the current poseCalls, so each run waits the same three pose calls however many
    // came before.
    body.poseReadyAfter = body.poseCalls + 3;
    bool finished = false;
    testing::internal::CaptureStdout();
    // At most 200 cycles; the printed states are captured and dropped.
    std::vector<int> const states = runToFinish(*r.sequence, r.memory, 200, finished);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(finished);
    EXPECT_EQ(r.states, states);
    EXPECT_EQ(-1, r.memory.state);
  }
}

TEST_F(FurtherKickTest, StrongKickTestsAfterFinishing)
{
  // A: -1 has no row and the mode is 0: it prints -1 and commands nothing.
  KickSequence const &a = T::strongKickTestA();
  KickMemory m(-1, 0);
  m.lastTime = body.now;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(call(a, m));
  EXPECT_EQ("-1\n", testing::internal::GetCapturedStdout());
  EXPECT_TRUE(body.commands.empty());
  EXPECT_EQ(-1, m.state);

  // B: -1 drives to its stance and then runs the kick again from 0.
  KickSequence const &b = T::strongKickTestB();
  KickMemory n(-1, 0);
  n.lastTime = body.now;
  body.place(b, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3));
  call(b, n);
  EXPECT_EQ(0, n.state);
  EXPECT_EQ(2, n.mode);
  // The right leg is driven to y -0.055 at gain 100 while the mode switches to 2.
  expectCommand(Types::RLEG2, 't', -0.055, 100);
}
