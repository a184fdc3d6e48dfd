#ifndef DOVU_LOCALISATION_PLAYERINFO_H
#define DOVU_LOCALISATION_PLAYERINFO_H

#include <Eigen/Core>

#include "localisation/DynamicObjectInfo.h"

namespace dovu {

/// The record of a teammate or an opponent: its team, its uniform number and
/// what is known of four of its limbs.
class PlayerInfo : public DynamicObjectInfo
{
public:
  /// Limb indices of limbLocal, limbGlobal and limbSeen.
  enum Limb { LEFT_LOWER_ARM = 0, RIGHT_LOWER_ARM = 1, LEFT_FOOT = 2, RIGHT_FOOT = 3, NLIMBS = 4 };

  /// For a teammate (1 to the number of players) or an opponent (1 to 11).
  /// Aborts on an id that is neither: the caller's programming error.
  PlayerInfo(Types::Object id, double radius);
  virtual ~PlayerInfo();

  /// Left lower arm, right lower arm, left foot, right foot in the agent's
  /// axes: as measured (torso frame), after the frame step each seen limb's
  /// offset from the player's head in local axes.
  Eigen::Vector3d limbLocal[NLIMBS];
  /// Offset of each limb from the player's measured head, field axes.
  Eigen::Vector3d limbGlobal[NLIMBS];
  /// The limb was seen in the latest vision cycle.
  bool limbSeen[NLIMBS];
  /// The horizontal direction the player faces (local axes), smoothed.
  Eigen::Vector3d facing;
  /// A foot less than 0.35 below the head: the player is not standing.
  bool footHigh;

  bool isTeamMate;
  bool isOpponent;
  bool isMe;
  bool isKeeper;
  unsigned unum;
};

} // namespace dovu

#endif
