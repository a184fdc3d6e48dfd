#ifndef DOVU_MODEL_WORLDMODEL_H
#define DOVU_MODEL_WORLDMODEL_H

#include <string>

#include "runtime/Singleton.h"

namespace dovu {

/// The game as the agent's own team sees it: side, game and server time,
/// play mode in the us/them form, score, kick-off, cycles seen, and the
/// field dimensions from the configuration. A singleton that start-up
/// re-creates after the configuration; updated once per pass after the clock.
class WorldModel
{
public:
  /// Side value while the server has not yet named it.
  static constexpr int sideUnknown = 2;

  /// Reads the field parameters from the Conf singleton (which must exist).
  /// Throws std::runtime_error naming the key when the number of players is
  /// not in 1..11 or a dimension is not a positive number.
  WorldModel();

  WorldModel(WorldModel const &) = delete;
  WorldModel &operator=(WorldModel const &) = delete;

  /// Counts a new server time and then takes the game state of the newest
  /// message; a repeated (or unreadable) time changes nothing.
  void update();

  /// The game state of the newest message (called by update only).
  void updateGameState();

  void setTeamName(std::string const &name) { d_teamName = name; }
  std::string const &getTeamName() const { return d_teamName; }

  double getTime() const { return d_time; }
  double getGameTime() const { return d_gameTime; }
  double getPrevGameTime() const { return d_prevGameTime; }
  double getGameTimeDelta() const { return d_gameTimeDelta; }
  int getPlayMode() const { return d_playMode; }
  int getPrevPlayMode() const { return d_prevPlayMode; }
  int getTeamSide() const { return d_teamSide; }
  int getGoalsUs() const { return d_goalsUs; }
  int getGoalsThem() const { return d_goalsThem; }
  double getFirstTime() const { return d_firstTime; }
  unsigned getCycleCount() const { return d_cycleCount; }
  bool getKickOff() const { return d_kickOff; }
  bool getHalfTimeRestart() const { return d_halfTimeRestart; }

  double getBallRadius() const { return d_ballRadius; }
  double getFieldLength() const { return d_fieldLength; }
  double getFieldWidth() const { return d_fieldWidth; }
  double getGoalWidth() const { return d_goalWidth; }
  double getGoalHeight() const { return d_goalHeight; }
  double getPenaltyXLength() const { return d_penaltyXLength; }
  double getPenaltyYLength() const { return d_penaltyYLength; }
  int getNumberOfPlayers() const { return d_numberOfPlayers; }

  /// The us/them form of a server play mode for a team on the given side
  /// (0 left, 1 right; any other side maps every left/right mode to THEM).
  /// Modes without a side pass unchanged.
  static int mapPlayMode(int serverMode, int side);

private:
  double d_time;
  std::string d_teamName;
  bool d_halfTimeRestart;
  double d_gameTime;
  double d_prevGameTime;
  double d_gameTimeDelta;
  int d_playMode;
  int d_prevPlayMode;
  int d_teamSide;
  int d_goalsUs;
  int d_goalsThem;
  double d_firstTime;
  unsigned d_cycleCount;
  bool d_kickOff;
  double d_ballRadius;
  double d_fieldLength;
  double d_fieldWidth;
  double d_goalWidth;
  double d_goalHeight;
  double d_penaltyXLength;
  double d_penaltyYLength;
  int d_numberOfPlayers;
};

} // namespace dovu

#endif
