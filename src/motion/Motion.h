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

  /// One 0.02 s cycle of the walk: the engine's step command x (forward, m),
  /// y (sideways, m, + left), turn (rad) per step; leg speeds and the arm
  /// swing of the step count commanded. 1 while walking, 0 once it stands.
  int walkCycle(bool go, double x, double y, double turn);
  /// The same cycle for the omnidirectional gait (server joint signs at the
  /// engine): step length (m), direction and turn (rad), speed factor.
  int omniWalkCycle(bool go, double length, double direction, double turn, double speed);
  /// The omnidirectional gait's parameters, then one cycle at speed factor 1;
  /// with go false it asks for no step length and no direction, only the turn.
  int fastOmniWalk(bool go, double length, double direction, double turn);
  /// The omnidirectional gait's parameters, then one cycle with the arguments unchanged.
  int fastOmniWalkFull(bool go, double length, double direction, double turn, double speed);

  // ---- kick sequences and their engine (MotionKick.cpp, KickTables) ---------

  // ---- further kick sequences (MotionKickFurther.cpp) -----------------------

  // ---- get-up and fixed poses (MotionGetUp.cpp) -----------------------------
};

#endif
