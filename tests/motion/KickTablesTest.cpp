// The ten kick tables against values typed independently from the kicks'
// descriptions: first states, impulse rows, the final or end state and the
// jumps (4 -> 100, 2 -> 11, 12 -> 14, 19 -> 99); then a run through each whole
// sequence on a body that reaches every target.
//
// Velocities are checked per joint (the commands of one state go to distinct
// joints, so their order within the state does not change what is sent).

#include "KickRunner.h"

#include "model/Types.h"
#include "motion/KickTables.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using V = Eigen::Vector3d;
using dovu::Types;

// rad/s as the kicks' descriptions give them.
constexpr double M = 6.139544709740453;    // 351.77 degrees per second
constexpr double T = 2.0465149032468175;   // "117.26", a third of M
constexpr double F = 6.981317007977318;    // 400 degrees per second
// Converts degrees to radians with pi/180, so the strong kicks' rows read like their descriptions
// in degrees per second. For example, deg(50) is about 0.8727 rad/s. The result is compared with
// EXPECT_EQ, so the tables must produce the same double.
constexpr double deg(double d) { return d * 0.017453292519943295; }

// Radian values used as roll and yaw components of the foot rotations and as the arm targets of
// the aim kicks. Rotations and arm targets are checked with exact equality, so the tables must
// hold these very doubles. r28 is exactly twice r14.
constexpr double r14 = 0.2455817883896181;
constexpr double r7 = 0.12279089419480906;
constexpr double r28 = 0.4911635767792362;

// Aliases for the leg joint indices of Types, named as they stand, so each literal row lists joint
// and velocity as compactly as the descriptions do.
constexpr int L1 = Types::LLEG1, L2 = Types::LLEG2, L3 = Types::LLEG3, L4 = Types::LLEG4, L5 = Types::LLEG5,
              L6 = Types::LLEG6;
constexpr int R1 = Types::RLEG1, R2 = Types::RLEG2, R3 = Types::RLEG3, R4 = Types::RLEG4, R5 = Types::RLEG5,
              R6 = Types::RLEG6;
// The two arm joints the aim kicks command. A foot-target state without an Arm entry is checked to
// command neither of them.
constexpr int LA2 = Types::LARM2, RA2 = Types::RARM2;

// The arm target command a foot-target state must send. A default-constructed Arm means no arm
// command is expected at all.
struct Arm
{
  // Set to -1 when no arm command is expected, which switches the check from "this command" to "no
  // command on LA2 or RA2".
  int joint = -1;
  // In radians, compared exactly with the command's value.
  double target = 0;
  // Compared exactly with the command's gain, for example 400.
  double gain = 0;
};

/// A foot-target state: with the feet on the targets it passes to `next`.
struct TargetState
{
  // Run directly with runState, so it need not be reachable from state 0 in this check.
  int state;
  // The targets expected in solvedTargets, keyed -1 for left and +1 for right. They are also where
  // the feet are placed to make the state pass.
  V left, right;
  // Applied per coordinate. The check places a foot 0.9 tolerance off on one axis and expects a
  // pass, then 1.1 tolerance off and expects a hold.
  double tolerance;
  // The state memory must hold after the feet reach the targets.
  int next;
  V leftRotation = V::Zero();   ///< rotation in force after the state's assignments
  V rightRotation = V::Zero();
  Arm arm = {};
  V presetLeftRotation = V::Zero();  ///< rotation left by the states before
  V presetRightRotation = V::Zero();
};

/// Impulse states first..last: the same velocities, one cycle each.
struct ImpulseStates
{
  int first, last;
  std::map<int, double> velocities;  ///< rad/s
  int next;                          ///< after `last`
};

// Everything one kick table is checked against, as one test parameter. `name` also becomes the
// suffix of the generated test names.
struct SequenceLiterals
{
  std::string name;
  // Called afresh for each KickRunner, so every check starts from the same table.
  KickSequence const &(*table)();
  // Each entry is checked on its own runner with the rotations preset, so a state is tested
  // without running the states before it.
  std::vector<TargetState> targets;
  // Ranges whose states all send the same velocities for one cycle each.
  std::vector<ImpulseStates> impulses;
  /// The final foot-target state (none for the pose and end kinds).
  std::vector<TargetState> finals;
  /// The end state (returns true without a command), or -99.
  int endState;
  /// The pose state of the strong kicks, or -99.
  int poseState;
  /// Distinct states in the order a whole run visits them.
  std::vector<int> order;
  /// State number after the run.
  int after;
};

// Puts the first argument in x and the second in z, with y always 0. For example, rotL(r7, r14) is
// (r7, 0, r14).
V rotL(double roll, double yaw = 0) { return V(roll, 0, yaw); }

// Ten sequences, checked independently. The value -99 marks "no end state" or "no pose state". The
// order lists skip states a run never enters: the strong kicks jump from 12 to 14, so 13 is
// absent. In the front aim kicks, state 8 presets arbitrary rotations (0.1, 0.2, 0.3) and (0.4,
// 0.5, 0.6) and expects both rotations back at zero. This shows that state 8 clears whatever
// rotation came before.
std::vector<SequenceLiterals> literals()
{
  return {
    {"sideKickLeft",
     KickTables::sideKickLeft,
     {{0, V(-0.005, 0.055, -0.33), V(-0.005, -0.055, -0.34), 0.005, 1}},
     {{1, 1, {{R2, -M}, {R6, +M}, {L3, +M}, {L5, -M}, {L2, +M}, {L6, -M}}, 2},
      {2, 2, {{R1, -M}, {R2, -M}, {R6, +M}, {L2, +M}, {L6, -M}}, 3},
      {4, 4, {{R2, -M}, {R6, +M}, {L2, +M}, {L6, +M}}, 100},
      {100, 100, {{R2, +M}, {R6, -M}, {L2, -M}, {L6, -M}}, 101},
      {102, 102, {{R1, +M}, {R2, +M}, {R6, -M}, {L2, -M}, {L6, +M}}, 103},
      {103, 103, {{R2, +M}, {R6, -M}, {L3, -M}, {L5, +M}, {L2, -M}, {L6, +M}}, 999}},
     {{999, V(-0.005, 0.055, -0.33), V(-0.005, -0.055, -0.33), 0.005, 0}},
     -99,
     -99,
     {0, 1, 2, 3, 4, 100, 101, 102, 103, 999},
     0},
    {"sideKickRight",
     KickTables::sideKickRight,
     {{0, V(-0.005, 0.055, -0.34), V(-0.005, -0.055, -0.33), 0.005, 1}},
     {{1, 1, {{R2, -M}, {R6, +M}, {R3, +M}, {R5, -M}, {L2, +M}, {L6, -M}}, 2},
      {2, 2, {{R2, -M}, {R6, +M}, {L1, +M}, {L2, +M}, {L6, -M}}, 3},
      {3, 3, {{R2, -M}, {R6, +M}, {L2, +M}, {L6, -M}}, 4},
      {4, 4, {{R2, +M}, {R6, +M}, {L2, +M}, {L6, -M}}, 100},
      {100, 100, {{R2, -M}, {R6, -M}, {L2, -M}, {L6, +M}}, 101},
      {101, 101, {{R2, +M}, {R6, -M}, {L2, -M}, {L6, +M}}, 102},
      {103, 103, {{R2, +M}, {R6, -M}, {R3, -M}, {R5, +M}, {L2, -M}, {L6, +M}}, 999}},
     {{999, V(-0.005, 0.055, -0.34), V(-0.005, -0.055, -0.33), 0.005, 0}},
     -99,
     -99,
     {0, 1, 2, 3, 4, 100, 101, 102, 103, 999},
     0},
    {"strongKickLeft",
     KickTables::strongKickLeft,
     {{0, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3), 0.01, 1},
      {1, V(-0.005, 0.11, -0.3), V(-0.005, 0, -0.3), 0.01, 2},
      // ball at y 0.05 (the scripted body's ball)
      {2, V(0, 0.05, -0.28), V(-0.05, 0, -0.32), 0.01, 3}},
     {{3, 3, {{R3, deg(350)}, {R4, deg(50)}, {R5, deg(350)}}, 4},
      {4, 9, {{L3, deg(-200)}, {L4, deg(300)}, {L5, deg(300)}, {R3, deg(25)}, {R5, deg(-40)}}, 10},
      {10, 10, {{R3, +F}, {R5, -F}, {R4, +F}, {L1, +F}, {L3, +F}, {L4, +F}, {L5, 0}}, 11},
      {11, 11, {{R3, +F}, {R5, -F}, {R4, +F}, {L1, +F}, {L3, +F}, {L4, +F}, {L5, +F}}, 12},
      {12, 12, {{R3, +F}, {R5, -F}, {R4, +F}, {L1, deg(-150)}, {L3, -F}, {L4, -F}, {L5, -F}}, 14},
      {14, 16, {{R3, +F}, {R5, -F}, {R4, +F}, {L1, -F}, {L3, -F}, {L4, -F}, {L5, -F}}, 17},
      {17, 18, {{R3, -F}, {R5, -F}, {R4, -F}, {L1, +F}, {L3, +F}, {L4, +F}, {L5, +F}}, 19}},
     {},
     -99,
     19,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19},
     1},
    {"strongKickRight",
     KickTables::strongKickRight,
     {{0, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3), 0.01, 1},
      {1, V(-0.005, 0, -0.3), V(-0.005, -0.11, -0.3), 0.01, 2},
      {2, V(-0.05, 0, -0.32), V(0, 0.05, -0.275), 0.01, 3}},
     {{3, 3, {{L3, deg(350)}, {L4, deg(50)}, {L5, deg(350)}}, 4},
      {4, 9, {{R3, deg(-200)}, {R4, deg(300)}, {R5, deg(300)}, {L3, deg(25)}, {L5, deg(-40)}}, 10},
      {10, 10, {{L3, +F}, {L5, -F}, {L4, +F}, {R1, +F}, {R3, +F}, {R4, +F}, {R5, 0}}, 11},
      {11, 11, {{L3, +F}, {L5, -F}, {L4, +F}, {R1, +F}, {R3, +F}, {R4, +F}, {R5, +F}}, 12},
      {12, 12, {{L1, +F}, {L3, +F}, {L5, -F}, {L4, +F}, {R1, deg(-150)}, {R3, -F}, {R4, -F}, {R5, -F}}, 14},
      {14, 14, {{L1, +F}, {L3, +F}, {L5, -F}, {L4, +F}, {R1, -F}, {R3, -F}, {R4, -F}, {R5, -F}}, 15},
      {15, 16, {{L3, +F}, {L5, -F}, {L4, +F}, {R1, -F}, {R3, -F}, {R4, -F}, {R5, -F}}, 17},
      {17, 18, {{L3, -F}, {L5, -F}, {L4, -F}, {R1, +F}, {R3, +F}, {R4, +F}, {R5, +F}}, 19}},
     {},
     -99,
     19,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 16, 17, 18, 19},
     1},
    {"kickLeft",
     KickTables::kickLeft,
     {{0, V(-0.005, 0.12, -0.33), V(-0.005, 0, -0.33), 0.01, 1}},
     {{2, 2, {{L3, +T}, {L4, +T}, {L5, +T}}, 11},
      {11, 11, {{L1, +M}, {L3, -M}, {L4, +M}, {L5, -M}, {R3, +M}, {R4, +M}, {R5, -M}}, 12},
      {12, 12, {{L1, +M}, {L3, -M}, {L4, -M}, {L5, -M}, {R3, +M}, {R4, +M}, {R5, -M}}, 13},
      {13, 14, {{L1, +M}, {L3, -M}, {L4, -M}, {L5, -M}}, 15},
      {15, 16, {{L1, -M}, {L3, +M}, {L4, +M}, {L5, +M}}, 17},
      {17, 17, {{L1, +M}, {L3, +M}, {L4, +M}, {L5, +M}, {R3, -M}, {R4, -M}, {R5, +M}}, 18},
      {18, 18, {{L1, -M}, {L3, +M}, {L4, -M}, {L5, +M}, {R3, -M}, {R4, -M}, {R5, +M}}, 19},
      {19, 19, {{L3, -T}, {L4, -T}, {L5, -T}}, 99}},
     {{99, V(0.005, 0.055, -0.34), V(-0.005, -0.055, -0.34), 0.01, 0}},
     -99,
     -99,
     {0, 1, 2, 11, 12, 13, 14, 15, 16, 17, 18, 19, 99},
     0},
    {"kickRight",
     KickTables::kickRight,
     {{0, V(-0.005, 0, -0.33), V(-0.005, -0.12, -0.33), 0.01, 1}},
     {{2, 2, {{R3, +T}, {R4, +T}, {R5, +T}}, 11},
      {11, 11, {{R1, -M}, {R3, -M}, {R4, +M}, {R5, -M}, {L3, +M}, {L4, +M}, {L5, -M}}, 12},
      {12, 12, {{R1, -M}, {R3, -M}, {R4, -M}, {R5, -M}, {L3, +M}, {L4, +M}, {L5, -M}}, 13},
      {13, 14, {{R1, -M}, {R3, -M}, {R4, -M}, {R5, -M}}, 15},
      {15, 16, {{R1, +M}, {R3, +M}, {R4, +M}, {R5, +M}}, 17},
      {17, 17, {{R1, +M}, {R3, +M}, {R4, +M}, {R5, +M}, {L3, -M}, {L4, -M}, {L5, +M}}, 18},
      {18, 18, {{R1, +M}, {R3, +M}, {R4, -M}, {R5, +M}, {L3, -M}, {L4, -M}, {L5, +M}}, 19},
      {19, 19, {{R3, -T}, {R4, -T}, {R5, -T}}, 99}},
     {{99, V(0.005, 0.055, -0.34), V(-0.005, -0.055, -0.34), 0.01, 0}},
     -99,
     -99,
     {0, 1, 2, 11, 12, 13, 14, 15, 16, 17, 18, 19, 99},
     0},
    {"besideKickAimLeft",
     KickTables::besideKickAimLeft,
     {{0, V(-0.005, 0.11, -0.35), V(-0.005, 0, -0.35), 0.008, 1},
      {1, V(-0.005, 0.11, -0.34), V(-0.02, 0, -0.36), 0.01, 2, rotL(-r14), V::Zero(), {LA2, r14, 400}},
      {2, V(0.1, 0.08, -0.34), V(-0.03, -0.01, -0.36), 0.01, 3, rotL(-r14)},
      {7, V(-0.005, 0.11, -0.35), V(-0.005, 0, -0.35), 0.008, 8, V::Zero(), V::Zero(), {}, rotL(-r14)},
      {8, V(-0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.008, 9, V::Zero(), V::Zero(), {}, rotL(-r14)}},
     {{3, 4, {{RA2, -M}, {LA2, -M}, {R2, -M}, {R6, -M}, {L1, +M}, {L2, +M}, {L6, +M}}, 5},
      {5, 6, {{RA2, +M}, {LA2, +M}, {R2, +M}, {R6, +M}, {L1, -M}, {L2, -M}, {L6, -M}}, 7}},
     {},
     9,
     -99,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     0},
    {"besideKickAimRight",
     KickTables::besideKickAimRight,
     {{0, V(-0.005, 0, -0.35), V(-0.005, -0.11, -0.35), 0.008, 1},
      {1, V(-0.02, 0, -0.36), V(0.02, -0.11, -0.34), 0.01, 2, V::Zero(), rotL(r14), {RA2, -r14, 400}},
      // state 2 sets no roll: state 1's stays
      {2, V(-0.03, 0.01, -0.36), V(0.1, -0.08, -0.34), 0.01, 3, V::Zero(), rotL(r14), {}, V::Zero(), rotL(r14)},
      {7, V(-0.005, 0, -0.35), V(-0.005, -0.11, -0.35), 0.008, 8, V::Zero(), V::Zero(), {}, V::Zero(), rotL(r14)},
      {8, V(-0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.008, 9, V::Zero(), V::Zero(), {}, V::Zero(),
       rotL(r14)}},
     {{3, 4, {{RA2, +M}, {LA2, +M}, {R1, -M}, {R2, -M}, {R6, -M}, {L2, +M}, {L6, +M}}, 5},
      {5, 6, {{RA2, -M}, {LA2, -M}, {R1, +M}, {R2, +M}, {R6, +M}, {L2, -M}, {L6, -M}}, 7}},
     {},
     9,
     -99,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     0},
    {"frontKickAimLeft",
     KickTables::frontKickAimLeft,
     {{0, V(-0.005, 0, -0.35), V(-0.005, -0.11, -0.35), 0.008, 1},
      {1, V(-0.01, 0, -0.36), V(-0.005, -0.11, -0.34), 0.01, 2, rotL(r7, r14), V::Zero(), {RA2, -r14, 400}},
      {2, V(-0.02, 0.01, -0.36), V(0.1, -0.07, -0.32), 0.01, 3, rotL(r7, r14), rotL(-r14, -r14), {},
       rotL(r7, r14)},
      {3, V(-0.02, 0.01, -0.36), V(0.11, -0.06, -0.31), 0.01, 4, rotL(r7, r14), rotL(-r28, -r14), {}, rotL(r7, r14),
       rotL(-r14, -r14)},
      {8, V(-0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.006, 9, V::Zero(), V::Zero(), {}, V(0.1, 0.2, 0.3),
       V(0.4, 0.5, 0.6)}},
     {{4, 5, {{LA2, +M}, {RA2, +M}, {L1, -M}, {L2, -M}, {L6, -M}, {R1, +M}, {R2, +M}, {R6, +M}}, 6},
      {6, 7, {{LA2, -M}, {RA2, -M}, {L2, +M}, {L6, +M}, {R2, -M}, {R6, -M}}, 8}},
     {},
     9,
     -99,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     0},
    {"frontKickAimRight",
     KickTables::frontKickAimRight,
     {{0, V(-0.005, 0.11, -0.35), V(-0.005, 0, -0.35), 0.008, 1},
      {1, V(-0.005, 0.11, -0.34), V(-0.01, 0, -0.36), 0.01, 2, V::Zero(), rotL(-r7, -r14), {LA2, r14, 400}},
      {2, V(0.1, 0.07, -0.32), V(-0.02, -0.01, -0.36), 0.01, 3, rotL(r14, r14), rotL(-r7, -r14), {}, V::Zero(),
       rotL(-r7, -r14)},
      {3, V(0.11, 0.06, -0.31), V(-0.02, -0.01, -0.36), 0.01, 4, rotL(r28, r14), rotL(-r7, -r14), {}, rotL(r14, r14),
       rotL(-r7, -r14)},
      {8, V(-0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.006, 9, V::Zero(), V::Zero(), {}, V(0.1, 0.2, 0.3),
       V(0.4, 0.5, 0.6)}},
     {{4, 5, {{LA2, -M}, {RA2, -M}, {L1, -M}, {L2, -M}, {L6, -M}, {R1, +M}, {R2, +M}, {R6, +M}}, 6},
      {6, 7, {{LA2, +M}, {RA2, +M}, {L2, +M}, {L6, +M}, {R2, -M}, {R6, -M}}, 8}},
     {},
     9,
     -99,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
     0},
  };
}

// Carries no state of its own. Each test reads its SequenceLiterals through GetParam and builds
// its own runner.
class KickTablesTest : public ::testing::TestWithParam<SequenceLiterals>
{
};

/// The velocity commands of the call, by joint.
std::map<int, double> velocities(ScriptedKickBody const &body, int &count)
{
  // Keyed by joint, so two velocity commands on one joint collapse to the later value. `count`
  // still counts both, which lets a caller detect duplicates by comparing it with the map size.
  std::map<int, double> out;
  // Reset here, so the caller's earlier value never leaks into the count.
  count = 0;
  for (auto const &c : body.commands)
    if (c.kind == ScriptedKickBody::Kind::Velocity)
    {
      // Zero velocities are kept too. The strong kicks' L5 and R5 rows with 0 must appear as
      // commands.
      out[c.joint] = c.value;
      ++count;
    }
  return out;
}

TEST_P(KickTablesTest, FootTargetStatesSetTheirTargetsAndPassWhenReached)
{
  // A reference to the parameter; `literals()` is evaluated once at instantiation.
  SequenceLiterals const &s = GetParam();
  for (TargetState const &t : s.targets)
  {
    SCOPED_TRACE("state " + std::to_string(t.state));
    // Built fresh for every state, so no state memory or command from a previous state carries
    // over.
    KickRunner run(s.table());
    // These stand in for the rotations left by the earlier states. States that assign no rotation
    // must leave these values in place.
    run.memory.leftRotation = t.presetLeftRotation;
    run.memory.rightRotation = t.presetRightRotation;
    // Both feet exactly on the targets, so the state must pass in this very cycle.
    run.place(t.left, t.right);
    // A foot-target state reports false even in the cycle it passes. Only end, final and pose
    // states report true.
    EXPECT_FALSE(run.runState(t.state));
    EXPECT_EQ(t.next, run.memory.state);
    ASSERT_EQ(1u, run.body.solvedTargets.count(-1)) << "the drive runs also in the cycle the test passes";
    // Both targets must be handed to the drive unchanged, within 1e-12, in the passing cycle.
    EXPECT_LT((run.body.solvedTargets[-1] - t.left).norm(), 1e-12);
    EXPECT_LT((run.body.solvedTargets[+1] - t.right).norm(), 1e-12);
    // Exact comparison of the rotation left in memory after the state's assignments, preset or
    // newly set.
    EXPECT_EQ(t.leftRotation, run.memory.leftRotation);
    EXPECT_EQ(t.rightRotation, run.memory.rightRotation);
    // last(joint) is the last command on that joint, or null if none. It is looked up only when an
    // arm command is expected.
    auto const *arm = t.arm.joint >= 0 ? run.body.last(t.arm.joint) : nullptr;
    if (t.arm.joint >= 0)
    {
      ASSERT_NE(nullptr, arm);
      EXPECT_EQ(ScriptedKickBody::Kind::Target, arm->kind);
      EXPECT_EQ(t.arm.target, arm->value);
      EXPECT_EQ(t.arm.gain, arm->gain);
    }
    else
    {
      // Without an Arm entry, both arm joints must stay uncommanded, not merely uncommanded on one
      // side.
      EXPECT_EQ(nullptr, run.body.last(LA2));
      EXPECT_EQ(nullptr, run.body.last(RA2));
    }

    // Within the tolerance on every coordinate passes; just beyond it on one holds.
    for (int axis = 0; axis < 3; ++axis)
    {
      V near = t.right;
      near[axis] += 0.9 * t.tolerance;
      run.place(t.left, near);
      // The right foot is moved in the positive direction of the axis.
      run.runState(t.state);
      EXPECT_EQ(t.next, run.memory.state) << "right axis " << axis;
      V off = t.left;
      // The left foot is moved in the negative direction, so both signs of the comparison are
      // exercised across the two feet.
      off[axis] -= 1.1 * t.tolerance;
      run.place(off, t.right);
      run.runState(t.state);
      // Holding means memory stays at the state that was run.
      EXPECT_EQ(t.state, run.memory.state) << "left axis " << axis;
    }
  }
}

TEST_P(KickTablesTest, ImpulseStatesCommandTheirVelocitiesForOneCycleEach)
{
  SequenceLiterals const &s = GetParam();
  for (ImpulseStates const &i : s.impulses)
    for (int state = i.first; state <= i.last; ++state)
    {
      SCOPED_TRACE("state " + std::to_string(state));
      KickRunner run(s.table());
      // Any placement works: impulse states advance after one cycle, whatever the feet.
      run.place(V(1, 1, 1), V(1, 1, 1));
      // Impulse states never finish the kick.
      EXPECT_FALSE(run.runState(state));
      int count = 0;
      // The map comparison catches a wrong joint, sign or magnitude, and a missing or extra joint.
      EXPECT_EQ(i.velocities, velocities(run.body, count));
      // Equal counts mean no joint was commanded twice in the cycle.
      EXPECT_EQ(i.velocities.size(), static_cast<std::size_t>(count));
      // Inside a range each state goes to the one after it, and only the last uses `next`. In
      // strongKickLeft's 4..9, states 4 to 8 go to 5 to 9, and 9 goes to 10.
      EXPECT_EQ(state < i.last ? state + 1 : i.next, run.memory.state);
      // A mode-driven sequence may also drive the feet in an impulse state. Only the others must
      // send velocity commands alone.
      if (!run.sequence().modeDriven)
      {
        EXPECT_EQ(static_cast<std::size_t>(count), run.body.commands.size()) << "no drive in an impulse state";
      }
    }
}

TEST_P(KickTablesTest, TheLastStateFinishesWithoutACommand)
{
  SequenceLiterals const &s = GetParam();
  for (TargetState const &f : s.finals)
  {
    // Each final state gets a fresh runner with no preset rotations.
    KickRunner run(s.table());
    run.place(f.left, f.right);
    // With the feet on the final targets, the state finishes at once and returns true.
    EXPECT_TRUE(run.runState(f.state));
    // The finishing cycle sends nothing, not even the drive.
    EXPECT_TRUE(run.body.commands.empty());
    EXPECT_EQ(f.next, run.memory.state);

    // Not there yet: drives toward the final targets like any foot-target state.
    run.place(f.left + V(0, 0, 2 * f.tolerance), f.right);
    // Still short of the targets, so it reports false and keeps the state.
    EXPECT_FALSE(run.runState(f.state));
    EXPECT_EQ(f.state, run.memory.state);
    EXPECT_LT((run.body.solvedTargets[-1] - f.left).norm(), 1e-12);
    EXPECT_LT((run.body.solvedTargets[+1] - f.right).norm(), 1e-12);
  }
  // Only the aim kicks have an end state (9). It returns true, sends nothing and resets the
  // sequence to 0, whatever the feet.
  if (s.endState != -99)
  {
    KickRunner run(s.table());
    EXPECT_TRUE(run.runState(s.endState));
    EXPECT_TRUE(run.body.commands.empty());
    EXPECT_EQ(0, run.memory.state);
  }
  // Only the strong kicks have a pose state (19). It finishes to state 1, not 0.
  if (s.poseState != -99)
  {
    KickRunner run(s.table());
    // The scripted body reports the pose as held only on the second call. So the first call must
    // hold at the pose state and the second must finish.
    run.body.poseCallsNeeded = 2;
    EXPECT_FALSE(run.runState(s.poseState));
    EXPECT_EQ(s.poseState, run.memory.state);
    EXPECT_TRUE(run.runState(s.poseState));
    EXPECT_EQ(1, run.memory.state);
  }
}

TEST_P(KickTablesTest, AWholeRunVisitsEveryStateInOrderAndFinishesOnce)
{
  SequenceLiterals const &s = GetParam();
  // A single runner for the whole run, so the state memory carries from cycle to cycle as in play.
  KickRunner run(s.table());
  // Three calls are needed in the pose state, so the run also checks that a pose state is held
  // over several cycles.
  run.body.poseCallsNeeded = 3;
  run.place(V(0.3, 0.3, 0), V(0.3, -0.3, 0));  // far from every target
  std::vector<int> visited;
  // Stays -1 if the run never finishes, which then fails the check on the last state of `order`.
  int finishedAt = -1;
  int trueResults = 0;
  // 200 cycles bound a sequence that never finishes. The loop stops at the first true, so
  // `trueResults` can only be 0 or 1 here.
  for (int cycle = 0; cycle < 200 && trueResults == 0; ++cycle)
  {
    // Read before the call, so the state recorded is the one the cycle runs.
    int const state = run.memory.state;
    // A state is recorded only on change, so states held for several cycles, such as target or
    // pose states, appear once.
    if (visited.empty() || visited.back() != state)
      visited.push_back(state);
    if (run.call())
    {
      ++trueResults;
      // The state that returned true, checked to be the last one in `order`.
      finishedAt = state;
    }
  }
  EXPECT_EQ(s.order, visited);
  EXPECT_EQ(1, trueResults);
  EXPECT_EQ(s.order.back(), finishedAt);
  // For example, 0 for the side kicks and 1 for the strong kicks, whose pose state hands over to
  // 1.
  EXPECT_EQ(s.after, run.memory.state);
  // Commands are those of the last call only, which is the finishing one.
  EXPECT_TRUE(run.body.commands.empty()) << "the finishing cycle commands nothing";
}

// The name generator uses each sequence's `name`, which must be a valid test name. It is
// alphanumeric here.
INSTANTIATE_TEST_SUITE_P(Kicks, KickTablesTest, ::testing::ValuesIn(literals()),
                         [](::testing::TestParamInfo<SequenceLiterals> const &info) { return info.param.name; });

}  // namespace
