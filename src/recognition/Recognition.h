#ifndef KRASP_RECOGNITION_RECOGNITION_H
#define KRASP_RECOGNITION_RECOGNITION_H

// The recognition layer: what the player knows of the game beyond its own
// body. It owns the data several behaviours share (formation places, roles,
// team-message data, detour flags) and answers the world queries of the
// layers above. Each area of the layer has its own section and source file.

#include <string>
#include <vector>

#include <Eigen/Core>

#include "agent/AgentControl.h"
#include "localisation/Localizer.h"
#include "localisation/NormalDistribution.h"
#include "localisation/PlayerInfo.h"
#include "parser/rf.h"

/// The position marginal (3-D) of a record's field-frame distribution.
dovu::rf<dovu::NormalDistribution> makeGlobalPositionDistribution(dovu::rf<dovu::ObjectInfo> const &record);
/// The position marginal (3-D) of a record's local distribution.
dovu::rf<dovu::NormalDistribution> makeRelativePositionDistribution(dovu::rf<dovu::ObjectInfo> const &record);
/// Velocity part of the field-frame mean; z zeroed when dropZ.
Eigen::Vector3d computeObjectGlobalVelocity(dovu::rf<dovu::ObjectInfo> const &record, bool dropZ);
/// Velocity part of the local mean (library local axes); z zeroed when dropZ.
Eigen::Vector3d computeObjectRelativeVelocity(dovu::rf<dovu::ObjectInfo> const &record, bool dropZ);
/// A copy of the localiser's player list.
dovu::Localizer::PlayerList copyLocalizerPlayers();

class Recognition : public AgentControl
{
public:
  Recognition(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  // ---- shared data -------------------------------------------------------

  /// Formation place (x, y, facing angle) of role key k at index k - 2.
  Eigen::Vector3d formationTargets[15];
  /// Role key of each uniform number (index: number - 1); key 1 chases the ball.
  int roles[11];
  /// Unused table, kept zeroed.
  int pairTable[11][11];
  /// Cost to reach the ball of each uniform number (index: number - 1).
  double ballCosts[11];
  /// Time of the last accepted team message of each uniform number.
  double heardTimes[11];
  /// Field position of each uniform number from the team messages.
  Eigen::Vector3d heardPositions[11];
  /// Obstacle avoidance changed the walk target in this cycle.
  bool obstacleDetour;
  /// Walking around the ball changed the walk target in this cycle.
  bool ballDetour;
  /// The arms may react to a fall.
  bool fallReactionEnabled;

  // ---- world queries (RecognitionQueries.cpp) ----------------------------

  /// Answer of the field-frame queries for an id that names no object.
  static Eigen::Vector3d noObjectGlobal() { return Eigen::Vector3d(9999, 9999, 9999); }
  /// Answer of the player-axes queries for an id that names no object.
  static Eigen::Vector3d noObjectRelative() { return Eigen::Vector3d(9999, -9999, 9999); }

  /// Position of object id (-1: the agent) in the field frame.
  Eigen::Vector3d getGlobalPosition(int id) const;
  /// Position of object id relative to the agent, player axes.
  Eigen::Vector3d getRelativePosition(int id) const;
  /// Velocity of object id in the field frame.
  Eigen::Vector3d getGlobalVelocity(int id) const;
  /// Velocity of object id relative to the agent, player axes.
  Eigen::Vector3d getRelativeVelocity(int id) const;

  /// The position-valid flag of the player record with this object id; false without one.
  bool isTeammateValid(int id) const;
  /// The record with this object id was seen in the newest vision; false without one.
  bool isObjectSeen(int id) const;
  /// Not seen, or seen with an estimated height of at least 0.23 m.
  bool isStanding(int id) const;
  /// The player record with this object id; teammate 1's record when none has it.
  dovu::rf<dovu::PlayerInfo> findPlayer(int id) const;
  /// Object id of the teammate nearest the ball (the agent included).
  int getClosestTeammateToBall() const;
  /// Object id of the opponent nearest the ball, or -1.
  int getClosestOpponentToBall() const;

  double getFieldLength() const;
  double getFieldWidth() const;
  double getGoalWidth() const;
  double getGoalHeight() const;
  double getPenaltyXLength() const;
  double getPenaltyYLength() const;
  double getGameTime() const;
  /// The world model's clock time in single precision (the motions' restart tests).
  float getTime() const;
  int getPlayMode() const;
  int getGoalsUs() const;
  int getGoalsThem() const;

  // ---- walk-target detours (RecognitionDetours.cpp) ----------------------

  /// The walk target (distance, bearing) bent around the ball when it lies
  /// behind the ball in nearly the same direction; (distance, bearing,
  /// elevation). Sets ballDetour when it bends the target.
  Eigen::Vector3d goAroundBall(double distance, double bearing);
  /// The walk target (distance, bearing) bent `width` metres sideways past
  /// the nearest player standing on the way; (distance, bearing, elevation).
  /// Sets obstacleDetour when it bends the target.
  Eigen::Vector3d avoidObstacles(double distance, double bearing, double width);

  // ---- falls and the arm reaction (RecognitionFall.cpp) ------------------

  /// True when the filtered acceleration says the robot lies on the ground:
  /// gravity along the forward or the sideways axis, nearly none along z,
  /// and no reading beyond 11.5 m/s^2 (an impact).
  bool isFallen() const;

  /// What the arms do against a fall in one cycle.
  enum class ArmReaction
  {
    None,
    /// Left shoulder pitch at -pi rad/s, roll at +pi rad/s.
    SwingLeft,
    /// Right shoulder pitch and roll at -pi rad/s.
    SwingRight,
    /// Both shoulders' pitch and roll driven back to 0.
    Relax
  };
  /// The reaction for filtered acceleration a, gyro rates g (player axes) and
  /// the four shoulder angles in degrees. A sideways acceleration above 9
  /// always chooses the left side; the roll rate alone reaches the right.
  static ArmReaction chooseArmReaction(Eigen::Vector3d const &a, Eigen::Vector3d const &g,
                                       double larm1Deg, double larm2Deg, double rarm1Deg,
                                       double rarm2Deg);
  /// Drives the shoulders against a sideways fall while fallReactionEnabled
  /// is set. Runs after the cycle's behaviour, so it replaces its shoulder commands.
  void reactToFallWithArms();

  // ---- team messages, ball chaser and formation (RecognitionTeam.cpp, RecognitionFormation.cpp)

  /// The fields of one team message as whole numbers of their units.
  struct TeamMessage
  {
    int timeTenths = 0;      ///< game time of saying, 0.1 s (0 to 9999)
    int player = 0;          ///< uniform number (1 to 11)
    int costHundredths = 0;  ///< ball cost, 0.01 (0 to 9999)
    int xTenths = 0;         ///< field x, 0.1 m (-999 to 999)
    int yTenths = 0;         ///< field y, 0.1 m (-999 to 999)

    double time() const { return timeTenths / 10.0; }
    double cost() const { return costHundredths * 0.01; }
    double x() const { return xTenths * 0.1; }
    double y() const { return yTenths * 0.1; }
  };

  /// The tag every message of our side begins with.
  static constexpr char teamMessageHeader[] = "KR";
  /// Length of every team message; the server drops longer texts.
  static constexpr std::size_t teamMessageLength = 20;
  /// A heard message older than this (game time, s) is stale when heard.
  static constexpr double teamMessageMaxAge = 0.2;
  /// A teammate not heard for longer than this (game time, s) no longer
  /// counts for the ball: it may have crashed or lost its voice.
  static constexpr double teammateSilenceLimit = 2.0;

  /// The fields of a message, each value clamped to what its field can show.
  /// False (nothing to say) for a player number outside 1..11 or a value that
  /// is not a finite number.
  static bool makeTeamMessage(double gameTime, int player, double cost, double x, double y,
                              TeamMessage &out);
  /// The 20-character text of message fields that lie within their widths.
  static std::string formatTeamMessage(TeamMessage const &message);
  /// Reads a teammate's text: true only for exactly 20 characters with the tag,
  /// digit fields (a sign before each position) and a player number in 1..11.
  static bool readTeamMessage(std::string const &text, TeamMessage &out);

  /// Takes in the team messages heard this cycle (from the Cochlea).
  void hearTeamMessages();
  /// Takes in heard texts at the given game time; texts that are foreign,
  /// malformed, stale or carry the own number are skipped.
  void hearTeamMessageTexts(std::vector<std::string> const &texts, double gameTime);

  /// What the ball-chaser choice keeps from one cycle to the next.
  struct RoleAssignmentState
  {
    bool started = false;     ///< the first call has taken the play mode
    int previousPlayMode = 0;
    int chaser = 0;           ///< index (number - 1) of the ball chaser
    int excluded = 0;         ///< index that may not chase (the goalkeeper, or the kick-off taker)
  };
  RoleAssignmentState roleAssignment;

  /// Picks the ball chaser from the heard costs, writes `roles`, then the formation.
  void assignRoles();
  /// Zone of the ball (0 to 11): x band 0, 3, 6, 9 plus y band 0 (left), 1, 2 (right).
  int getFormationSituation() const;
  /// Writes the formation place of every role key into `formationTargets`.
  void updateFormation();

  // ---- ball prediction and aim points (RecognitionBall.cpp, RecognitionAim.cpp)

  /// Where the ball comes to rest (x, y, 0.041), field frame: the ball is
  /// flown and bounced by the flight model of BallTrajectory until it is
  /// below the model's radius, then rolls out by v / 1.1. A non-finite ball
  /// state stops after a bounded number of steps.
  Eigen::Vector3d predictBallStop() const;
  /// The point on the opponents' goal line (height 0.8) a shot from `from`
  /// aims at, moved 0.5 to the left past each player whose feet stand across
  /// the shot.
  Eigen::Vector3d getShootTarget(Eigen::Vector3d const &from) const;
  /// A far point (0.05 ahead, 2 + 9999 to one side, player axes) to the side
  /// away from the nearest opponents, field frame; a direction, not a place.
  Eigen::Vector3d getEscapeTarget() const;

private:
  /// The localiser record of an object id; empty for an id without one.
  dovu::rf<dovu::ObjectInfo> recordFor(int id) const;
  /// Shared walk of the two nearest-to-ball searches.
  int closestToBall(int firstId, int lastId, double best, int bestId) const;
};

#endif
