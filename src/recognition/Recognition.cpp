#include "recognition/Recognition.h"

#include <algorithm>

Recognition::Recognition(std::string teamName, std::string confFile, std::string host, int port,
                         int unum)
  : AgentControl(teamName, confFile, host, port, unum)
{
  // The layer above gives the members their initial values; the ones it
  // leaves alone (written before every use) start at zero here.
  for (auto &t : formationTargets)
    t.setZero();
  for (auto &p : heardPositions)
    p.setZero();
  std::fill(roles, roles + 11, 0);
  for (auto &row : pairTable)
    std::fill(row, row + 11, 0);
  std::fill(ballCosts, ballCosts + 11, 0.0);
  std::fill(heardTimes, heardTimes + 11, 0.0);
  obstacleDetour = false;
  ballDetour = false;
  fallReactionEnabled = false;
}
