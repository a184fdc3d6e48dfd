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

  /// One cycle of getting up after a fall: the initial pose, then the sequence
  /// for lying on the back or the front, then the walk re-seated on the feet.
  /// Clears fallReactionEnabled in every call and sets it again in the cycle it
  /// finishes; true in that cycle.
  bool getUp();
  /// One cycle of getting up from the back; true in the cycle it finishes.
  bool getUpFromBack();
  /// One cycle of getting up from lying face down; starts over after more than
  /// 10 s of game time without a call. True in the cycle it finishes.
  bool getUpFromFront();
  /// Commands the pose that prepares a get-up; true when the left shoulder
  /// pitch is below -80 degrees.
  bool prepareGetUp();
  /// Commands the initial pose (arms down at the sides, legs straight) unless
  /// 20 joints are already within a degree of it; true then, without a command.
  bool goToInitialPose();
  /// The goalkeeper's block for a ball on its left; true when the left ankle
  /// roll exceeds 24 degrees.
  bool blockLeft();
  /// The goalkeeper's block for a ball on its right; true when the left ankle
  /// roll is below -24 degrees.
  bool blockRight();

  /// Where the get-up sequences stand between cycles.
  struct GetUpState
  {
    int getUp = 0;
    int fromBack = 0;
    /// The front sequence's first run skips its own initial pose.
    int fromFront = 1;
    /// Game time of getUpFromFront's previous call.
    double fromFrontLastCall = 0;
  };
  GetUpState getUpState;
};

#endif
