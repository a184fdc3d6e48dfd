/*
 * Converts between the library's axes and the player layers' axes, maps points between the
 * localiser's field and local frames, answers 2-D line and distance questions, and solves one
 * leg's angles in closed form. The functions keep no state; only the frame conversions read the
 * Localizer singleton, and they fetch its transforms anew on each call. legInverseKinematics moves
 * the ankle target into the foot frame and finds the knee and ankle angles from the thigh-shin
 * triangle. It then reads the hip angles off the remaining rotation and checks each angle against
 * the side's range table.
 */
#include "agent/PlayerGeometry.h"

#include <algorithm>
#include <cmath>

#include <Eigen/LU>

#include "localisation/Localizer.h"
#include "model/Geometry.h"
#include "runtime/Singleton.h"

namespace {

const double pi = 3.141592653589793;
const double degToRad = 0.017453292519943295;

// Leg geometry in player axes, metres.
const double hipX = -0.01;
const double hipY = 0.055;
const double hipZ = -0.115;
// The thigh runs 0.12 down and 0.005 aside, giving sqrt(0.005² + 0.12²). With a shin of 0.1,
// legSquares is 0.014425 + 0.01 and legProduct is 2 * 0.1201 * 0.1.
const double thighLength = 0.12010412149464314;
// Just below thigh plus shin, about 0.2201, so a leg clamped to full reach keeps its knee slightly
// bent.
const double maxReach = 0.22;
const double thighOffsetAngle = 0.04164257909858955; // atan(0.005 / 0.12)
const double legSquares = 0.024425000000000002;      // l1^2 + l2^2
const double legProduct = 0.024020824298928628;      // 2 l1 l2

// Joint ranges in degrees, [element 1..6][min, max], per side.
const double leftRange[6][2] = {{-1, 90}, {-25, 45}, {-100, 25}, {-1, 130}, {-75, 45}, {-45, 25}};
const double rightRange[6][2] = {{-90, 1}, {-45, 25}, {-100, 25}, {-1, 130}, {-75, 45}, {-25, 45}};

// acos and asin of a rounding-spilled argument would be NaN: keep it in [-1, 1].
double clampUnit(double v) { return std::min(1.0, std::max(-1.0, v)); }

Eigen::Vector3d homogeneous(const Eigen::Matrix4d &m, const Eigen::Vector3d &p)
{
  Eigen::Vector4d q = m * Eigen::Vector4d(p.x(), p.y(), p.z(), 1.0);
  // Dividing by w keeps a projective matrix correct; for a rigid transform w is 1.
  return Eigen::Vector3d(q.x(), q.y(), q.z()) / q.w();
}

Eigen::Matrix4d localTransform()
{
  return dovu::Singleton<dovu::Localizer>::getInstance().getLocalTransform().matrix();
}

Eigen::Matrix4d globalTransform()
{
  return dovu::Singleton<dovu::Localizer>::getInstance().getGlobalTransform().matrix();
}

double distance2D(const Eigen::Vector3d &a, const Eigen::Vector3d &b)
{
  return std::sqrt((a.x() - b.x()) * (a.x() - b.x()) + (a.y() - b.y()) * (a.y() - b.y()));
}

// Which side of the line ab the point p lies on (sign of the cross product).
double sideOf(const Eigen::Vector3d &a, const Eigen::Vector3d &b, const Eigen::Vector3d &p)
{
  return (b.x() - a.x()) * (p.y() - a.y()) - (b.y() - a.y()) * (p.x() - a.x());
}

double intersectionDenominator(const Eigen::Vector3d &p1, const Eigen::Vector3d &p2,
                               const Eigen::Vector3d &p3, const Eigen::Vector3d &p4)
{
  return (p2.y() - p1.y()) * (p4.x() - p3.x()) - (p4.y() - p3.y()) * (p2.x() - p1.x());
}

} // namespace

Eigen::Vector3d toTeamAxes(const Eigen::Vector3d &v) { return Eigen::Vector3d(v.y(), -v.x(), v.z()); }

Eigen::Vector3d toPolar(const Eigen::Vector3d &v)
{
  // (-y, x, z) undoes toTeamAxes, so the library's polar form works in its own axes.
  return dovu::cartesianToPolar(Eigen::Vector3d(-v.y(), v.x(), v.z()));
}

Eigen::Vector3d fromPolar(const Eigen::Vector3d &polar) { return toTeamAxes(dovu::polarToCartesian(polar)); }

namespace {

// A point through one frame's transform after the other's inverse.
Eigen::Vector3d throughFrames(const Eigen::Matrix4d &to, const Eigen::Matrix4d &from, Eigen::Vector3d p, bool flatten)
{
  // to times the inverse of from: transformGlobalToLocal passes local and global, and the other
  // direction swaps them.
  Eigen::Vector3d r = homogeneous(to * from.inverse(), p);
  if (flatten)
    r.z() = 0;
  return r;
}

} // namespace

Eigen::Vector3d transformGlobalToLocal(Eigen::Vector3d p, bool flatten)
{
  return throughFrames(localTransform(), globalTransform(), p, flatten);
}

Eigen::Vector3d transformLocalToGlobal(Eigen::Vector3d p, bool flatten)
{
  return throughFrames(globalTransform(), localTransform(), p, flatten);
}

Eigen::Vector3d globalToRelative(Eigen::Vector3d p) { return toTeamAxes(transformGlobalToLocal(p, false)); }

Eigen::Vector3d relativeToGlobal(Eigen::Vector3d v)
{
  return transformLocalToGlobal(Eigen::Vector3d(-v.y(), v.x(), v.z()), false);
}

double distanceToLine(const Eigen::Vector3d &a, const Eigen::Vector3d &b)
{
  // |a × b| / |b - a| in the plane: a = (1, 0) and b = (1, 2) give |1 * 2 - 0| / 2 = 1.
  return std::fabs(a.x() * b.y() - a.y() * b.x()) / distance2D(a, b);
}

Eigen::Vector3d intersectLines(const Eigen::Vector3d &p1, const Eigen::Vector3d &p2,
                               const Eigen::Vector3d &p3, const Eigen::Vector3d &p4)
{
  double d = intersectionDenominator(p1, p2, p3, p4);
  if (d == 0)
    return Eigen::Vector3d::Zero();
  double h = p3.y() * p4.x() - p4.y() * p3.x();
  double e = p2.x() * p1.y() - p1.x() * p2.y();
  // Example: the lines (0,0)-(1,1) and (0,1)-(1,0) give d = 2, h = 1, e = 0 and the point (0.5,
  // 0.5).
  double x = ((p2.x() - p1.x()) * h - (p4.x() - p3.x()) * e) / d;
  double y = ((p2.y() - p1.y()) * h - (p4.y() - p3.y()) * e) / d;
  return Eigen::Vector3d(x, y, 0);
}

bool isWithinRadius(const Eigen::Vector3d &a, const Eigen::Vector3d &b, double radius)
{
  return distance2D(a, b) <= radius;
}

bool segmentsCross(const Eigen::Vector3d &p, const Eigen::Vector3d &q,
                   const Eigen::Vector3d &a, const Eigen::Vector3d &b)
{
  return sideOf(a, b, p) * sideOf(a, b, q) < 0 && sideOf(p, q, a) * sideOf(p, q, b) < 0;
}

Eigen::Vector3d unitDirection(const Eigen::Vector3d &a, const Eigen::Vector3d &b)
{
  Eigen::Vector3d d = b - a;
  return d / d.norm();
}

bool isBetween(const Eigen::Vector3d &a, const Eigen::Vector3d &p, const Eigen::Vector3d &b)
{
  // Example with a = (0, 0) and p = (2, 0): b = (1, 0) passes because 2.025 > 2, while b = (1,
  // 0.2) fails because 2.0396 > 2.025.
  return distance2D(a, p) + 0.025 > distance2D(b, p) + distance2D(a, b);
}

Eigen::Vector3d footOfPerpendicular(const Eigen::Vector3d &p, const Eigen::Vector3d &a,
                                    const Eigen::Vector3d &b)
{
  // Vertical and horizontal lines are handled separately, since the slope k or -1 / k would divide
  // by zero for them.
  if (a.x() == b.x())
    return Eigen::Vector3d(a.x(), p.y(), 0);
  if (a.y() == b.y())
    return Eigen::Vector3d(p.x(), a.y(), 0);
  double k = (b.y() - a.y()) / (b.x() - a.x());
  double m = -1 / k;
  double f = p.y() - p.x() * m;
  double c = a.y() - a.x() * k;
  // The intersection of y = kx + c with the perpendicular y = mx + f through p: a = (0,0), b =
  // (1,1) and p = (2,0) give (1, 1).
  return Eigen::Vector3d((f - c) / (k - m), (k * f - c * m) / (k - m), 0);
}

std::pair<bool, double> lineIntersectionParameterA(const Eigen::Vector3d &p1, const Eigen::Vector3d &p2,
                                                   const Eigen::Vector3d &p3, const Eigen::Vector3d &p4)
{
  double d = intersectionDenominator(p1, p2, p3, p4);
  if (d == 0)
    return {false, 0.0};
  // p1 + s (p2 - p1) on the line p3p4.
  double s = ((p4.y() - p3.y()) * (p1.x() - p3.x()) - (p4.x() - p3.x()) * (p1.y() - p3.y())) / d;
  return {true, s};
}

std::pair<bool, double> lineIntersectionParameterB(const Eigen::Vector3d &p1, const Eigen::Vector3d &p2,
                                                   const Eigen::Vector3d &p3, const Eigen::Vector3d &p4)
{
  double d = intersectionDenominator(p1, p2, p3, p4);
  if (d == 0)
    return {false, 0.0};
  // p3 + u (p4 - p3) on the line p1p2.
  double u = ((p2.y() - p1.y()) * (p1.x() - p3.x()) - (p2.x() - p1.x()) * (p1.y() - p3.y())) / d;
  return {true, u};
}

int legInverseKinematics(LegAngles &out, int side, const Eigen::Vector3d &target,
                         const Eigen::Matrix4d &footOrientation)
{
  const bool left = side == -1;
  const Eigen::Vector3d hip(hipX, left ? hipY : -hipY, hipZ);
  const Eigen::Vector3d d = hip - target;

  // The hip-to-ankle vector in the foot frame.
  const Eigen::Vector3d df = homogeneous(footOrientation.transpose(), d);

  double length = df.norm();
  bool outOfReach = false;
  if (length > maxReach)
  {
    length = maxReach;
    outOfReach = true;
  }

  // The law of cosines gives the inner knee angle, and knee is its supplement. A length of 0.2
  // gives (0.024425 - 0.04) / 0.024021 ≈ -0.648, an inner angle of about 2.276 and a knee bend of
  // 0.865 rad; at 0.22 the bend is only 0.062.
  double knee = pi - std::acos(clampUnit((legSquares - length * length) / legProduct));
  // Law of sines; a zero length (target in the hip) leaves no angle to find.
  double alpha = length > 0 ? std::asin(clampUnit(std::sin(pi - knee) * thighLength / length)) : 0.0;
  double ankleRoll = std::atan2(df.y(), df.z());
  double s = df.z() >= 0 ? 1.0 : -1.0;
  // s flips the reference direction when the hip lies below the ankle in the foot frame (df.z <
  // 0); alpha then tilts the pitch by the triangle's angle at the ankle.
  double anklePitch = -std::atan2(df.x(), s * std::sqrt(df.y() * df.y() + df.z() * df.z())) - alpha;

  // t is built with an extra turn of c (-pi/4 left, pi/4 right), and the opposite amount is added
  // back to hip roll below.
  const double c = left ? -pi / 4 : pi / 4;
  Eigen::Matrix4d t = dovu::eulerToTransform(Eigen::Vector3d(c, 0, 0)) * footOrientation *
                      dovu::eulerToTransform(Eigen::Vector3d(-ankleRoll, 0, 0)) *
                      dovu::eulerToTransform(Eigen::Vector3d(0, -(knee + anklePitch), 0));

  double hipYaw = std::atan2(-t(0, 1), t(1, 1));
  double hipRoll = std::atan2(t(2, 1), -t(0, 1) * std::sin(hipYaw) + t(1, 1) * std::cos(hipYaw)) +
                   (left ? pi / 4 : -pi / 4);
  // Hip pitch and knee are corrected in opposite directions by the thigh's sideways offset angle.
  double hipPitch = std::atan2(-t(2, 0), t(2, 2)) + thighOffsetAngle;
  knee -= thighOffsetAngle;

  out[1] = hipYaw;
  out[2] = hipRoll;
  out[3] = hipPitch;
  out[4] = knee;
  out[5] = anklePitch;
  out[6] = ankleRoll;

  const double(*range)[2] = left ? leftRange : rightRange;
  bool inRange = true;
  for (int k = 0; k < 6; ++k)
    if (!(out[k + 1] >= range[k][0] * degToRad && out[k + 1] <= range[k][1] * degToRad))
      inRange = false;

  if (inRange)
    return outOfReach ? LEG_IK_OUT_OF_REACH : LEG_IK_OK;
  return outOfReach ? LEG_IK_OUT_OF_REACH_RANGE : LEG_IK_OUT_OF_RANGE;
}
