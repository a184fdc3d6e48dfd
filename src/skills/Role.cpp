#include "skills/Role.h"

#include <algorithm>

Role::Role(std::string teamName, std::string confFile, std::string host, int port, int unum)
  : KRASPAction(teamName, confFile, host, port, unum)
{
  std::fill(ballCosts, ballCosts + 11, 9999.0);
  std::fill(heardTimes, heardTimes + 11, 0.0);
  obstacleDetour = false;
  ballDetour = false;
  fallReactionEnabled = true;
  std::fill(walkCommand, walkCommand + 9, 0.0);
}
