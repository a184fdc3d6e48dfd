#include "recognition/Recognition.h"

#include <algorithm>

Recognition::Recognition(std::string teamName, std::string confFile, std::string host, int port,
                         int unum)
  : AgentControl(teamName, confFile, host, port, unum)
{
  // Nobody has reported a cost to the ball yet, so every teammate starts
  // out of reach; nothing has been heard.
  std::fill(ballCosts, ballCosts + 11, 9999.0);
  std::fill(heardTimes, heardTimes + 11, 0.0);
  for (auto &row : pairTable)
    std::fill(row, row + 11, 0);
  fallReactionEnabled = true;
  obstacleDetour = false;
  ballDetour = false;
  // Written every cycle before anything reads them; zeroed so that a fresh
  // agent holds no indeterminate values.
  for (auto &t : formationTargets)
    t.setZero();
  for (auto &p : heardPositions)
    p.setZero();
  std::fill(roles, roles + 11, 0);
}
