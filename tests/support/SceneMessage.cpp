#include "support/SceneMessage.h"

#include <Eigen/Geometry>

#include <cmath>
#include <cstdio>

namespace testsupport {

namespace {

std::string number(double v)
{
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", v);
  return text;
}

/// Distance (m), bearing (counter-clockwise) and elevation (rad) of a
/// point seen from the camera.
struct Polar
{
  double distance, bearing, elevation;
};

double jointRadians(SceneSpec const &s, char const *perceptor)
{
  auto it = s.jointDegrees.find(perceptor);
  return it == s.jointDegrees.end() ? 0.0 : it->second * M_PI / 180;
}

// The camera in the head: the neck's pan about z 0.09 m above the torso's
// centre, the head's tilt about x 0.06 m above that, the head's centre
// 0.005 m above the tilt axis (the body description's anchors). Torso axes:
// x right, y forward, z up.
Polar fromHead(SceneSpec const &s, double px, double py, double pz)
{
  double const c = std::cos(s.facing), sn = std::sin(s.facing);
  double const dx = px - s.x, dy = py - s.y;
  Eigen::Vector3d const inTorso(sn * dx - c * dy, c * dx + sn * dy, pz - s.torsoHeight);
  Eigen::Matrix3d const pan = Eigen::AngleAxisd(jointRadians(s, "hj1"), Eigen::Vector3d::UnitZ()).toRotationMatrix();
  Eigen::Matrix3d const tilt = Eigen::AngleAxisd(jointRadians(s, "hj2"), Eigen::Vector3d::UnitX()).toRotationMatrix();
  Eigen::Vector3d const camera = Eigen::Vector3d(0, 0, 0.15) + pan * tilt * Eigen::Vector3d(0, 0, 0.005);
  Eigen::Vector3d const q = (pan * tilt).transpose() * (inTorso - camera);
  return {q.norm(), std::atan2(-q.x(), q.y()), std::atan2(q.z(), std::hypot(q.x(), q.y()))};
}

// Polar view of a field point from the camera: distance, bearing from the
// facing direction (counter-clockwise positive) and elevation.
Polar view(SceneSpec const &s, double px, double py, double pz)
{
  if (s.cameraOnHead)
    return fromHead(s, px, py, pz);
  double dx = px - s.x, dy = py - s.y, dz = pz - s.cameraHeight;
  double ground = std::hypot(dx, dy);
  double distance = std::sqrt(ground * ground + dz * dz);
  double bearing = std::atan2(dy, dx) - s.facing;
  bearing = std::atan2(std::sin(bearing), std::cos(bearing));
  double elevation = std::atan2(dz, ground);
  return {distance, bearing, elevation};
}

// One sighting in the server's form, in degrees; nothing outside the view.
std::string seen(SceneSpec const &s, char const *name, double px, double py, double pz)
{
  Polar const p = view(s, px, py, pz);
  double const deg = 180.0 / M_PI;
  double const half = s.cameraOnHead ? s.viewHalfAngle : 0.0;
  if (half > 0 && (std::fabs(p.bearing * deg) > half || std::fabs(p.elevation * deg) > half))
    return "";
  return std::string(" (") + name + " (pol " + number(p.distance) + " " + number(p.bearing * deg) + " " +
         number(p.elevation * deg) + "))";
}

char const *const joints[] = {"hj1",  "hj2",  "laj1", "laj2", "laj3", "laj4", "raj1", "raj2",
                              "raj3", "raj4", "llj1", "llj2", "llj3", "llj4", "llj5", "llj6",
                              "rlj1", "rlj2", "rlj3", "rlj4", "rlj5", "rlj6"};

} // namespace

std::string sceneMessage(SceneSpec const &s)
{
  std::string m = "(time (now " + number(s.time) + "))(GS ";
  if (s.reportUnum > 0)
    m += "(unum " + std::to_string(s.reportUnum) + ") (team left) ";
  m += "(t " + number(s.gameTime) + ") (pm " + s.playMode + "))";
  m += "(GYR (n torso) (rt " + number(s.gyroX) + " " + number(s.gyroY) + " " + number(s.gyroZ) + "))";
  m += "(ACC (n torso) (a " + number(s.accX) + " " + number(s.accY) + " " + number(s.accZ) + "))";
  for (char const *j : joints)
  {
    auto it = s.jointDegrees.find(j);
    m += std::string("(HJ (n ") + j + ") (ax " + number(it == s.jointDegrees.end() ? 0.0 : it->second) + "))";
  }
  if (s.vision)
  {
    double const hl = s.fieldLength / 2, hw = s.fieldWidth / 2, hg = s.goalWidth / 2;
    m += "(See";
    m += seen(s, "F1L", -hl, hw, 0);
    m += seen(s, "F2L", -hl, -hw, 0);
    m += seen(s, "F1R", hl, hw, 0);
    m += seen(s, "F2R", hl, -hw, 0);
    m += seen(s, "G1L", -hl, hg, s.goalHeight);
    m += seen(s, "G2L", -hl, -hg, s.goalHeight);
    m += seen(s, "G1R", hl, hg, s.goalHeight);
    m += seen(s, "G2R", hl, -hg, s.goalHeight);
    m += seen(s, "B", s.ballX, s.ballY, 0.04);
    m += ")";
  }
  return m;
}

} // namespace testsupport
