/*
 * Role's constructor only forwards its arguments to KRASPAction.
 */
#include "skills/Role.h"

Role::Role(std::string teamName, std::string confFile, std::string host, int port, int unum)
  : KRASPAction(teamName, confFile, host, port, unum)
{
}
