#ifndef KRASP_AGENT_WALKENGINE_H
#define KRASP_AGENT_WALKENGINE_H

// The walking pattern generator of the player layers: a linear inverted
// pendulum of fixed centre-of-mass height, footsteps planned by modified foot
// placement, a phase machine on the engine's own clock (0.02 s per cycle, kept
// to whole hundredths), foot targets with heel and toe rolls and foot yaw, and
// two leg solutions per cycle turned into twelve clamped joint speeds.
//
// Frames: the walk frame is horizontal, fixed at a reset, x forward, y left;
// footholds, support points and the centre of mass live there. Foot targets
// are ankle positions in the torso's player axes. Lengths in m, times in s of
// walk time, angles in rad inside; leg angles in degrees and leg speeds in
// degrees per second at the interface.
//
// One instance, held by value by AgentControl; no constructor work, no heap:
// initConstants sets it up. Fields are public: the phase machine's state is
// the engine's documented data, read by tests and by the second gait.

#include <array>

#include <Eigen/Core>

#include "agent/PlayerGeometry.h"

class WalkEngine
{
public:
  // ---- constants (written only by initConstants) ----
  double scaledSpeedFactor = 0.000349066;
  double thighLength = 0.12010412149464314;
  double shankLength = 0.1;
  double maxLegSpeed = 351.77;      ///< clamp of every leg joint speed, deg/s
  double degToRad = 0.017453292519943295;
  double radToDeg = 57.29577951308232;
  double thighAngleOffset = 2.3859440303888775; ///< atan(0.005/0.12) in degrees
  double footHomeX = -0.035;        ///< x of a foot target relative to the centre of mass
  double toeLength = 0.11;          ///< radius of a roll about the toe
  double heelLength = 0.05;         ///< radius of a roll about the heel
  double heelHeight = 0.05;         ///< height term of a heel landing

  // ---- feet and legs ----
  Eigen::Vector3d rightFootTarget = Eigen::Vector3d::Zero(); ///< ankle targets, torso frame
  Eigen::Vector3d leftFootTarget = Eigen::Vector3d::Zero();
  Eigen::Vector3d rightFootAtPhaseStart = Eigen::Vector3d::Zero(); ///< copies at every phase change
  Eigen::Vector3d leftFootAtPhaseStart = Eigen::Vector3d::Zero();
  Eigen::Vector3d rightFootAtStepStart = Eigen::Vector3d::Zero();  ///< copies at every step start
  Eigen::Vector3d leftFootAtStepStart = Eigen::Vector3d::Zero();
  LegAngles rightLeg{};             ///< joint targets of the cycle, degrees
  LegAngles leftLeg{};
  int state = -2;                   ///< phase state -2 ... 5
  LegAngles rightLegMeasured{};     ///< measured angles of the cycle, degrees
  LegAngles leftLegMeasured{};
  LegAngles rightLegAtPhaseStart{}; ///< copies of rightLeg/leftLeg at every phase change
  LegAngles leftLegAtPhaseStart{};

  // ---- timing, request and turn ----
  double stepPeriod = 0.2;          ///< T: single support of one step, s
  double phaseStartTime = 0;
  double stepStartTime = 0;
  double phaseEndTime = 0;
  double stepEndTime = 0;
  double footHeight = -0.28;        ///< z of a grounded foot, torso frame
  double stepHeight = 0.035;        ///< lift of the swing foot
  std::array<double, 3> stepCommand{}; ///< forward, sideways (m), turn (rad) of the step being walked
  double previousStepX = 0;
  double turnAtStepStart = 0;
  double turnAtPreviousStepStart = 0;
  double accumulatedTurn = 0;
  double leftFootYaw = 0;
  double rightFootYaw = 0;
  std::array<int, 3> omniHold{{1, 1, 1}}; ///< second gait's request hold counters
  std::array<double, 7> rightLegSpeed{};  ///< [1]..[6]: leg joint speeds of the cycle, deg/s
  std::array<double, 7> leftLegSpeed{};

  // ---- pendulum (walk frame) ----
  std::array<double, 4> nextInitialState{}; ///< x, vx, y, vy at which the next step begins
  double nextSupportX = 0;
  double supportX = 0;
  double nextSupportY = 0;
  double supportY = 0;
  std::array<double, 2> nextFootPlace{};
  std::array<double, 2> footPlace{};
  std::array<double, 4> initialState{};     ///< x, y, vx, vy at the start of the current step
  std::array<double, 2> com{};              ///< centre of mass of this cycle
  std::array<double, 5> comPolyX{};         ///< c0 ... c4 of the quartic phases
  std::array<double, 5> comPolyY{};
  double doubleSupportTime = 0;
  double weightShiftTime = 0.08;
  double timeConstant = 0.15867699706817268; ///< Tc = sqrt(comHeight / gravity)
  double coshT = 1.9052221643258875;         ///< cosh(T / Tc)
  double sinhT = 0;                          ///< sinh(T / Tc)
  double comHeight = 0.247;
  double gravity = 9.81;
  int stepCount = 0;
  int supportSign = -1;
  double walkTime = 0;                       ///< the engine's own clock, whole hundredths
  std::array<double, 2> plannedSupport{};    ///< where the current swing foot lands
  std::array<double, 2> previousSupport{};   ///< where the current support foot stands

  // ---- rolls and flags ----
  double landingOffset = 0;                  ///< d: planned support x minus predicted end-of-step COM x
  std::array<double, 4> rollTimes{};         ///< landing, push-off; the same with double support
  double toeRollAngle = 0;
  double heelRollAngle = 0;
  bool doubleSupportEnabled = false;
  bool weightShiftPlanned = false;
  double halfPhaseOffset = -0.02;
  bool swingAdjustEnabled = false;
  double swingBlendLead = 0.02;
  double omniYaw = 0;                        ///< foot yaw of the second gait

  // ---- set-up and reset ----
  void initConstants();
  void reset();
  /// reset, then a 0.2 s stand that carries the feet from these ankle positions.
  void resetWithFeet(const Eigen::Vector3d &left, const Eigen::Vector3d &right);
  /// resetWithFeet for feet given as plain triples (x, y, z).
  void resetWithFeetVariant(const std::array<double, 3> &left, const std::array<double, 3> &right);

  // ---- gait setters: act in the stand (-2) and in state 3 except setComHeight;
  // values that would break the pendulum (not positive, not finite) are ignored ----
  void setStepPeriod(double period);
  void setDoubleSupportTime(double t);
  void setComHeight(double zc);
  void setStepHeight(double h);
  void setDoubleSupportEnabled(bool enabled);

  // ---- driving and reading ----
  /// One cycle: angles are the twelve measured leg angles (deg, left leg
  /// first, player signs), speeds receives twelve joint speeds (deg/s, same
  /// order, within +-maxLegSpeed); x, y (m) and turn (rad) are the step request,
  /// read only when a step starts. Returns 0 (nothing done, speeds untouched)
  /// when stopped: go false at the end of the stand or of state 1 or 4.
  int update(const double *angles, double *speeds, double x, double y, double turn, bool go);
  int getStepCount() const { return stepCount; }
  /// -1 while the left foot supports (states 3 and 4), else +1.
  int getSupportSign() const { return (state == 3 || state == 4) ? -1 : 1; }
  /// Forward distance from the current support point to the next planned one.
  double getStepDelta() const { return nextSupportX - supportX; }
  double getStepPeriod() const { return stepPeriod; }
  double getFootHeight() const { return footHeight; }
  void getFootTargets(Eigen::Vector3d &right, Eigen::Vector3d &left) const
  {
    right = rightFootTarget;
    left = leftFootTarget;
  }

  // ---- the steps of one cycle, in order (public for tests) ----
  double walkStep(const double *angles, double *speeds, double x, double y, double turn);
  void readLegAngles(const double *angles);
  /// The pendulum's time constant and hyperbolic terms of one step period.
  void updatePendulumTerms();
  /// The successor phase state, with the phase-start copies of the feet and legs.
  void enterNextState();
  void advancePhase(double x, double y, double turn);
  void planStep();
  void updateCom();
  void updateComSingleSupport(double tau);
  void updateComDoubleSupport(double tau);
  void updateFootRollAngles();
  void MakeWalk();
  void updateFootYaw();
  void adjustFeetForPhase();
  void interpolateFootTarget(int side);
  void solveLegs();
  int solveLegIKWithOffset(LegAngles &record, int side, const Eigen::Vector3d &target,
                           const Eigen::Vector3d &angles, const Eigen::Vector3d &offset);
  void compensateAnkles(LegAngles &right, LegAngles &left);
  void interpolateSwingLeg();
  void computeLegSpeeds(bool clamp);
  void getLegOutputs(double *speeds) const;
  double advanceTime();

  // ---- spare leg tools, not used by the cycle ----
  /// Solves the leg for a foot whose heel point (-0.05, 0, -0.05) of the sole,
  /// turned by the Euler angles, is at target; returns a LegIKStatus (radians).
  int solveLegIKForHeel(LegAngles &record, int side, const Eigen::Vector3d &target,
                        const Eigen::Vector3d &angles);
  /// The same for the toe point (0.11, 0, -0.05).
  int solveLegIKForToe(LegAngles &record, int side, const Eigen::Vector3d &target,
                       const Eigen::Vector3d &angles);
  /// out[1..6] := (record - measured) * 20 * scaledSpeedFactor, limited to
  /// +-scaledSpeedFactor * maxLegSpeed (measured: the right leg when the
  /// record's side is 1, else the left).
  void computeScaledLegSpeeds(const LegAngles &record, std::array<double, 7> &out) const;

  // ---- second, omnidirectional gait ----
  // It shares the fields, the phase states, the pendulum and the step planner
  // of the gait above, but shapes its own request (step length, direction,
  // turn, speed factor), blends its feet in Cartesian space, turns both feet by
  // one yaw and solves the legs analytically in library axes. Its clock and
  // phase ends are plain running sums of 0.02 s.

  /// The second gait's stand: period 0.16 s, centre of mass at 0.226 m, a 0.5 s
  /// stand from feet at (0, -+0.055, -0.335).
  void resetForOmniWalk();
  /// resetForOmniWalk with a 0.22 s stand from feet already at the walk height.
  void resetForOmniWalkCentred();
  /// One cycle of the second gait: angles in (deg, left leg first), speeds out
  /// (deg/s, same order); length (m), direction and turn (rad) and the speed
  /// factor are read only when a step starts. The stop rule of update applies:
  /// returns 0 (nothing done) when stopped, else 1.
  int updateOmni(const double *angles, double *speeds, bool go, double length, double direction,
                 double turn, double speed);
  /// The cycle itself; returns the new walkTime.
  double omniStep(const double *angles, double *speeds, double length, double direction, double turn,
                  double speed);
  /// Phase change of the second gait (its times are not rounded).
  void advanceOmniPhase(double length, double direction, double turn, double speed);
  /// The request of a step that starts now: step length and direction into
  /// stepCommand, reversed components held back for one step, turn limits.
  void shapeOmniRequest(double length, double direction, double turn, double speed);
  /// Both foot targets of the second gait for the current state.
  void updateOmniFootTargets();
  /// The one foot yaw of the second gait.
  void updateOmniYaw();
  /// Analytic leg inverse kinematics in library axes (x right, y forward, z
  /// up): the ankle at target, the hip joint at hip, the foot turned by yaw
  /// (rad). Writes [1]..[6] of record in degrees; record[0] (-1 left, +1
  /// right) selects the side rules. Never NaN for finite input; a target
  /// beyond reach is solved at full reach in its direction.
  void solveLegIKAnalytic(LegAngles &record, const Eigen::Vector3d &target, const Eigen::Vector3d &hip,
                          double yaw) const;
  /// The same with the left hip fixed and the engine's thigh and shank lengths.
  void solveLeftLegIKAnalytic(LegAngles &record, const Eigen::Vector3d &target, double yaw) const;
  /// The same with the right hip fixed and the engine's thigh and shank lengths.
  void solveRightLegIKAnalytic(LegAngles &record, const Eigen::Vector3d &target, double yaw) const;
  /// speed[1..6] := (record - measured) * 20 within +-maxLegSpeed (measured:
  /// the right leg when record[0] is 1, else the left); never NaN.
  void computeOmniLegSpeeds(const LegAngles &record, std::array<double, 7> &speed) const;
  /// M := M * R, R the rotation of angle theta (s = sin, c = cos) about the
  /// axis with translation's first three components as its last column.
  static void composeRotationX(Eigen::Matrix4d &M, const Eigen::Vector4d &translation, double s, double c);
  static void composeRotationY(Eigen::Matrix4d &M, const Eigen::Vector4d &translation, double s, double c);
  static void composeRotationZ(Eigen::Matrix4d &M, const Eigen::Vector4d &translation, double s, double c);

  /// The lateral spacing w of the next plan for step number n and sideways request sy.
  static double lateralOffset(int n, double sy);
  /// The centre-of-mass y predicted for the end of the current step.
  double predictedEndComY() const;
  /// The centre-of-mass x predicted for the end of the current step.
  double predictedEndComX() const;

private:
  struct LegSegments;
  void solveAnalytic(LegAngles &record, const Eigen::Vector3d &target, const Eigen::Vector3d &hip,
                     double yaw, const LegSegments &segments) const;
  void rollLanding(Eigen::Vector3d &foot) const;
  void rollPushOff(Eigen::Vector3d &foot) const;
  void rollAbout(Eigen::Vector3d &foot, bool toe, double angle) const;
};

/// Blends [1]..[6] of record from start by k = clamp(round(a/b*1000)*0.001, 0, 1).
void blendLegAngles(const LegAngles &start, LegAngles &record, double a, double b);

/// out := start + (p - start) * clamp(a/b, 0, 1), component by component
/// (out may be p or start).
void lerpVectorClamped(const Eigen::Vector3d &p, const Eigen::Vector3d &start, Eigen::Vector3d &out,
                       double a, double b);

/// Gauss-Jordan elimination without pivoting on a row-major n x n matrix A;
/// the solution replaces b, A is destroyed.
void solveLinearSystem(int n, double *A, double *b);

#endif
