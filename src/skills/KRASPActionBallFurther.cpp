// Further ball skills: approaches with a following kick on the ordinary walk,
// on the omnidirectional gait or on planned step lengths, a side-kick
// approach and a pushing skill. No role calls them.
//
// Directions between two points that may coincide (the ball on the player, a
// target on the ball) are taken as the zero vector instead of 0/0, and a
// request that is not a number reaches the gaits as 0: no NaN becomes a
// joint command.

#include "skills/KRASPAction.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "agent/PlayerGeometry.h"
#include "model/Types.h"

using dovu::Types;

namespace {

double const halfPi = 1.5707963267948966;
double const deg10 = 0.17453292519943295;
double const deg15 = 0.2617993877991494;
double const deg20 = 0.3490658503988659;
double const deg25 = 0.4363323129985824;
double const deg130 = 2.2689280275926285;
double const deg165 = 2.8797932657906435;

double finiteOr0(double v) { return std::isfinite(v) ? v : 0; }

/// The unit vector from a toward b; zero when the points coincide or are
/// not finite (there is no direction then).
Eigen::Vector3d directionOrZero(Eigen::Vector3d const &a, Eigen::Vector3d const &b)
{
  Eigen::Vector3d const d = b - a;
  double const n = d.norm();
  if (!(n > 0) || !std::isfinite(n))
    return Eigen::Vector3d::Zero();
  return d / n;
}

/// The player's distance from the line through a and b; infinite (far from
/// it) when the points coincide or are not finite.
double lineDistanceOrFar(Eigen::Vector3d const &a, Eigen::Vector3d const &b)
{
  double const n = std::hypot(a.x() - b.x(), a.y() - b.y());
  if (!(n > 0) || !std::isfinite(n))
    return HUGE_VAL;
  return distanceToLine(a, b);
}

/// v turned by angle a about the vertical axis (z kept).
Eigen::Vector3d turned(Eigen::Vector3d const &v, double a)
{
  double const c = std::cos(a), s = std::sin(a);
  return Eigen::Vector3d(c * v.x() - s * v.y(), s * v.x() + c * v.y(), v.z());
}

double heading(Eigen::Vector3d const &direction) { return std::atan2(direction.y(), direction.x()); }

double planarDistance(Eigen::Vector3d const &a, Eigen::Vector3d const &b)
{
  return std::hypot(a.x() - b.x(), a.y() - b.y());
}

double clampAbs(double v, double limit) { return std::max(-limit, std::min(limit, v)); }

/// The restart rule by game time: state 0 after more than 0.1 s without a
/// call; the first call takes the game time as the previous one.
void restartByGameTime(int &state, double &lastGameTime, bool &started, double now)
{
  if (!started)
  {
    started = true;
    lastGameTime = now;
  }
  if (now - lastGameTime > 0.1)
    state = 0;
  lastGameTime = now;
}

/// The inverse of a body part's transform in player axes (x forward, y left).
Eigen::Matrix4d inversePlayerTransform(Eigen::Matrix4d const &library)
{
  // Player axes are the library's (y, -x, z).
  Eigen::Matrix4d P = Eigen::Matrix4d::Zero();
  P(0, 1) = 1;
  P(1, 0) = -1;
  P(2, 2) = 1;
  P(3, 3) = 1;
  Eigen::Matrix4d const T = P * library * P.transpose();
  Eigen::Matrix4d inverse = Eigen::Matrix4d::Identity();
  Eigen::Matrix3d const Rt = T.topLeftCorner<3, 3>().transpose();
  inverse.topLeftCorner<3, 3>() = Rt;
  inverse.topRightCorner<3, 1>() = -Rt * T.topRightCorner<3, 1>();
  return inverse;
}

Eigen::Vector3d applyTransform(Eigen::Matrix4d const &T, Eigen::Vector3d const &p)
{
  return T.topLeftCorner<3, 3>() * p + T.topRightCorner<3, 1>();
}

/// Largest number of steps a plan may hold: a distance that needs more is
/// not a usable ball estimate.
int const maxPlannedSteps = 1000;
/// The longest planned step and the largest change between two steps, m.
double const maxPlannedStep = 0.07;
double const maxStepChange = 0.01;
/// Step counts the re-planning search tries.
int const maxReplanSteps = 100;

} // namespace

// ---- approaches on the ordinary walk -------------------------------------------------

void KRASPAction::approachAndKick()
{
  FurtherBallSkillState &s = furtherSkills;
  double const now = getTime();
  if (now - s.approachLastTime > 0.1)
    s.approachState = 0;
  s.approachLastTime = now;

  Eigen::Vector3d const B = getRelativePosition(Types::BALL);
  Eigen::Vector3d const bp = toPolar(B);
  switch (s.approachState)
  {
  case 0:
    walk(Eigen::Vector3d(1, 1, 1), true, bp[0], bp[1], bp[1]);
    if (B.x() < 0.65)
      s.approachState = 1;
    break;
  case 1:
  {
    double const y = B.y() - 0.055;
    Eigen::Vector3d const p = toPolar(Eigen::Vector3d(B.x(), y, B.z()));
    walk(Eigen::Vector3d(0.35, 0.45, 0.35), true, p[0], p[1], p[1]);
    if (0.05 < B.x() && B.x() < 0.175 && 0.015 < y && y < 0.055)
      s.approachState = 2;
    else if (std::fabs(B.x()) > 0.4)
      s.approachState = 0;
    break;
  }
  case 2:
    if (walk(Eigen::Vector3d::Zero(), false, 0, 0, 0) == 0)
      s.approachState = 3;
    else if (B.x() > 0.19 || B.x() < 0.02 || B.y() > 0.075 || B.y() < -0.012)
      s.approachState = 1;
    break;
  default:
    if (kickLeft())
      s.approachState = 0;
    break;
  }
}

void KRASPAction::approachAndKickVerbose()
{
  int &state = furtherSkills.verboseState;
  Eigen::Vector3d const B = getRelativePosition(Types::BALL);
  Eigen::Vector3d const bp = toPolar(B);
  switch (state)
  {
  case 0:
    walk(Eigen::Vector3d(1, 1, 1), true, bp[0], bp[1], bp[1]);
    if (B.x() < 0.4)
      state = 1;
    break;
  case 1:
  {
    double const y = B.y() - 0.035;
    Eigen::Vector3d const p = toPolar(Eigen::Vector3d(B.x(), y, B.z()));
    walk(Eigen::Vector3d(0.45, 0.45, 0.45), true, p[0], p[1], p[1]);
    if (0.075 < B.x() && B.x() < 0.185 && 0.005 < y && y < 0.045)
      state = 2;
    else if (std::fabs(B.x()) > 0.4)
      state = 0;
    break;
  }
  case 2:
    if (walk(Eigen::Vector3d::Zero(), false, 0, 0, 0) == 0)
      ++state;
    if (B.x() > 0.255 || B.x() < 0.015 || B.y() > 0.1 || B.y() < -0.065)
      --state;
    break;
  default:
    if (strongKickTestC())
      state = 0;
    if (B.x() > 0.27 || B.x() < 0.005 || B.y() > 0.205 || B.y() < -0.065)
      state = 0;
    break;
  }
  std::cout << state << std::endl;
}

int KRASPAction::kickToPoint(Eigen::Vector3d const &target)
{
  FurtherBallSkillState &s = furtherSkills;
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const tr = globalToRelative(target);
  Eigen::Vector3d const B = getRelativePosition(Types::BALL);
  Eigen::Vector3d const d = directionOrZero(tr, B);

  // The two stances beside the ball, across the kick line, each moved back
  // from the target by 0.045.
  Eigen::Vector3d P1 = B + 0.16 * turned(d, halfPi);
  Eigen::Vector3d P2 = B + 0.16 * turned(d, -halfPi);
  P1 += 0.045 * turned(directionOrZero(P1, B), halfPi);
  P2 += 0.045 * turned(directionOrZero(P2, B), -halfPi);
  Eigen::Vector3d const P1g = relativeToGlobal(P1), P2g = relativeToGlobal(P2);

  Eigen::Vector3d const k = directionOrZero(getGlobalPosition(Types::BALL), target);
  bool const useP2 = planarDistance(P1g, me) > planarDistance(P2g, me);
  Eigen::Vector3d const stance = useP2 ? Eigen::Vector3d(P2g.x(), P2g.y(), heading(k) - halfPi)
                                       : Eigen::Vector3d(P1g.x(), P1g.y(), heading(k) + halfPi);

  restartByGameTime(s.kickToPointState, s.kickToPointLastGameTime, s.kickToPointStarted, getGameTime());

  switch (s.kickToPointState)
  {
  case 0:
  {
    goToPose(stance, Eigen::Vector3d(1, 1, 1));
    Eigen::Vector3d const ahead = me + Eigen::Vector3d(std::cos(stance.z()), std::sin(stance.z()), 0);
    double const aheadBearing = toPolar(globalToRelative(ahead))[1];
    if (0.11 < B.x() && B.x() < 0.21 && std::fabs(B.y()) < 0.06 && std::fabs(aheadBearing) < deg10)
      s.kickToPointState = 2;
    return 0;
  }
  case 2:
  {
    // The kick once started is kept, whichever stance is nearer meanwhile.
    int const kick = s.kickChoice != 0 ? s.kickChoice : (useP2 ? 1 : 2);
    bool const done = kick == 1 ? altKickA() : altKickB();
    if (!done)
    {
      s.kickChoice = kick;
      return -1;
    }
    s.kickToPointState = 0;
    s.kickChoice = 0;
    return 1;
  }
  default:
    s.kickToPointState = 0;
    return 0;
  }
}

// ---- the omnidirectional gait ---------------------------------------------------------

bool KRASPAction::goToPoseFast(Eigen::Vector3d const &pose)
{
  double const h = pose.z();
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const along(std::cos(h), std::sin(h), 0);
  double const e = toPolar(globalToRelative(me + along))[1];
  Eigen::Vector3d const t = globalToRelative(Eigen::Vector3d(pose.x(), pose.y(), 0));
  Eigen::Vector3d const tp = toPolar(t);
  double const td = tp[0] * std::cos(tp[2]), tb = tp[1];
  Eigen::Vector3d const a = globalToRelative(Eigen::Vector3d(pose.x() + along.x(), pose.y() + along.y(), 0));

  int &phase = furtherSkills.poseFastPhase;
  phase = std::fabs(lineDistanceOrFar(t, a)) < 0.17 && std::fabs(e) < deg10 && td < 0.8 ? 1 : 0;

  walkEngine.setStepPeriod(0.16);
  walkEngine.setComHeight(0.226);
  walkEngine.setDoubleSupportTime(0.02);
  walkEngine.setDoubleSupportEnabled(false);
  walkEngine.setStepHeight(0.045);

  double const turn = finiteOr0(e);
  if (phase == 0)
  {
    Eigen::Vector3d r = avoidObstacles(td, tb, 1.2);
    r = goAroundBall(r[0], r[1]);
    Eigen::Vector3d const t2 = fromPolar(r);
    double const length = finiteOr0(r[0]), direction = finiteOr0(r[1]);
    if (std::fabs(lineDistanceOrFar(t2, a)) < 0.17)
    {
      if (std::fabs(e) < deg10)
        fastOmniWalkFull(true, length, direction, turn, 1);
      else
        fastOmniWalkFull(true, 0, 0, turn, 0);
    }
    else
      fastOmniWalk(true, length, direction, direction);
    return false;
  }

  double const m = std::fabs(t.x()) < 0.15 ? 0.06 * std::fabs(t.x()) / 0.15 : 0.06;
  Eigen::Vector3d const step(clampAbs(t.x(), m), clampAbs(t.y(), 0.05), 0);
  Eigen::Vector3d const sp = toPolar(step);
  omniWalkCycle(true, sp[0], sp[1], clampAbs(e, deg20), 1);
  return std::fabs(t.x()) < 0.05 && std::fabs(t.y()) < 0.05 && std::fabs(e) < deg15;
}

void KRASPAction::approachKick()
{
  FurtherBallSkillState &s = furtherSkills;
  int &state = s.approachKickState;
  double const now = getGameTime();
  restartByGameTime(state, s.approachKickLastGameTime, s.approachKickStarted, now);

  Eigen::Vector3d const B = getRelativePosition(Types::BALL);
  Eigen::Vector3d const bp = toPolar(B);
  switch (state)
  {
  case 0:
    omniWalkCycle(true, finiteOr0(bp[0]), finiteOr0(bp[1]), finiteOr0(bp[1]), 1);
    if (B.x() < 0.42)
      state = 1;
    break;
  case 1:
  {
    // Beside the ball at 0.045 to its right.
    double const y = B.y() - 0.045;
    s.approachKickStepCount = walkEngine.getStepCount();
    Eigen::Vector3d const p = toPolar(Eigen::Vector3d(B.x(), y, B.z()));
    omniWalkCycle(true, finiteOr0(p[0]), finiteOr0(p[1]), finiteOr0(p[1]), 0.22);
    if (0.085 < B.x() && B.x() < 0.19 && 0.015 < y && y < 0.045)
      state = s.approachKickStepCount % 2 == 0 ? 2 : 0;
    else if (std::fabs(B.x()) > 0.4)
      state = 0;
    break;
  }
  case 2:
    if (omniWalkCycle(false, 0, 0, 0, 0) == 0)
      ++state;
    if (B.x() > 0.27 || B.x() < 0.015 || B.y() > 0.75 || B.y() < -0.1)
      --state;
    break;
  case 3:
    if (isKickFinished(-1, 1))
    {
      state = 4;
      // Whole seconds, kept in floating point: no game time is out of range.
      // A time that is not a number counts from 0, so the wait still ends.
      s.kickTime = std::isfinite(now) ? std::trunc(now) : 0;
    }
    break;
  default:
    if (now - s.kickTime > 0.2 && goToInitialPose())
    {
      walkEngine.resetForOmniWalk();
      state = 0;
    }
    break;
  }
}

// ---- side kick and clearing ---------------------------------------------------------

int KRASPAction::sideKickApproach(Eigen::Vector3d const &target)
{
  FurtherBallSkillState &s = furtherSkills;
  trackObject(Types::BALL);
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const tr = globalToRelative(target);
  Eigen::Vector3d const B = getRelativePosition(Types::BALL);
  Eigen::Vector3d const d1 = directionOrZero(tr, B);
  Eigen::Vector3d const P = B + 0.21 * d1;
  Eigen::Vector3d const Pg = relativeToGlobal(P);

  Eigen::Vector3d const k = directionOrZero(getGlobalPosition(Types::BALL), target);
  double const kb = toPolar(globalToRelative(me + k))[1];
  if (B.norm() > 0.4)
    s.sideAngle = std::fabs(kb - halfPi) > std::fabs(kb + halfPi) ? halfPi : -halfPi;
  double const H = heading(k) + s.sideAngle;

  restartByGameTime(s.sideKickState, s.sideKickLastGameTime, s.sideKickStarted, getGameTime());

  switch (s.sideKickState)
  {
  case 0:
    goToPose(Eigen::Vector3d(Pg.x(), Pg.y(), H), Eigen::Vector3d(1, 1, 1));
    if (P.norm() < 0.3)
      s.sideKickState = 1;
    return 0;
  case 1:
  {
    Eigen::Vector3d const at = relativeToGlobal(B + 0.18 * d1);
    double const side = std::fabs(B.y());
    if (std::fabs(B.x()) < 0.07 && 0.11 < side && side < 0.18)
    {
      s.sideKickState = 2;
      s.sideKickStepMark = walkEngine.getStepCount();
    }
    goToPose(Eigen::Vector3d(at.x(), at.y(), H), Eigen::Vector3d(1, 1, 1));
    return 0;
  }
  case 2:
    walkCycle(true, 0, 0, 0);
    if (walkEngine.getStepCount() > s.sideKickStepMark + 1)
      s.sideKickState = 3;
    return 0;
  case 3:
    if (B.y() > 0 ? sideKickLeft() : sideKickRight())
    {
      s.sideKickState = 0;
      return 1;
    }
    return -1;
  default:
    s.sideKickState = 0;
    return 0;
  }
}

void KRASPAction::clearBall()
{
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d b = getRelativePosition(Types::BALL);
  if (b.norm() > 0.8)
    b = 1.65 * b;

  Eigen::Vector3d const T = getShootTarget(me);
  Eigen::Vector3d const tPolar = toPolar(globalToRelative(T));
  Eigen::Vector3d r = avoidObstacles(tPolar[0], tPolar[1], 0.8);
  Eigen::Vector3d const T2 = fromPolar(r);
  Eigen::Vector3d const ball = getGlobalPosition(Types::BALL);

  double d, beta;
  if (isBetween(T2, Eigen::Vector3d::Zero(), b) && me.x() - ball.x() <= -0.1)
  {
    d = r[0];
    beta = r[1];
    double const ab = std::fabs(beta);
    if ((deg25 < ab && ab < deg130) || ab > deg165)
      d = 0;
  }
  else
  {
    // A point 0.19 behind the ball as seen from the target.
    Eigen::Vector3d const behind = b + 0.19 * directionOrZero(globalToRelative(T), b);
    Eigen::Vector3d const p = toPolar(behind);
    r = avoidObstacles(p[0], p[1], 0.8);
    r = goAroundBall(r[0], r[1]);
    d = r[0];
    beta = r[1];
  }

  bool &standing = furtherSkills.clearBallStanding;
  if (isFallen())
    standing = false;
  if (!standing)
  {
    if (getUp())
      standing = true;
    return;
  }
  double const ab = std::fabs(beta);
  double const turn = ab < deg130 || ab > deg165 ? beta : 0;
  fastOmniWalk(true, finiteOr0(d), finiteOr0(beta), finiteOr0(turn));
}

// ---- walking on planned steps -------------------------------------------------------

void KRASPAction::makeStepPlan(double ballX, double ballY)
{
  StepPlan &p = furtherSkills.stepPlan;
  int const count = walkEngine.getStepCount();
  p.steps.clear();
  p.cursor = 0;
  p.usedUp = false;
  p.stepCountAtPlan = count;
  p.stepCountAtStep = count;

  double const D = ballX - 0.1;
  double const q = D / maxPlannedStep;
  if (!std::isfinite(q) || q > maxPlannedSteps)
    return; // no usable estimate: no plan yet
  p.made = true;
  // Every plan starts from its own distance, never from an earlier approach's.
  p.remaining = std::max(D, 0.0);
  int n = q > 0 ? static_cast<int>(q) : 0;
  if (q - n > 0.1)
    ++n;
  // Already within a step's tenth of the stop point (or past it): nothing
  // to walk; the approach counts as complete.
  if (n == 0)
    return;
  // The last step lands with the foot on the ball's side.
  bool const ballLeft = ballY > 0;
  bool const wantEven = (count % 2 == 0) == ballLeft;
  if ((n % 2 == 0) != wantEven)
    ++n;
  p.steps.assign(static_cast<std::size_t>(n), D / n);
}

void KRASPAction::replanSteps()
{
  StepPlan &p = furtherSkills.stepPlan;
  int const count = walkEngine.getStepCount();
  p.stepCountAtPlan = count;
  Eigen::Vector3d const &fromFoot = count % 2 == 0 ? p.ballFromRightFoot : p.ballFromLeftFoot;
  double const current = p.lastStepLength;
  double const remaining = fromFoot.x() - 0.1 - current;
  if (!std::isfinite(remaining))
    return; // keep the plan as it is
  p.remaining = remaining;
  // The steps after the current one are planned afresh.
  p.steps.resize(std::min(p.steps.size(), p.cursor + 1));
  if (remaining <= 0)
    return;
  // The fewest equal steps whose length stays within 0.01 of the current
  // one and within 0 to 0.07; failing that, the count that comes closest,
  // its length then limited to those bounds.
  int best = 1;
  double bestMiss = HUGE_VAL;
  for (int k = 1; k <= maxReplanSteps; ++k)
  {
    double const length = remaining / k;
    double const miss = std::fabs(length - current);
    if (length <= maxPlannedStep && miss <= maxStepChange)
    {
      best = k;
      bestMiss = 0;
      break;
    }
    if (miss < bestMiss)
    {
      best = k;
      bestMiss = miss;
    }
  }
  double length = remaining / best;
  length = std::max(current - maxStepChange, std::min(current + maxStepChange, length));
  length = std::max(0.0, std::min(maxPlannedStep, length));
  p.steps.insert(p.steps.end(), static_cast<std::size_t>(best), length);
}

int KRASPAction::planStepsToBall()
{
  StepPlan &p = furtherSkills.stepPlan;
  approachJointAngleDeg(Types::HEAD2, 28, 2);
  Eigen::Vector3d const B = getRelativePosition(Types::BALL);
  p.ballFromRightFoot = applyTransform(inversePlayerTransform(getLimbTransform(Types::RFOOT)), B);
  p.ballFromLeftFoot = applyTransform(inversePlayerTransform(getLimbTransform(Types::LFOOT)), B);

  double const now = getGameTime();
  if (now < 0.3)
    p.mode = -1;
  if (p.mode == -1)
  {
    walkCycle(true, 0.05, 0, 0);
    if (now > 0.4)
      p.mode = 0;
    return 0;
  }
  if (p.mode != 0)
    return 0;

  if (now - p.lastGameTime > 10)
  {
    p.made = false;
    p.steps.clear();
    p.cursor = 0;
  }
  p.lastGameTime = now;
  if (!p.made)
  {
    makeStepPlan(B.x(), B.y());
    if (!p.made)
    {
      // Step on the spot until the ball can be planned for.
      walkCycle(true, 0, 0, 0);
      return 0;
    }
  }

  int const count = walkEngine.getStepCount();
  if (!p.usedUp && count != p.stepCountAtPlan)
    replanSteps();

  if (count == p.stepCountAtStep)
  {
    if (p.cursor < p.steps.size())
    {
      p.lastStepLength = p.steps[p.cursor];
      walkCycle(true, p.lastStepLength, 0, 0);
    }
    else
      p.usedUp = true;
  }
  else
  {
    p.stepCountAtStep = count;
    ++p.cursor;
  }

  if (p.usedUp)
  {
    p.steps.clear();
    p.cursor = 0;
    walkCycle(false, p.lastStepLength, 0, 0);
    return 1;
  }
  if (p.remaining < 0.015)
  {
    for (int j = Types::LLEG1; j <= Types::RLEG6; ++j)
      jointVelocityCommand[j] = 0;
    return 1;
  }
  return 0;
}
