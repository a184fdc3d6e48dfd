#ifndef KRASP_MOTION_MOTION_H
#define KRASP_MOTION_MOTION_H

// The motion layer: walk cycles, kicks, get-up and poses as per-cycle state
// machines. Its motions come with a later layer; it has no data of its own.

#include <string>

#include "recognition/Recognition.h"

class Motion : public Recognition
{
public:
  Motion(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  // ---- walk cycles (MotionWalk.cpp) -----------------------------------------

  // ---- kick sequences and their engine (MotionKick.cpp, KickTables) ---------

  // ---- further kick sequences (MotionKickFurther.cpp) -----------------------

  // ---- get-up and fixed poses (MotionGetUp.cpp) -----------------------------
};

#endif
