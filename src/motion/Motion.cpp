/*
 * Constructs the motion layer by passing every argument unchanged to Recognition.
 */
#include "motion/Motion.h"

Motion::Motion(std::string teamName, std::string confFile, std::string host, int port, int unum)
  : Recognition(teamName, confFile, host, port, unum)
{
}
