#ifndef KRASP_SKILLS_ROLE_H
#define KRASP_SKILLS_ROLE_H

// The role layer: roles by player number. Its constructor builds the whole
// chain of player layers below the agent; each layer starts its own data.

#include <string>

#include "skills/KRASPAction.h"

class Role : public KRASPAction
{
public:
  Role(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  // ---- role dispatch by player number (RoleDispatch.cpp) --------------------

  // ---- positional roles (RolePositional.cpp) --------------------------------

  // ---- goalkeeper (RoleGoalkeeper.cpp) --------------------------------------

  // ---- ball chaser (RoleChaser.cpp) -----------------------------------------

  // ---- test routines (RoleTestRoutines.cpp) ---------------------------------
};

#endif
