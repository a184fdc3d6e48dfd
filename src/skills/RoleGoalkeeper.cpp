// The goalkeeper: blocks a ball that will pass it on the way to the goal,
// goes for a ball in its penalty area while it is the ball chaser, gets up
// after a fall, and otherwise stands in front of its goal on the line of the
// ball's predicted resting point.

#include "skills/Role.h"

#include <algorithm>
#include <cmath>

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "model/Types.h"

using dovu::Types;

bool KRASPAction::chooseBlock(Eigen::Vector3d const &p)
{
  double const y = p.y();
  if (std::fabs(y) < 0.8 && y > 0.1)
    return blockLeft();
  if (std::fabs(y) < 0.8 && y < -0.1)
    return blockRight();
  return true;
}

bool KRASPAction::goalieBlock()
{
  Eigen::Vector3d const a = getRelativePosition(Types::BALL);
  Eigen::Vector3d const s = globalToRelative(predictBallStop());
  bool const crossing = (a.x() > 0 && s.x() < 0) || (a.x() < 0 && s.x() > 0);
  if (crossing && a.x() < 1.0)
  {
    // Where the straight line from the ball to its resting point crosses
    // the goalkeeper's lateral line (x = 0).
    double const y = a.y() - a.x() * (s.y() - a.y()) / (s.x() - a.x());
    return chooseBlock(Eigen::Vector3d(0, y, 0));
  }
  return true;
}

namespace {

double clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

bool isKickApproachBearing(double tb)
{
  return 1.2217304763960306 < std::fabs(tb) && std::fabs(tb) < 2.0943951023931953;
}

} // namespace

Eigen::Vector3d Role::goaliePlace(Eigen::Vector3d const &stop, double L)
{
  return Eigen::Vector3d(clamp(stop.x(), 0.2 - L / 2, Variant::goalieMaxDepth - L / 2),
                         clamp(stop.y(), -0.9, 0.9), 0);
}

void Role::kickOutOfTheArea(Eigen::Vector3d const &target, double tb)
{
  // A target well to the side is kicked sideways, any other straight.
  if (isKickApproachBearing(tb))
    kickApproach(target);
  else
    alignAndStrongKick(target);
}

void Role::playGoalie()
{
  GoalieState &g = goalieState;
  double const L = getFieldLength();
  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const ball = getGlobalPosition(Types::BALL);
  Eigen::Vector3d const v = getGlobalVelocity(Types::BALL);

  g.trajectory.simulate(ball, v);
  Eigen::Vector3d const stop = g.trajectory.getLastPoint();
  double const t = g.trajectory.timeToPoint(me);

  Eigen::Vector3d const target = getShootTarget(me);
  double const tb = toPolar(globalToRelative(target))[1];
  trackObject(Types::BALL);

  if (g.state != 3)
  {
    if (isFallen() || g.state == 5)
    {
      g.state = 5;
      if (getUp())
        g.state = 0;
      return;
    }

    Eigen::Vector3d const ballRel = getRelativePosition(Types::BALL);
    double const bb = toPolar(ballRel)[1];
    bool const inArea = ball.x() < 2 - L / 2 && std::fabs(ball.y()) < 2;
    if (Variant::alt)
    {
      Eigen::Vector3d o = getRelativePosition(getClosestOpponentToBall());
      Eigen::Vector3d const ov = getRelativeVelocity(getClosestOpponentToBall());
      if (ov.norm() > 0.4)
        o += ov;
      if (inArea)
      {
        if (o.norm() < 1.0)
        {
          g.state = 1;
          Eigen::Vector3d const p = toPolar(globalToRelative(
            Eigen::Vector3d(clamp(ball.x(), 0.2 - L / 2, 2 - L / 2), clamp(ball.y(), -1.9, 1.9), 0)));
          walk(Eigen::Vector3d(1, 1, 1), true, p[0], p[1], bb);
          return;
        }
        if (roles[0] == 1 && (o - ballRel).norm() > ballRel.norm())
        {
          g.state = 2;
          kickOutOfTheArea(target, tb);
          return;
        }
      }
    }
    else if (inArea && roles[0] == 1)
    {
      g.state = 2;
      kickOutOfTheArea(target, tb);
      return;
    }

    bool const block = me.x() > stop.x() && t < 2 && std::fabs(stop.y()) < 3.66;
    if (!block)
    {
      g.state = 0;
      if (Variant::alt)
      {
        Eigen::Vector3d const p = toPolar(globalToRelative(goaliePlace(stop, L)));
        walk(Eigen::Vector3d(1, 1, 1), true, p[0], p[1], bb);
      }
      else
      {
        Eigen::Vector3d pose = goaliePlace(stop, L);
        pose.z() = toPolar(ball - me)[1]; // facing the ball
        walkToPose(pose, Eigen::Vector3d(1, 1, 1));
      }
      return;
    }
  }

  g.state = 3;
  if (goalieBlock() && v.x() > -0.3)
    g.state = 0;
}
