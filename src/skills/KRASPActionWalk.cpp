// Walking skills: a wanted destination becomes a step request (what is not
// yet committed to the walking engine, limited per axis), and the step
// shaping moves the engine's step commands toward it by bounded amounts once
// per new step. The skills end in one walk cycle each call.

#include "skills/KRASPAction.h"

#include <algorithm>
#include <cmath>

#include "agent/PlayerGeometry.h"
#include "model/Types.h"

namespace {

const double tenDegrees = 0.17453292519943295;
const double thirtyDegrees = 0.5235987755982988;
const double ninetyDegrees = 1.5707963267948966;
/// A pause longer than this (s of clock time) starts the walk afresh.
const double walkPause = 0.2;

/// v limited to +-limit. A request that is not a number (a lost estimate)
/// asks for nothing on its axis, so it never reaches the engine.
double limitRequest(double v, double limit)
{
  if (!std::isfinite(v))
    return 0;
  double const r = std::max(-limit, std::min(limit, v));
  return std::isfinite(r) ? r : 0;
}

/// Horizontal distance of a polar target.
double horizontal(Eigen::Vector3d const &polar) { return polar[0] * std::cos(polar[2]); }

/// How goToPose and walkToPose differ.
struct PoseWalk
{
  /// Sideways offset from an obstacle in both obstacle detours, m.
  double detourWidth;
  /// Turn toward the target point while far from it (goToPose's turn mode).
  bool turnToPoint;
  double forwardLimit;
  double sidewaysLimit;
};

/// One cycle of walking to the field pose (x, y, facing angle); true when reached.
bool walkTowardPose(KRASPAction &agent, Eigen::Vector3d const &pose, Eigen::Vector3d const &factors,
                    PoseWalk const &style)
{
  double const *committed = agent.walkCommand;
  Eigen::Vector3d const own = agent.getGlobalPosition(-1);

  // The turn that would make the player face the pose's angle: the bearing
  // of a point far out along it.
  Eigen::Vector3d const alongFacing = own + 10 * Eigen::Vector3d(std::cos(pose[2]), std::sin(pose[2]), 0);
  double const facingError = toPolar(globalToRelative(alongFacing))[1];

  Eigen::Vector3d target = globalToRelative(Eigen::Vector3d(pose[0], pose[1], 0));
  target.z() = 0;
  Eigen::Vector3d const polar = toPolar(target);
  double const distance = polar[0];

  Eigen::Vector3d detour = agent.avoidObstacles(horizontal(polar), polar[1], style.detourWidth);
  detour = agent.goAroundBall(horizontal(detour), detour[1]);
  detour = agent.avoidObstacles(horizontal(detour), detour[1], style.detourWidth);

  double turn = facingError;
  if (style.turnToPoint)
  {
    int &mode = agent.walkShaping.poseTurnMode;
    if (mode == 0)
    {
      if (distance > KRASPAction::poseTurnToPointDistance)
        mode = 1;
    }
    else
    {
      turn = detour[1];
      if (distance < KRASPAction::poseTurnToFacingDistance)
        mode = 0;
    }
  }

  Eigen::Vector3d const point = fromPolar(detour);
  double forward = point.x() - (committed[1] + committed[2]);
  // Slow down quadratically near the target.
  if (std::fabs(forward) < 0.3)
    forward = forward * std::fabs(forward) / 0.3;
  Eigen::Vector3d const unlimited(forward, point.y() - (committed[4] + committed[5]),
                                  turn - (committed[7] + committed[8]));
  Eigen::Vector3d const request(limitRequest(unlimited[0], style.forwardLimit * factors[0]),
                                limitRequest(unlimited[1], style.sidewaysLimit * factors[1]),
                                limitRequest(unlimited[2], thirtyDegrees * factors[2]));
  agent.shapeStep(request);
  agent.walkCycle(true, committed[0], committed[3], committed[6]);
  // A target that is not a number is walked to with a zero request, but it
  // is never reached.
  return unlimited.allFinite() && std::fabs(request[0]) < 0.05 && std::fabs(request[1]) < 0.05 &&
         std::fabs(facingError) < tenDegrees;
}

} // namespace

void KRASPAction::resetWalk()
{
  walkEngine.resetWithFeet(getLimbPosition(dovu::Types::LANKLE), getLimbPosition(dovu::Types::RANKLE));
  walkEngine.setStepPeriod(0.2);
  walkEngine.setStepHeight(Variant::walkStepHeight);
  walkEngine.setComHeight(0.247);
}

int KRASPAction::walk(Eigen::Vector3d const &factors, bool go, double distance, double bearing, double turn)
{
  Eigen::Vector3d const request(
    limitRequest(distance * std::cos(bearing) - (walkCommand[1] + walkCommand[2]), 0.12 * factors[0]),
    limitRequest(distance * std::sin(bearing) - (walkCommand[4] + walkCommand[5]), 0.11 * factors[1]),
    limitRequest(turn - (walkCommand[7] + walkCommand[8]), thirtyDegrees * factors[2]));
  shapeStep(request);
  return walkCycle(go, walkCommand[0], walkCommand[3], walkCommand[6]);
}

bool KRASPAction::goToPose(Eigen::Vector3d const &pose, Eigen::Vector3d const &factors)
{
  return walkTowardPose(*this, pose, factors, PoseWalk{Variant::poseDetourWidth, true, 0.125, 0.07});
}

bool KRASPAction::walkToPose(Eigen::Vector3d const &pose, Eigen::Vector3d const &factors)
{
  return walkTowardPose(*this, pose, factors, PoseWalk{0.8, false, 0.12, 0.11});
}

void KRASPAction::shapeStep(Eigen::Vector3d const &request)
{
  WalkShapingState &state = walkShaping;
  int const steps = walkEngine.getStepCount();
  if (!state.started)
  {
    state.started = true;
    state.lastShapedStepCount = steps;
  }
  double const now = getTime();
  if (now - state.lastShapeTime > walkPause)
  {
    std::fill(walkCommand, walkCommand + 9, 0.0);
    state.lastShapedStepCount = steps;
  }
  state.lastShapeTime = now;

  // The request is the skills' own; a value that is not a number asks for nothing.
  double const forwardRequest = std::isfinite(request[0]) ? request[0] : 0;
  double const sidewaysRequest = std::isfinite(request[1]) ? request[1] : 0;
  double const turnRequest = std::isfinite(request[2]) ? request[2] : 0;

  // The limits follow the turn request on every call: a sharp turn stops the
  // forward walk by 0.03 per call; backward never more than 0.04 per step.
  double const a = std::fabs(turnRequest);
  state.sidewaysStepLimit = Variant::sidewaysStepLimit;
  if (a >= thirtyDegrees)
  {
    state.forwardStepLimit = std::max(state.forwardStepLimit - 0.03, 0.0);
    state.backwardStepLimit = std::min(state.backwardStepLimit + 0.04, 0.0);
  }
  else
  {
    double const turnLimited = a <= tenDegrees ? Variant::forwardStepLimit
                                               : Variant::forwardStepLimit * (1 - (a - tenDegrees) / thirtyDegrees);
    state.forwardStepLimit = std::max(state.forwardStepLimit - 0.03, turnLimited);
    state.backwardStepLimit =
      std::max(-0.04, std::min(state.backwardStepLimit + 0.04, -0.08 * (1 - a / thirtyDegrees)));
  }

  // The commands change only when the engine has begun a new step.
  if (steps == state.lastShapedStepCount)
    return;

  double forward = walkCommand[0];
  double const r = forwardRequest;
  bool const slowDown = (r >= 0 && r <= forward) || (r < 0 && r < forward && forward > 0);
  if (r >= 0 && r > forward)
  {
    forward += forward < 0.03 ? 0.05 : 0.045;
    forward = std::min(forward, state.forwardStepLimit);
    forward = std::min(forward, r);
  }
  else if (slowDown)
  {
    forward -= forward > 0.08 ? 0.04 : 0.03;
    forward = std::max(forward, r);
  }
  else if (r < forward)
  {
    forward -= 0.05;
    forward = std::max(forward, state.backwardStepLimit);
    forward = std::max(forward, r);
  }
  else
  {
    // Walking backward faster than asked: ease off toward the request.
    forward += 0.04;
    forward = forward > 0 ? 0.0 : std::min(forward, r);
  }

  double sideways = walkCommand[3];
  double const sidewaysLimit = state.sidewaysStepLimit;
  if (sidewaysRequest > sideways)
  {
    if (sideways < sidewaysLimit)
      sideways = std::min(std::min(sideways + 0.14, sidewaysRequest), sidewaysLimit);
  }
  else if (sideways > -sidewaysLimit)
  {
    sideways = std::max(std::max(sideways - 0.14, sidewaysRequest), -sidewaysLimit);
  }

  double turn = walkCommand[6];
  if (turnRequest > turn)
  {
    if (turn < thirtyDegrees)
      turn = std::min(std::min(turn + ninetyDegrees, turnRequest), thirtyDegrees);
  }
  else if (turn > -thirtyDegrees)
  {
    turn = std::max(std::max(turn - ninetyDegrees, turnRequest), -thirtyDegrees);
  }

  // In every step one sideways direction, chosen by the support foot, is
  // limited to 0.02.
  int const support = walkEngine.getSupportSign();
  if (support == -1 && sideways <= 0)
    sideways = std::max(sideways, -0.02);
  if (support == 1 && sideways >= 0)
    sideways = std::min(sideways, 0.02);

  state.lastShapedStepCount = steps;
  walkCommand[0] = forward;
  walkCommand[1] = forward;
  double const inFlight = walkEngine.getStepDelta();
  walkCommand[2] = std::isfinite(inFlight) ? inFlight : 0;
  walkCommand[3] = sideways;
  walkCommand[5] = walkCommand[4];
  walkCommand[4] = sideways;
  walkCommand[6] = turn;
  walkCommand[8] = walkCommand[7];
  walkCommand[7] = 0.8 * turn;
}
