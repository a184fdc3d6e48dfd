// The foot and leg steps of the walking engine's cycle: roll angles, foot
// targets, foot yaw, the stand blend, the two leg solutions with their ankle
// compensation, the swing blend and the joint speeds.

#include "agent/WalkEngine.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "model/Geometry.h"

namespace {

// Rounds to the nearest thousandth, so 0.12345 becomes 0.123; the phase times compared against the
// roll times below pass through it.
double roundMillis(double value) { return std::round(value * 1000) * 0.001; }

double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }

} // namespace

// The sign of d picks the roll pattern. For d = 0.02 the toe roll is 65 × 0.04 = 2.6 degrees and
// the heel roll is 2.0 degrees, both stored in radians. For d < 0 both rolls are 25 × 2|d|
// degrees. When d is exactly 0 neither branch runs: the angles keep their previous values, but
// landingOffset is still updated.
void WalkEngine::updateFootRollAngles()
{
  const double d = plannedSupport[0] - predictedEndComX();
  landingOffset = d;
  if (d > 0)
  {
    toeRollAngle = 65 * std::fabs(2 * d) * degToRad;
    heelRollAngle = 50 * std::fabs(2 * d) * degToRad;
  }
  else if (d < 0)
  {
    toeRollAngle = 25 * std::fabs(2 * d) * degToRad;
    heelRollAngle = toeRollAngle;
  }
}

// Raises the foot and shifts it along x as the sole pivots on the toe (forward) or the heel
// (backward). An angle of 0 leaves the foot unchanged.
void WalkEngine::rollAbout(Eigen::Vector3d &foot, bool toe, double angle) const
{
  if (toe)
  {
    foot.x() += (1 - std::cos(angle)) * toeLength;
    foot.z() += std::sin(angle) * toeLength;
  }
  else
  {
    foot.x() -= (1 - std::cos(angle)) * heelLength;
    foot.z() += std::sin(angle) * heelLength;
  }
}

void WalkEngine::rollLanding(Eigen::Vector3d &foot) const
{
  const double length = doubleSupportEnabled ? doubleSupportTime : 0.5 * stepPeriod;
  const double r = roundMillis(phaseEndTime - walkTime);
  const double e = roundMillis(length - r);
  const double tau = doubleSupportEnabled ? rollTimes[2] : rollTimes[0];
  if (e > tau)
    return;
  const double f = 1 - e / tau;
  // A non-negative landingOffset lands on the heel, a negative one on the toe; rollPushOff uses
  // the opposite pivot.
  if (landingOffset >= 0)
    rollAbout(foot, false, heelRollAngle * f);
  else
    rollAbout(foot, true, toeRollAngle * f);
}

// The push-off roll uses the time left instead of the time elapsed. It starts at r = tau and grows
// to the full angle at the phase end.
void WalkEngine::rollPushOff(Eigen::Vector3d &foot) const
{
  const double r = roundMillis(phaseEndTime - walkTime);
  const double tau = doubleSupportEnabled ? rollTimes[3] : rollTimes[1];
  if (r > tau)
    return;
  const double f = 1 - r / tau;
  if (landingOffset >= 0)
    rollAbout(foot, true, toeRollAngle * f);
  else
    rollAbout(foot, false, heelRollAngle * f);
}

// States -2 and -1 stand. States 0 and 1 swing the left foot over the right support, and states 3
// and 4 swing the right over the left. States 2 and 5 are double support, where the landing and
// push-off rolls always run; in single support they run only when double support is disabled.
void WalkEngine::MakeWalk()
{
  const double d = landingOffset;
  const double ye = predictedEndComY();
  const bool ds = doubleSupportEnabled;

  auto stance = [this](const std::array<double, 2> &p) {
    return Eigen::Vector3d(p[0] - com[0] + footHomeX, p[1] - com[1], footHeight);
  };
  auto lifted = [&](double q) {
    // Both branches move the lifted foot backwards, more for a negative q: q = 0.04 gives -0.002
    // and q = -0.04 gives -0.01. State 0 passes the step command while state 3 passes
    // landingOffset.
    const double x = q >= 0 ? footHomeX - 0.05 * q : footHomeX + 0.25 * q;
    return Eigen::Vector3d(x, plannedSupport[1] - ye, footHeight + stepHeight);
  };
  auto landing = [&]() {
    const double y = plannedSupport[1] - ye;
    // The heel-or-toe choice here follows the step command's sign, whereas the rolls follow the
    // sign of landingOffset.
    if (stepCommand[0] >= 0) // the heel lands first
      return Eigen::Vector3d(d + footHomeX - (1 - std::cos(heelRollAngle)) * heelLength, y,
                             footHeight + heelLength * std::sin(heelRollAngle) -
                                 heelHeight * (1 - std::cos(heelRollAngle)));
    return Eigen::Vector3d(d + footHomeX + (1 - std::cos(toeRollAngle)) * toeLength, y,
                           footHeight + toeLength * std::sin(toeRollAngle));
  };
  const Eigen::Vector3d standRight(footHomeX, -com[1], footHeight);
  // The left stance sits 0.11 to the left of the right one; both are shifted by the centre of
  // mass's lateral position.
  const Eigen::Vector3d standLeft(footHomeX, 0.11 - com[1], footHeight);

  switch (state)
  {
  case -2:
  case -1:
    rightFootTarget = standRight;
    leftFootTarget = standLeft;
    break;
  case 0:
    rightFootTarget = stance(previousSupport);
    if (!ds)
      rollLanding(rightFootTarget);
    leftFootTarget = lifted(stepCommand[0]);
    break;
  case 1:
    rightFootTarget = stance(previousSupport);
    if (!ds)
      rollPushOff(rightFootTarget);
    leftFootTarget = landing();
    break;
  case 2:
    rightFootTarget = stance(previousSupport);
    rollPushOff(rightFootTarget);
    leftFootTarget = stance(plannedSupport);
    rollLanding(leftFootTarget);
    break;
  case 3:
    rightFootTarget = lifted(d);
    leftFootTarget = stance(previousSupport);
    if (!ds)
      rollLanding(leftFootTarget);
    break;
  case 4:
    rightFootTarget = landing();
    leftFootTarget = stance(previousSupport);
    if (!ds)
      rollPushOff(leftFootTarget);
    break;
  case 5:
    rightFootTarget = stance(plannedSupport);
    rollLanding(rightFootTarget);
    leftFootTarget = stance(previousSupport);
    rollPushOff(leftFootTarget);
    break;
  default:
    // Only the left target is reset here; the right one keeps its last value.
    std::cerr << "MakeWalk unknown state!" << std::endl;
    leftFootTarget = standLeft;
    break;
  }
}

void WalkEngine::updateFootYaw()
{
  // Outside states 0 to 5 both yaws keep their last values. Across the two switches, each state
  // from 0 to 5 writes both feet.
  if (state < 0 || state > 5)
    return;
  const double t = walkTime;
  const double T = stepPeriod;
  const double prev = turnAtStepStart - turnAtPreviousStepStart;
  const double cur = accumulatedTurn - turnAtStepStart;
  // p is the fraction of the step elapsed and q the fraction left, so p + q = 1. With T = 0.16 and
  // 0.04 left, p = 0.75 and q = 0.25.
  const double p = (T - (stepEndTime - t)) / T;
  const double q = (stepEndTime - t) / T;

  // The previous step's turn unwinds on the support foot.
  switch (state)
  {
  case 0:
  case 1:
    rightFootYaw = prev >= 0 ? -prev * p : prev * q;
    break;
  case 2:
    rightFootYaw = prev >= 0 ? -prev : 0;
    break;
  case 3:
  case 4:
    leftFootYaw = prev >= 0 ? prev * q : -prev * p;
    break;
  case 5:
    leftFootYaw = prev >= 0 ? 0 : -prev;
    break;
  }

  // This step's turn on the swing foot.
  switch (state)
  {
  case 0:
    leftFootYaw = cur >= 0 ? 0.5 * cur : -0.5 * cur;
    break;
  case 1:
  case 2:
    leftFootYaw = cur >= 0 ? cur : 0;
    break;
  case 3:
    rightFootYaw = cur >= 0 ? -0.5 * cur : 0.5 * cur;
    break;
  case 4:
  case 5:
    rightFootYaw = cur >= 0 ? 0 : cur;
    break;
  }
}

// In the first standing state both feet blend from where they were at the phase start toward the
// targets MakeWalk set.
void WalkEngine::adjustFeetForPhase()
{
  // The swing adjustment that states 0 and 3 may run is never enabled
  // (swingAdjustEnabled stays false) and is not built.
  if (state == -2)
  {
    interpolateFootTarget(-1);
    interpolateFootTarget(1);
  }
}

void WalkEngine::interpolateFootTarget(int side)
{
  // The fraction of the phase elapsed, rounded to thousandths and kept in [0, 1]. A phase from 0
  // to 0.5 at walkTime 0.1 gives 0.2.
  const double ratio =
      clamp01(std::round((walkTime - phaseStartTime) / (phaseEndTime - phaseStartTime) * 1000) * 0.001);
  // A side of -1 selects the left foot; any other value selects the right.
  Eigen::Vector3d &target = side == -1 ? leftFootTarget : rightFootTarget;
  const Eigen::Vector3d &copy = side == -1 ? leftFootAtPhaseStart : rightFootAtPhaseStart;
  target = copy + (target - copy) * ratio;
}

int WalkEngine::solveLegIKWithOffset(LegAngles &record, int side, const Eigen::Vector3d &target,
                                     const Eigen::Vector3d &angles, const Eigen::Vector3d &offset)
{
  const Eigen::Matrix4d m = dovu::eulerToTransform(angles);
  // With the offset that solveLegs passes, (-0.03, 0, 0.04), this point is zero, so the ankle is
  // placed at the target itself.
  const Eigen::Vector3d point = offset + Eigen::Vector3d(0.03, 0, -0.04);
  const Eigen::Vector4d q = m * Eigen::Vector4d(point.x(), point.y(), point.z(), 1.0);
  // The ankle is the target minus the rotated sole point, so that point, not the ankle, ends up at
  // the target.
  const Eigen::Vector3d ankle = target - Eigen::Vector3d(q.x(), q.y(), q.z()) / q.w();
  return legInverseKinematics(record, side == -1 ? -1 : 1, ankle, m);
}

namespace {

// Solves the leg for the point `point` of the sole (foot frame) at target.
int solveForSolePoint(LegAngles &record, int side, const Eigen::Vector3d &target,
                      const Eigen::Vector3d &angles, const Eigen::Vector3d &point)
{
  // Same construction as solveLegIKWithOffset, but the sole point is given directly.
  const Eigen::Matrix4d m = dovu::eulerToTransform(angles);
  const Eigen::Vector4d q = m * Eigen::Vector4d(point.x(), point.y(), point.z(), 1.0);
  const Eigen::Vector3d ankle = target - Eigen::Vector3d(q.x(), q.y(), q.z()) / q.w();
  return legInverseKinematics(record, side == -1 ? -1 : 1, ankle, m);
}

} // namespace

int WalkEngine::solveLegIKForHeel(LegAngles &record, int side, const Eigen::Vector3d &target,
                                  const Eigen::Vector3d &angles)
{
  return solveForSolePoint(record, side, target, angles, Eigen::Vector3d(-0.05, 0, -0.05));
}

int WalkEngine::solveLegIKForToe(LegAngles &record, int side, const Eigen::Vector3d &target,
                                 const Eigen::Vector3d &angles)
{
  return solveForSolePoint(record, side, target, angles, Eigen::Vector3d(0.11, 0, -0.05));
}

// Only the yaw about z is applied to each foot. The conversion to degrees covers joints 1 to 6;
// index 0 holds the side. The one-degree offsets on joints 3 and 5 must follow the conversion
// because they are in degrees.
void WalkEngine::solveLegs()
{
  const Eigen::Vector3d offset(-0.03, 0, 0.04);
  solveLegIKWithOffset(rightLeg, 1, rightFootTarget, Eigen::Vector3d(0, 0, rightFootYaw), offset);
  solveLegIKWithOffset(leftLeg, -1, leftFootTarget, Eigen::Vector3d(0, 0, leftFootYaw), offset);
  for (int k = 1; k <= 6; ++k)
  {
    rightLeg[k] *= radToDeg;
    leftLeg[k] *= radToDeg;
  }
  rightLeg[3] -= 1;
  rightLeg[5] -= 1;
  leftLeg[3] -= 1;
  leftLeg[5] -= 1;
}

void WalkEngine::compensateAnkles(LegAngles &right, LegAngles &left)
{
  if (state < 0 || state > 5)
    return;
  // All corrections go to joint 5 in degrees. land and push swap signs with the landing pivot: a
  // heel landing tilts by -H and pushes off by +P.
  const double H = heelRollAngle * radToDeg;
  const double P = toeRollAngle * radToDeg;
  const bool heelFirst = landingOffset >= 0;
  const double land = heelFirst ? -H : P;
  const double push = heelFirst ? P : -H;
  const double r = roundMillis(phaseEndTime - walkTime);
  // e is measured from half the step period in every state, including the double support states 2
  // and 5.
  const double e = roundMillis(0.5 * stepPeriod - r);
  const bool ds = doubleSupportEnabled;
  const double t0 = rollTimes[0], t1 = rollTimes[1], t2 = rollTimes[2], t3 = rollTimes[3];

  switch (state)
  {
  case 0:
    // The swing ankle gets a constant -0.6 H. The support ankle's landing correction fades to zero
    // as e reaches t0.
    left[5] -= 0.6 * H;
    if (!ds && e <= t0)
      right[5] += land * (1 - e / t0);
    break;
  case 1:
    left[5] += land;
    if (!ds && r <= t1)
      right[5] += push * (1 - r / t1);
    break;
  case 3:
    right[5] -= 0.6 * H;
    if (!ds && e <= t0)
      left[5] += land * (1 - e / t0);
    break;
  case 4:
    right[5] += land;
    if (!ds && r <= t1)
      left[5] += push * (1 - r / t1);
    break;
  case 5:
    if (e <= t2)
      right[5] += land * (1 - e / t2);
    if (r <= t3)
      left[5] += push * (1 - r / t3);
    break;
  case 2:
    if (e <= t2)
      left[5] += land * (1 - e / t2);
    if (r <= t3)
      right[5] += push * (1 - r / t3);
    break;
  }
}

void blendLegAngles(const LegAngles &start, LegAngles &record, double a, double b)
{
  // k is a / b rounded to thousandths and kept in [0, 1]; k = 1 keeps record unchanged and k = 0
  // returns start.
  const double k = clamp01(std::round(a / b * 1000) * 0.001);
  for (int i = 1; i <= 6; ++i)
    record[i] = start[i] + (record[i] - start[i]) * k;
}

void WalkEngine::interpolateSwingLeg()
{
  const double T = stepPeriod;
  const double r = phaseEndTime - walkTime;
  const bool firstHalf = state == 0 || state == 3;
  if (state != 0 && state != 1 && state != 3 && state != 4)
    return;
  if (firstHalf && swingAdjustEnabled && 0.5 * T - r <= 0.01)
    return;
  // b is the blend length, and the blend weight is (b - r) / b. With T = 0.16, no offsets and r =
  // 0.06, b = 0.08 and the weight is 0.25. The weight stays 0 while r exceeds b and reaches 1 at
  // the phase end.
  const double b = firstHalf ? 0.5 * T - halfPhaseOffset - swingBlendLead : 0.5 * T + halfPhaseOffset;
  // States 0 and 1 blend the left leg, states 3 and 4 the right.
  if (state == 0 || state == 1)
    blendLegAngles(leftLegAtPhaseStart, leftLeg, b - r, b);
  else
    blendLegAngles(rightLegAtPhaseStart, rightLeg, b - r, b);
}

void WalkEngine::computeLegSpeeds(bool clamp)
{
  // For example, a target of 10, a measurement of 9 and a previous speed of 20 give 50 - 20 = 30.
  // The result replaces the stored speed that the next cycle subtracts.
  auto one = [&](const LegAngles &target, const LegAngles &measured, std::array<double, 7> &speed) {
    for (int k = 1; k <= 6; ++k)
    {
      // The previous cycle's command is subtracted, as the gait was tuned.
      double v = (target[k] - measured[k]) * 50 - speed[k];
      // A NaN (from a NaN measured angle, say) must neither reach the wire
      // nor stay in the record that the next cycle subtracts; the clamp alone
      // would turn it into the lower limit.
      if (std::isnan(v))
        v = 0;
      // The clamp also bounds infinities; without it they are zeroed instead.
      if (clamp)
        v = std::min(maxLegSpeed, std::max(-maxLegSpeed, v));
      else if (!std::isfinite(v))
        v = 0;
      speed[k] = v;
    }
  };
  one(rightLeg, rightLegMeasured, rightLegSpeed);
  one(leftLeg, leftLegMeasured, leftLegSpeed);
}

void WalkEngine::computeScaledLegSpeeds(const LegAngles &record, std::array<double, 7> &out) const
{
  // A side value of 1 reads the right leg's measurements; any other reads the left. No previous
  // speed is subtracted here, and the stored speeds are not changed.
  const LegAngles &measured = record[0] == 1 ? rightLegMeasured : leftLegMeasured;
  const double bound = scaledSpeedFactor * maxLegSpeed;
  for (int k = 1; k <= 6; ++k)
  {
    double v = (record[k] - measured[k]) * 20 * scaledSpeedFactor;
    if (std::isnan(v))
      v = 0;
    out[k] = std::min(bound, std::max(-bound, v));
  }
}

// speeds must hold twelve values: the left joints 1 to 6 go to 0–5 and the right joints go to
// 6–11.
void WalkEngine::getLegOutputs(double *speeds) const
{
  for (int k = 0; k < 6; ++k)
  {
    speeds[k] = leftLegSpeed[k + 1];
    speeds[k + 6] = rightLegSpeed[k + 1];
  }
}
