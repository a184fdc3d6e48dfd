#pragma once
// The simplest body a test server can give the agent: each hinge joint turns
// at the speed last commanded for it (a command holds until the next one for
// the same joint, as on the real server, which the agent relies on when it
// sends a joint only when its speed changes), within the joint's limits. Its
// angles go back to the agent as the joint perceptions.
#include <map>
#include <string>

namespace testsupport {

class SimBody
{
public:
  SimBody();

  /// Takes the joint commands of one frame of the agent: (EFFECTOR SPEED),
  /// speed in radians per second as the wire carries it.
  void command(std::string const &frame);
  /// Turns every joint at its speed for dt seconds, stopping at its limits.
  void step(double dt = 0.02);

  /// The speed last commanded for an effector (he1, lle3, ...), rad/s.
  double speed(std::string const &effector) const;
  /// A joint's angle by perceptor name (hj1, llj3, ...), degrees.
  double angle(std::string const &perceptor) const;
  /// Every joint's angle by perceptor name, degrees.
  std::map<std::string, double> const &angles() const { return d_angles; }

private:
  struct Limits
  {
    double min, max;
  };
  std::map<std::string, Limits> d_limits; // by perceptor
  std::map<std::string, double> d_angles; // by perceptor
  std::map<std::string, double> d_speeds; // by perceptor
};

} // namespace testsupport
