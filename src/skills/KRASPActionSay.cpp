// Saying the team message: the player's cost to reach the ball and its
// place, said once in its own slot. A player never hears itself, so the
// sayer writes its own entries, as its teammates will read them.

#include "skills/KRASPAction.h"

#include <cmath>

#include "agent/PlayerGeometry.h"
#include "agent/Variant.h"
#include "model/Cerebellum.h"
#include "model/SayAction.h"
#include "model/Types.h"
#include "runtime/Singleton.h"

bool KRASPAction::isSayingSlot(double gameTime, int player)
{
  if (player < 1 || player > 11)
    return false;
  double v = 100.0 * gameTime + 0.5;
  // Beyond this (or not a number) the slot number has no integer.
  if (!(v > -9.0e18 && v < 9.0e18))
    return false;
  long long k = static_cast<long long>(v);
  if (k % 2 != 0)
    ++k;
  k %= 44;
  return player == 11 ? k == 0 : k == 4 * player;
}

double KRASPAction::computeBallCost(bool fallen) const
{
  Eigen::Vector3d const b = getRelativePosition(dovu::Types::BALL);
  Eigen::Vector3d const p = getGlobalPosition(-1);
  double cost = b.x() >= 0 ? b.x() + 1.5 * std::fabs(b.y())
                           : 1.5 * std::fabs(b.x()) + 1.5 * std::fabs(b.y());
  // The ball lies between the player and its own goal: it has to get round.
  double const behind = p.x() - relativeToGlobal(b).x();
  if (behind > 0)
    cost += behind;
  if (fallen && b.norm() > Variant::fallenCostDistance)
    cost *= 1.5;
  if (obstacleDetour || ballDetour)
    cost *= 1.5;
  return cost;
}

std::string KRASPAction::sayTeamMessage()
{
  dovu::Cerebellum &cerebellum = dovu::Singleton<dovu::Cerebellum>::getInstance();
  double const gameTime = getGameTime();
  if (!isSayingSlot(gameTime, playerNumber))
    return noSay;

  double const cost = computeBallCost(isFallen());
  Eigen::Vector3d const p = getGlobalPosition(-1);
  TeamMessage message;
  if (!makeTeamMessage(gameTime, playerNumber, cost, p.x(), p.y(), message))
    return noSay;
  std::string const text = formatTeamMessage(message);

  // The own entries as the teammates read them from the text, so that every
  // player compares the same numbers (and agrees on ties).
  int const own = playerNumber - 1;
  ballCosts[own] = message.cost();
  heardPositions[own].x() = message.xTenths / 10.0;
  heardPositions[own].y() = message.yTenths / 10.0;

  cerebellum.addAction(dovu::rf<dovu::Action>(new dovu::SayAction(text)));
  return text;
}
