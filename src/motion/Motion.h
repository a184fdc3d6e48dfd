#ifndef KRASP_MOTION_MOTION_H
#define KRASP_MOTION_MOTION_H

// The motion layer: walk cycles, kicks, get-up and poses as per-cycle state
// machines. Its motions come with a later layer; it has no data of its own.

#include <string>

#include "motion/KickEngine.h"
#include "recognition/Recognition.h"

class Motion : public Recognition
{
public:
  Motion(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  // ---- walk cycles (MotionWalk.cpp) -----------------------------------------

  // ---- kick sequences and their engine (MotionKick.cpp, KickTables) ---------

  // Each runs one cycle of its table (KickTables) and returns true in the
  // cycle it finishes; called once per cycle until then. A pause of more than
  // 0.1 s starts the sequence again.
  bool sideKickLeft();
  bool sideKickRight();
  bool strongKickLeft();
  bool strongKickRight();
  bool kickLeft();
  bool kickRight();
  bool besideKickAimLeft();
  bool besideKickAimRight();
  /// Kicks with the right foot.
  bool frontKickAimLeft();
  /// Kicks with the left foot.
  bool frontKickAimRight();

  /// One cycle of any kick table on this agent, with the sequence's memory.
  bool runKickSequence(KickSequence const &sequence, KickMemory &memory);

  /// What each of the ten sequences remembers between cycles.
  struct KickMemories
  {
    KickMemory sideKickLeft, sideKickRight;
    KickMemory strongKickLeft, strongKickRight;
    KickMemory kickLeft, kickRight;
    KickMemory besideKickAimLeft, besideKickAimRight;
    KickMemory frontKickAimLeft, frontKickAimRight;
  };
  KickMemories kickMemories;

  // ---- further kick sequences (MotionKickFurther.cpp) -----------------------

  // ---- get-up and fixed poses (MotionGetUp.cpp) -----------------------------
};

#endif
