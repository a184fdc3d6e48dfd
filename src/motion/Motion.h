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

  // Each runs one cycle of its table (KickTablesFurther) on this agent and
  // returns true in the cycle it finishes; none of them is called in play.
  /// Stance, shift left, hold the right foot under its force centre; prints; never finishes.
  bool footPlacementTest();
  /// Right-foot kick behind the captured ball.
  bool forwardKick();
  /// Left-foot kick behind the captured ball.
  bool forwardKickMirror();
  /// Stops the walk, then a right-foot step kick ending in a hip roll.
  bool stepKickA();
  /// Stops the walk, then a left-foot step kick.
  bool stepKickB();
  /// Left-leg strong kick in velocity states; prints its state number.
  bool strongKickTestA();
  /// Left step forward, then a right-leg strong kick.
  bool strongKickTestB();
  /// Right step forward, then a left-leg strong kick.
  bool strongKickTestC();
  /// Left-foot swing behind the captured ball.
  bool kickSequenceTest();
  /// Stops the walk, right foot beside the ball, hip-roll swing.
  bool altKickA();
  /// Stops the walk, left foot beside the ball, hip-roll swing.
  bool altKickB();
  /// Step forward, lift the right foot, full-speed cycles of legs and shoulders.
  bool kickVariantA();
  /// Shift left, lift the right foot, velocity cycles; holds after state 19.
  bool kickVariantB();
  /// Left knee up, full-speed cycles, initial pose.
  bool kneeKick();
  /// Two stances, then a held right-leg pose; prints its state number.
  bool kickSequencePrintTest();
  /// Right-foot kick following the ball, swung by the synchronised drive.
  bool ikKickA();
  /// Left-foot kick following the ball, swung by the synchronised drive.
  bool ikKickB();

  /// What each further sequence remembers between cycles (state number and
  /// drive mode at program start as given).
  struct FurtherKickMemories
  {
    KickMemory footPlacementTest{0};
    KickMemory forwardKick{0}, forwardKickMirror{0};
    KickMemory stepKickA{0}, stepKickB{0};
    KickMemory strongKickTestA{0, 1}, strongKickTestB{-1, 1}, strongKickTestC{-1, 1};
    KickMemory kickSequenceTest{0};
    KickMemory altKickA{0}, altKickB{0};
    KickMemory kickVariantA{0}, kickVariantB{0, 0};
    KickMemory kneeKick{0};
    KickMemory kickSequencePrintTest{0, 0};
    KickMemory ikKickA{0, 0}, ikKickB{0, 0};
  };
  FurtherKickMemories furtherKickMemories;

  // ---- get-up and fixed poses (MotionGetUp.cpp) -----------------------------
};

#endif
