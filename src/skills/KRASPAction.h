#ifndef KRASP_SKILLS_KRASPACTION_H
#define KRASP_SKILLS_KRASPACTION_H

// The skill layer: skills, head control and the player's team message. Its
// skills come with a later layer; here it holds its data.

#include <string>

#include "motion/Motion.h"

class KRASPAction : public Motion
{
public:
  KRASPAction(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  /// Per axis (forward, sideways, turn): the step command and the two
  /// committed terms of the step shaping.
  double walkCommand[9];

  // ---- walking skills and step shaping (KRASPActionWalk.cpp) ----------------

  // ---- head control (KRASPActionHead.cpp) -----------------------------------

  // ---- saying the team message (KRASPActionSay.cpp) -------------------------

  // ---- ball-handling skills (KRASPActionBall.cpp) ---------------------------

  // ---- further ball skills (KRASPActionBallFurther.cpp) ---------------------
};

#endif
