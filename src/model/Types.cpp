/*
 * Turns the shared enumerations into readable names and sorts object ids into ball, teammate,
 * opponent and flag. Every name lookup goes through one helper that indexes a table from the
 * enumeration's first value. Teammate checks read the player count from the world model singleton
 * on every call. isMe also reads the agent model's uniform number. An invalid uniform number is
 * reported on standard error and mapped to NOBJECTS.
 */
#include "model/Types.h"

#include "model/AgentModel.h"
#include "model/WorldModel.h"
#include "runtime/Singleton.h"

#include <iostream>

namespace dovu {

namespace {

// The name of value v in a table of names indexed from `first`; "???" for a
// value outside it or a gap (a null entry).
template <std::size_t N>
std::string nameIn(char const *const (&names)[N], int v, int first = 0)
{
  // The range test comes first, so names[v - first] is only read for 0 <= v - first < N; for
  // example getPlayModeName(1) reads index 0, BEFORE_KICKOFF.
  if (v < first || v - first >= static_cast<int>(N) || !names[v - first])
    return "???";
  return names[v - first];
}

// Indexed by Types::Object; id 31 is a gap and id 32 names NOBJECTS itself.
char const *const objectNames[] = {
    "BALL",
    "TEAMMATE1", "TEAMMATE2", "TEAMMATE3", "TEAMMATE4", "TEAMMATE5", "TEAMMATE6",
    "TEAMMATE7", "TEAMMATE8", "TEAMMATE9", "TEAMMATE10", "TEAMMATE11",
    "OPPONENT1", "OPPONENT2", "OPPONENT3", "OPPONENT4", "OPPONENT5", "OPPONENT6",
    "OPPONENT7", "OPPONENT8", "OPPONENT9", "OPPONENT10", "OPPONENT11",
    "FLAG1US", "FLAG2US", "FLAG1THEM", "FLAG2THEM",
    "GOAL1US", "GOAL2US", "GOAL1THEM", "GOAL2THEM",
    nullptr, // the centre-circle landmark's id has no name
    "NOBJECTS"};

char const *const jointNames[] = {
    "HEAD1", "HEAD2",
    "LLEG1", "LLEG2", "LLEG3", "LLEG4", "LLEG5", "LLEG6",
    "RLEG1", "RLEG2", "RLEG3", "RLEG4", "RLEG5", "RLEG6",
    "LARM1", "LARM2", "LARM3", "LARM4",
    "RARM1", "RARM2", "RARM3", "RARM4",
    "NJOINTS"};

// Indexed from UNIVERSAL_JOINT, so entry 0 names value 1.
char const *const jointTypeNames[] = {"UNIVERSAL_JOINT", "HINGE_JOINT", "TORQUE_JOINT", "JOINTTYPE"};

char const *const bodyPartNames[] = {
    "HEAD", "NECK", "TORSO", "LOWERTORSO",
    "LSHOULDER", "LUPPERARM", "LELBOW", "LLOWERARM", "LHAND1", "LHAND2",
    "RSHOULDER", "RUPPERARM", "RELBOW", "RLOWERARM", "RHAND1", "RHAND2",
    "LHIP1", "LHIP2", "LUPPERLEG", "LLOWERLEG", "LANKLE", "LFOOT",
    "RHIP1", "RHIP2", "RUPPERLEG", "RLOWERLEG", "RANKLE", "RFOOT",
    "NBODYPARTS"};

// Must follow the PlayMode enumeration exactly, since the index is mode - 1.
char const *const playModeNames[] = {
    "BEFORE_KICKOFF",
    "KICKOFF_LEFT", "KICKOFF_RIGHT", "KICKOFF_US", "KICKOFF_THEM",
    "PLAY_ON",
    "FREEKICK_LEFT", "FREEKICK_RIGHT", "FREEKICK_US", "FREEKICK_THEM",
    "GOAL_LEFT", "GOAL_RIGHT", "GOAL_US", "GOAL_THEM",
    "GOAL_KICK_LEFT", "GOAL_KICK_RIGHT", "GOAL_KICK_US", "GOAL_KICK_THEM",
    "CORNER_KICK_LEFT", "CORNER_KICK_RIGHT", "CORNER_KICK_US", "CORNER_KICK_THEM",
    "KICKIN_LEFT", "KICKIN_RIGHT", "KICKIN_US", "KICKIN_THEM",
    "GAME_OVER"};

char const *const sideNames[] = {"LEFT", "RIGHT"};

// Opponents follow the eleven teammate slots: number 3 gives id 14, OPPONENT3.
int const opponentIdOffset = 11;
unsigned const opponentsPerTeam = 11;

void reportInvalidUnum(char const *function, unsigned unum)
{
  std::cerr << "(Types::" << function << ") Invalid unum: " << unum << std::endl;
}

} // namespace

std::string Types::getObjectName(Object object)
{
  return nameIn(objectNames, object);
}

std::string Types::getJointName(Joint joint)
{
  return nameIn(jointNames, joint);
}

std::string Types::getJointTypeName(JointType type)
{
  return nameIn(jointTypeNames, type, UNIVERSAL_JOINT);
}

std::string Types::getBodyPartName(BodyPart part)
{
  return nameIn(bodyPartNames, part);
}

std::string Types::getPlayModeName(PlayMode mode)
{
  return nameIn(playModeNames, mode, BEFORE_KICKOFF);
}

std::string Types::getSideName(Side side)
{
  return nameIn(sideNames, side);
}

Types::Object Types::getTeamMateWithUnum(unsigned unum)
{
  if (unum >= 1)
  {
    int const players = getNumberOfPlayers();
    // Requiring players > 0 keeps the unsigned cast from turning a negative count into a huge
    // bound.
    if (players > 0 && unum <= static_cast<unsigned>(players))
      return static_cast<Object>(unum);
  }
  reportInvalidUnum("getTeamMateWithUnum", unum);
  return NOBJECTS;
}

Types::Object Types::getOpponentWithUnum(unsigned unum)
{
  if (unum >= 1 && unum <= opponentsPerTeam)
    return static_cast<Object>(unum + opponentIdOffset);
  reportInvalidUnum("getOpponentWithUnum", unum);
  return NOBJECTS;
}

int Types::getUnum(int object)
{
  // Opponents are tested first: 14 yields 3, 5 yields 5 only when at least five players are
  // configured, and the ball yields -1.
  if (isOpponent(object))
    return object - opponentIdOffset;
  if (isTeamMate(object))
    return object;
  return -1;
}

bool Types::isOpponent(int object)
{
  return object >= OPPONENT1 && object <= OPPONENT11;
}

bool Types::isTeamMate(int object)
{
  // Ids above the configured player count but below OPPONENT1 count as neither teammate nor
  // opponent.
  return object >= 1 && object <= getNumberOfPlayers();
}

bool Types::isPlayer(int object)
{
  return isTeamMate(object) || isOpponent(object);
}

bool Types::isMe(int object)
{
  // A negative player number reads as a huge unsigned one and is reported.
  unsigned const unum = static_cast<unsigned>(Singleton<AgentModel>::getInstance().getUnum());
  // Because this goes through getTeamMateWithUnum, an out-of-range agent number is reported on
  // every call.
  return object == getTeamMateWithUnum(unum);
}

bool Types::isKeeper(int object)
{
  // Matches teammate 1 and OPPONENT1 (id 12); a non-player gives -1 and is never a keeper.
  return getUnum(object) == 1;
}

bool Types::isFlag(unsigned object)
{
  // Flags are ids 23 to 26, so the goal posts (27 to 30) fall outside.
  return object >= FLAG1US && object <= FLAG2THEM;
}

int Types::getNumberOfPlayers()
{
  return SWorldModel::getInstance().getNumberOfPlayers();
}

int Types::getNumberOfJoints()
{
  return NJOINTS;
}

} // namespace dovu
