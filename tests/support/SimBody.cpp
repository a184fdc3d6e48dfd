/*
 * Simulates hinge joints for a test server. command records each effector's speed from an agent
 * frame, step integrates every speed into its perceptor's angle within fixed limits, and angle and
 * angles read the result back. All three maps are keyed by perceptor name.
 */
#include "support/SimBody.h"

#include <algorithm>
#include <cstdlib>

namespace testsupport {

namespace {

struct JointSpec
{
  char const *perceptor;
  char const *effector;
  double min, max; // degrees, as the server models the robot
};

// Each joint's perceptor, its effector and its limits in degrees.
JointSpec const joints[] = {
  {"hj1", "he1", -120, 120},   {"hj2", "he2", -45, 45},     {"laj1", "lae1", -120, 120},
  {"laj2", "lae2", -1, 95},    {"laj3", "lae3", -120, 120}, {"laj4", "lae4", -90, 1},
  {"raj1", "rae1", -120, 120}, {"raj2", "rae2", -95, 1},    {"raj3", "rae3", -120, 120},
  {"raj4", "rae4", -1, 90},    {"llj1", "lle1", -90, 1},    {"llj2", "lle2", -25, 45},
  {"llj3", "lle3", -25, 100},  {"llj4", "lle4", -130, 1},   {"llj5", "lle5", -45, 75},
  {"llj6", "lle6", -45, 25},   {"rlj1", "rle1", -90, 1},    {"rlj2", "rle2", -45, 25},
  {"rlj3", "rle3", -25, 100},  {"rlj4", "rle4", -130, 1},   {"rlj5", "rle5", -45, 75},
  {"rlj6", "rle6", -25, 45},
};

} // namespace

SimBody::SimBody()
{
  for (JointSpec const &j : joints)
  {
    d_limits[j.perceptor] = Limits{j.min, j.max};
    d_angles[j.perceptor] = 0.0;
    d_speeds[j.perceptor] = 0.0;
  }
}

void SimBody::command(std::string const &frame)
{
  for (JointSpec const &j : joints)
  {
    std::string const key = std::string("(") + j.effector + " ";
    std::size_t at = frame.find(key);
    if (at == std::string::npos)
      continue;
    // Parses the number right after the effector name; text that is not a number gives 0, which
    // stops the joint.
    d_speeds[j.perceptor] = std::strtod(frame.c_str() + at + key.size(), nullptr);
  }
}

void SimBody::step(double dt)
{
  // The wire carries the hinge speed in radians per second; the server
  // limits it to 6.1395 rad/s.
  double const limit = 6.1395;
  for (auto &a : d_angles)
  {
    Limits const &l = d_limits[a.first];
    double const v = std::min(limit, std::max(-limit, d_speeds[a.first]));
    // Converts rad/s to degrees per step: 1 rad/s for 0.02 s adds about 1.146 degrees before
    // clamping.
    a.second = std::min(l.max, std::max(l.min, a.second + v * (180.0 / 3.141592653589793) * dt));
  }
}

double SimBody::speed(std::string const &effector) const
{
  for (JointSpec const &j : joints)
    if (effector == j.effector)
      return d_speeds.at(j.perceptor);
  // Unknown effectors read as 0.
  return 0.0;
}

double SimBody::angle(std::string const &perceptor) const
{
  auto it = d_angles.find(perceptor);
  return it == d_angles.end() ? 0.0 : it->second;
}

} // namespace testsupport
