// The walking engine's second, omnidirectional gait: its resets, request
// shaping, phase timing without rounding, Cartesian foot blends, one foot yaw
// for both feet, the analytic leg inverse kinematics and its speed law.

#include "agent/WalkEngine.h"

#include <algorithm>
#include <cmath>

namespace {

const double cycleTime = 0.02;
const double pi = 3.14159265358979323846;

// Hip joints in the library's horizontal axes (x right, y forward, z up).
const Eigen::Vector3d rightHip(0.055, -0.01, -0.115);
const Eigen::Vector3d leftHip(-0.055, -0.01, -0.115);

// Request limits: step length per unit of speed, sideways component, turn per
// step while walking and on the spot.
const double maxStepLength = 0.062;
const double maxSideways = 0.055;
const double maxTurnWalking = 0.3316125578789226;  // 19 degrees
const double maxTurnOnTheSpot = 0.6981317007977318; // 40 degrees

// The feet stand 0.012 m behind the centre of mass in this gait.
const double footBack = 0.012;
const double standFootY = 0.055;
const double feetApart = 0.11;

// Joint offsets of this gait's solution, degrees.
const double hipPitchOffset = 1;
const double anklePitchOffset = 5.4;

const double speedGain = 20;

// Reach of the analytic solver: a target farther from the hip is solved at
// this distance in the same direction.
const double maxReach = 0.22;

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

double limit(double v, double bound) { return std::min(bound, std::max(-bound, v)); }

// acos/asin arguments a rounding step outside [-1, 1] (or a degenerate
// triangle) must not turn into NaN; a NaN argument is taken as 1.
double clampUnit(double v)
{
  if (!(v >= -1))
    return v < -1 ? -1 : 1;
  return v > 1 ? 1 : v;
}

double clamp01(double v)
{
  if (!(v > 0))
    return 0;
  return v > 1 ? 1 : v;
}

int signOf(double v) { return (v > 0) - (v < 0); }

} // namespace

// Thigh and shank of the law of cosines: squared, the squares' sum, twice the
// product, and the shank itself.
struct WalkEngine::LegSegments
{
  double thighSquared;
  double shankSquared;
  double sumOfSquares;
  double twiceProduct;
  double shank;
};

void lerpVectorClamped(const Eigen::Vector3d &p, const Eigen::Vector3d &start, Eigen::Vector3d &out,
                       double a, double b)
{
  const double k = clamp01(a / b);
  out = start + (p - start) * k;
}

// ---------------------------------------------------------------- resets

void WalkEngine::resetForOmniWalk()
{
  phaseEndTime = 0.5;
  stepEndTime = 0.5;
  walkTime = 0;
  stepPeriod = 0.16;
  stepCommand[0] = 0;
  stepCommand[1] = 0;
  comHeight = 0.226;
  footHeight = -0.27;
  stepHeight = 0.045;
  turnAtStepStart = 0;
  turnAtPreviousStepStart = 0;
  accumulatedTurn = 0;
  omniYaw = 0;
  doubleSupportEnabled = false;
  state = -2;
  rightLeg[0] = 1;
  leftLeg[0] = -1;
  rightFootTarget = rightFootAtPhaseStart = Eigen::Vector3d(0, -standFootY, -0.335);
  leftFootTarget = leftFootAtPhaseStart = Eigen::Vector3d(0, standFootY, -0.335);
  omniHold = {{1, 1, 1}};
  timeConstant = 0.151781805944251;
  gravity = 9.81;
  coshT = 1.6090051975452926;
  sinhT = std::sinh(0.16 / timeConstant);
  nextInitialState = {{0, 0, standFootY, 0}};
  nextSupportX = 0;
  supportX = 0;
  nextSupportY = 0;
  supportY = 0;
  nextFootPlace = {{0, 0}};
  footPlace = {{0, 0}};
  weightShiftTime = 0.08;
  com = {{0, 0}};
  initialState[2] = 0;
  initialState[3] = 0;
  plannedSupport = {{0, 0}};
  previousSupport = {{0, feetApart}};
  doubleSupportTime = 0.1;
  stepCount = 0;
  supportSign = -1;
  weightShiftPlanned = false;
  comPolyX.fill(0);
  comPolyY.fill(0);
}

void WalkEngine::resetForOmniWalkCentred()
{
  resetForOmniWalk();
  phaseEndTime = 0.22;
  stepEndTime = 0.22;
  rightFootTarget = rightFootAtPhaseStart = Eigen::Vector3d(0, -standFootY, footHeight);
  leftFootTarget = leftFootAtPhaseStart = Eigen::Vector3d(0, standFootY, footHeight);
}

// ---------------------------------------------------------------- the cycle

int WalkEngine::updateOmni(const double *angles, double *speeds, bool go, double length, double direction,
                           double turn, double speed)
{
  if (!go && walkTime > phaseEndTime && (state == 1 || state == 4 || state == -2))
    return 0;
  omniStep(angles, speeds, length, direction, turn, speed);
  return 1;
}

double WalkEngine::omniStep(const double *angles, double *speeds, double length, double direction,
                            double turn, double speed)
{
  rightLeg[0] = 1;
  leftLeg[0] = -1;
  footHeight = -comHeight - 0.009 - 0.035;

  for (int k = 0; k < 6; ++k)
  {
    leftLegMeasured[k + 1] = angles[k];
    rightLegMeasured[k + 1] = angles[k + 6];
  }

  advanceOmniPhase(length, direction, turn, speed);
  updateCom();
  updateOmniFootTargets();
  updateOmniYaw();

  // The solver works in library axes: a player-axis target (x, y, z) is (-y, x, z).
  auto library = [](const Eigen::Vector3d &v) { return Eigen::Vector3d(-v.y(), v.x(), v.z()); };
  solveLegIKAnalytic(rightLeg, library(rightFootTarget), rightHip, omniYaw);
  solveLegIKAnalytic(leftLeg, library(leftFootTarget), leftHip, omniYaw);
  for (LegAngles *leg : {&rightLeg, &leftLeg})
  {
    (*leg)[3] += hipPitchOffset;
    (*leg)[5] += anklePitchOffset;
  }

  computeOmniLegSpeeds(rightLeg, rightLegSpeed);
  computeOmniLegSpeeds(leftLeg, leftLegSpeed);
  getLegOutputs(speeds);

  walkTime += cycleTime;
  return walkTime;
}

void WalkEngine::advanceOmniPhase(double length, double direction, double turn, double speed)
{
  if (!(walkTime > phaseEndTime))
    return;
  const double T = stepPeriod;

  enterNextState();

  switch (state)
  {
  case 0:
  case 3:
    shapeOmniRequest(length, direction, turn, speed);
    previousSupport = plannedSupport;
    planStep();
    phaseEndTime += 0.5 * T;
    stepEndTime += T;
    break;
  case 1:
  case 4:
    phaseEndTime += 0.5 * T;
    break;
  case 2:
  case 5:
    phaseEndTime += doubleSupportTime;
    stepEndTime += doubleSupportTime;
    break;
  case -1:
    phaseEndTime += weightShiftTime;
    stepEndTime += weightShiftTime;
    break;
  default:
    break;
  }
}

void WalkEngine::shapeOmniRequest(double length, double direction, double turn, double speed)
{
  // A non-finite request would be latched into the plan and poison the
  // pendulum until the next reset: each such part is taken as 0.
  length = finiteOrZero(length);
  direction = finiteOrZero(direction);
  turn = finiteOrZero(turn);
  speed = finiteOrZero(speed);

  const double L = std::min(maxStepLength * speed, length);
  const double request[2] = {L * std::cos(direction), L * std::sin(direction)};
  for (int k = 0; k < 2; ++k)
  {
    // A reversal is walked as one step in place before it is taken.
    const int previous = signOf(stepCommand[k]);
    const int now = signOf(request[k]);
    if (previous != 0 && now != 0 && previous != now)
      omniHold[k] = 0;
    if (omniHold[k] <= 0)
    {
      stepCommand[k] = 0;
      omniHold[k] += 1;
    }
    else
      stepCommand[k] = request[k];
  }
  stepCommand[1] = limit(stepCommand[1], maxSideways);

  turnAtPreviousStepStart = turnAtStepStart;
  turnAtStepStart = accumulatedTurn;
  accumulatedTurn += limit(turn, L != 0 ? maxTurnWalking : maxTurnOnTheSpot);
}

void WalkEngine::updateOmniFootTargets()
{
  const double T = stepPeriod;
  const double r = phaseEndTime - walkTime;

  auto stance = [this](const std::array<double, 2> &p) {
    return Eigen::Vector3d(p[0] - com[0] - footBack, p[1] - com[1], footHeight);
  };
  const Eigen::Vector3d land(plannedSupport[0] - initialState[0] - footBack,
                             plannedSupport[1] - initialState[1], footHeight);
  auto lifted = [this](const Eigen::Vector3d &atPhaseStart) {
    return Eigen::Vector3d(-footBack, atPhaseStart.y(), footHeight + stepHeight);
  };
  // The swing foot moves from where it was at the phase change over the half step.
  auto blend = [&](Eigen::Vector3d &target, const Eigen::Vector3d &atPhaseStart) {
    lerpVectorClamped(target, atPhaseStart, target, 0.5 * T - r, 0.5 * T);
  };

  switch (state)
  {
  case -2:
    rightFootTarget = Eigen::Vector3d(-footBack, -standFootY, footHeight);
    leftFootTarget = Eigen::Vector3d(-footBack, standFootY, footHeight);
    lerpVectorClamped(rightFootTarget, rightFootAtPhaseStart, rightFootTarget, walkTime, phaseEndTime);
    lerpVectorClamped(leftFootTarget, leftFootAtPhaseStart, leftFootTarget, walkTime, phaseEndTime);
    break;
  case -1:
    rightFootTarget = Eigen::Vector3d(-footBack, -com[1], footHeight);
    leftFootTarget = Eigen::Vector3d(-footBack, feetApart - com[1], footHeight);
    break;
  case 0:
    rightFootTarget = stance(previousSupport);
    leftFootTarget = lifted(leftFootAtPhaseStart);
    blend(leftFootTarget, leftFootAtPhaseStart);
    break;
  case 1:
    rightFootTarget = stance(previousSupport);
    leftFootTarget = land;
    blend(leftFootTarget, leftFootAtPhaseStart);
    break;
  case 2:
    rightFootTarget = stance(previousSupport);
    leftFootTarget = stance(plannedSupport);
    break;
  case 3:
    rightFootTarget = lifted(rightFootAtPhaseStart);
    blend(rightFootTarget, rightFootAtPhaseStart);
    leftFootTarget = stance(previousSupport);
    break;
  case 4:
    rightFootTarget = land;
    blend(rightFootTarget, rightFootAtPhaseStart);
    leftFootTarget = stance(previousSupport);
    break;
  case 5:
    rightFootTarget = stance(plannedSupport);
    leftFootTarget = stance(previousSupport);
    break;
  default:
    break;
  }
}

void WalkEngine::updateOmniYaw()
{
  const double t = walkTime;
  const double T = stepPeriod;
  const double prev = turnAtStepStart - turnAtPreviousStepStart;
  const double p = (T - (stepEndTime - t)) / T;
  const double q = (stepEndTime - t) / T;

  // The previous step's turn: a left turn grows during the right foot's
  // support and unwinds during the left's, a right turn the other way round.
  if (prev > 0)
  {
    switch (state)
    {
    case 0: case 1: omniYaw = prev * p; break;
    case 2: omniYaw = prev; break;
    case 3: case 4: omniYaw = prev * q; break;
    case 5: omniYaw = 0; break;
    default: break;
    }
  }
  else if (prev < 0)
  {
    switch (state)
    {
    case 3: case 4: omniYaw = prev * p; break;
    case 5: omniYaw = prev; break;
    case 0: case 1: omniYaw = prev * q; break;
    case 2: omniYaw = 0; break;
    default: break;
    }
  }
  omniYaw = limit(omniYaw, pi / 2);
}

// ---------------------------------------------------------------- leg solution

void WalkEngine::composeRotationX(Eigen::Matrix4d &M, const Eigen::Vector4d &translation, double s, double c)
{
  Eigen::Matrix4d R;
  R << 1, 0, 0, translation[0],
       0, c, -s, translation[1],
       0, s, c, translation[2],
       0, 0, 0, 1;
  M = M * R;
}

void WalkEngine::composeRotationY(Eigen::Matrix4d &M, const Eigen::Vector4d &translation, double s, double c)
{
  Eigen::Matrix4d R;
  R << c, 0, s, translation[0],
       0, 1, 0, translation[1],
       -s, 0, c, translation[2],
       0, 0, 0, 1;
  M = M * R;
}

void WalkEngine::composeRotationZ(Eigen::Matrix4d &M, const Eigen::Vector4d &translation, double s, double c)
{
  Eigen::Matrix4d R;
  R << c, -s, 0, translation[0],
       s, c, 0, translation[1],
       0, 0, 1, translation[2],
       0, 0, 0, 1;
  M = M * R;
}

void WalkEngine::solveLegIKAnalytic(LegAngles &record, const Eigen::Vector3d &target, const Eigen::Vector3d &hip,
                                    double yaw) const
{
  // Thigh 0.120104 m, shank 0.1 m, as the gait was tuned.
  static const LegSegments segments{0.014424970816, 0.01, 0.024424970816, 0.024020800000000002, 0.1};
  solveAnalytic(record, target, hip, yaw, segments);
}

void WalkEngine::solveLeftLegIKAnalytic(LegAngles &record, const Eigen::Vector3d &target, double yaw) const
{
  const LegSegments segments{thighLength * thighLength, shankLength * shankLength,
                             thighLength * thighLength + shankLength * shankLength,
                             2 * thighLength * shankLength, shankLength};
  solveAnalytic(record, target, leftHip, yaw, segments);
}

void WalkEngine::solveRightLegIKAnalytic(LegAngles &record, const Eigen::Vector3d &target, double yaw) const
{
  const LegSegments segments{thighLength * thighLength, shankLength * shankLength,
                             thighLength * thighLength + shankLength * shankLength,
                             2 * thighLength * shankLength, shankLength};
  solveAnalytic(record, target, rightHip, yaw, segments);
}

void WalkEngine::solveAnalytic(LegAngles &record, const Eigen::Vector3d &target, const Eigen::Vector3d &hip,
                               double yaw, const LegSegments &segments) const
{
  // Only the leg on the side of the turn turns: a positive yaw the left leg,
  // a negative one the right. a is the tilt of the hip yaw-pitch axis.
  double a = 45;
  if (record[0] == -1)
  {
    if (yaw < 0)
      yaw = 0;
    a = -45;
  }
  else if (record[0] == 1)
  {
    if (yaw > 0)
      yaw = 0;
  }

  const Eigen::Vector3d delta = hip - target;
  double d = delta.norm();
  if (d > maxReach)
    d = maxReach;
  const double d2 = d * d;

  double knee =
      std::acos(clampUnit((segments.sumOfSquares - d2) / segments.twiceProduct)) * radToDeg - 180;
  const double beta =
      std::acos(clampUnit((segments.shankSquared + d2 - segments.thighSquared) / (2 * d * segments.shank)));
  const double ankleRoll = -std::atan2(delta.x(), delta.z()) * radToDeg;
  const double rho = std::sqrt(delta.x() * delta.x() + delta.z() * delta.z());
  const double sigma = target.z() <= hip.z() ? 1 : -1;
  const double gamma = std::atan2(delta.y(), rho * sigma);
  const double anklePitch = (gamma + beta) * radToDeg;

  const Eigen::Vector4d noTranslation = Eigen::Vector4d::Zero();
  Eigen::Matrix4d G = Eigen::Matrix4d::Identity();
  const double aRad = a * degToRad;
  const double rollRad = ankleRoll * degToRad;
  const double pitchRad = (knee + anklePitch) * degToRad;
  composeRotationY(G, noTranslation, std::sin(aRad), std::cos(aRad));
  composeRotationZ(G, noTranslation, std::sin(yaw), std::cos(yaw));
  composeRotationY(G, noTranslation, std::sin(rollRad), std::cos(rollRad));
  composeRotationX(G, noTranslation, std::sin(pitchRad), std::cos(pitchRad));

  double hipYawPitch = std::atan2(-G(1, 0), G(0, 0)) * radToDeg;
  if (record[0] == 1)
    hipYawPitch = -hipYawPitch;
  const double hipPitchRad = std::atan2(G(2, 1), G(2, 2));
  double hipPitch = hipPitchRad * radToDeg;
  // The sine of the pitch (in radians) scales both arguments alike; only its
  // sign flips the result, which the wrap below undoes.
  double hipRoll = std::atan2(-G(2, 0) * std::sin(hipPitchRad), G(2, 1)) * radToDeg - a;
  if (hipRoll > 90)
    hipRoll -= 180;
  else if (hipRoll < -90)
    hipRoll += 180;

  hipPitch -= thighAngleOffset;
  knee += thighAngleOffset;

  record[1] = hipYawPitch;
  record[2] = hipRoll;
  record[3] = hipPitch;
  record[4] = knee;
  record[5] = anklePitch;
  record[6] = ankleRoll;
}

void WalkEngine::computeOmniLegSpeeds(const LegAngles &record, std::array<double, 7> &speed) const
{
  const LegAngles &measured = record[0] == 1 ? rightLegMeasured : leftLegMeasured;
  for (int k = 1; k <= 6; ++k)
  {
    double v = (record[k] - measured[k]) * speedGain;
    // A NaN measured angle must not reach the wire; the clamp handles infinities.
    if (std::isnan(v))
      v = 0;
    speed[k] = limit(v, maxLegSpeed);
  }
}
