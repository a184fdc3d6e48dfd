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

  /// What a kicking skill keeps between calls.
  struct KickSkillMemory
  {
    int state = 0;
    /// Clock time of the previous call, s.
    double lastTime = 0;
    /// The side of the kick (-1 left foot or target left, +1 right) of the
    /// last cycle with a finite estimate.
    int side = 1;
  };
  /// What the ball skills keep between calls.
  struct BallSkillState
  {
    /// Dribble: 0 getting behind the ball, 1 pushing it.
    int dribbleMode = 0;
    KickSkillMemory kickApproach;
    KickSkillMemory alignAndKick;
    KickSkillMemory alignAndStrongKick;
  };
  BallSkillState ballSkills;

  /// One cycle of dribbling toward the aim point: behind the ball, then
  /// through it. Returns 1.
  int dribble();
  /// One cycle of walking straight at the ball, or dribbling near the field
  /// border; the result of the skill it ran.
  int attackBall();
  /// One cycle of the sideways kick toward the field point `target`; the
  /// state after the call (0 to 8).
  int kickApproach(Eigen::Vector3d const &target);
  /// One cycle of the quick kick from behind the ball; the state (0 to 4).
  int alignAndKick(Eigen::Vector3d const &target);
  /// One cycle of the strong kick from behind the ball; the state (0, 2, 3).
  int alignAndStrongKick(Eigen::Vector3d const &target);
  /// The goalkeeper's block: where the ball's path crosses the lateral line
  /// decides the block; true when none is needed or the block pose is reached.
  bool goalieBlock();
  /// The left or right block for a ball passing at lateral offset p.y
  /// (player axes); true at once when none fits.
  bool chooseBlock(Eigen::Vector3d const &p);

private:
  enum { kickApproachKind, alignAndKickKind, alignAndStrongKickKind };
  /// What the kicking skills compute afresh in every call.
  struct KickSkillGeometry
  {
    Eigen::Vector3d me, ball, B;
    /// The approach pose and the pose that turns on the spot (field x, y, heading).
    Eigen::Vector3d pose, turnPose;
    /// Bearing of the target; the sideways kick's turned bearing.
    double tb = 0, q = 0;
    /// The sideways kick's side: -1 target on the left, +1 on the right.
    int side = 1;
    /// Every value above is finite.
    bool valid = false;
  };
  /// The restart test: back to state 0 after more than 0.1 s without a call.
  bool restartKickSkill(KickSkillMemory &memory);
  KickSkillGeometry kickSkillGeometry(Eigen::Vector3d const &target, int kind);
  /// A cycle without a usable estimate: the walk gets a zero request.
  void holdStill();

public:

  // ---- further ball skills (KRASPActionBallFurther.cpp) ---------------------
};

#endif
