// The walking timing test: a developer calls it once per cycle in place of
// the normal behaviour to watch the walk and time the falls. No behaviour
// calls it.

#include "skills/KRASPAction.h"

#include <iostream>
#include <sstream>
#include <string>

#include "agent/PlayerGeometry.h"
#include "model/Types.h"

using dovu::Types;

namespace {

/// A 3-vector as the test output prints it: one coordinate per line, four
/// significant digits, a precision the stream keeps for what follows.
void printPoint(Eigen::Vector3d const &v)
{
  std::cout.precision(4);
  std::ostringstream text;
  text.precision(4);
  text << v;
  std::cout << text.str();
}

} // namespace

bool KRASPAction::walkTimingTest()
{
  if (getPlayMode() == Types::BEFORE_KICKOFF)
    return false;
  trackObject(Types::BALL);
  if (isFallen())
  {
    std::cout << "time = " << getGameTime() << "\n" << std::flush;
    timingTest.walking = false;
  }
  else if (timingTest.walking)
  {
    walkCycle(true, 0.05, 0.05, 0);
    Eigen::Matrix4d const foot = getLimbTransform(Types::LFOOT);
    Eigen::Vector4d const p = foot * Eigen::Vector4d(0, 1, 0, 1);
    printPoint(p.head<3>() / p.w());
    std::cout << "\n\n";
    // Only the detour flag comes of this: the test watches obstacleDetour.
    Eigen::Vector3d const goal = toPolar(globalToRelative(Eigen::Vector3d(5, 0, 0)));
    avoidObstacles(goal[0], goal[1], 0.466);
    return false;
  }
  bool const up = getUp();
  if (up)
    timingTest.walking = true;
  return up;
}
