// The ball chaser: waits in the opponents' set plays; otherwise decides in
// every cycle between a side kick of a ball beside a foot, an aimed kick,
// attacking the ball and dribbling. A side kick, once started, runs to its end.

#include "skills/Role.h"

#include <cmath>

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "model/Types.h"

using dovu::Types;

int Role::playChaser()
{
  ChaserState &c = chaserState;
  double const L = getFieldLength(), W = getFieldWidth();

  int const opponent = getClosestOpponentToBall();
  Eigen::Vector3d o = getRelativePosition(opponent);
  o.z() = 0;
  Eigen::Vector3d const ov = getRelativeVelocity(opponent);
  if (ov.norm() > 0.4)
    o += ov; // where the opponent will be a second ahead

  Eigen::Vector3d const me = getGlobalPosition(-1);
  Eigen::Vector3d const ball = getGlobalPosition(Types::BALL);
  Eigen::Vector3d const B = getRelativePosition(Types::BALL);
  Eigen::Vector3d const target = getShootTarget(me);
  double const tb = toPolar(globalToRelative(target))[1];
  trackObject(Types::BALL);
  int const pm = getPlayMode();

  double const now = getGameTime();
  if (!c.started)
  {
    c.started = true;
    c.lastGameTime = now;
  }
  if (now - c.lastGameTime > 0.1)
  {
    c.state = 0;
    c.decide = true;
  }
  c.lastGameTime = now;

  Eigen::Vector3d const unit(1, 1, 1);
  // A waiting pose placed from a ball estimate that is not finite is no walk
  // target: the walk eases to rest for this cycle.
  bool const ballFinite = std::isfinite(ball.x()) && std::isfinite(ball.y());
  switch (pm)
  {
  case Types::BEFORE_KICKOFF:
  case Types::KICKOFF_THEM:
    return 0;
  case Types::FREEKICK_THEM:
  case Types::KICKIN_THEM:
    if (!ballFinite)
      return holdStill();
    return goToPose(Eigen::Vector3d(ball.x() - 1.8, ball.y(), 0), unit);
  case Types::GOAL_KICK_THEM:
    return goToPose(Eigen::Vector3d(L / 2 - 3, 0, 0), unit);
  case Types::CORNER_KICK_THEM:
    if (!ballFinite)
      return holdStill();
    if (ball.y() > 0)
      return goToPose(Eigen::Vector3d(1.4142135623730951 - L / 4, W / 4 - 1.414213562373095, 2.356194490192345),
                      unit);
    return goToPose(Eigen::Vector3d(1.4142135623730951 - L / 4, 1.414213562373095 - W / 4, 3.9269908169872414),
                    unit);
  default:
    break;
  }

  // Heading from the ball to the target, in (-pi, pi].
  double a = toPolar(ball - target)[1];
  a = a > 0 ? a - M_PI : a + M_PI;

  if (pm == Types::KICKOFF_US)
  {
    c.state = 1;
    c.decide = true;
    return alignAndStrongKick(target);
  }

  if (!c.decide)
    return continueSideKick();

  bool const inside = std::fabs(ball.x()) < L / 2 - 1 && std::fabs(ball.y()) < W / 2 - 1;
  bool const besideLeft = std::fabs(B.x()) < 0.04 && 0.14 < B.y() && B.y() < 0.24 && tb > 0 && inside;
  bool const besideRight = std::fabs(B.x()) < 0.04 && -0.21 < B.y() && B.y() < -0.14 && tb < 0 && inside;
  if (besideLeft || besideRight)
  {
    // The side kick starts here and holds the decision until it is done.
    c.state = besideLeft ? 6 : 7;
    c.decide = false;
    return continueSideKick();
  }
  double const toBall = (o - B).norm();
  if (Variant::alt && B.norm() - 2.0 > toBall)
  {
    c.state = 12;
    scanHead();
    return attackBall();
  }
  if (ball.x() > L / 2 - 1.5)
  {
    c.state = 0;
    return dribble();
  }
  Eigen::Vector3d const goalCentre(L / 2, 0, target.z());
  if (toBall < 3 && o.x() > 0)
  {
    if (toBall < 0.8)
    {
      if (std::fabs(o.y()) < Variant::chaserQuickKickLateral)
      {
        c.state = 2;
        return alignAndKick(goalCentre);
      }
      c.state = 12;
      scanHead();
      return attackBall();
    }
    c.state = 1;
    return alignAndStrongKick(target);
  }
  double const range = (ball - target).norm();
  if (2.5 < range && range < 4.0 && std::fabs(a) < 1.1344640137963142 && std::fabs(tb) < 1.0471975511965976)
  {
    c.state = 2;
    return alignAndKick(goalCentre);
  }
  c.state = 0;
  return dribble();
}

int Role::continueSideKick()
{
  ChaserState &c = chaserState;
  bool const done = c.state == 6 ? sideKickLeft() : sideKickRight();
  if (done)
    c.decide = true;
  return done;
}
