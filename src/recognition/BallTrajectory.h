#ifndef KRASP_RECOGNITION_BALLTRAJECTORY_H
#define KRASP_RECOGNITION_BALLTRAJECTORY_H

// The ball's path by a simple flight model (drag, gravity, bounces, run-out),
// sampled once per time step, and questions on that path for the goalkeeper.

#include <vector>

#include <Eigen/Core>

class BallTrajectory
{
public:
  // The flight model's constants (SI units). The model's radius is not the
  // world model's ball radius (0.042).
  static constexpr double defaultTimeStep = 0.02;
  static constexpr double defaultAirDrag = 0.39;
  static constexpr double defaultRollDecay = 1.1;
  static constexpr double defaultGravity = 9.81;
  static constexpr double defaultRestitution = 0.7;
  static constexpr double defaultBounceDamping = 0.77;
  static constexpr double defaultBounceDampingGrowth = 1.03;
  static constexpr double defaultBallRadius = 0.041;
  /// The path never holds more points than this plus one.
  static constexpr int maxPathPoints = 1000;
  /// Answer of timeToPoint for a point that does not project inside the path
  /// (9999 steps of 0.02 s).
  static constexpr double notOnPath = 9999 * 0.02;

  BallTrajectory();

  double timeStep;
  double airDrag;
  double rollDecay;
  double gravity;
  double restitution;
  /// Horizontal velocity factor of the first bounce.
  double bounceDamping;
  /// Growth of the horizontal bounce factor after each bounce.
  double bounceDampingGrowth;
  double ballRadius;
  /// The simulated path, one point per time step, the first being the start.
  std::vector<Eigen::Vector3d> pathPoints;
  /// 1 at the start of a simulation, one more per added point.
  int stepCount;

  /// One flight step of `dt` from (p, v) with the horizontal decay `drag`:
  /// drag on every component, gravity on z. A step that would end below the
  /// radius bounces instead (horizontal velocities times `bounceFactor`,
  /// vertical times -restitution, the rest of the step flown from the
  /// radius), and `bounceFactor` then grows by `growth`.
  static void flightStep(Eigen::Vector3d &p, Eigen::Vector3d &v, double dt, double drag, double gravity,
                         double restitution, double radius, double &bounceFactor, double growth);

  /// Fills the path from a start position and velocity (field frame).
  void simulate(Eigen::Vector3d const &start, Eigen::Vector3d const &velocity);
  /// The last point of the path; (0, 0, 0) before any simulation.
  Eigen::Vector3d getLastPoint() const;
  /// Projection of q (x and y) on the segment from the first to the last
  /// point; the first point when the two coincide in x and y.
  Eigen::Vector3d projectOnPath(Eigen::Vector3d const &q) const;
  /// Time (s) at which the ball passes nearest the projection of q, or
  /// notOnPath when q does not project inside the path.
  double timeToPoint(Eigen::Vector3d const &q) const;
};

#endif
