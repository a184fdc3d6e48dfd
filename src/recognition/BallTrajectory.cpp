#include "recognition/BallTrajectory.h"

#include <cmath>

namespace {

/// Below this vertical acceleration (m/s^2) the textbook root of the contact
/// quadratic divides a cancelled difference by almost nothing, and by exactly
/// nothing when drag balances gravity (a downward speed of about 25.15 m/s).
double const smallAcceleration = 1e-3;

/// Time into a step at which a ball `height` above the contact height, with
/// vertical speed vz and constant vertical acceleration a, reaches it: the
/// first root of height + vz t + a t^2 / 2 = 0, kept within the step.
double contactTime(double height, double vz, double a, double dt)
{
  double disc = vz * vz - 2 * a * height;
  if (disc < 0)
    disc = 0; // rounding only: the step does end below the contact height
  double s = std::sqrt(disc);
  double t;
  if (std::fabs(a) > smallAcceleration)
    t = (-vz - s) / a;
  else
    // The same root written without the division by a; here the ball falls
    // at about 25 m/s, so the denominator is far from zero.
    t = -vz + s > 0 ? 2 * height / (-vz + s) : 0.0;
  if (t < 0)
    t = 0;
  else if (t > dt)
    t = dt;
  return t;
}

/// The flight rule for one horizontal component over time dt.
void flyHorizontal(double &x, double &vx, double drag, double dt)
{
  double v1 = vx - drag * vx * dt;
  x = (vx + v1) / 2 * dt + x;
  vx = v1;
}

} // namespace

BallTrajectory::BallTrajectory()
  : timeStep(defaultTimeStep),
    airDrag(defaultAirDrag),
    rollDecay(defaultRollDecay),
    gravity(defaultGravity),
    restitution(defaultRestitution),
    bounceDamping(defaultBounceDamping),
    bounceDampingGrowth(defaultBounceDampingGrowth),
    ballRadius(defaultBallRadius),
    stepCount(0)
{
  pathPoints.reserve(3000);
}

void BallTrajectory::flightStep(Eigen::Vector3d &p, Eigen::Vector3d &v, double dt, double drag, double gravity,
                                double restitution, double radius, double &bounceFactor, double growth)
{
  double vx1 = v.x() - drag * v.x() * dt;
  double vy1 = v.y() - drag * v.y() * dt;
  double vz1 = v.z() - (drag * v.z() + gravity) * dt;
  double z1 = (v.z() + vz1) / 2 * dt + p.z();
  if (!(z1 < radius))
  {
    p = Eigen::Vector3d((v.x() + vx1) / 2 * dt + p.x(), (v.y() + vy1) / 2 * dt + p.y(), z1);
    v = Eigen::Vector3d(vx1, vy1, vz1);
    return;
  }

  // Bounce: move to the contact inside the step with the step's constant
  // accelerations, reflect, and fly the rest of the step from the ground.
  Eigen::Vector3d acc((vx1 - v.x()) / dt, (vy1 - v.y()) / dt, (vz1 - v.z()) / dt);
  double tc = contactTime(p.z() - radius, v.z(), acc.z(), dt);
  Eigen::Vector3d pc;
  Eigen::Vector3d vc;
  for (int i = 0; i < 3; ++i)
  {
    pc[i] = p[i] + v[i] * tc + 0.5 * acc[i] * tc * tc;
    vc[i] = v[i] + acc[i] * tc;
  }
  vc.x() *= bounceFactor;
  vc.y() *= bounceFactor;
  vc.z() *= -restitution;

  double rest = dt - tc;
  flyHorizontal(pc.x(), vc.x(), drag, rest);
  flyHorizontal(pc.y(), vc.y(), drag, rest);
  double vzRest = vc.z() - (drag * vc.z() + gravity) * rest;
  pc.z() = radius + (vc.z() + vzRest) / 2 * rest;
  vc.z() = vzRest;

  p = pc;
  v = vc;
  bounceFactor *= growth;
}

void BallTrajectory::simulate(Eigen::Vector3d const &start, Eigen::Vector3d const &velocity)
{
  pathPoints.clear();
  stepCount = 1;
  pathPoints.push_back(start);

  // Dead bands against the estimate's jitter; sideways the estimate is also
  // pulled 0.1 toward zero.
  Eigen::Vector3d v = velocity;
  if (std::fabs(v.x()) < 0.05)
    v.x() = 0;
  if (std::fabs(v.y()) < 0.1)
    v.y() = 0;
  else if (v.y() > 0)
    v.y() -= 0.1;
  else
    v.y() += 0.1;
  if (std::fabs(v.z()) < 0.05)
    v.z() = 0;

  Eigen::Vector3d p = start;
  bool flying = true;
  double decay = airDrag;
  double bounceFactor = bounceDamping;
  double restX = p.x();
  double restY = p.y();
  for (;;)
  {
    if (p.z() < ballRadius)
    {
      // First ground contact: from now on the ball rolls at the radius.
      decay = rollDecay;
      flying = false;
      v.z() = 0;
      p.z() = ballRadius;
      restX = p.x() + v.x() / decay;
      restY = p.y() + v.y() / decay;
    }
    if (flying)
    {
      flightStep(p, v, timeStep, decay, gravity, restitution, ballRadius, bounceFactor, bounceDampingGrowth);
    }
    else
    {
      flyHorizontal(p.x(), v.x(), decay, timeStep);
      flyHorizontal(p.y(), v.y(), decay, timeStep);
    }
    pathPoints.push_back(p);
    ++stepCount;
    if (pathPoints.size() > static_cast<std::size_t>(maxPathPoints))
      break;
    if (!flying && std::fabs(p.x() - restX) < 0.05 && std::fabs(p.y() - restY) < 0.05)
      break;
  }
}

Eigen::Vector3d BallTrajectory::getLastPoint() const
{
  return pathPoints.empty() ? Eigen::Vector3d::Zero() : pathPoints.back();
}

Eigen::Vector3d BallTrajectory::projectOnPath(Eigen::Vector3d const &q) const
{
  if (pathPoints.empty())
    return Eigen::Vector3d::Zero();
  Eigen::Vector3d const &a = pathPoints.front();
  Eigen::Vector3d const &b = pathPoints.back();
  double dx = b.x() - a.x();
  double dy = b.y() - a.y();
  double den = dx * dx + dy * dy;
  // A path without horizontal extent (a ball at rest): everything projects
  // onto its start.
  if (den == 0)
    return a;
  double t = ((q.x() - a.x()) * dx + (q.y() - a.y()) * dy) / den;
  if (t <= 0)
    return a;
  if (t >= 1)
    return b;
  return Eigen::Vector3d(a.x() + t * dx, a.y() + t * dy, 0);
}

double BallTrajectory::timeToPoint(Eigen::Vector3d const &q) const
{
  if (pathPoints.empty())
    return notOnPath;
  Eigen::Vector3d p = projectOnPath(q);
  if (p == pathPoints.front() || p == pathPoints.back())
    return notOnPath;
  double best = 999;
  int index = 9999;
  for (std::size_t i = 0; i < pathPoints.size(); ++i)
  {
    double d = (pathPoints[i] - p).norm();
    if (d < best)
    {
      best = d;
      index = static_cast<int>(i);
    }
  }
  // The factor is the cycle time, fixed whatever timeStep holds.
  return index * 0.02;
}
