// Walk-target detours: bend a walk target (distance and bearing from the
// player) around the ball or around players standing on the way. Both raise
// their flag when they bend the target; the team message reads the flags.

#include "recognition/Recognition.h"

#include <cmath>

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "model/Types.h"

namespace {

/// 15 degrees: how far off a target's bearing the ball or a player may lie
/// and still stand in the way.
const double sameDirection = 0.2617993877991494;
/// Sideways offset past the ball, m.
const double ballPassOffset = 0.6;

/// Both points ahead of the player or both behind it.
bool onSameSide(Eigen::Vector3d const &a, Eigen::Vector3d const &b)
{
  return (a.x() > 0 && b.x() > 0) || (a.x() < 0 && b.x() < 0);
}

} // namespace

Eigen::Vector3d Recognition::goAroundBall(double distance, double bearing)
{
  ballDetour = false;
  Eigen::Vector3d const result(distance, bearing, 0);
  Eigen::Vector3d const target = fromPolar(result);
  Eigen::Vector3d ball = getRelativePosition(dovu::Types::BALL);
  ball.z() = 0;
  Eigen::Vector3d const ballPolar = toPolar(ball);
  double const ballDistance = ballPolar[0];
  double const ballBearing = ballPolar[1];

  // Only a target beyond the ball, on its side of the player and nearly in
  // its direction is in the way; a NaN anywhere fails the tests.
  bool const inTheWay =
    distance > ballDistance && onSameSide(target, ball) && std::fabs(bearing - ballBearing) < sameDirection &&
    std::sqrt((distance - ballDistance) * (distance - ballDistance) +
              (bearing - ballBearing) * (bearing - ballBearing)) > Variant::ballDetourMinOffset;
  if (!inTheWay)
    return result;

  ballDetour = true;
  // A ball left of the target direction is passed on its right.
  double const offset = ballBearing - bearing > 0 ? -ballPassOffset : ballPassOffset;
  return toPolar(Eigen::Vector3d(ball.x(), ball.y() + offset, 0));
}

Eigen::Vector3d Recognition::avoidObstacles(double distance, double bearing, double width)
{
  obstacleDetour = false;
  Eigen::Vector3d const result(distance, bearing, 0);
  Eigen::Vector3d const target = fromPolar(result);

  // A chain of ever nearer players toward the target: each must be nearer
  // than the one chosen before it and lie in its direction.
  Eigen::Vector3d candidate = result;
  for (dovu::rf<dovu::PlayerInfo> const &player : copyLocalizerPlayers())
  {
    if (!player || !player->positionValid)
      continue;
    Eigen::Vector3d const local = makeRelativePositionDistribution(player)->getMean();
    Eigen::Vector3d const polar = toPolar(toTeamAxes(local));
    Eigen::Vector3d const point = fromPolar(polar);
    double const offAxis = candidate[1] - polar[1];
    bool const inDirection = Variant::obstacleCorridorTest
                               ? std::fabs(std::sin(offAxis) * polar[0]) < Variant::obstacleCorridor
                               : std::fabs(offAxis) < sameDirection;
    if (polar[0] < candidate[0] && onSameSide(target, point) && inDirection)
    {
      obstacleDetour = true;
      candidate = polar;
    }
  }
  if (!obstacleDetour)
    return result;

  Eigen::Vector3d const obstacle = fromPolar(candidate);
  // An obstacle left of the target direction is passed on its right.
  double const offset = candidate[1] - bearing > 0 ? -width : width;
  return toPolar(Eigen::Vector3d(obstacle.x(), obstacle.y() + offset, obstacle.z()));
}
