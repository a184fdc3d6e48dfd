#include "support/SceneMessage.h"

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

// Polar view of a field point from the camera: distance, bearing from the
// facing direction (counter-clockwise positive) and elevation, in degrees.
std::string polar(SceneSpec const &s, double px, double py, double pz)
{
  double dx = px - s.x, dy = py - s.y, dz = pz - s.cameraHeight;
  double ground = std::hypot(dx, dy);
  double distance = std::sqrt(ground * ground + dz * dz);
  double bearing = std::atan2(dy, dx) - s.facing;
  bearing = std::atan2(std::sin(bearing), std::cos(bearing));
  double elevation = std::atan2(dz, ground);
  double const deg = 180.0 / M_PI;
  return "(pol " + number(distance) + " " + number(bearing * deg) + " " + number(elevation * deg) + ")";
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
  m += "(GYR (n torso) (rt 0.00 0.00 0.00))";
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
    m += " (F1L " + polar(s, -hl, hw, 0) + ")";
    m += " (F2L " + polar(s, -hl, -hw, 0) + ")";
    m += " (F1R " + polar(s, hl, hw, 0) + ")";
    m += " (F2R " + polar(s, hl, -hw, 0) + ")";
    m += " (G1L " + polar(s, -hl, hg, s.goalHeight) + ")";
    m += " (G2L " + polar(s, -hl, -hg, s.goalHeight) + ")";
    m += " (G1R " + polar(s, hl, hg, s.goalHeight) + ")";
    m += " (G2R " + polar(s, hl, -hg, s.goalHeight) + ")";
    m += " (B " + polar(s, s.ballX, s.ballY, 0.04) + ")";
    m += ")";
  }
  return m;
}

} // namespace testsupport
