#ifndef KRASP_MOTION_KICKENGINE_H
#define KRASP_MOTION_KICKENGINE_H

// Kick sequences as data. A sequence is a table of rows, one row per state
// (or per run of states with the same commands): foot targets, rotations,
// tolerances, impulse lists and the next state. KickEngine runs one control
// cycle of any table against a KickBody (the agent, or a scripted body in the
// tests), keeping what the sequence remembers between cycles in a KickMemory.
//
// One call, for every sequence: measure the feet (or ankles); restart at the
// sequence's first state after a pause of more than 0.1 s; run the row of the
// state number (a number without a row commands nothing, or only the drive of
// the mode in force); return true only in the cycle the sequence finishes.
//
// The parts that depend on the world (a target that follows the ball, a
// captured ball, a joint-angle exit) are hooks of the row. A hook that would
// read a non-finite estimate holds: the targets and the state number stay as
// they were for that cycle. Impulses need no estimate and always run.

#include <array>
#include <initializer_list>
#include <vector>

#include <Eigen/Core>

#include "agent/PlayerGeometry.h"

// ---- what a sequence drives and reads -----------------------------------------

/// The agent as a kick sequence sees it: measurements and joint commands.
/// Motion's adapter forwards to the agent's layers; the tests script one.
class KickBody
{
public:
  virtual ~KickBody() = default;

  /// Clock time of this cycle, s (Recognition::getTime).
  virtual double time() = 0;
  /// A body part's position relative to the torso, player axes, m.
  virtual Eigen::Vector3d limbPosition(int bodyPart) = 0;
  /// The ball relative to the agent, player axes, m (may be non-finite).
  virtual Eigen::Vector3d ball() = 0;
  /// A joint's angle, rad, player signs.
  virtual double jointAngle(int joint) = 0;
  /// A foot's centre of pressure (side -1 left, +1 right), player axes.
  virtual Eigen::Vector3d footForceCenter(int side) = 0;

  virtual void setJointVelocity(int joint, double radPerSecond) = 0;
  virtual void setJointVelocityScaled(int joint, double value) = 0;
  virtual void setJointTarget(int joint, double target, double gain) = 0;
  virtual void approachJointAngle(int joint, double target) = 0;
  virtual void setJointVelocityFromTarget(int joint, double target) = 0;

  /// Sole point at target, foot turned by rotation (roll, pitch, yaw), offset.
  virtual void solveLegIKWithOffset(LegAngles &out, int side, Eigen::Vector3d const &target,
                                    Eigen::Vector3d const &rotation, Eigen::Vector3d const &offset) = 0;
  /// Ankle at target with the foot turned by yaw (side -1 left, +1 right).
  virtual void solveAnkleIK(LegAngles &out, int side, Eigen::Vector3d const &target, double yaw) = 0;
  virtual void scaleLegVelocities(int side, LegAngles const &solved, LegAngles &velocities) = 0;

  /// One walk cycle (Motion::walkCycle); 0 once the walk stands.
  virtual int walkCycle(bool go, double x, double y, double turn) = 0;
  /// One cycle toward the initial pose (Motion::goToInitialPose); true when there.
  virtual bool goToInitialPose() = 0;
};

// ---- the table format ------------------------------------------------------------

/// M, the joint speed limit in degrees per second (the unit of the tables);
/// M / 3 is the "117.26" of the tables, 2.0465149032468175 rad/s.
constexpr double kickM = 351.77;

/// Which points the targets name and the reached test measures.
enum class KickPoints
{
  Sole,  ///< LFOOT/RFOOT; solved with solveLegIKWithOffset (rotation, zero offset)
  Ankle  ///< LANKLE/RANKLE; solved with the ankle inverse kinematics, yaw 0
};

/// The reached test's comparison: |measured - target| <= tolerance, or < tolerance.
enum class KickCompare
{
  Inclusive,
  Strict
};

struct KickContext;

/// A hook that may refuse: false holds the targets and the transition for
/// this cycle (it would have read a non-finite estimate).
using KickRule = bool (*)(KickContext &context);
/// A state's own work, for states the plain kinds do not describe.
using KickAction = void (*)(KickContext &context);

enum class KickDriveKind
{
  Default,   ///< in a row: the sequence's drive
  None,      ///< nothing
  Scaled,    ///< solve both legs, scaleLegVelocities -1 then +1, setJointVelocity(k * v); factor = k
  Gain,      ///< solve, setJointTarget(joint, solved angle, factor) on the legs named
  Approach,  ///< solve (ankles), approachJointAngle RLEG1-6 then LLEG1-6
  Follow,    ///< solve (ankles), setJointVelocityFromTarget RLEG1-6 then LLEG1-6
  Custom     ///< the drive's function (e.g. a synchronised drive of one leg)
};

enum class KickLegs
{
  Both,
  Left,
  Right
};

/// How a foot-target state moves the legs toward the targets.
struct KickDrive
{
  KickDriveKind kind = KickDriveKind::Default;
  /// k of the scaled drive, the gain of the gain drive (100-400).
  double factor = 0;
  /// The legs commanded (the gain drive of one leg, a custom drive's choice).
  KickLegs legs = KickLegs::Both;
  /// The custom drive's function.
  KickAction function = nullptr;

  static KickDrive none() { return {KickDriveKind::None, 0, KickLegs::Both, nullptr}; }
  static KickDrive scaled(double k) { return {KickDriveKind::Scaled, k, KickLegs::Both, nullptr}; }
  static KickDrive gain(double g, KickLegs legs = KickLegs::Both) { return {KickDriveKind::Gain, g, legs, nullptr}; }
  static KickDrive approach() { return {KickDriveKind::Approach, 0, KickLegs::Both, nullptr}; }
  static KickDrive follow() { return {KickDriveKind::Follow, 0, KickLegs::Both, nullptr}; }
  static KickDrive customDrive(KickAction f, KickLegs legs = KickLegs::Both) { return {KickDriveKind::Custom, 0, legs, f}; }
};

/// The kinds of rows.
enum class KickRowKind
{
  FootTarget,  ///< set targets (rotations, one arm target), test, drive; next when reached
  Final,       ///< as FootTarget; when reached: state next, true, nothing commanded
  Impulse,     ///< one cycle per state number: the listed velocities, then the next number
  End,         ///< nothing commanded; state next, true
  Pose,        ///< goToInitialPose; when it is there: state next, true
  Custom       ///< the row's action does the state's work (it may set the state number,
               ///< finished or skipDrive); then the row's drive, or the mode's drive
};

/// Velocities are given in degrees per second, the unit of the tables.
enum class KickUnit
{
  Limited,  ///< setJointVelocity(joint, deg * pi / 180): clamped to the joint speed limit
  Scaled    ///< setJointVelocityScaled(joint, deg * 0.00030558): not clamped
};

/// One velocity command of an impulse state.
struct KickImpulse
{
  int joint;
  double degPerSecond;
};

/// Components of the two foot rotations a row may assign.
enum KickRotation
{
  LeftRoll = 0,
  LeftPitch,
  LeftYaw,
  RightRoll,
  RightPitch,
  RightYaw
};

struct KickRotationSet
{
  int component;  ///< a KickRotation
  double value;   ///< rad
};

/// A row keeps the drive mode unless it names one.
constexpr int kickKeepMode = -1000;

/// One state, or a run first..last of states with the same commands.
struct KickRow
{
  int first = 0;
  int last = 0;
  KickRowKind kind = KickRowKind::Impulse;
  /// The state after this row: after `last` for impulses, when reached for targets.
  int next = 0;

  /// Drive mode set first in this row (mode-driven sequences), or kickKeepMode.
  int mode = kickKeepMode;

  // Foot-target and final rows.
  Eigen::Vector3d left = Eigen::Vector3d::Zero();
  Eigen::Vector3d right = Eigen::Vector3d::Zero();
  double tolerance = 0;
  /// Sets all six rotation components to 0 before the assignments below.
  bool clearRotations = false;
  std::vector<KickRotationSet> rotations;
  /// One arm target through setJointTarget (joint -1: none).
  int armJoint = -1;
  double armTarget = 0;
  double armGain = 0;
  /// The row's drive (non-mode sequences); Default takes the sequence's.
  KickDrive drive;

  // Impulse rows.
  std::vector<KickImpulse> impulses;
  KickUnit unit = KickUnit::Limited;

  // Hooks.
  /// Rewrites the targets after the fixed ones are set (targets that follow the ball).
  KickRule targetRule = nullptr;
  /// Runs when the reached test passes, before the state advances (capture the ball).
  KickRule onReached = nullptr;
  /// Custom rows: the state's work.
  KickAction action = nullptr;
  /// Where the two sides differ, the row says so (kept for readers and tests).
  char const *note = nullptr;

  // Chained modifiers, so a table row reads like its source line.
  KickRow &withMode(int m) { mode = m; return *this; }
  KickRow &rotate(int component, double value) { rotations.push_back({component, value}); return *this; }
  KickRow &clearingRotations() { clearRotations = true; return *this; }
  KickRow &arm(int joint, double target, double gain) { armJoint = joint; armTarget = target; armGain = gain; return *this; }
  KickRow &withDrive(KickDrive d) { drive = d; return *this; }
  KickRow &withRule(KickRule r) { targetRule = r; return *this; }
  KickRow &whenReached(KickRule r) { onReached = r; return *this; }
  KickRow &scaledUnit() { unit = KickUnit::Scaled; return *this; }
  KickRow &differs(char const *why) { note = why; return *this; }
};

// Row builders. Targets are (x, y, z) in m; velocities in degrees per second.
KickRow kickTarget(int state, Eigen::Vector3d const &left, Eigen::Vector3d const &right, double tolerance, int next);
KickRow kickFinal(int state, Eigen::Vector3d const &left, Eigen::Vector3d const &right, double tolerance, int next);
KickRow kickImpulse(int first, int last, int next, std::initializer_list<KickImpulse> impulses);
KickRow kickEnd(int state, int next);
KickRow kickPose(int state, int next);
KickRow kickCustom(int state, KickAction action);

/// A whole sequence.
struct KickSequence
{
  char const *name = "";
  KickPoints points = KickPoints::Sole;
  KickCompare compare = KickCompare::Inclusive;
  /// The state number after a restart (0, -1 or -2).
  int firstState = 0;
  /// A restart also zeroes both foot rotations.
  bool restartClearsRotations = false;
  /// The drive of the foot-target rows (sequences without drive modes).
  KickDrive drive = KickDrive::none();
  /// With drive modes: every call ends with the drive of the mode in force
  /// (after the state's own commands), and rows set the mode.
  bool modeDriven = false;
  /// The drive of each mode number.
  std::array<KickDrive, 4> modes{{KickDrive::none(), KickDrive::none(), KickDrive::none(), KickDrive::none()}};
  /// Runs first in every call, before the restart rule (targets that follow flags).
  KickAction beforeRestart = nullptr;
  std::vector<KickRow> rows;

  /// The row of a state number, or null.
  KickRow const *find(int state) const;
};

/// What a sequence remembers between calls (one per sequence, a member of the agent).
struct KickMemory
{
  explicit KickMemory(int initialState = 0, int initialMode = 0) : state(initialState), mode(initialMode) {}

  int state;
  /// Time of the previous call, s.
  double lastTime = 0;
  int mode;
  Eigen::Vector3d left = Eigen::Vector3d::Zero();
  Eigen::Vector3d right = Eigen::Vector3d::Zero();
  /// Foot rotations (roll, pitch, yaw), rad.
  Eigen::Vector3d leftRotation = Eigen::Vector3d::Zero();
  Eigen::Vector3d rightRotation = Eigen::Vector3d::Zero();
  /// A ball position captured by a state.
  Eigen::Vector3d ball = Eigen::Vector3d::Zero();
  /// Start points of the feet.
  Eigen::Vector3d leftStart = Eigen::Vector3d::Zero();
  Eigen::Vector3d rightStart = Eigen::Vector3d::Zero();
  /// Set once the sequence's own first-call values are taken.
  bool started = false;
  /// Follow side and flags (side s, coordinate c at 3 * (s - 1) + c).
  int followSide = 1;
  std::array<int, 6> followFlags{};
  /// A further angle a sequence keeps (e.g. a foot yaw).
  double yaw = 0;
  /// The latest solution of each leg, written by the drives.
  LegAngles leftSolution{};
  LegAngles rightSolution{};
};

/// One call's view for the hooks.
struct KickContext
{
  KickContext(KickSequence const &s, KickMemory &m, KickBody &b) : sequence(s), memory(m), body(b) {}

  KickSequence const &sequence;
  KickMemory &memory;
  KickBody &body;
  /// The row of this call's state (null for a state without a row).
  KickRow const *row = nullptr;
  /// This call's measured left and right points (feet or ankles).
  Eigen::Vector3d measuredLeft = Eigen::Vector3d::Zero();
  Eigen::Vector3d measuredRight = Eigen::Vector3d::Zero();
  /// The call returns true.
  bool finished = false;
  /// No drive runs in this call.
  bool skipDrive = false;

  /// The live ball, read once per call.
  Eigen::Vector3d const &ball();
  /// Both measured points within tolerance of the memory's targets (the sequence's comparison).
  bool reached(double tolerance) const;
  /// One coordinate's test, with the sequence's comparison.
  bool within(double measured, double target, double tolerance) const;

private:
  bool ballRead_ = false;
  Eigen::Vector3d ball_ = Eigen::Vector3d::Zero();
};

// ---- mirroring ------------------------------------------------------------------

/// The other side's joint: LLEGk <-> RLEGk, LARMk <-> RARMk; others unchanged.
int mirrorJoint(int joint);
/// The sign a velocity or angle of the joint takes on the other side: -1 for
/// hip yaw-pitch, hip and ankle rolls and the shoulder and elbow rolls, +1 else.
double mirrorSign(int joint);
/// The row for the other leg: feet exchanged with y negated, rolls and yaws
/// negated, arm target and impulses mirrored. Hooks are kept as they are, so a
/// row with hooks is written out for each side instead.
KickRow mirrorRow(KickRow const &row);
/// Every row mirrored.
std::vector<KickRow> mirrorRows(std::vector<KickRow> const &rows);
/// Replaces the row holding the same first state (the sides differ there).
void replaceRow(std::vector<KickRow> &rows, KickRow row);

// ---- the engine -------------------------------------------------------------------

class KickEngine
{
public:
  /// Degrees per second to the rad/s of setJointVelocity.
  static double toRadPerSecond(double degPerSecond);
  /// Degrees per second to the argument of setJointVelocityScaled.
  static double toScaledArgument(double degPerSecond);

  /// One control cycle of the sequence; true in the cycle it finishes.
  static bool step(KickSequence const &sequence, KickMemory &memory, KickBody &body);

  /// Runs a drive toward the memory's targets (the rows' and modes' drives;
  /// also for custom actions).
  static void drive(KickDrive const &drive, KickContext &context);
};

#endif
