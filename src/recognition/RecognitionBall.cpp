// Ball prediction of the recognition layer: where the ball comes to rest.

#include "recognition/Recognition.h"

#include "model/Types.h"
#include "recognition/BallTrajectory.h"

namespace {

/// Steps flown at most: as many as a simulated path holds. A finite ball
/// reaches the ground long before; a non-finite one never would.
int const maxFlightSteps = BallTrajectory::maxPathPoints;

} // namespace

Eigen::Vector3d Recognition::predictBallStop() const
{
  Eigen::Vector3d p = getGlobalPosition(dovu::Types::BALL);
  Eigen::Vector3d v = getGlobalVelocity(dovu::Types::BALL);
  double const radius = BallTrajectory::defaultBallRadius;
  double bounceFactor = BallTrajectory::defaultBounceDamping;
  for (int step = 0; step < maxFlightSteps && !(radius > p.z()); ++step)
    BallTrajectory::flightStep(p, v, BallTrajectory::defaultTimeStep, BallTrajectory::defaultAirDrag,
                               BallTrajectory::defaultGravity, BallTrajectory::defaultRestitution, radius,
                               bounceFactor, BallTrajectory::defaultBounceDampingGrowth);
  double const rollDecay = BallTrajectory::defaultRollDecay;
  return Eigen::Vector3d(p.x() + v.x() / rollDecay, p.y() + v.y() / rollDecay, radius);
}
