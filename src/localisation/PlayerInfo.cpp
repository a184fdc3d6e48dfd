/*
 * Fills a player's record from its object id: team, keeper, own-agent flags and uniform number
 * come from the id, while limbs and facing start zeroed and unseen.
 */
#include "localisation/PlayerInfo.h"

#include "model/WorldModel.h"
#include "runtime/Singleton.h"

namespace dovu {

PlayerInfo::PlayerInfo(Types::Object id_, double radius_)
  : DynamicObjectInfo(id_, radius_),
    footHigh(false),
    isTeamMate(Types::isTeamMate(id_)),
    isOpponent(Types::isOpponent(id_)),
    isMe(Types::isMe(id_)),
    isKeeper(Types::isKeeper(id_)),
    unum(static_cast<unsigned>(Types::getUnum(id_)))
{
  for (int k = 0; k < NLIMBS; ++k) {
    limbLocal[k].setZero();
    limbGlobal[k].setZero();
    limbSeen[k] = false;
  }
  facing.setZero();

  // Each id belongs to exactly one team, and a teammate's number must not exceed the world model's
  // player count.
  DOVU_ASSERT(isTeamMate ^ isOpponent);
  DOVU_ASSERT(unum > 0);
  DOVU_ASSERT(isOpponent || unum <= static_cast<unsigned>(SWorldModel::getInstance().getNumberOfPlayers()));
}

PlayerInfo::~PlayerInfo() {}

} // namespace dovu
