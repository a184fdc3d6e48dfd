/*
 * Builds the skill layer on the Motion base with all nine walk command values zeroed.
 */
#include "skills/KRASPAction.h"

#include <algorithm>

KRASPAction::KRASPAction(std::string teamName, std::string confFile, std::string host, int port,
                         int unum)
  : Motion(teamName, confFile, host, port, unum)
{
  std::fill(walkCommand, walkCommand + 9, 0.0);
}
