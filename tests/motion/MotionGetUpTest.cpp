// Getting up and the fixed poses. The commands of a few rows of each table
// are checked against values typed here from the motion's description (not
// read from the tables), then whole get-ups run on a body that follows the
// commands.

#include "motion/Motion.h"
#include "recognition/SensedBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

using dovu::Types;

namespace {

// The radian value compared exactly in the rows. The pose tables must hold the same double.
double const right = 1.5707963267948966;  // 90 degrees

/// The control law a motion row drives its joint with.
enum class Law
{
  Target,       // setJointTarget(joint, target rad, gain)
  Approach,     // approachJointAngle(joint, target rad)
  ApproachDeg,  // approachJointAngleDeg(joint, target degrees, speed)
  Scaled        // setJointVelocityScaled(joint, value)
};

// One joint command the motion must send, in terms of the law that produces it.
struct Row
{
  Law law;
  int joint;
  double target;  // rad; degrees for ApproachDeg; the value for Scaled
  double gain;    // the speed for ApproachDeg
};

// Builders that keep the row lists short. For approach and scaled, the unused gain is 0; scaled
// carries its value in `target`.
Row target(int joint, double rad, double gain) { return {Law::Target, joint, rad, gain}; }
Row approach(int joint, double rad) { return {Law::Approach, joint, rad, 0}; }
Row approachDeg(int joint, double degrees, double speed) { return {Law::ApproachDeg, joint, degrees, speed}; }
Row scaled(int joint, double value) { return {Law::Scaled, joint, value, 0}; }

using Rows = std::vector<Row>;

// Every get-up state levels the head. The rows of each state are this list joined with the state's
// own rows.
Rows const headLevel = {approach(Types::HEAD1, 0), approach(Types::HEAD2, 0)};

// `a` is taken by value, so the shared lists such as headLevel stay unchanged. Order does not
// matter, since commands are compared per joint.
Rows join(Rows a, Rows const &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Members are built in declaration order: the world first, then the body on that world, then the
// agent.
class GetUpTest : public ::testing::Test
{
protected:
  // The same number, 4, is given to the agent at 499.
  scripted::ScriptedWorld world{4};
  scripted::SensedBody body{world};
  Motion agent{"KRASP", "", "localhost", 3100, 4};

  // Written over every joint command before a call. Any entry still equal to it afterwards was not
  // commanded in that call.
  static constexpr double untouched = 1234.5;

  /// Where a row's law comes to rest (the approach laws negate LLEG1's target).
  static double restAngle(Row const &r)
  {
    // For ApproachDeg, the target is in degrees and converted here. For example,
    // approachDeg(LLEG1, -60, 0.1) rests at +60 degrees.
    double t = r.law == Law::ApproachDeg ? scripted::SensedBody::rad(r.target) : r.target;
    if (r.joint == Types::LLEG1 && (r.law == Law::Approach || r.law == Law::ApproachDeg))
      t = -t;
    return t;
  }

  /// The command the row's law gives at the body's current angles.
  double lawCommand(Row const &r)
  {
    // The expected command comes from the agent's own law at the body's current angles. The check
    // compares which law, joint, target and gain a motion uses, not the law's arithmetic.
    switch (r.law)
    {
      case Law::Target:
        agent.setJointTarget(r.joint, r.target, r.gain);
        break;
      case Law::Approach:
        agent.approachJointAngle(r.joint, r.target);
        break;
      case Law::ApproachDeg:
        agent.approachJointAngleDeg(r.joint, r.target, r.gain);
        break;
      case Law::Scaled:
        agent.setJointVelocityScaled(r.joint, r.target);
        break;
    }
    // The law writes its command into the shared array, and that entry is what is returned.
    return jointVelocityCommand[r.joint];
  }

  /// Runs `motion` once with the rows' joints a little off their rest angles
  /// (twice: once within 10 degrees, where the error alone counts, once
  /// beyond, where the speeds and gains show) and expects exactly the rows'
  /// commands, and no command on any other joint. `prepare` puts the motion
  /// in its state before each run.
  void expectCommands(Rows const &rows, std::function<void()> const &prepare,
                      std::function<void()> const &motion)
  {
    // Pass 0 puts each joint 0.01 + 0.002·i rad past its rest, and pass 1 puts it -(0.2 + 0.01·i)
    // rad off. So the third row gets 0.014, then -0.22. The distinct offsets make a swapped joint
    // or target show.
    for (int pass = 0; pass < 2; ++pass)
    {
      for (std::size_t i = 0; i < rows.size(); ++i)
      {
        double const off = pass == 0 ? 0.01 + 0.002 * i : -(0.2 + 0.01 * i);
        body.setAngle(rows[i].joint, restAngle(rows[i]) + off);
      }
      // 22 entries, one per joint. A joint without a row must stay at `untouched`.
      double want[22];
      std::fill(want, want + 22, untouched);
      for (Row const &r : rows)
        want[r.joint] = lawCommand(r);
      prepare();
      // Refilled after `prepare`, so only the motion's own commands remain to be compared.
      std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched);
      motion();
      for (int j = 0; j < 22; ++j)
        EXPECT_EQ(want[j], jointVelocityCommand[j]) << "joint " << j << ", pass " << pass;
    }
  }

  /// Cycles of `motion` on the following body until it returns true (at most
  /// `limit`); the value of `watch` after each cycle, repeats dropped.
  std::vector<int> trace(std::function<bool()> const &motion, std::function<int()> const &watch,
                         int limit = 3000)
  {
    // The value before any cycle is recorded too. This is why traces start with the initial state,
    // such as 1 for fromFront.
    std::vector<int> states{watch()};
    for (int cycle = 0; cycle < limit; ++cycle)
    {
      // The state is read after the call and before the body moves, so each recorded value is the
      // one that cycle left.
      bool const done = motion();
      if (watch() != states.back())
        states.push_back(watch());
      // The body moves by the commands even in the finishing cycle, before returning.
      body.follow();
      if (done)
        return states;
    }
    // The states seen so far are still returned, so the caller's comparison shows where the motion
    // stalled.
    ADD_FAILURE() << "the motion did not finish in " << limit << " cycles";
    return states;
  }

  /// Every joint the initial pose tests exactly on its target.
  void standInInitialPose()
  {
    // Matches initialPoseRows: all joints at 0 except RARM1, LARM1 and RARM3 at 90 degrees and
    // LARM3 at -90.
    body.setAllAngles(0);
    for (int j : {Types::RARM1, Types::LARM1, Types::RARM3})
      body.setAngleDeg(j, 90);
    body.setAngleDeg(Types::LARM3, -90);
  }
};


// ---- rows against the description --------------------------------------------

Rows const initialPoseRows = {
  target(Types::RARM1, right, 400), target(Types::LARM1, right, 400),
  target(Types::RARM2, 0, 400),     target(Types::LARM2, 0, 400),
  target(Types::RARM3, right, 100), target(Types::LARM3, -right, 400),
  target(Types::RARM4, 0, 400),     target(Types::LARM4, 0, 400),
  target(Types::RLEG1, 0, 400),     target(Types::LLEG1, 0, 400),
  target(Types::RLEG2, 0, 400),     target(Types::LLEG2, 0, 400),
  target(Types::RLEG3, 0, 400),     target(Types::LLEG3, 0, 400),
  target(Types::RLEG4, 0, 400),     target(Types::LLEG4, 0, 400),
  target(Types::RLEG5, 0, 400),     target(Types::LLEG5, 0, 400),
  target(Types::RLEG6, 0, 400),     target(Types::LLEG6, 0, 400),
  target(Types::HEAD1, 0, 400),     target(Types::HEAD2, 0, 400)};

TEST_F(GetUpTest, InitialPoseCommandsAllJointsWithTheRightElbowSofter)
{
  // No preparation is needed; the pose has no state. It cannot be reached with every joint moved
  // off its target, so it reports false.
  expectCommands(initialPoseRows, [] {}, [this] { EXPECT_FALSE(agent.goToInitialPose()); });
}

TEST_F(GetUpTest, FixedPosesCommandTheirJointsAndGains)
{
  // Radian constants compared exactly, so the pose tables must hold the same doubles.
  double const d50 = 0.8726646259971648, d25 = 0.4363323129985824;
  // prepareGetUp uses gain 100 on head, arms and hip joints; blockLeft and blockRight below use
  // 350.
  expectCommands({target(Types::HEAD1, 0, 100), target(Types::HEAD2, 0, 100),
                  target(Types::LARM1, -right, 100), target(Types::RARM1, -right, 100),
                  target(Types::LARM2, d50, 100), target(Types::RARM2, -d50, 100),
                  target(Types::LLEG1, -right, 100), target(Types::RLEG1, -right, 100)},
                 [] {}, [this] { agent.prepareGetUp(); });
  expectCommands({target(Types::LARM1, -right, 350), target(Types::LLEG2, -d25, 350),
                  target(Types::LLEG3, -d50, 350), target(Types::LLEG4, 1.7453292519943295, 350),
                  target(Types::LLEG5, -d50, 350), target(Types::LLEG6, d25, 350),
                  target(Types::RARM1, -right, 350), target(Types::RLEG3, 0, 350),
                  target(Types::RLEG4, 0, 350), target(Types::RLEG5, 0, 350), target(Types::RLEG6, d25, 350)},
                 [] {}, [this] { agent.blockLeft(); });
  expectCommands({target(Types::LLEG3, 0, 350), target(Types::LLEG4, 0, 350), target(Types::LLEG5, 0, 350),
                  target(Types::LLEG6, -d25, 350), target(Types::RARM1, -right, 350),
                  target(Types::LARM1, -right, 350), target(Types::RLEG2, d25, 350),
                  target(Types::RLEG3, -d50, 350), target(Types::RLEG4, right, 350),
                  target(Types::RLEG5, -d50, 350), target(Types::RLEG6, -0.5235987755982988, 350)},
                 [] {}, [this] { agent.blockRight(); });
}

TEST_F(GetUpTest, BackSequenceRows)
{
  // The scripted RLEG3 row places that joint near -1 rad in each pass, short of the 98-degree
  // exit. So the call stays in state 0.
  body.setAngleDeg(Types::RLEG3, -40);  // state 0 not yet left
  expectCommands(join(headLevel, {approach(Types::RARM1, 0.017453292519943295),
                                  approach(Types::LARM1, 0.017453292519943295),
                                  scaled(Types::RLEG3, -1.0), scaled(Types::LLEG3, -1.0)}),
                 [this] { agent.getUpState.fromBack = 0; }, [this] { EXPECT_FALSE(agent.getUpFromBack()); });
  // After both passes, the state has not moved.
  EXPECT_EQ(0, agent.getUpState.fromBack);

  // The hip swing is far beyond the joint speed limit and stays unclamped.
  EXPECT_NEAR(-57.11, jointVelocityCommand[Types::RLEG3], 0.01);

  body.setAngleDeg(Types::RLEG4, 30);  // state 1 not yet left
  expectCommands(join(headLevel, {approach(Types::RLEG1, -right), approach(Types::LLEG1, -right),
                                  approach(Types::RLEG4, 1.6580627893946132),
                                  approach(Types::LLEG4, 1.6580627893946132),
                                  approach(Types::RLEG5, 0.29670597283903605),
                                  approach(Types::LLEG5, 0.29670597283903605),
                                  approach(Types::RLEG6, 0.12217304763960307),
                                  approach(Types::LLEG6, -0.12217304763960307)}),
                 [this] { agent.getUpState.fromBack = 1; }, [this] { agent.getUpFromBack(); });

  expectCommands(join(headLevel, {approach(Types::LLEG1, -0.3490658503988659),
                                  approach(Types::RLEG1, -0.3490658503988659),
                                  approach(Types::LLEG3, -1.7453292519943295),
                                  approach(Types::RLEG3, -1.7453292519943295),
                                  approach(Types::LLEG4, 1.0471975511965976),
                                  approach(Types::RLEG4, 1.0471975511965976),
                                  approach(Types::RLEG5, -0.08726646259971647),
                                  approach(Types::LLEG5, -0.08726646259971647),
                                  approach(Types::RLEG6, 0), approach(Types::LLEG6, 0)}),
                 [this] { agent.getUpState.fromBack = 2; }, [this] { agent.getUpFromBack(); });

  // The hip rolls get no command in the last state.
  expectCommands(join(headLevel, {approach(Types::RARM1, right), approach(Types::LARM1, right),
                                  approach(Types::RLEG1, 0), approach(Types::LLEG1, 0),
                                  approach(Types::RLEG3, 0), approach(Types::LLEG3, 0),
                                  approach(Types::RLEG4, 0), approach(Types::LLEG4, 0),
                                  approach(Types::RLEG5, 0), approach(Types::LLEG5, 0),
                                  approach(Types::RLEG6, 0), approach(Types::LLEG6, 0)}),
                 [this] { agent.getUpState.fromBack = 3; }, [this] { agent.getUpFromBack(); });
}

// One call from state 0 with the right hip pitch past 98 degrees: the state advances to 1 in that
// call. Both hip pitch commands are overwritten with 0. RARM1 still carries a command, which shows
// the state-0 rows ran before the stop.
TEST_F(GetUpTest, BackSequenceStopsTheHipSwingInTheCycleItPasses98Degrees)
{
  body.setAngleDeg(Types::RLEG3, -98.5);
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched);
  EXPECT_FALSE(agent.getUpFromBack());
  EXPECT_EQ(1, agent.getUpState.fromBack);
  EXPECT_EQ(0.0, jointVelocityCommand[Types::RLEG3]);
  EXPECT_EQ(0.0, jointVelocityCommand[Types::LLEG3]);
  EXPECT_NE(untouched, jointVelocityCommand[Types::RARM1]);
}

TEST_F(GetUpTest, FrontSequenceRows)
{
  body.setAngleDeg(Types::RARM1, 45);  // state 1 not yet left
  // State 1 of the front sequence moves the arms at speed 2.0. States 2 and 3 below move the legs
  // more slowly, at speeds 0.03 to 0.1.
  expectCommands(join(headLevel, {approachDeg(Types::RARM1, 0, 2.0), approachDeg(Types::LARM1, 0, 2.0),
                                  approachDeg(Types::RARM2, 0, 2.0), approachDeg(Types::LARM2, 0, 2.0)}),
                 [this] { agent.getUpState.fromFront = 1; }, [this] { agent.getUpFromFront(); });

  expectCommands(join(headLevel, {approachDeg(Types::RLEG1, -60, 0.1), approachDeg(Types::LLEG1, -60, 0.1),
                                  approachDeg(Types::RLEG6, 30, 0.03), approachDeg(Types::LLEG6, -30, 0.03),
                                  approachDeg(Types::RLEG5, 40, 0.06), approachDeg(Types::LLEG5, 40, 0.06),
                                  approachDeg(Types::RLEG3, -70, 0.06), approachDeg(Types::LLEG3, -70, 0.06)}),
                 [this] { agent.getUpState.fromFront = 2; }, [this] { agent.getUpFromFront(); });

  expectCommands(
    join(headLevel,
         {approachDeg(Types::RLEG4, 62.95, 0.05),  approachDeg(Types::LLEG4, 62.95, 0.05),
          approachDeg(Types::RLEG1, 0, 0.05),      approachDeg(Types::LLEG1, 0, 0.05),
          approachDeg(Types::LLEG2, 0, 2.0),       approachDeg(Types::RLEG2, 0, 2.0),
          approachDeg(Types::RLEG5, -40.65, 0.05), approachDeg(Types::LLEG5, -40.65, 0.05),
          approachDeg(Types::RLEG6, 0, 0.05),      approachDeg(Types::LLEG6, 0, 0.05),
          approachDeg(Types::RARM1, 90, 0.05),     approachDeg(Types::LARM1, 90, 0.05),
          approachDeg(Types::RARM2, -15, 0.05),    approachDeg(Types::LARM2, 15, 0.05),
          approachDeg(Types::RARM3, 90, 0.05),     approachDeg(Types::LARM3, -90, 0.05),
          approachDeg(Types::RARM4, 30, 0.03),     approachDeg(Types::LARM4, -30, 0.03),
          approachDeg(Types::RLEG3, -22.29, 0.03), approachDeg(Types::LLEG3, -22.29, 0.03)}),
    [this] { agent.getUpState.fromFront = 3; }, [this] { agent.getUpFromFront(); });
}

// ---- poses: when they count as reached ----------------------------------------

TEST_F(GetUpTest, InitialPoseReachedCommandsNothingWhateverTheHead)
{
  // The initial pose ignores the head joints: both are turned here, and the pose still counts as
  // reached.
  standInInitialPose();
  body.setAngleDeg(Types::HEAD1, 40);
  body.setAngleDeg(Types::HEAD2, -30);
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched);
  EXPECT_TRUE(agent.goToInitialPose());
  // A reached pose sends no command on any joint, not even a zero one.
  for (int j = 0; j < 22; ++j)
    EXPECT_EQ(untouched, jointVelocityCommand[j]) << j;
}

// A joint's window on the initial pose.
struct Window
{
  int joint;
  double lower, upper;  // degrees, both excluded
};

// For RARM1's window (89, 91), angles of 89 and 91 fail, while 89.01 and 90.99 pass.
TEST_F(GetUpTest, InitialPoseWindowsAreStrict)
{
  Window const windows[] = {
    {Types::RARM1, 89, 91}, {Types::LARM1, 89, 91}, {Types::RARM2, -1, 1}, {Types::LARM2, -1, 1},
    {Types::RARM3, 89, 91}, {Types::LARM3, -91, -89}, {Types::RARM4, -1, 1}, {Types::LARM4, -1, 1},
    {Types::RLEG1, -1, 1}, {Types::LLEG1, -1, 1}, {Types::RLEG2, -1, 1}, {Types::LLEG2, -1, 1},
    {Types::RLEG3, -1, 1}, {Types::LLEG3, -1, 1}, {Types::RLEG4, -1, 1}, {Types::LLEG4, -1, 1},
    {Types::RLEG5, -1, 1}, {Types::LLEG5, -1, 1}, {Types::RLEG6, -1, 1}, {Types::LLEG6, -1, 1}};
  for (Window const &w : windows)
  {
    // The middle of the window, which lies inside it.
    double const middle = (w.lower + w.upper) / 2;
    for (double degrees : {w.lower, w.upper, w.lower + 0.01, w.upper - 0.01})
    {
      // Every check starts from the exact pose, so only `w.joint` can be outside.
      standInInitialPose();
      body.setAngleDeg(w.joint, degrees);
      // Inside means strictly between the bounds. Both bounds themselves count as outside.
      bool const inside = degrees != w.lower && degrees != w.upper;
      std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched);
      EXPECT_EQ(inside, agent.goToInitialPose()) << "joint " << w.joint << " at " << degrees;
      // Not there: the whole pose, the head included.
      EXPECT_EQ(inside, jointVelocityCommand[Types::HEAD2] == untouched) << w.joint;
      body.setAngleDeg(w.joint, middle);
    }
  }
}

TEST_F(GetUpTest, RightElbowAt91IsOutside)
{
  standInInitialPose();
  // One degree over the target, which is on the strict bound, so the pose is not reached.
  body.setAngleDeg(Types::RARM3, 91.0);
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched);
  EXPECT_FALSE(agent.goToInitialPose());
  // Gain 100: 2 rad/s per radian of error.
  EXPECT_NEAR(-2 * scripted::SensedBody::rad(1), jointVelocityCommand[Types::RARM3], 1e-12);
  // When the pose is not reached, joints already on their targets are still commanded, with 0.
  EXPECT_NEAR(0, jointVelocityCommand[Types::RARM1], 1e-12);
}

// One pose and one joint angle, with whether that angle alone makes the pose count as reached.
struct PoseCase
{
  char const *name;
  // Called through the member pointer on the fixture's agent.
  bool (Motion::*pose)();
  int joint;
  double degrees;
  bool reached;
};

// Lets failure messages show the case name instead of the struct's bytes.
void PrintTo(PoseCase const &c, std::ostream *os)
{
  *os << c.name;
}

class PoseReached : public GetUpTest, public ::testing::WithParamInterface<PoseCase>
{
};

// Only `c.joint` is set. The other joints keep the angles the fixture's body starts with.
TEST_P(PoseReached, ByItsOneJoint)
{
  PoseCase const &c = GetParam();
  body.setAngleDeg(c.joint, c.degrees);
  EXPECT_EQ(c.reached, (agent.*c.pose)());
}

INSTANTIATE_TEST_SUITE_P(
  Poses, PoseReached,
  ::testing::Values(PoseCase{"BlockRightAtMinus24_5", &Motion::blockRight, Types::LLEG6, -24.5, true},
                    PoseCase{"BlockRightAtMinus24", &Motion::blockRight, Types::LLEG6, -24, false},
                    PoseCase{"BlockRightNotByTheRightAnkle", &Motion::blockRight, Types::RLEG6, -30, false},
                    PoseCase{"BlockLeftAt24_5", &Motion::blockLeft, Types::LLEG6, 24.5, true},
                    PoseCase{"BlockLeftAt24", &Motion::blockLeft, Types::LLEG6, 24, false},
                    PoseCase{"PrepareAtMinus80_5", &Motion::prepareGetUp, Types::LARM1, -80.5, true},
                    PoseCase{"PrepareAtMinus80", &Motion::prepareGetUp, Types::LARM1, -80, false},
                    PoseCase{"PrepareNotByTheRightArm", &Motion::prepareGetUp, Types::RARM1, -85, false}),
  [](::testing::TestParamInfo<PoseCase> const &info) { return std::string(info.param.name); });

// ---- the controller -----------------------------------------------------------

struct ChoiceCase
{
  // The case name, also printed by PrintTo.
  char const *name;
  // The x component of the filtered acceleration.
  double forward;
  // The getUp state expected after one call.
  int state;
};

void PrintTo(ChoiceCase const &c, std::ostream *os)
{
  *os << c.name;
}

class GetUpChoice : public GetUpTest, public ::testing::WithParamInterface<ChoiceCase>
{
};

TEST_P(GetUpChoice, ByTheForwardAccelerationOnceInTheInitialPose)
{
  standInInitialPose();
  // Only the x component varies; z stays at 1.0.
  body.setFilteredAcceleration(agent, Eigen::Vector3d(GetParam().forward, 0, 1.0));
  // Choosing a sequence does not finish getting up.
  EXPECT_FALSE(agent.getUp());
  EXPECT_EQ(GetParam().state, agent.getUpState.getUp);
}

// A forward value of -3 or below chooses 2; anything above chooses 1. So -2.9 and +3 both give 1,
// and -3.0 gives 2.
INSTANTIATE_TEST_SUITE_P(Readings, GetUpChoice,
                         ::testing::Values(ChoiceCase{"Minus2_9FromTheBack", -2.9, 1},
                                           ChoiceCase{"Minus3FromTheFront", -3.0, 2},
                                           ChoiceCase{"OnTheBack", 9.5, 1},
                                           ChoiceCase{"FaceDown", -9.5, 2},
                                           ChoiceCase{"Plus3FromTheBack", 3.0, 1}),
                         [](::testing::TestParamInfo<ChoiceCase> const &info) {
                           return std::string(info.param.name);
                         });

TEST_F(GetUpTest, NoChoiceBeforeTheInitialPose)
{
  // 0.3 rad on every joint is outside the initial pose windows, so no choice is made yet.
  body.setAllAngles(0.3);
  body.setFilteredAcceleration(agent, Eigen::Vector3d(-9.5, 0, 1.0));
  EXPECT_FALSE(agent.getUp());
  EXPECT_EQ(0, agent.getUpState.getUp);
}

TEST_F(GetUpTest, FromTheBackInOrderAndTheReactionOffUntilTheLastCycle)
{
  body.setAllAngles(0.3);
  body.setFilteredAcceleration(agent, Eigen::Vector3d(9.5, 0, 1.0));
  // The feet are set away from the robot's ankles. The end of the test then shows that getUp
  // resets the walk onto the real ankle positions.
  agent.walkEngine.resetWithFeet(Eigen::Vector3d(1, 1, 1), Eigen::Vector3d(2, 2, 2));

  std::vector<int> getUpStates{0}, backStates{0};
  bool finished = false;
  for (int cycle = 0; cycle < 3000 && !finished; ++cycle)
  {
    agent.fallReactionEnabled = true;  // whatever set it, each call clears it
    finished = agent.getUp();
    // The fall reaction is cleared in every unfinished cycle and set only in the cycle getUp
    // finishes.
    ASSERT_EQ(finished, agent.fallReactionEnabled) << "cycle " << cycle;
    if (agent.getUpState.getUp != getUpStates.back())
      getUpStates.push_back(agent.getUpState.getUp);
    if (agent.getUpState.fromBack != backStates.back())
      backStates.push_back(agent.getUpState.fromBack);
    // The body does not move after the finishing cycle, so the final checks see the pose that
    // getUp finished on.
    if (!finished)
      body.follow();
  }
  ASSERT_TRUE(finished);
  // getUp goes from 0 through the back sequence (1) and state 5, then back to 0. The back sequence
  // runs its states 0 to 3 once and resets.
  EXPECT_EQ((std::vector<int>{0, 1, 5, 0}), getUpStates);
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 0}), backStates);
  // Never entered on this path, so it keeps the value 1 it starts with.
  EXPECT_EQ(1, agent.getUpState.fromFront);

  // The walk stands on the feet where they are.
  Eigen::Vector3d rightFoot, leftFoot;
  // The walk's foot targets must equal the ankles' positions exactly, with no step counted yet.
  agent.walkEngine.getFootTargets(rightFoot, leftFoot);
  EXPECT_EQ(agent.getLimbPosition(Types::LANKLE), leftFoot);
  EXPECT_EQ(agent.getLimbPosition(Types::RANKLE), rightFoot);
  EXPECT_EQ(0, agent.walkEngine.getStepCount());
  // The robot ends upright in the initial pose, legs straight.
  EXPECT_TRUE(agent.goToInitialPose());
}

TEST_F(GetUpTest, FromTheFrontAtTheStartSkipsTheFrontsOwnInitialPose)
{
  // -0.2 rad on every joint is outside the initial pose, which getUp's state 0 then drives toward.
  body.setAllAngles(-0.2);
  body.setFilteredAcceleration(agent, Eigen::Vector3d(-9.5, 0, 1.0));
  // Recorded before the first cycle, so the start value 1 appears in the trace.
  std::vector<int> frontStates{agent.getUpState.fromFront};
  std::vector<int> getUpStates =
    trace([this] { return agent.getUp(); },
          [this, &frontStates] {
            if (agent.getUpState.fromFront != frontStates.back())
              frontStates.push_back(agent.getUpState.fromFront);
            return agent.getUpState.getUp;
          });
  // The front path is chosen (2) instead of the back one. fromFront runs 1, 2, 3, 4 and then 0,
  // never entering its own state 0 at the start.
  EXPECT_EQ((std::vector<int>{0, 2, 5, 0}), getUpStates);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 0}), frontStates);
}

TEST_F(GetUpTest, FrontSequenceStartsOverAfterMoreThanTenSeconds)
{
  // Keeps the front sequence from leaving state 1 during these calls.
  body.setAngleDeg(Types::RARM1, 45);
  // The second argument is the time in seconds the sequence measures its pause with.
  world.setGame(0.02, 5.0);
  agent.getUpFromFront();
  EXPECT_EQ(1, agent.getUpState.fromFront);  // 5 s after the program start

  agent.getUpState.fromFront = 3;
  // A gap of exactly 10 s does not restart the sequence.
  world.setGame(0.04, 15.0);  // exactly 10 s later
  agent.getUpFromFront();
  EXPECT_EQ(3, agent.getUpState.fromFront);

  // 10.5 s after the previous call, which restarts the sequence at 0.
  world.setGame(0.06, 25.5);
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched);
  agent.getUpFromFront();
  EXPECT_EQ(0, agent.getUpState.fromFront);
  EXPECT_NE(untouched, jointVelocityCommand[Types::RARM3]);  // the initial pose, in the same call
}

TEST_F(GetUpTest, FrontSequenceWithoutAWorldModelThrowsAndKeepsItsState)
{
  // A state other than the start one, so a reset would show.
  agent.getUpState.fromFront = 2;
  // With the WorldModel singleton gone, the front sequence throws before changing its state or
  // sending any command.
  dovu::Singleton<dovu::WorldModel>::destroy();
  std::fill(jointVelocityCommand, jointVelocityCommand + 22, untouched);
  EXPECT_THROW(agent.getUpFromFront(), std::runtime_error);
  EXPECT_EQ(2, agent.getUpState.fromFront);
  EXPECT_EQ(untouched, jointVelocityCommand[Types::HEAD1]);
}

TEST_F(GetUpTest, FrontSequenceFromItsStartAfterALongPause)
{
  // 0.25 rad on every joint is inside no window, so each state has to drive its joints.
  body.setAllAngles(0.25);
  // 20 s after program start, more than the 10 s that restart the sequence.
  world.setGame(0.02, 20.0);
  std::vector<int> states = trace([this] { return agent.getUpFromFront(); },
                                  [this] { return agent.getUpState.fromFront; });
  // The first state shown is the program-start one; the call moved it to 0.
  EXPECT_EQ((std::vector<int>{1, 0, 1, 2, 3, 4, 0}), states);
}

TEST_F(GetUpTest, ThirdPathPreparesThenTakesTheBackSequence)
{
  body.setAllAngles(0.1);
  // getUp's third path, entered directly.
  agent.getUpState.getUp = 3;
  bool prepared = false;
  std::vector<int> states = trace(
    [this, &prepared] {
      // Sampled before each call. The prepare pose is reached once LARM1 is below -80 degrees, the
      // same threshold PoseReached uses.
      prepared = prepared || body.angle(Types::LARM1) < scripted::SensedBody::rad(-80);
      agent.getUp();
      // The trace stops as soon as the back sequence is chosen, since getUp itself is not finished
      // by then.
      return agent.getUpState.getUp == 1;
    },
    [this] { return agent.getUpState.getUp; });
  // From 3 to 4 and then to the back sequence, 1, without passing through 0.
  EXPECT_EQ((std::vector<int>{3, 4, 1}), states);
  EXPECT_TRUE(prepared);
}

// One exit condition of one sequence state, run for a single call.
struct ExitCase
{
  char const *name;
  // Selects which counter of GetUpState the case sets and reads.
  int Motion::GetUpState::*state;
  bool (Motion::*motion)();
  int from;
  // Degrees. Joints not listed stay at 0.
  std::vector<std::pair<int, double>> degrees;  // joint angles set, the rest at 0
  // Equal to `from` when the state must hold.
  int to;
  bool finished;
};

void PrintTo(ExitCase const &c, std::ostream *os)
{
  *os << c.name;
}

class SequenceExit : public GetUpTest, public ::testing::WithParamInterface<ExitCase>
{
};

TEST_P(SequenceExit, LeavesAStateOnlyInsideAllItsWindows)
{
  ExitCase const &c = GetParam();
  // All joints at 0 first, so only the listed angles decide the exit.
  body.setAllAngles(0);
  for (auto const &jointDegrees : c.degrees)
    body.setAngleDeg(jointDegrees.first, jointDegrees.second);
  // Set through the member pointer, so the same case struct serves both the back and the front
  // counters.
  agent.getUpState.*c.state = c.from;
  EXPECT_EQ(c.finished, (agent.*c.motion)());
  EXPECT_EQ(c.to, agent.getUpState.*c.state);
}

using J = std::vector<std::pair<int, double>>;
// Member pointers to the two counters, used by the cases below.
auto const back = &Motion::GetUpState::fromBack;
auto const front = &Motion::GetUpState::fromFront;
// Angles inside every window of front state 3, so that changing one of them tests that single
// window.
J const frontDone = {{Types::RLEG3, -22.29}, {Types::LLEG3, -22.29}, {Types::RLEG2, 0}, {Types::LLEG2, 0}};

// Copies `base` and replaces the angle of `joint`. A joint not already in the list is not added.
J with(J base, int joint, double degrees)
{
  for (auto &jd : base)
    if (jd.first == joint)
      jd.second = degrees;
  return base;
}

// Back state 1 leaves above 85 degrees, and state 2 below 62, with 62 itself holding. State 3
// finishes above -1. Front state 1 needs RARM1 strictly between -2 and 2, and state 2 needs RLEG6
// above 28. In state 3, the hip pitches must stay within 2 degrees of -22.29. The hip rolls hold
// at RLEG2 -2 and LLEG2 +2 but pass at +5 and -5, so their windows are bounded on one side only.
INSTANTIATE_TEST_SUITE_P(
  States, SequenceExit,
  ::testing::Values(
    ExitCase{"Back1Below85", back, &Motion::getUpFromBack, 1, {{Types::RLEG4, 84.5}}, 1, false},
    ExitCase{"Back1Above85", back, &Motion::getUpFromBack, 1, {{Types::RLEG4, 85.5}}, 2, false},
    ExitCase{"Back2At62", back, &Motion::getUpFromBack, 2, {{Types::RLEG4, 62}}, 2, false},
    ExitCase{"Back2Below62", back, &Motion::getUpFromBack, 2, {{Types::RLEG4, 61.9}}, 3, false},
    ExitCase{"Back3AtMinus1", back, &Motion::getUpFromBack, 3, {{Types::RLEG3, -1}}, 3, false},
    ExitCase{"Back3Finishes", back, &Motion::getUpFromBack, 3, {{Types::RLEG3, -0.9}}, 0, true},
    ExitCase{"Front1At2", front, &Motion::getUpFromFront, 1, {{Types::RARM1, 2}}, 1, false},
    ExitCase{"Front1AtMinus2", front, &Motion::getUpFromFront, 1, {{Types::RARM1, -2}}, 1, false},
    ExitCase{"Front1Inside", front, &Motion::getUpFromFront, 1, {{Types::RARM1, -1.9}}, 2, false},
    ExitCase{"Front2At28", front, &Motion::getUpFromFront, 2, {{Types::RLEG6, 28}}, 2, false},
    ExitCase{"Front2Above28", front, &Motion::getUpFromFront, 2, {{Types::RLEG6, 28.1}}, 3, false},
    ExitCase{"Front3Inside", front, &Motion::getUpFromFront, 3, frontDone, 4, false},
    ExitCase{"Front3RightHipPitch", front, &Motion::getUpFromFront, 3, with(frontDone, Types::RLEG3, -24.29), 3, false},
    ExitCase{"Front3LeftHipPitch", front, &Motion::getUpFromFront, 3, with(frontDone, Types::LLEG3, -20.29), 3, false},
    ExitCase{"Front3RightHipRoll", front, &Motion::getUpFromFront, 3, with(frontDone, Types::RLEG2, -2), 3, false},
    ExitCase{"Front3LeftHipRoll", front, &Motion::getUpFromFront, 3, with(frontDone, Types::LLEG2, 2), 3, false},
    ExitCase{"Front3RollsTheOtherWay", front, &Motion::getUpFromFront, 3,
             with(with(frontDone, Types::RLEG2, 5), Types::LLEG2, -5), 4, false},
    ExitCase{"Front4Finishes", front, &Motion::getUpFromFront, 4, {}, 0, true}),
  [](::testing::TestParamInfo<ExitCase> const &info) { return std::string(info.param.name); });

// A counter set to a state its sequence does not define.
struct UnknownCase
{
  char const *name;
  int Motion::GetUpState::*state;
  bool (Motion::*motion)();
  int after;
};

void PrintTo(UnknownCase const &c, std::ostream *os)
{
  *os << c.name;
}

class UnknownState : public GetUpTest, public ::testing::WithParamInterface<UnknownCase>
{
};

TEST_P(UnknownState, ReturnsFalse)
{
  UnknownCase const &c = GetParam();
  // 9 is unused by all three sequences.
  agent.getUpState.*c.state = 9;
  // An unknown state never finishes the motion.
  EXPECT_FALSE((agent.*c.motion)());
  EXPECT_EQ(c.after, agent.getUpState.*c.state);
}

// getUp and the back sequence go back to 0. The front sequence keeps 9.
INSTANTIATE_TEST_SUITE_P(
  Motions, UnknownState,
  ::testing::Values(UnknownCase{"GetUpRestarts", &Motion::GetUpState::getUp, &Motion::getUp, 0},
                    UnknownCase{"BackRestarts", &Motion::GetUpState::fromBack, &Motion::getUpFromBack, 0},
                    UnknownCase{"FrontStays", &Motion::GetUpState::fromFront, &Motion::getUpFromFront, 9}),
  [](::testing::TestParamInfo<UnknownCase> const &info) { return std::string(info.param.name); });

}  // namespace
