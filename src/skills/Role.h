#ifndef KRASP_SKILLS_ROLE_H
#define KRASP_SKILLS_ROLE_H

// The role layer: roles by player number. Its constructor builds the whole
// chain of player layers below the agent; each layer starts its own data.

#include <fstream>
#include <string>

#include <Eigen/Core>

#include "recognition/BallTrajectory.h"
#include "skills/KRASPAction.h"

class Role : public KRASPAction
{
public:
  Role(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  // ---- role dispatch by player number (RoleDispatch.cpp) --------------------

  /// Each dispatcher's flag: it is getting the player up (set on a fall,
  /// cleared when the get-up finishes).
  struct DispatchState
  {
    bool gettingUp2to4 = false;
    bool gettingUp5to6 = false;
    bool gettingUp7to10 = false;
    bool gettingUp11 = false;
  };
  DispatchState dispatchState;

  /// One cycle of players 2 to 4, 5 and 6, 7 to 10, and 11: get up, chase
  /// the ball, or play the positional role.
  void playUniforms2to4();
  void playUniforms5to6();
  void playUniforms7to10();
  void playUniform11();
  /// The behaviour of a role key (1 chaser, 2 goalkeeper, 3 to 5 and 7 to
  /// 14 positional); nothing for any other key.
  void playRoleOfKey(int key);
  /// The key a dispatcher for player numbers first..last plays: 1 when the
  /// player chases the ball, else the default key of its number; 0 (no role)
  /// for a number outside first..last that does not chase, or outside 1 to 11.
  int defaultRoleKey(int first, int last) const;
  /// The key player 11's dispatcher plays: the one `roles` holds for the
  /// player; 0 (no role) for a number outside 1 to 11.
  int heldRoleKey() const;

  // ---- positional roles (RolePositional.cpp) --------------------------------

  /// A positional role's move of one cycle: the walking skill and its pose
  /// (field x, y, facing).
  struct RoleMove
  {
    /// None: the key has no positional role and nothing runs.
    enum Skill { None, Stop, GoToPose, WalkToPose };
    Skill skill;
    Eigen::Vector3d pose;
  };
  /// Keys 7 to 11 (index key - 7) switch between two walking skills by the
  /// distance to their place: 1 while near it.
  struct PositionalRoleState
  {
    int nearTarget[5] = {0, 0, 0, 0, 0};
  };
  PositionalRoleState positionalState;

  /// True for the keys with a positional role: 3 to 5 and 7 to 14.
  static bool isPositionalKey(int key);
  /// Decides the move of the positional role of `key` (3 to 5, 7 to 14) for
  /// this cycle; updates the near/far flag of keys 7 to 11. None for any
  /// other key.
  RoleMove positionalMove(int key);
  /// One cycle of a positional role: head scan, then its move; nothing for a
  /// key without a positional role.
  void playPositionalRole(int key);
  void playRoleKey3();
  void playRoleKey4();
  void playRoleKey5();
  void playRoleKey7();
  void playRoleKey8();
  void playRoleKey9();
  void playRoleKey10();
  void playRoleKey11();
  void playRoleKey12();
  void playRoleKey13();
  void playRoleKey14();

private:
  /// Runs the get-up for a dispatcher when the player lies or is still
  /// getting up; false when the role may play.
  bool dispatchGetUp(bool &gettingUp);
  /// The chaser, or the default role of the player number within first..last.
  void playDefaultRole(int first, int last);
  Eigen::Vector3d setPlayPose(int key, int mode) const;
  RoleMove openPlayMove(int key);
  static Eigen::Vector3d ballZoneTarget(bool left, Eigen::Vector3d const &b, double L, double W,
                                        double toBall);

public:
  // ---- goalkeeper (RoleGoalkeeper.cpp) --------------------------------------

  /// What the goalkeeper keeps between calls.
  struct GoalieState
  {
    /// 0 positioning, 1 running at a ball in the area (second build), 2 going
    /// for the ball as chaser, 3 blocking, 5 getting up.
    int state = 0;
    /// The ball's predicted path, simulated anew in every call.
    BallTrajectory trajectory;
  };
  GoalieState goalieState;

  /// One cycle of the goalkeeper's role.
  void playGoalie();

private:
  /// The goalkeeper's kick as ball chaser in its area: sideways when the
  /// target's bearing tb lies 70 to 120 degrees to a side, else strong.
  void kickOutOfTheArea(Eigen::Vector3d const &target, double tb);

public:
  /// The goalkeeper's place for a predicted resting point `stop` on a field
  /// of length L: stop's x within Variant::goalieMaxDepth in front of the own
  /// goal line (at least 0.2 m), its y within +-0.9; z 0.
  static Eigen::Vector3d goaliePlace(Eigen::Vector3d const &stop, double L);

  // ---- ball chaser (RoleChaser.cpp) -----------------------------------------

  /// What the ball chaser keeps between calls.
  struct ChaserState
  {
    /// The last decision: 0 dribble, 1 strong kick, 2 quick kick at the goal
    /// centre, 6 side kick left, 7 side kick right, 12 attack the ball.
    int state = 0;
    /// True: the next call decides anew; false: a side kick is under way.
    bool decide = true;
    /// Game time of the previous call (taken at the first call).
    double lastGameTime = 0;
    bool started = false;
  };
  ChaserState chaserState;

  /// One cycle of the ball chaser; the result of the skill or motion it ran.
  int playChaser();

private:
  /// One cycle of the chaser's side kick (state 6 left, 7 right); the
  /// decision is free again in the cycle it finishes.
  int continueSideKick();

public:

  // ---- test routines (RoleTestRoutines.cpp) ---------------------------------

  /// What the walking log experiment keeps for the life of the process.
  struct WalkLogState
  {
    /// The step command it walks with (forward, sideways m; turn rad).
    double experimentForward = 0;
    double experimentSideways = 0;
    double experimentTurn = 0;
    /// The engine's step count at the last new step.
    int experimentStepCount = 0;
    /// The twelve leg angles of the previous call (LLEG1-6, RLEG1-6), rad.
    double previousLegAngles[12] = {};
    /// The log files in the working directory, opened at the first call.
    bool opened = false;
    std::ofstream position, joint, jointVelocity, realLeg, realFoot, footForce, gyro;
    std::ofstream stick, hipKnee, kneeAnkle, ankleHeel, heelToe;
  };
  WalkLogState walkLog;

  /// One cycle of the walking log experiment: ramps the forward step up to
  /// 0.13 m, walks, and appends this cycle's measurements to twelve log
  /// files; ends the process (status 0) once the game time passes 999 s,
  /// else beams the player back to (-3, 0).
  void walkLogExperiment();

private:
  void openWalkLogs();
};

#endif
