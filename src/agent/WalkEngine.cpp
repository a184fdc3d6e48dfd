/*
 * Runs one cycle of the walking pattern generator per call of update, always in the order fixed by
 * walkStep: read the measured leg angles, possibly change phase, compute the centre of mass, then
 * build foot targets, solve the legs and emit joint speeds. The phase machine goes from the stand
 * (-2) through the weight shift (-1) into the repeating states 0 to 5, where 0 and 3 start a step,
 * 1 and 4 end it and 2 and 5 are optional double support. A step request is latched, and planStep
 * runs, only when a step starts. planStep picks the next support point by modified foot placement
 * on a linear inverted pendulum. Every stage reads and writes the engine's public fields directly.
 */
#include "agent/WalkEngine.h"

#include <algorithm>
#include <cmath>

#include "agent/Variant.h"

namespace {

// Each call of walkStep advances walkTime by this step, and the phase ends are built to land on
// this grid.
const double cycleTime = 0.02;

// Position and velocity weights of the modified foot placement.
const double placementWeightPosition = 10;
// The weights of end-position error and end-velocity error in planStep's closed form. With 10
// against 1, position dominates.
const double placementWeightVelocity = 1;

// Centre-of-mass y (walk frame: right foot at 0, left foot at 0.11) in the
// stand, midway between the feet, and after the weight shift, 0.011 towards
// the right foot, where the first step starts.
const double standComY = 0.055;
// 0.055 - 0.011 = 0.044.
const double weightShiftComY = 0.044;

// The engine keeps its clock to whole hundredths (half away from zero), so
// equal times compare equal.
double roundHundredths(double value) { return std::round(value * 100) * 0.01; }

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

// Rejects NaN, infinities, zero and negatives.
bool usable(double v) { return std::isfinite(v) && v > 0; }

} // namespace

// ---------------------------------------------------------------- set-up

void WalkEngine::initConstants()
{
  scaledSpeedFactor = 0.000349066;
  thighLength = 0.12010412149464314;
  shankLength = 0.1;
  maxLegSpeed = 351.77;
  degToRad = 0.017453292519943295;
  radToDeg = 57.29577951308232;
  thighAngleOffset = 2.3859440303888775;
  footHomeX = -0.035;
  toeLength = 0.11;
  heelLength = 0.05;
  heelHeight = 0.05;
  // reset runs before the swing settings, which it does not touch.
  reset();
  swingAdjustEnabled = false;
  swingBlendLead = 0.02;
}

void WalkEngine::reset()
{
  // Feet stand 0.11 apart and 0.335 below the torso, at footHomeX.
  rightFootTarget = Eigen::Vector3d(-0.035, -0.055, -0.335);
  leftFootTarget = Eigen::Vector3d(-0.035, 0.055, -0.335);
  rightFootAtPhaseStart = rightFootTarget;
  leftFootAtPhaseStart = leftFootTarget;
  rightFootAtStepStart = rightFootTarget;
  leftFootAtStepStart = leftFootTarget;
  // Index 0 marks the side: +1 right, -1 left, as in readLegAngles.
  rightLeg = LegAngles{{1, 0, 0, 0, 0, 0, 0}};
  leftLeg = LegAngles{{-1, 0, 0, 0, 0, 0, 0}};
  // The first phase change goes from -2 to -1 (weight shift), the next to 0.
  state = -2;

  stepPeriod = 0.2;
  phaseStartTime = 0;
  stepStartTime = 0;
  // The stand lasts until walkTime passes 0.6. resetWithFeet shortens it to 0.2.
  phaseEndTime = 0.6;
  stepEndTime = 0.6;
  footHeight = -0.28;
  stepHeight = 0.035;
  stepCommand = {{0, 0, 0}};
  previousStepX = 0;
  turnAtStepStart = 0;
  turnAtPreviousStepStart = 0;
  accumulatedTurn = 0;
  leftFootYaw = 0;
  rightFootYaw = 0;
  omniHold = {{1, 1, 1}};
  rightLegSpeed.fill(0);
  leftLegSpeed.fill(0);

  // Laid out as x, vx, y, vy. The y position starts in the stand.
  nextInitialState = {{0, 0, standComY, 0}};
  nextSupportX = 0;
  supportX = 0;
  nextSupportY = 0;
  supportY = 0;
  nextFootPlace = {{0, 0}};
  footPlace = {{0, 0}};
  initialState = {{0, 0, 0, 0}};
  com = {{0, standComY}};
  comPolyX.fill(0);
  comPolyY.fill(0);
  doubleSupportTime = 0;
  weightShiftTime = 0.08;
  timeConstant = 0.15867699706817268;
  coshT = 1.9052221643258875;
  // coshT and sinhT fit stepPeriod 0.2 and this time constant until updatePendulumTerms recomputes
  // them.
  sinhT = std::sinh(0.2 / timeConstant);
  comHeight = 0.247;
  gravity = 9.81;
  stepCount = 0;
  supportSign = -1;
  walkTime = 0;
  plannedSupport = {{0, 0}};
  // y 0.11 is the left foot in the walk frame.
  previousSupport = {{0, 0.11}};

  landingOffset = 0;
  rollTimes = {{0.02, 0.02, 0.02, 0.02}};
  toeRollAngle = 0;
  heelRollAngle = 0;
  doubleSupportEnabled = false;
  weightShiftPlanned = false;
  // Split a step so that both halves end on the 0.02 s grid.
  halfPhaseOffset = (std::lround(stepPeriod * 100) % 4 == 0) ? -0.02 : -0.03;
}

void WalkEngine::resetWithFeet(const Eigen::Vector3d &left, const Eigen::Vector3d &right)
{
  reset();
  phaseEndTime = 0.2;
  stepEndTime = 0.2;
  leftFootTarget = leftFootAtPhaseStart = leftFootAtStepStart = left;
  rightFootTarget = rightFootAtPhaseStart = rightFootAtStepStart = right;
}

void WalkEngine::resetWithFeetVariant(const std::array<double, 3> &left, const std::array<double, 3> &right)
{
  resetWithFeet(Eigen::Vector3d(left[0], left[1], left[2]), Eigen::Vector3d(right[0], right[1], right[2]));
}

// ---------------------------------------------------------------- setters

void WalkEngine::updatePendulumTerms()
{
  // With comHeight 0.247 and gravity 9.81, this gives about 0.1587, the value reset stores.
  timeConstant = std::sqrt(comHeight / gravity);
  coshT = std::cosh(stepPeriod / timeConstant);
  sinhT = std::sinh(stepPeriod / timeConstant);
}

// A period, height or duration that is not positive would make the pendulum's
// time constant or its hyperbolic terms meaningless: such values are ignored.

void WalkEngine::setStepPeriod(double period)
{
  // A period is accepted only in the stand or in state 3.
  if (!usable(period) || (state != -2 && state != 3))
    return;
  stepPeriod = period;
  updatePendulumTerms();
}

void WalkEngine::setDoubleSupportTime(double t)
{
  if (!usable(t) || (state != -2 && state != 3))
    return;
  doubleSupportTime = t;
}

void WalkEngine::setComHeight(double zc)
{
  if (!usable(zc))
    return;
  // Unlike the other setters, this one works in any state. planStep recomputes the terms again at
  // each step start.
  comHeight = zc;
  updatePendulumTerms();
}

void WalkEngine::setStepHeight(double h)
{
  // Negative heights pass. Only zero and non-finite values are refused.
  if (h == 0 || !std::isfinite(h) || (state != -2 && state != 3))
    return;
  stepHeight = h;
}

void WalkEngine::setDoubleSupportEnabled(bool enabled)
{
  if (state != -2 && state != 3)
    return;
  doubleSupportEnabled = enabled;
}

// ---------------------------------------------------------------- the cycle

int WalkEngine::update(const double *angles, double *speeds, double x, double y, double turn, bool go)
{
  // Stops only after the current phase has run out, in the stand or at the end of a step (state 1
  // or 4), so walking halts between steps with the speeds left unwritten.
  if (!go && walkTime > phaseEndTime && (state == 1 || state == 4 || state == -2))
    return 0;
  walkStep(angles, speeds, x, y, turn);
  return 1;
}

double WalkEngine::walkStep(const double *angles, double *speeds, double x, double y, double turn)
{
  // Follows comHeight each cycle. With 0.247 it is 0.05 - 0.247 - 0.083 = -0.28, reset's value.
  footHeight = 0.05 - comHeight - 0.083;
  readLegAngles(angles);
  advancePhase(x, y, turn);
  // Rounded after advancePhase has extended them, so they compare exactly with the rounded
  // walkTime.
  phaseEndTime = roundHundredths(phaseEndTime);
  stepEndTime = roundHundredths(stepEndTime);
  updateCom();

  updateFootRollAngles();
  MakeWalk();
  updateFootYaw();
  adjustFeetForPhase();
  solveLegs();
  compensateAnkles(rightLeg, leftLeg);
  interpolateSwingLeg();
  computeLegSpeeds(true);
  getLegOutputs(speeds);

  // The clock moves last, so the next cycle's phase test sees the new time.
  return advanceTime();
}

void WalkEngine::readLegAngles(const double *angles)
{
  // The input has the left leg at angles[0..5] and the right leg at angles[6..11].
  leftLegMeasured[0] = -1;
  rightLegMeasured[0] = 1;
  for (int k = 0; k < 6; ++k)
  {
    leftLegMeasured[k + 1] = angles[k];
    rightLegMeasured[k + 1] = angles[k + 6];
  }
}

double WalkEngine::advanceTime()
{
  walkTime = roundHundredths(walkTime + cycleTime);
  return walkTime;
}

// ---------------------------------------------------------------- phase machine

void WalkEngine::enterNextState()
{
  // Without double support the phases 2 and 5 are skipped.
  const int old = state;
  // Without double support, 1 goes to 3, and 4 goes to 6, which wraps to 0. With it, 4 goes to 5
  // and then 0.
  state = old + 1;
  if (!doubleSupportEnabled && (old == 1 || old == 4))
    state = old + 2;
  if (state > 5)
    state = 0;

  // These copies are taken before any target of the new phase exists, so they hold the last
  // phase's end.
  rightFootAtPhaseStart = rightFootTarget;
  leftFootAtPhaseStart = leftFootTarget;
  rightLegAtPhaseStart = rightLeg;
  leftLegAtPhaseStart = leftLeg;
}

void WalkEngine::advancePhase(double x, double y, double turn)
{
  // A phase includes the cycle at its end time. It changes only once walkTime strictly exceeds
  // phaseEndTime.
  if (!(walkTime > phaseEndTime))
    return;
  const double a = phaseEndTime;
  const double T = stepPeriod;

  enterNextState();
  const bool stepStarts = state == 0 || state == 3;

  if (stepStarts)
  {
    // A non-finite request would be latched into the plan and poison the
    // pendulum until the next reset: walk it as no request.
    x = finiteOrZero(x);
    y = finiteOrZero(y);
    turn = finiteOrZero(turn);
    stepCommand = {{x, y, turn}};
    rightFootAtStepStart = rightFootTarget;
    leftFootAtStepStart = leftFootTarget;
    turnAtPreviousStepStart = turnAtStepStart;
    // Keeps the accumulated turn from before this step's turn is added.
    turnAtStepStart = accumulatedTurn;
    accumulatedTurn += turn;
  }

  phaseStartTime = a;

  switch (state)
  {
  case 0:
  case 3:
    // The landing point of the step just walked becomes the support, before planStep replaces
    // plannedSupport.
    previousSupport = plannedSupport;
    planStep();
    // Example: T = 0.2 gives an offset of -0.02, so this half is 0.12 and the second (state 1/4)
    // is 0.08. T = 0.22 gives -0.03: 0.14 and 0.08.
    phaseEndTime = a + 0.5 * T - halfPhaseOffset;
    // The step's window opens where the previous one closed and lasts T. stepEndTime is added to
    // by double support and the weight shift, never by states 1 and 4.
    stepStartTime = stepEndTime;
    stepEndTime += T;
    break;
  case 1:
  case 4:
    phaseEndTime = a + 0.5 * T + halfPhaseOffset;
    break;
  case 2:
  case 5:
    stepStartTime = stepEndTime;
    phaseEndTime = a + doubleSupportTime;
    stepEndTime += doubleSupportTime;
    break;
  case -1:
    stepStartTime = stepEndTime;
    phaseEndTime = a + weightShiftTime;
    stepEndTime += weightShiftTime;
    break;
  default:
    break;
  }
}

namespace {

// Step n lies on the side of the sideways request sy: the first step (n = 0,
// the left foot) goes left, the next right, and so on.
bool onRequestSide(int n, double sy)
{
  // stepCount only grows from 0, so n is never negative. With sy = 0, the odd (right) steps count
  // as the request side.
  const bool even = n % 2 == 0;
  return (even && sy > 0) || (!even && sy <= 0);
}

} // namespace

double WalkEngine::lateralOffset(int n, double sy)
{
  const double ay = std::fabs(sy);
  // Example with lateralBase 0.12, threshold 0.01 and narrow 0.11: for sy = 0.03, w is 0.15 on the
  // request side and 0.11 on the other. For sy = 0.005, the other side gets 0.115.
  if (onRequestSide(n, sy))
    return ay + Variant::lateralBase;
  return ay > Variant::lateralNarrowThreshold ? Variant::lateralNarrow : Variant::lateralBase - ay;
}

void WalkEngine::planStep()
{
  const int n = stepCount;
  const int s = supportSign;
  const double sx = stepCommand[0];
  const double sy = stepCommand[1];
  const double a = placementWeightPosition;
  const double b = placementWeightVelocity;

  // The foothold advances by the previous plan's forward command, so x placement lags the request
  // by one step.
  const double sxOld = previousStepX;
  previousStepX = sx;

  const double w = lateralOffset(n, sy);

  updatePendulumTerms();
  const double Tc = timeConstant;
  const double cT = coshT;
  const double sT = sinhT;

  supportX = nextSupportX;
  supportY = nextSupportY;
  // Reorders x, vx, y, vy into x, y, vx, vy.
  initialState = {{nextInitialState[0], nextInitialState[2], nextInitialState[1], nextInitialState[3]}};
  const double px = supportX, py = supportY;
  const double xi = initialState[0], yi = initialState[1];
  const double vxi = initialState[2], vyi = initialState[3];

  // Both terms are non-negative, and the second is positive for T > 0, so D never vanishes there.
  const double D = a * (cT - 1) * (cT - 1) + (sT / Tc) * (sT / Tc);

  // s flips with every plan, so the lateral spacing alternates sides.
  nextFootPlace = {{footPlace[0] + sxOld, footPlace[1] - s * w}};

  const double xBar = sx / 2;
  const double yBar = onRequestSide(n, sy) ? s * (w - std::fabs(sy)) / 2 : s * (w + std::fabs(sy)) / 2;
  const double xd = nextFootPlace[0] + xBar;
  const double yd = nextFootPlace[1] + yBar;
  // The velocities a symmetric step with half offsets xBar, yBar has at its end.
  const double vxd = (cT + 1) / (Tc * sT) * xBar;
  const double vyd = (cT - 1) / (Tc * sT) * yBar;

  // The pendulum about (px, py) after a full period T, from the step's initial state.
  const double xe = (xi - px) * cT + Tc * sT * vxi + px;
  const double vxe = (xi - px) * sT / Tc + cT * vxi;
  const double ye = (yi - py) * cT + Tc * sT * vyi + py;
  const double vye = (yi - py) * sT / Tc + cT * vyi;

  // The support point that trades end-position error (weight a) against end-velocity error (weight
  // b) of the next step toward xd, vxd.
  const double pxNew = -(a * (cT - 1) / D) * (xd - cT * xe - Tc * sT * vxe) -
                       (b * sT / (Tc * D)) * (vxd - (sT / Tc) * xe - cT * vxe);
  const double pyNew = -(a * (cT - 1) / D) * (yd - cT * ye - Tc * sT * vye) -
                       (b * sT / (Tc * D)) * (vyd - (sT / Tc) * ye - cT * vye);

  std::array<double, 2> result{{pxNew, pyNew}};
  if (!doubleSupportEnabled)
  {
    // Without double support, the next step starts exactly where this one ends.
    nextInitialState = {{xe, vxe, ye, vye}};
    nextSupportX = pxNew;
    nextSupportY = pyNew;
  }
  else
  {
    // The single-support end state starts a quartic over the double support
    // that keeps the velocity and meets the pendulum's acceleration about the
    // new support point at its end.
    const double Td = doubleSupportTime;
    const double omega2 = gravity / comHeight;
    // Row one of the system keeps the end velocity equal to ve. Row two sets the end acceleration
    // to omega2 * (e - pNew).
    auto quartic = [&](double e, double ve, double p, double pNew, std::array<double, 5> &poly) {
      const double c2 = omega2 * (e - p) / 2;
      double A[4] = {3 * Td * Td, 4 * Td * Td * Td, 6 * Td, 12 * Td * Td};
      double rhs[2] = {-2 * c2 * Td, omega2 * (e - pNew) - 2 * c2};
      solveLinearSystem(2, A, rhs);
      poly = {{e, ve, c2, rhs[0], rhs[1]}};
      return e + ve * Td + c2 * Td * Td + rhs[0] * Td * Td * Td + rhs[1] * Td * Td * Td * Td;
    };
    const double xEnd = quartic(xe, vxe, px, pxNew, comPolyX);
    const double yEnd = quartic(ye, vye, py, pyNew, comPolyY);
    const double dx = xEnd - xe;
    const double dy = yEnd - ye;
    nextInitialState = {{xEnd, vxe, yEnd, vye}};
    // Support and centre of mass shift together by the double-support drift, so their offset stays
    // as the closed form chose.
    nextSupportX = pxNew + dx;
    nextSupportY = pyNew + dy;
    result = {{pxNew + dx, pyNew + dy}};
  }

  // Swapped per plan, so the following step places the other foot.
  supportSign = -s;
  footPlace = nextFootPlace;
  stepCount += 1;
  plannedSupport = result;
}

void solveLinearSystem(int n, double *A, double *b)
{
  // Gauss-Jordan: each row is scaled by its diagonal, then its column is removed from every other
  // row. Columns left of i are already cleared, so j starts at i.
  for (int i = 0; i < n; ++i)
  {
    const double pivot = A[i * n + i];
    for (int j = i; j < n; ++j)
      A[i * n + j] /= pivot;
    b[i] /= pivot;
    for (int k = 0; k < n; ++k)
    {
      if (k == i)
        continue;
      const double f = A[k * n + i];
      for (int j = i; j < n; ++j)
        A[k * n + j] -= f * A[i * n + j];
      b[k] -= f * b[i];
    }
  }
}

// ---------------------------------------------------------------- centre of mass

void WalkEngine::updateCom()
{
  const double t = walkTime;
  switch (state)
  {
  case 0:
  case 1:
  case 3:
  case 4:
    // tau runs over the whole step, across states 0/1 and 3/4. Example: stepEndTime 0.84, T 0.2, t
    // 0.70 gives tau = 0.06.
    updateComSingleSupport(stepPeriod - (stepEndTime - t));
    break;
  case 2:
  case 5:
    // Here tau counts from the phase start.
    updateComDoubleSupport(doubleSupportTime - (phaseEndTime - t));
    break;
  case -1:
    updateComDoubleSupport(weightShiftTime - (phaseEndTime - t));
    break;
  default:
    break;
  }
}

void WalkEngine::updateComSingleSupport(double tau)
{
  const double Tc = timeConstant;
  // The closed-form pendulum solution tau after the step start, about the current support.
  const double ch = std::cosh(tau / Tc);
  const double sh = std::sinh(tau / Tc);
  com[0] = (initialState[0] - supportX) * ch + Tc * initialState[2] * sh + supportX;
  com[1] = (initialState[1] - supportY) * ch + Tc * initialState[3] * sh + supportY;
}

void WalkEngine::updateComDoubleSupport(double tau)
{
  // Built once per reset. In states 2 and 5, the quartics from planStep are evaluated instead.
  if (!weightShiftPlanned)
  {
    const double Tw = weightShiftTime;
    const double Tc = timeConstant;
    const double endVelocity = -(coshT - 1) / (Tc * sinhT) * weightShiftComY;
    double A[9] = {Tw * Tw,  Tw * Tw * Tw, Tw * Tw * Tw * Tw,
                   2 * Tw,   3 * Tw * Tw,  4 * Tw * Tw * Tw,
                   2,        6 * Tw,       12 * Tw * Tw};
    // c0 = standComY and c1 = 0 fix the start. The rows set the end position offset (-0.011), the
    // end velocity, and the pendulum acceleration about y = 0 at Tw.
    double b[3] = {weightShiftComY - standComY, endVelocity, (gravity / comHeight) * weightShiftComY};
    solveLinearSystem(3, A, b);
    comPolyY = {{standComY, 0, b[0], b[1], b[2]}};
    comPolyX[0] = 0;
    comPolyX[1] = 0;
    // These are y and vy of the x, vx, y, vy layout, so the first step starts from the shifted
    // centre of mass.
    nextInitialState[2] = weightShiftComY;
    nextInitialState[3] = endVelocity;
    weightShiftPlanned = true;
  }
  auto eval = [tau](const std::array<double, 5> &c) {
    return c[0] + c[1] * tau + c[2] * tau * tau + c[3] * tau * tau * tau + c[4] * tau * tau * tau * tau;
  };
  com[0] = eval(comPolyX);
  com[1] = eval(comPolyY);
}

double WalkEngine::predictedEndComX() const
{
  const double Tc = timeConstant;
  const double cT = std::cosh(stepPeriod / Tc);
  const double sT = std::sinh(stepPeriod / Tc);
  // Equals updateComSingleSupport at tau = stepPeriod, with the hyperbolic terms taken afresh from
  // the current stepPeriod.
  return (initialState[0] - supportX) * cT + Tc * sT * initialState[2] + supportX;
}

double WalkEngine::predictedEndComY() const
{
  const double Tc = timeConstant;
  const double cT = std::cosh(stepPeriod / Tc);
  const double sT = std::sinh(stepPeriod / Tc);
  return (initialState[1] - supportY) * cT + Tc * sT * initialState[3] + supportY;
}
