/*
 * Builds the ten kick tables that the engine runs. Each make function fills a KickSequence with
 * its point kind, comparison, first state, drive and rows. Each KickTables accessor keeps its
 * result in a function-local static that is built on the first call. Rows are numbered states:
 * target rows give a left point, a right point, a tolerance and a following state, and impulse
 * rows give joint velocities for a range of states and then the state that follows. End, final and
 * pose rows close a kick. Hook functions set foot targets from the live ball or from the ball
 * captured when a state is reached. Three right-hand tables are mirrored left rows with a few rows
 * replaced.
 */
#include "motion/KickTables.h"

#include <algorithm>

#include "model/Types.h"

// Targets are (x, y, z) in metres, torso-relative, player axes; rotations in
// radians; velocities in degrees per second (M = 351.77, the joint speed
// limit; M / 3 is the "117.26" of the kicks; 400 is clamped to M).

namespace {

using V = Eigen::Vector3d;
using dovu::Types;

// Every ±M command asks for the full joint speed. The rows written with M / 3 run at a third of
// it.
constexpr double M = kickM;

// Local copies of the Types joint indices, so each command in the tables reads as a {joint,
// velocity} pair.
constexpr auto LLEG1 = Types::LLEG1, LLEG2 = Types::LLEG2, LLEG3 = Types::LLEG3, LLEG4 = Types::LLEG4,
               LLEG5 = Types::LLEG5, LLEG6 = Types::LLEG6;
constexpr auto RLEG1 = Types::RLEG1, RLEG2 = Types::RLEG2, RLEG3 = Types::RLEG3, RLEG4 = Types::RLEG4,
               RLEG5 = Types::RLEG5, RLEG6 = Types::RLEG6;
// These are the only two arm indices that the beside and front kicks command.
constexpr auto LARM2 = Types::LARM2, RARM2 = Types::RARM2;

/// 14.07 degrees, the beside and front kicks' foot roll and shoulder roll.
constexpr double roll14 = 0.2455817883896181;
/// 7.04 degrees.
constexpr double roll7 = 0.12279089419480906;
/// 28.14 degrees.
constexpr double roll28 = 0.4911635767792362;

// ---- hooks: targets that follow the ball ---------------------------------------------

/// Keeps the ball as the state's test passes; refuses a non-finite ball.
bool captureBall(KickContext &c)
{
  // A non-finite ball returns false before the copy, so NaN never enters memory.ball, which
  // kickLeftBehindBall and kickRightBehindBall read later.
  if (!c.ball().allFinite())
    return false;
  c.memory.ball = c.ball();
  return true;
}

/// Strong kick, left foot: y = 0 for a ball right of the torso, else the ball's y up to 0.11.
bool strongLeftFollowsBall(KickContext &c)
{
  // Reads the live ball rather than memory.ball, so the target is recomputed from the current
  // estimate each time the rule runs.
  Eigen::Vector3d const &b = c.ball();
  if (!b.allFinite())
    return false;
  // Examples: a ball y of -0.02 gives 0, a ball y of 0.05 gives 0.05, and a ball y of 0.2 gives
  // 0.11.
  double const y = b.y() < 0 ? 0.0 : std::min(b.y(), 0.11);
  // Only the left target is replaced. x 0 and z -0.28 match the left point that row 2 gives.
  c.memory.left = V(0, y, -0.28);
  return true;
}

/// Strong kick, right foot: the ball's y down to -0.11 (no zero limit, unlike the left).
bool strongRightFollowsBall(KickContext &c)
{
  Eigen::Vector3d const &b = c.ball();
  if (!b.allFinite())
    return false;
  // Examples: a ball y of -0.3 gives -0.11, and a ball y of 0.04 passes unchanged, because no
  // upper limit applies.
  c.memory.right = V(0, std::max(b.y(), -0.11), -0.275);
  return true;
}

/// Kick, left foot behind the captured ball.
bool kickLeftBehindBall(KickContext &c)
{
  // Uses the ball that captureBall stored when state 0 was reached, so the target does not move
  // while state 1 runs even if the ball estimate changes.
  Eigen::Vector3d const &b = c.memory.ball;
  // Example: a captured ball at (0.18, 0.05) gives (0.08, 0.05, -0.3). A ball at (0.4, -0.2) gives
  // (0.16, -0.001, -0.3), because y may cross to the right by at most 0.001.
  c.memory.left = V(std::clamp(b.x() - 0.1, -0.01, 0.16), std::clamp(b.y(), -0.001, 0.16), -0.3);
  return true;
}

/// Kick, right foot behind the captured ball (its own offset and limits).
bool kickRightBehindBall(KickContext &c)
{
  Eigen::Vector3d const &b = c.memory.ball;
  // Example: a captured ball at (0.18, -0.05) gives (0.07, -0.05, -0.3). A ball at (0.3, 0.1)
  // gives (0.12, 0.001, -0.3).
  c.memory.right = V(std::clamp(b.x() - 0.11, -0.01, 0.12), std::clamp(b.y(), -0.16, 0.001), -0.3);
  return true;
}

// Common header for the sole-target sequences: inclusive comparison, start at state 0, and one
// drive for every row. The caller adds the rows afterwards.
KickSequence soleSequence(char const *name, KickDrive drive, bool restartClearsRotations)
{
  KickSequence s;
  s.name = name;
  s.points = KickPoints::Sole;
  s.compare = KickCompare::Inclusive;
  s.firstState = 0;
  s.restartClearsRotations = restartClearsRotations;
  s.drive = drive;
  return s;
}

// Header for the strong kicks: ankle points, strict comparison and drive modes. Only mode 2 is set
// (approach), so the other three modes keep KickDrive's default value.
KickSequence strongSequence(char const *name)
{
  KickSequence s;
  s.name = name;
  s.points = KickPoints::Ankle;
  s.compare = KickCompare::Strict;
  s.firstState = 0;
  s.modeDriven = true;
  s.modes[2] = KickDrive::approach();
  return s;
}

// ---- side kicks: the two sides are no mirror images (both sway the same way) ----

KickSequence makeSideKickLeft()
{
  // Scaled drive 1.3, with rotations cleared on restart. The single-state rows 1-4 and 100-103
  // swing RLEG2 and RLEG6 with opposite signs, and the block at 100 turns those two signs round.
  // State 4 jumps straight to 100, and 103 leads to the final row 999.
  KickSequence s = soleSequence("sideKickLeft", KickDrive::scaled(1.3), true);
  s.rows = {
    kickTarget(0, V(-0.005, 0.055, -0.33), V(-0.005, -0.055, -0.34), 0.005, 1),
    kickImpulse(1, 1, 2, {{RLEG2, -M}, {RLEG6, +M}, {LLEG3, +M}, {LLEG5, -M}, {LLEG2, +M}, {LLEG6, -M}}),
    kickImpulse(2, 2, 3, {{RLEG1, -M}, {RLEG2, -M}, {RLEG6, +M}, {LLEG2, +M}, {LLEG6, -M}}),
    kickImpulse(3, 3, 4, {{RLEG2, -M}, {RLEG6, +M}, {LLEG2, +M}, {LLEG6, -M}}),
    kickImpulse(4, 4, 100, {{RLEG2, -M}, {RLEG6, +M}, {LLEG2, +M}, {LLEG6, +M}}),
    kickImpulse(100, 100, 101, {{RLEG2, +M}, {RLEG6, -M}, {LLEG2, -M}, {LLEG6, -M}}),
    kickImpulse(101, 101, 102, {{RLEG2, +M}, {RLEG6, -M}, {LLEG2, -M}, {LLEG6, +M}}),
    kickImpulse(102, 102, 103, {{RLEG1, +M}, {RLEG2, +M}, {RLEG6, -M}, {LLEG2, -M}, {LLEG6, +M}}),
    kickImpulse(103, 103, 999, {{RLEG2, +M}, {RLEG6, -M}, {LLEG3, -M}, {LLEG5, +M}, {LLEG2, -M}, {LLEG6, +M}}),
    kickFinal(999, V(-0.005, 0.055, -0.33), V(-0.005, -0.055, -0.33), 0.005, 0),
  };
  return s;
}

KickSequence makeSideKickRight()
{
  // Compared with the left table: the left foot starts and ends at z -0.34, the right foot starts
  // at -0.33, and states 1 and 103 command RLEG3 and RLEG5 instead of LLEG3 and LLEG5. State 2
  // uses LLEG1 +M in place of RLEG1 -M, and states 4 and 100 change the signs of RLEG2 and LLEG6.
  KickSequence s = soleSequence("sideKickRight", KickDrive::scaled(1.3), true);
  s.rows = {
    kickTarget(0, V(-0.005, 0.055, -0.34), V(-0.005, -0.055, -0.33), 0.005, 1),
    kickImpulse(1, 1, 2, {{RLEG2, -M}, {RLEG6, +M}, {RLEG3, +M}, {RLEG5, -M}, {LLEG2, +M}, {LLEG6, -M}}),
    kickImpulse(2, 2, 3, {{RLEG2, -M}, {RLEG6, +M}, {LLEG1, +M}, {LLEG2, +M}, {LLEG6, -M}}),
    kickImpulse(3, 3, 4, {{RLEG2, -M}, {RLEG6, +M}, {LLEG2, +M}, {LLEG6, -M}}),
    kickImpulse(4, 4, 100, {{RLEG2, +M}, {RLEG6, +M}, {LLEG2, +M}, {LLEG6, -M}}),
    kickImpulse(100, 100, 101, {{RLEG2, -M}, {RLEG6, -M}, {LLEG2, -M}, {LLEG6, +M}}),
    kickImpulse(101, 101, 102, {{RLEG2, +M}, {RLEG6, -M}, {LLEG2, -M}, {LLEG6, +M}}),
    kickImpulse(102, 102, 103, {{RLEG1, +M}, {RLEG2, +M}, {RLEG6, -M}, {LLEG2, -M}, {LLEG6, +M}}),
    kickImpulse(103, 103, 999, {{RLEG2, +M}, {RLEG6, -M}, {RLEG3, -M}, {RLEG5, +M}, {LLEG2, -M}, {LLEG6, +M}}),
    kickFinal(999, V(-0.005, 0.055, -0.34), V(-0.005, -0.055, -0.33), 0.005, 0),
  };
  return s;
}

// ---- strong kicks: the sides differ in state 2, in the hip yaw-pitch signs and in
// states 12 to 16, so each side is written out -----------------------------------------

KickSequence makeStrongKickLeft()
{
  // States 0-3 run under mode 2, so the approach drive acts. Row 4, which covers states 4-9,
  // switches to mode 0, and that mode stays in force through the velocity rows until kickPose(19,
  // 1) closes the kick.
  KickSequence s = strongSequence("strongKickLeft");
  // State 2 runs strongLeftFollowsBall, so its left point is only a start value. From state 10 on,
  // the velocity rows mostly command 400, which the header note clamps to M.
  s.rows = {
    kickTarget(0, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3), 0.01, 1).withMode(2),
    kickTarget(1, V(-0.005, 0.11, -0.3), V(-0.005, 0, -0.3), 0.01, 2).withMode(2),
    kickTarget(2, V(0, 0, -0.28), V(-0.05, 0, -0.32), 0.01, 3).withMode(2).withRule(strongLeftFollowsBall),
    // Still under drive mode 2: the approach drive of this cycle replaces these
    // three commands, so the state is one more approach cycle.
    kickImpulse(3, 3, 4, {{RLEG3, +350}, {RLEG4, +50}, {RLEG5, +350}}),
    kickImpulse(4, 9, 10, {{LLEG3, -200}, {LLEG4, +300}, {LLEG5, +300}, {RLEG3, +25}, {RLEG5, -40}}).withMode(0),
    kickImpulse(10, 10, 11,
                {{RLEG3, +400}, {RLEG5, -400}, {RLEG4, +400}, {LLEG1, +400}, {LLEG3, +400}, {LLEG4, +400}, {LLEG5, 0}}),
    kickImpulse(11, 11, 12,
                {{RLEG3, +400}, {RLEG5, -400}, {RLEG4, +400}, {LLEG1, +400}, {LLEG3, +400}, {LLEG4, +400}, {LLEG5, +400}}),
    kickImpulse(12, 12, 14,  // 13 is never entered
                {{RLEG3, +400}, {RLEG5, -400}, {RLEG4, +400}, {LLEG1, -150}, {LLEG3, -400}, {LLEG4, -400}, {LLEG5, -400}}),
    kickImpulse(14, 16, 17,
                {{RLEG3, +400}, {RLEG5, -400}, {RLEG4, +400}, {LLEG1, -400}, {LLEG3, -400}, {LLEG4, -400}, {LLEG5, -400}}),
    kickImpulse(17, 18, 19,
                {{RLEG3, -400}, {RLEG5, -400}, {RLEG4, -400}, {LLEG1, +400}, {LLEG3, +400}, {LLEG4, +400}, {LLEG5, +400}}),
    kickPose(19, 1),
  };
  return s;
}

KickSequence makeStrongKickRight()
{
  // The mirror of the left kick written out in full. Every row that is not a plain exchange of
  // sides carries a differs note.
  KickSequence s = strongSequence("strongKickRight");
  s.rows = {
    kickTarget(0, V(-0.005, 0.055, -0.3), V(-0.005, -0.055, -0.3), 0.01, 1).withMode(2),
    kickTarget(1, V(-0.005, 0, -0.3), V(-0.005, -0.11, -0.3), 0.01, 2).withMode(2),
    kickTarget(2, V(-0.05, 0, -0.32), V(0, 0, -0.275), 0.01, 3)
      .withMode(2)
      .withRule(strongRightFollowsBall)
      .differs("right foot at z -0.275 and without the left kick's zero limit"),
    // One more approach cycle, as in the left kick.
    kickImpulse(3, 3, 4, {{LLEG3, +350}, {LLEG4, +50}, {LLEG5, +350}}),
    kickImpulse(4, 9, 10, {{RLEG3, -200}, {RLEG4, +300}, {RLEG5, +300}, {LLEG3, +25}, {LLEG5, -40}}).withMode(0),
    kickImpulse(10, 10, 11,
                {{LLEG3, +400}, {LLEG5, -400}, {LLEG4, +400}, {RLEG1, +400}, {RLEG3, +400}, {RLEG4, +400}, {RLEG5, 0}})
      .differs("hip yaw-pitch +400 on both sides"),
    kickImpulse(11, 11, 12,
                {{LLEG3, +400}, {LLEG5, -400}, {LLEG4, +400}, {RLEG1, +400}, {RLEG3, +400}, {RLEG4, +400}, {RLEG5, +400}}),
    kickImpulse(12, 12, 14,  // 13 is never entered
                {{LLEG1, +400}, {LLEG3, +400}, {LLEG5, -400}, {LLEG4, +400},
                 {RLEG1, -150}, {RLEG3, -400}, {RLEG4, -400}, {RLEG5, -400}})
      .differs("also LLEG1 +400 on the support leg"),
    kickImpulse(14, 14, 15,
                {{LLEG1, +400}, {LLEG3, +400}, {LLEG5, -400}, {LLEG4, +400},
                 {RLEG1, -400}, {RLEG3, -400}, {RLEG4, -400}, {RLEG5, -400}})
      .differs("also LLEG1 +400 on the support leg"),
    kickImpulse(15, 16, 17,
                {{LLEG3, +400}, {LLEG5, -400}, {LLEG4, +400}, {RLEG1, -400}, {RLEG3, -400}, {RLEG4, -400}, {RLEG5, -400}})
      .differs("as 14 without LLEG1"),
    kickImpulse(17, 18, 19,
                {{LLEG3, -400}, {LLEG5, -400}, {LLEG4, -400}, {RLEG1, +400}, {RLEG3, +400}, {RLEG4, +400}, {RLEG5, +400}}),
    kickPose(19, 1),
  };
  return s;
}

// ---- kicks: the right kick is the mirror of the left one except where noted ----------

std::vector<KickRow> kickLeftRows()
{
  // State 0 sets a wide stance (left y 0.12, right y 0) and captures the ball when reached. State
  // 1 places the left foot behind that ball. States 2 and 19 run the lift and return at M/3, rows
  // 11-18 are velocity steps, and rows 13 and 15 each span two states.
  return {
    kickTarget(0, V(-0.005, 0.12, -0.33), V(-0.005, 0, -0.33), 0.01, 1).whenReached(captureBall),
    kickTarget(1, V(0, 0, -0.3), V(-0.05, 0, -0.33), 0.01, 2).withRule(kickLeftBehindBall),
    kickImpulse(2, 2, 11, {{LLEG3, +M / 3}, {LLEG4, +M / 3}, {LLEG5, +M / 3}}),  // 3 to 10 do not exist
    kickImpulse(11, 11, 12,
                {{LLEG1, +M}, {LLEG3, -M}, {LLEG4, +M}, {LLEG5, -M}, {RLEG3, +M}, {RLEG4, +M}, {RLEG5, -M}}),
    kickImpulse(12, 12, 13,
                {{LLEG1, +M}, {LLEG3, -M}, {LLEG4, -M}, {LLEG5, -M}, {RLEG3, +M}, {RLEG4, +M}, {RLEG5, -M}}),
    kickImpulse(13, 14, 15, {{LLEG1, +M}, {LLEG3, -M}, {LLEG4, -M}, {LLEG5, -M}}),
    kickImpulse(15, 16, 17, {{LLEG1, -M}, {LLEG3, +M}, {LLEG4, +M}, {LLEG5, +M}}),
    kickImpulse(17, 17, 18,
                {{LLEG1, +M}, {LLEG3, +M}, {LLEG4, +M}, {LLEG5, +M}, {RLEG3, -M}, {RLEG4, -M}, {RLEG5, +M}}),
    kickImpulse(18, 18, 19,
                {{LLEG1, -M}, {LLEG3, +M}, {LLEG4, -M}, {LLEG5, +M}, {RLEG3, -M}, {RLEG4, -M}, {RLEG5, +M}}),
    kickImpulse(19, 19, 99, {{LLEG3, -M / 3}, {LLEG4, -M / 3}, {LLEG5, -M / 3}}),  // 20 to 98 do not exist
    kickFinal(99, V(0.005, 0.055, -0.34), V(-0.005, -0.055, -0.34), 0.01, 0),
  };
}

KickSequence makeKickLeft()
{
  // Gain drive 300. Rotations are kept across restarts (false), unlike the side, beside and front
  // kicks.
  KickSequence s = soleSequence("kickLeft", KickDrive::gain(300), false);
  s.rows = kickLeftRows();
  return s;
}

KickSequence makeKickRight()
{
  KickSequence s = soleSequence("kickRight", KickDrive::gain(300), false);
  // Starts from the mirrored left rows, then replaces the rows for states 1, 17 and 99, where the
  // right kick is not a plain mirror.
  s.rows = mirrorRows(kickLeftRows());
  // State 1 uses kickRightBehindBall, whose offset and limits are not the left ones mirrored.
  replaceRow(s.rows, kickTarget(1, V(-0.05, 0, -0.33), V(0, 0, -0.3), 0.01, 2)
                       .withRule(kickRightBehindBall)
                       .differs("offset 0.11 and limits [-0.01, 0.12], [-0.16, 0.001]"));
  replaceRow(s.rows, kickImpulse(17, 17, 18,
                                 {{RLEG1, +M}, {RLEG3, +M}, {RLEG4, +M}, {RLEG5, +M},
                                  {LLEG3, -M}, {LLEG4, -M}, {LLEG5, +M}})
                       .differs("RLEG1 +M, the same sign as the left kick's LLEG1"));
  replaceRow(s.rows, kickFinal(99, V(0.005, 0.055, -0.34), V(-0.005, -0.055, -0.34), 0.01, 0)
                       .differs("the same targets as the left kick"));
  return s;
}

// ---- beside kicks: the right kick is the mirror of the left one except where noted ----

std::vector<KickRow> besideKickAimLeftRows()
{
  // State 1 rolls the left foot and sets LARM2, and state 2 moves that foot forward to x 0.1 with
  // the same roll. Rows 3-4 and 5-6 are two-state velocity swings with opposite signs. States 7
  // and 8 return with the roll set back to 0, and kickEnd(9, 0) ends the kick.
  return {
    kickTarget(0, V(-0.005, 0.11, -0.35), V(-0.005, 0, -0.35), 0.008, 1),
    kickTarget(1, V(-0.005, 0.11, -0.34), V(-0.02, 0, -0.36), 0.01, 2)
      .rotate(LeftRoll, -roll14)
      .arm(LARM2, roll14, 400),
    kickTarget(2, V(0.1, 0.08, -0.34), V(-0.03, -0.01, -0.36), 0.01, 3).rotate(LeftRoll, -roll14),
    kickImpulse(3, 4, 5,
                {{RARM2, -M}, {LARM2, -M}, {RLEG2, -M}, {RLEG6, -M}, {LLEG1, +M}, {LLEG2, +M}, {LLEG6, +M}}),
    kickImpulse(5, 6, 7,
                {{RARM2, +M}, {LARM2, +M}, {RLEG2, +M}, {RLEG6, +M}, {LLEG1, -M}, {LLEG2, -M}, {LLEG6, -M}}),
    kickTarget(7, V(-0.005, 0.11, -0.35), V(-0.005, 0, -0.35), 0.008, 8).rotate(LeftRoll, 0),
    kickTarget(8, V(-0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.008, 9).rotate(LeftRoll, 0),
    kickEnd(9, 0),
  };
}

KickSequence makeBesideKickAimLeft()
{
  // Scaled drive 1, with restartClearsRotations set, so a restart clears the roll that states 1
  // and 2 set.
  KickSequence s = soleSequence("besideKickAimLeft", KickDrive::scaled(1), true);
  s.rows = besideKickAimLeftRows();
  return s;
}

KickSequence makeBesideKickAimRight()
{
  KickSequence s = soleSequence("besideKickAimRight", KickDrive::scaled(1), true);
  // Mirrored rows, with states 1 and 2 replaced by their own rows.
  s.rows = mirrorRows(besideKickAimLeftRows());
  replaceRow(s.rows, kickTarget(1, V(-0.02, 0, -0.36), V(0.02, -0.11, -0.34), 0.01, 2)
                       .rotate(RightRoll, roll14)
                       .arm(RARM2, -roll14, 400)
                       .differs("kicking foot at x 0.02, not -0.005"));
  replaceRow(s.rows, kickTarget(2, V(-0.03, 0.01, -0.36), V(0.1, -0.08, -0.34), 0.01, 3)
                       .differs("the roll is not set again; state 1's stays in force"));
  return s;
}

// ---- front kicks: the right kick is the mirror of the left one ----------------------

std::vector<KickRow> frontKickAimLeftRows()
{
  // State 1 rolls and yaws the left foot and sets RARM2. States 2 and 3 move the right foot
  // forward to x 0.1 and then 0.11, and state 3 doubles the right roll to roll28. Rows 4-5 and 6-7
  // are two-state velocity swings, and state 8 returns to the stance and clears every rotation.
  return {
    kickTarget(0, V(-0.005, 0, -0.35), V(-0.005, -0.11, -0.35), 0.008, 1),
    kickTarget(1, V(-0.01, 0, -0.36), V(-0.005, -0.11, -0.34), 0.01, 2)
      .rotate(LeftRoll, roll7)
      .rotate(LeftYaw, roll14)
      .arm(RARM2, -roll14, 400),
    kickTarget(2, V(-0.02, 0.01, -0.36), V(0.1, -0.07, -0.32), 0.01, 3)
      .rotate(RightRoll, -roll14)
      .rotate(RightYaw, -roll14),
    kickTarget(3, V(-0.02, 0.01, -0.36), V(0.11, -0.06, -0.31), 0.01, 4).rotate(RightRoll, -roll28),
    kickImpulse(4, 5, 6,
                {{LARM2, +M}, {RARM2, +M}, {LLEG1, -M}, {LLEG2, -M}, {LLEG6, -M}, {RLEG1, +M}, {RLEG2, +M}, {RLEG6, +M}}),
    kickImpulse(6, 7, 8, {{LARM2, -M}, {RARM2, -M}, {LLEG2, +M}, {LLEG6, +M}, {RLEG2, -M}, {RLEG6, -M}}),
    kickTarget(8, V(-0.005, 0.055, -0.35), V(-0.005, -0.055, -0.35), 0.006, 9).clearingRotations(),
    kickEnd(9, 0),
  };
}

KickSequence makeFrontKickAimLeft()
{
  // Scaled drive 1.5. The right-aim table below is the plain mirror, with no rows replaced.
  KickSequence s = soleSequence("frontKickAimLeft", KickDrive::scaled(1.5), true);
  s.rows = frontKickAimLeftRows();
  return s;
}

KickSequence makeFrontKickAimRight()
{
  KickSequence s = soleSequence("frontKickAimRight", KickDrive::scaled(1.5), true);
  s.rows = mirrorRows(frontKickAimLeftRows());
  return s;
}

}  // namespace

namespace KickTables {

// The static is initialised once by the language, even when the first calls come at the same time.
// The returned reference stays valid for the rest of the program.
KickSequence const &sideKickLeft()
{
  static KickSequence const s = makeSideKickLeft();
  return s;
}

KickSequence const &sideKickRight()
{
  static KickSequence const s = makeSideKickRight();
  return s;
}

// Each accessor owns a separate static, so asking for one table never builds another.
KickSequence const &strongKickLeft()
{
  static KickSequence const s = makeStrongKickLeft();
  return s;
}

KickSequence const &strongKickRight()
{
  static KickSequence const s = makeStrongKickRight();
  return s;
}

KickSequence const &kickLeft()
{
  static KickSequence const s = makeKickLeft();
  return s;
}

KickSequence const &kickRight()
{
  static KickSequence const s = makeKickRight();
  return s;
}

KickSequence const &besideKickAimLeft()
{
  static KickSequence const s = makeBesideKickAimLeft();
  return s;
}

KickSequence const &besideKickAimRight()
{
  static KickSequence const s = makeBesideKickAimRight();
  return s;
}

KickSequence const &frontKickAimLeft()
{
  static KickSequence const s = makeFrontKickAimLeft();
  return s;
}

// Last of the ten accessors. Like the others, it builds its table only when first asked for.
KickSequence const &frontKickAimRight()
{
  static KickSequence const s = makeFrontKickAimRight();
  return s;
}

}  // namespace KickTables
