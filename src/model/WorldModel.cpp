#include "model/WorldModel.h"

#include "model/Types.h"
#include "perception/Cochlea.h"
#include "runtime/Clock.h"
#include "runtime/Conf.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

namespace dovu {

namespace {

// A configured field dimension: a positive number, or start-up ends here.
double readDimension(Conf const &conf, char const *key, double defaultValue)
{
  double value = conf.getParameter(key, defaultValue);
  if (!(std::isfinite(value) && value > 0.0))
  {
    std::ostringstream text;
    text << "(WorldModel::WorldModel) " << key << " must be a positive number of metres, not " << value;
    throw std::runtime_error(text.str());
  }
  return value;
}

// The left/right modes of the server come in pairs, LEFT then RIGHT, each
// followed by its US and THEM forms.
bool isSidedMode(int mode)
{
  switch (mode)
  {
  case Types::KICKOFF_LEFT:
  case Types::KICKOFF_RIGHT:
  case Types::FREEKICK_LEFT:
  case Types::FREEKICK_RIGHT:
  case Types::GOAL_LEFT:
  case Types::GOAL_RIGHT:
  case Types::GOAL_KICK_LEFT:
  case Types::GOAL_KICK_RIGHT:
  case Types::CORNER_KICK_LEFT:
  case Types::CORNER_KICK_RIGHT:
  case Types::KICKIN_LEFT:
  case Types::KICKIN_RIGHT:
    return true;
  default:
    return false;
  }
}

bool isLeftMode(int mode)
{
  return mode == Types::KICKOFF_LEFT || mode == Types::FREEKICK_LEFT || mode == Types::GOAL_LEFT ||
         mode == Types::GOAL_KICK_LEFT || mode == Types::CORNER_KICK_LEFT || mode == Types::KICKIN_LEFT;
}

} // namespace

WorldModel::WorldModel()
  : d_time(0.0),
    d_halfTimeRestart(true),
    d_gameTime(0.0),
    d_prevGameTime(0.0),
    d_gameTimeDelta(0.04),
    d_playMode(0),
    d_prevPlayMode(0),
    d_teamSide(sideUnknown),
    d_goalsUs(0),
    d_goalsThem(0),
    d_firstTime(-1.0),
    d_cycleCount(0),
    d_kickOff(false),
    d_ballRadius(0.042)
{
  Conf const &conf = Singleton<Conf>::getInstance();
  d_halfTimeRestart = conf.getParameter("/halftimerestart", 1) == 1;
  d_fieldLength = readDimension(conf, "/fieldlength", 30.0);
  d_fieldWidth = readDimension(conf, "/fieldwidth", 20.0);
  d_goalWidth = readDimension(conf, "/goalwidth", 2.1);
  d_goalHeight = readDimension(conf, "/goalheight", 0.8);
  d_penaltyXLength = readDimension(conf, "/penaltyxlength", 1.8);
  d_penaltyYLength = readDimension(conf, "/penaltyylength", 3.9);
  d_numberOfPlayers = conf.getParameter("/numberofplayers", 11);
  // Every per-player table has room for eleven; more would index past them.
  if (d_numberOfPlayers < 1 || d_numberOfPlayers > 11)
  {
    std::ostringstream text;
    text << "(WorldModel::WorldModel) /numberofplayers must lie in 1 to 11, not " << d_numberOfPlayers;
    throw std::runtime_error(text.str());
  }
}

int WorldModel::mapPlayMode(int serverMode, int side)
{
  if (!isSidedMode(serverMode))
    return serverMode;
  // LEFT and RIGHT forms are followed by US (+2 from LEFT) and THEM (+3).
  int left = isLeftMode(serverMode) ? serverMode : serverMode - 1;
  bool namesUs = (isLeftMode(serverMode) && side == Types::LEFT) ||
                 (!isLeftMode(serverMode) && side == Types::RIGHT);
  return namesUs ? left + 2 : left + 3;
}

void WorldModel::update()
{
  double now = Singleton<Clock>::getInstance().getTime();
  // An unreadable time is never a new cycle (the Cochlea already rejects
  // one; this keeps the count honest whatever clock is installed).
  if (!std::isfinite(now) || now == d_time)
    return;
  ++d_cycleCount;
  updateGameState();
}

void WorldModel::updateGameState()
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  double now = Singleton<Clock>::getInstance().getTime();

  // The side, once, from a value that the newest message stamped. Only a
  // real side counts: anything but 0 or 1 leaves it unknown.
  if (d_teamSide == sideUnknown && now - cochlea.getTimestamp(Cochlea::iTeam) < 0.005)
  {
    double side = cochlea.getInfo(Cochlea::iTeam).x();
    if (side == Types::LEFT || side == Types::RIGHT)
      d_teamSide = static_cast<int>(side);
  }

  double gameTime = cochlea.getInfo(Cochlea::iGameTime).x();
  if (gameTime != 0.0 && std::isfinite(gameTime))
  {
    d_prevGameTime = d_gameTime;
    d_gameTime = gameTime;
    d_gameTimeDelta = d_gameTime - d_prevGameTime;
  }

  // Only a mode of the table; any other value leaves the state as it was.
  double mode = cochlea.getInfo(Cochlea::iPlayMode).x();
  if (mode != 0.0 && mode >= Types::BEFORE_KICKOFF && mode <= Types::GAME_OVER && mode == std::trunc(mode))
  {
    d_prevPlayMode = d_playMode;
    d_playMode = mapPlayMode(static_cast<int>(mode), d_teamSide);
    if (d_playMode == Types::GOAL_US && d_playMode != d_prevPlayMode)
      ++d_goalsUs;
    if (d_playMode == Types::GOAL_THEM && d_playMode != d_prevPlayMode)
      ++d_goalsThem;
  }

  if (cochlea.getInfo(Cochlea::iNow).x() != 0.0)
  {
    d_time = now;
    if (d_firstTime < 0)
      d_firstTime = now;
  }

  if (d_playMode == Types::GOAL_THEM)
    d_kickOff = true;
  else if (d_playMode == Types::BEFORE_KICKOFF)
  {
    if (!d_halfTimeRestart)
      d_kickOff = (d_teamSide == Types::LEFT && d_gameTime == 0.0) ||
                  (d_teamSide == Types::RIGHT && d_gameTime > 0.0);
    else
      d_kickOff = d_teamSide == Types::LEFT &&
                  (d_gameTime < 1.0 || (d_gameTime >= 300.0 && d_gameTime <= 301.0) ||
                   (d_gameTime >= 180.0 && d_gameTime <= 181.0));
  }
}

} // namespace dovu
