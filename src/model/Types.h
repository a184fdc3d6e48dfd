#ifndef DOVU_MODEL_TYPES_H
#define DOVU_MODEL_TYPES_H

#include <string>

namespace dovu {

/// The library's shared vocabulary: ids of field objects, joints, joint
/// types, body parts, play modes and sides, their names, and the classifiers
/// of object ids. No data, no instances.
///
/// Every enumeration has int as its underlying type, so any int (also one
/// read from the network) is a valid value; the name functions answer "???"
/// for every value without a name.
class Types
{
public:
  Types() = delete;

  /// Field objects: the ids of the localiser's object table. A teammate with
  /// uniform number u has id u, an opponent u + 11. Id 31 has no enumerator
  /// (the localiser's centre-circle landmark).
  enum Object : int
  {
    BALL = 0,
    TEAMMATE1, TEAMMATE2, TEAMMATE3, TEAMMATE4, TEAMMATE5, TEAMMATE6,
    TEAMMATE7, TEAMMATE8, TEAMMATE9, TEAMMATE10, TEAMMATE11,
    OPPONENT1, OPPONENT2, OPPONENT3, OPPONENT4, OPPONENT5, OPPONENT6,
    OPPONENT7, OPPONENT8, OPPONENT9, OPPONENT10, OPPONENT11,
    FLAG1US, FLAG2US, FLAG1THEM, FLAG2THEM,
    GOAL1US, GOAL2US, GOAL1THEM, GOAL2THEM,
    NOBJECTS = 32
  };

  /// The robot's joints: the index of every per-joint table.
  enum Joint : int
  {
    HEAD1 = 0, HEAD2,
    LLEG1, LLEG2, LLEG3, LLEG4, LLEG5, LLEG6,
    RLEG1, RLEG2, RLEG3, RLEG4, RLEG5, RLEG6,
    LARM1, LARM2, LARM3, LARM4,
    RARM1, RARM2, RARM3, RARM4,
    NJOINTS
  };

  /// Joint types; 0 has no enumerator.
  enum JointType : int
  {
    UNIVERSAL_JOINT = 1,
    HINGE_JOINT,
    TORQUE_JOINT,
    JOINTTYPE
  };

  enum BodyPart : int
  {
    HEAD = 0, NECK, TORSO, LOWERTORSO,
    LSHOULDER, LUPPERARM, LELBOW, LLOWERARM, LHAND1, LHAND2,
    RSHOULDER, RUPPERARM, RELBOW, RLOWERARM, RHAND1, RHAND2,
    LHIP1, LHIP2, LUPPERLEG, LLOWERLEG, LANKLE, LFOOT,
    RHIP1, RHIP2, RUPPERLEG, RLOWERLEG, RANKLE, RFOOT,
    NBODYPARTS
  };

  /// Play modes; 0 has no enumerator. Each situation has four consecutive
  /// values: as the server names them (LEFT, RIGHT: which side kicks), then
  /// relative to the agent's team (US, THEM).
  enum PlayMode : int
  {
    BEFORE_KICKOFF = 1,
    KICKOFF_LEFT, KICKOFF_RIGHT, KICKOFF_US, KICKOFF_THEM,
    PLAY_ON,
    FREEKICK_LEFT, FREEKICK_RIGHT, FREEKICK_US, FREEKICK_THEM,
    GOAL_LEFT, GOAL_RIGHT, GOAL_US, GOAL_THEM,
    GOAL_KICK_LEFT, GOAL_KICK_RIGHT, GOAL_KICK_US, GOAL_KICK_THEM,
    CORNER_KICK_LEFT, CORNER_KICK_RIGHT, CORNER_KICK_US, CORNER_KICK_THEM,
    KICKIN_LEFT, KICKIN_RIGHT, KICKIN_US, KICKIN_THEM,
    GAME_OVER
  };

  /// Field sides; the world model uses 2 for a side not yet known.
  enum Side : int
  {
    LEFT = 0,
    RIGHT = 1
  };

  static std::string getObjectName(Object object);
  static std::string getJointName(Joint joint);
  static std::string getJointTypeName(JointType type);
  static std::string getBodyPartName(BodyPart part);
  static std::string getPlayModeName(PlayMode mode);
  static std::string getSideName(Side side);

  /// The teammate's object id (unum itself) when unum lies in 1 to the
  /// world model's number of players; otherwise reports the number on
  /// standard error and returns NOBJECTS. 0 is rejected without consulting
  /// the world model.
  static Object getTeamMateWithUnum(unsigned unum);

  /// unum + 11 when unum lies in 1 to 11; otherwise reports the number on
  /// standard error and returns NOBJECTS.
  static Object getOpponentWithUnum(unsigned unum);

  /// The uniform number of a player id (teammate or opponent), -1 for any
  /// other id.
  static int getUnum(int object);

  static bool isOpponent(int object);
  static bool isTeamMate(int object);
  static bool isPlayer(int object);
  /// Whether the id is the agent itself (the body model's uniform number).
  static bool isMe(int object);
  /// Whether the id is a player wearing number 1, on either team.
  static bool isKeeper(int object);
  /// The four corner flags (the goal posts are not flags).
  static bool isFlag(unsigned object);

  /// The world model's number of players per team, read on every call.
  static int getNumberOfPlayers();
  static int getNumberOfJoints();
};

} // namespace dovu

#endif
