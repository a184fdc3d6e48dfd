// One decision per cycle: the agent's think, and the places it beams to
// before kick-off and after goals.

#include "skills/KraspAgent.h"

#include "agent/Variant.h"
#include "comm/AgentSocketComm.h"
#include "model/Types.h"
#include "runtime/Singleton.h"

using dovu::Singleton;
using dovu::Types;

namespace {

struct KickOffRow
{
  double x, y, facing;
  bool fromOwnGoal; // x counts from the own goal line (-L/2)
};

// Rows by player number 1 to 11; columns BEFORE_KICKOFF, GOAL_THEM, GOAL_US.
KickOffRow const kickOffTable[11][3] = {
  {{0.5, 0, 0, true}, {0.5, 0, 0, true}, {0.5, 0, 0, true}},
  {{3.5, 0.3, 0, true}, {3.5, 0.3, 0, true}, {3.5, 0.3, 0, true}},
  {{4.5, 3, 0, true}, {4.5, 3, 0, true}, {4.5, 3, 0, true}},
  {{4.5, -3, 0, true}, {4.5, -3, 0, true}, {4.5, -3, 0, true}},
  {{8.5, 0.5, 0, true}, {8.5, 0.5, 0, true}, {8.5, 0.5, 0, true}},
  {{6.5, -0.5, 0, true}, {6.5, -0.5, 0, true}, {6.5, -0.5, 0, true}},
  {{-4, -0.3, 0, false}, {-4, -0.3, 0, false}, {-2, -0.3, 0, false}},
  {{-3, 2.5, 0, false}, {-3, 2.5, 0, false}, {-3, 2.5, 0, false}},
  {{-3, -2.5, 0, false}, {-3, -2.5, 0, false}, {-3, -2.5, 0, false}},
  {{-7, 0, 0, false}, {-7, 0, 0, false}, {-0.5, 2.5, 0, false}},
  {{-1.509, -0.058, 0, false}, {-1.509, -0.058, 0, false}, {-0.5, -2.5, 0, false}},
};

int kickOffColumn(int playMode)
{
  switch (playMode)
  {
  case Types::BEFORE_KICKOFF: return 0;
  case Types::GOAL_THEM: return 1;
  case Types::GOAL_US: return 2;
  default: return -1;
  }
}

} // namespace

bool KraspAgent::kickOffPose(int unum, int playMode, double fieldLength, Eigen::Vector3d &pose)
{
  int column = kickOffColumn(playMode);
  if (unum < 1 || unum > 11 || column < 0)
    return false;
  for (Variant::KickOffPlace const &p : Variant::kickOffPlaces)
    if (p.player == unum && p.playMode == playMode)
    {
      pose = Eigen::Vector3d(p.x, p.y, p.facing);
      return true;
    }
  KickOffRow const &row = kickOffTable[unum - 1][column];
  pose = Eigen::Vector3d(row.fromOwnGoal ? row.x - fieldLength / 2 : row.x, row.y, row.facing);
  return true;
}

void KraspAgent::beamAndResetWalk(int playMode)
{
  Eigen::Vector3d pose;
  // The field length is read only for the rows that count from the own goal.
  double length = (playerNumber >= 1 && playerNumber <= 6) ? getFieldLength() : 0.0;
  if (kickOffPose(playerNumber, playMode, length, pose))
    beam(pose);
  // The walk restarts once on entering a kick-off mode, and again after a fall.
  if (!thinkState.walkInitialised)
  {
    resetWalk();
    thinkState.walkInitialised = true;
  }
}

void KraspAgent::think()
{
  try
  {
    updateFilteredAcceleration();
    hearTeamMessages();
    assignRoles();

    if (isFallen() && playerNumber != 1)
    {
      thinkState.walkInitialised = false;
      thinkState.readyToPlay = false;
    }

    Eigen::Vector3d const unit(1, 1, 1);
    int const mode = getPlayMode();
    switch (mode)
    {
    case Types::GOAL_US:
      thinkState.readyToPlay = true;
      beamAndResetWalk(mode);
      if (isFallen())
        thinkState.walkInitialised = false;
      walk(unit, false, 0, 0, 0);
      break;
    case Types::GOAL_THEM:
      thinkState.readyToPlay = true;
      beamAndResetWalk(mode);
      walkCycle(false, 0, 0, 0);
      break;
    case Types::BEFORE_KICKOFF:
      beamAndResetWalk(mode);
      scanHead();
      walk(unit, false, 0, 0, 0);
      setJointTarget(Types::LARM1, 1.5707963267948966, 200);
      setJointTarget(Types::RARM1, 1.5707963267948966, 200);
      break;
    default:
      thinkState.walkInitialised = false;
      if (thinkState.readyToPlay)
        playRoleOfPlayerNumber();
      else if (getUp())
        thinkState.readyToPlay = true;
      break;
    }

    sayTeamMessage();
    reactToFallWithArms();
    sendJointVelocities(Singleton<dovu::AgentSocketComm>::getInstance());
  }
  catch (...)
  {
    // Commands of a half-run cycle (a kick's impulses, say) must not leave
    // with the next frame.
    discardJointVelocities();
    throw;
  }
}

void KraspAgent::playRoleOfPlayerNumber()
{
  switch (playerNumber)
  {
  case 1: playGoalie(); break;
  case 2: case 3: case 4: playUniforms2to4(); break;
  case 5: case 6: playUniforms5to6(); break;
  case 7: case 8: case 9: case 10: playUniforms7to10(); break;
  case 11: playUniform11(); break;
  default: break; // a number the server never gives: no role
  }
}
