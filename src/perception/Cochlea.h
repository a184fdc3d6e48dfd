#ifndef DOVU_PERCEPTION_COCHLEA_H
#define DOVU_PERCEPTION_COCHLEA_H

#include <Eigen/Core>
#include <string>
#include <unordered_map>
#include <vector>

#include "parser/Predicate.h"

namespace dovu {

/// A field line seen in the current message: both end points in polar form
/// (metres, radians) and in library axes, and its length.
struct VisibleLine
{
  Eigen::Vector3d polarStart = Eigen::Vector3d::Zero();
  Eigen::Vector3d polarEnd = Eigen::Vector3d::Zero();
  Eigen::Vector3d cartesianStart = Eigen::Vector3d::Zero();
  Eigen::Vector3d cartesianEnd = Eigen::Vector3d::Zero();
  double length = 0.0;
};

/// A say message of another player: the time written in the hear
/// perception (not the message's time), its direction in radians, its text.
struct HeardMessage
{
  double time = 0.0;
  double direction = 0.0;
  std::string text;
};

/// Two seen lines whose end points meet, with the meeting end points.
struct LineJunction
{
  VisibleLine first;
  VisibleLine second;
  Eigen::Vector3d firstPolar = Eigen::Vector3d::Zero();
  Eigen::Vector3d secondPolar = Eigen::Vector3d::Zero();
  Eigen::Vector3d firstPoint = Eigen::Vector3d::Zero();
  Eigen::Vector3d secondPoint = Eigen::Vector3d::Zero();
};

/// True when the line is at most 1.5 m long (false for a length that is not
/// a number): the pieces of the centre circle are short.
bool isShortLine(VisibleLine line);

/// The perception store: turns each server message into numbered values.
///
/// Every value (an `InfoID`) holds four doubles (a scalar in x), the server
/// time of its last store and the time since the store before. Values are
/// cleared at the start of every message; readers tell a fresh value by its
/// time stamp. Angles of sightings are radians; joint angles and gyroscope
/// rates stay in degrees as the server sends them.
class Cochlea
{
public:
  EIGEN_MAKE_ALIGNED_OPERATOR_NEW

  enum InfoID
  {
    iNone = 0,
    iGameState = 1,
    iUnum = 2,
    iTeam = 3,
    iGameTime = 4,
    iPlayMode = 5,
    iTime = 6,
    iNow = 7,
    iStep = 8,
    iVision = 9,
    iFlag1L = 10,
    iFlag2L = 11,
    iFlag1R = 12,
    iFlag2R = 13,
    iGoal1L = 14,
    iGoal2L = 15,
    iGoal1R = 16,
    iGoal2R = 17,
    iCenterCircle = 18,
    iHeadTeamMate1 = 19,
    iHeadTeamMate2 = 20,
    iHeadTeamMate3 = 21,
    iHeadTeamMate4 = 22,
    iHeadTeamMate5 = 23,
    iHeadTeamMate6 = 24,
    iHeadTeamMate7 = 25,
    iHeadTeamMate8 = 26,
    iHeadTeamMate9 = 27,
    iHeadTeamMate10 = 28,
    iHeadTeamMate11 = 29,
    iUnused30 = 30,
    iHeadOpponent1 = 31,
    iHeadOpponent2 = 32,
    iHeadOpponent3 = 33,
    iHeadOpponent4 = 34,
    iHeadOpponent5 = 35,
    iHeadOpponent6 = 36,
    iHeadOpponent7 = 37,
    iHeadOpponent8 = 38,
    iHeadOpponent9 = 39,
    iHeadOpponent10 = 40,
    iHeadOpponent11 = 41,
    iUnused42 = 42,
    iBall = 43,
    iLine = 44,
    iMyPos = 45,
    iBallPos = 46,
    iUniversalJoint = 47,
    iHingeJoint = 48,
    iHingeJointTorque = 49,
    iJointName = 50,
    iAxis = 51,
    iRate = 52,
    iTorque = 53,
    iAxis1 = 54,
    iRate1 = 55,
    iAxis2 = 56,
    iRate2 = 57,
    iHead1 = 58,
    iHead2 = 59,
    iLLeg1 = 60,
    iLLeg2 = 61,
    iLLeg3 = 62,
    iLLeg4 = 63,
    iLLeg5 = 64,
    iLLeg6 = 65,
    iRLeg1 = 66,
    iRLeg2 = 67,
    iRLeg3 = 68,
    iRLeg4 = 69,
    iRLeg5 = 70,
    iRLeg6 = 71,
    iLArm1 = 72,
    iLArm2 = 73,
    iLArm3 = 74,
    iLArm4 = 75,
    iRArm1 = 76,
    iRArm2 = 77,
    iRArm3 = 78,
    iRArm4 = 79,
    iGyro = 80,
    iTorsoGyro = 81,
    iTouch = 82,
    iLeftFoot = 83,
    iLeftFootForce = 84,
    iRightFoot = 85,
    iRightFootForce = 86,
    iVal = 87,
    iFootPressure = 88,
    iContact = 89,
    iForce = 90,
    iHear = 91,
    iPlayer = 92,
    iValue = 93,
    iLimbHead = 94,
    iLimbRLowerArm = 95,
    iLimbLLowerArm = 96,
    iLimbRFoot = 97,
    iLimbLFoot = 98,
    iRLowerArmTeamMate1 = 99,
    iRLowerArmTeamMate2 = 100,
    iRLowerArmTeamMate3 = 101,
    iRLowerArmTeamMate4 = 102,
    iRLowerArmTeamMate5 = 103,
    iRLowerArmTeamMate6 = 104,
    iRLowerArmTeamMate7 = 105,
    iRLowerArmTeamMate8 = 106,
    iRLowerArmTeamMate9 = 107,
    iRLowerArmTeamMate10 = 108,
    iRLowerArmTeamMate11 = 109,
    iLLowerArmTeamMate1 = 110,
    iLLowerArmTeamMate2 = 111,
    iLLowerArmTeamMate3 = 112,
    iLLowerArmTeamMate4 = 113,
    iLLowerArmTeamMate5 = 114,
    iLLowerArmTeamMate6 = 115,
    iLLowerArmTeamMate7 = 116,
    iLLowerArmTeamMate8 = 117,
    iLLowerArmTeamMate9 = 118,
    iLLowerArmTeamMate10 = 119,
    iLLowerArmTeamMate11 = 120,
    iRFootTeamMate1 = 121,
    iRFootTeamMate2 = 122,
    iRFootTeamMate3 = 123,
    iRFootTeamMate4 = 124,
    iRFootTeamMate5 = 125,
    iRFootTeamMate6 = 126,
    iRFootTeamMate7 = 127,
    iRFootTeamMate8 = 128,
    iRFootTeamMate9 = 129,
    iRFootTeamMate10 = 130,
    iRFootTeamMate11 = 131,
    iLFootTeamMate1 = 132,
    iLFootTeamMate2 = 133,
    iLFootTeamMate3 = 134,
    iLFootTeamMate4 = 135,
    iLFootTeamMate5 = 136,
    iLFootTeamMate6 = 137,
    iLFootTeamMate7 = 138,
    iLFootTeamMate8 = 139,
    iLFootTeamMate9 = 140,
    iLFootTeamMate10 = 141,
    iLFootTeamMate11 = 142,
    iRLowerArmOpponent1 = 143,
    iRLowerArmOpponent2 = 144,
    iRLowerArmOpponent3 = 145,
    iRLowerArmOpponent4 = 146,
    iRLowerArmOpponent5 = 147,
    iRLowerArmOpponent6 = 148,
    iRLowerArmOpponent7 = 149,
    iRLowerArmOpponent8 = 150,
    iRLowerArmOpponent9 = 151,
    iRLowerArmOpponent10 = 152,
    iRLowerArmOpponent11 = 153,
    iLLowerArmOpponent1 = 154,
    iLLowerArmOpponent2 = 155,
    iLLowerArmOpponent3 = 156,
    iLLowerArmOpponent4 = 157,
    iLLowerArmOpponent5 = 158,
    iLLowerArmOpponent6 = 159,
    iLLowerArmOpponent7 = 160,
    iLLowerArmOpponent8 = 161,
    iLLowerArmOpponent9 = 162,
    iLLowerArmOpponent10 = 163,
    iLLowerArmOpponent11 = 164,
    iRFootOpponent1 = 165,
    iRFootOpponent2 = 166,
    iRFootOpponent3 = 167,
    iRFootOpponent4 = 168,
    iRFootOpponent5 = 169,
    iRFootOpponent6 = 170,
    iRFootOpponent7 = 171,
    iRFootOpponent8 = 172,
    iRFootOpponent9 = 173,
    iRFootOpponent10 = 174,
    iRFootOpponent11 = 175,
    iLFootOpponent1 = 176,
    iLFootOpponent2 = 177,
    iLFootOpponent3 = 178,
    iLFootOpponent4 = 179,
    iLFootOpponent5 = 180,
    iLFootOpponent6 = 181,
    iLFootOpponent7 = 182,
    iLFootOpponent8 = 183,
    iLFootOpponent9 = 184,
    iLFootOpponent10 = 185,
    iLFootOpponent11 = 186,
    iAcc = 187,
    iAccValue = 188,
    iInfoCount = 189 // number of values, not an id
  };

  /// Most short lines the junction search looks at: the centre circle shows
  /// as ten, so more than this is noise or hostile input, and the pairwise
  /// search must stay cheap.
  static constexpr std::size_t maxShortLines = 32;

  Cochlea();
  ~Cochlea();

  Cochlea(Cochlea const &) = delete;
  Cochlea &operator=(Cochlea const &) = delete;

  /// Reads the newest message tree from the AgentSocketComm singleton and
  /// stores its perceptions; an empty tree keeps the previous contents.
  void update();

  /// The same for a tree given by the caller (an empty one changes nothing).
  void update(rf<Predicate> const &root);

  /// Walks one message tree into the store (every value cleared first).
  void parse(rf<Predicate> const &root);

  /// Derives the centre-circle estimate (value 18) from the short lines.
  void synthesizeDerivedData();

  // Accessors. An id outside 0..188 is a programming error.
  Eigen::Vector4d const &getInfo(InfoID id) const
  {
    DOVU_ASSERT(validId(id));
    return d_info[id];
  }
  double getTimestamp(InfoID id) const
  {
    DOVU_ASSERT(validId(id));
    return d_timestamps[id];
  }
  double getDt(InfoID id) const
  {
    DOVU_ASSERT(validId(id));
    return d_dts[id];
  }
  /// Stores a value stamped with the given time, as a message would. For
  /// tests and tools that feed the models without building a message.
  void setInfo(InfoID id, Eigen::Vector4d const &value, double time)
  {
    DOVU_ASSERT(validId(id));
    d_info[id] = value;
    d_dts[id] = timeDifference(time, d_timestamps[id]);
    d_timestamps[id] = time;
  }

  std::vector<HeardMessage> const &getHeardMessages() const { return d_heardMessages; }
  std::vector<VisibleLine> const &getVisibleLines() const { return d_visibleLines; }
  std::vector<Eigen::Vector3d> const &getLineEndpoints() const { return d_lineEndpoints; }
  Eigen::Matrix4d const &getMyPos() const { return d_myPos; }

  /// Our own team's name: players of this team are teammates, and only say
  /// messages that the server marks with this team are kept. Start-up sets it.
  void setTeamName(std::string const &name) { d_teamName = name; }
  std::string const &getTeamName() const { return d_teamName; }
  /// The team of the last seen player that is not ours.
  std::string const &getOtherTeamName() const { return d_otherTeamName; }
  /// While true, a zero foot force (or any before kick-off) reads as 1 N
  /// upwards; turns false for good at the first real contact in play.
  bool getFakeFootForce() const { return d_fakeFootForce; }

  /// The id of a perception name, `iNone` when unknown; never adds a name.
  InfoID getInfoId(std::string const &name) const;
  /// Makes alias name the same value as name (entering name as `iNone`
  /// first when it is unknown). The body model aliases joint perceptors.
  void addInfoIdAlias(std::string const &alias, std::string const &name);
  /// The Types::PlayMode number of a server play-mode name, 0 when unknown.
  int getPlayModeId(std::string const &name) const;

  // Number helpers. Each reads the children's text as numbers ("C" locale;
  // text that is not a number reads as 0) and returns false, leaving out
  // untouched, when the predicate lacks a child it needs or a number is not
  // finite (nan, inf, an overflow, or a hexadecimal float, which the server
  // never sends). A null predicate is a programming error.
  static bool parseScalar(rf<Predicate> const &pred, Eigen::Vector4d &out);
  static bool parseVect(rf<Predicate> const &pred, Eigen::Vector4d &out);
  /// As parseVect, with y and z turned from degrees into radians.
  static bool parsePolar(rf<Predicate> const &pred, Eigen::Vector4d &out);
  /// Translation from c0..c2; with exactly twelve numbers the rotation block
  /// too (columns c6..c8, c9..c11, c3..c5, each times 0.001), else zero.
  static bool parseTransform(rf<Predicate> const &pred, Eigen::Matrix4d &out);

  /// One number: false for a non-finite or hexadecimal value; text that does
  /// not begin with a number gives 0.
  static bool readNumber(std::string const &text, double &out);

  /// Pairs of lines (i < j) with an end point of each closer than
  /// maxDistance, first match in the order start/start, start/end, end/end,
  /// end/start.
  static std::vector<LineJunction> findLineJunctions(std::vector<VisibleLine> lines, double maxDistance);

private:
  static bool validId(int id) { return id >= 0 && id < iInfoCount; }

  static double timeDifference(double later, double earlier);
  void stamp(int id);
  void store(int id, Eigen::Vector4d const &value);

  void parseTime(rf<Predicate> const &pred);
  void parseGameState(rf<Predicate> const &pred);
  void parseSee(rf<Predicate> const &pred);
  void parseLine(rf<Predicate> const &pred);
  void parsePlayer(rf<Predicate> const &pred);
  void parseHingeJoint(rf<Predicate> const &pred);
  void parseUniversalJoint(rf<Predicate> const &pred);
  void parseHingeJointTorque(rf<Predicate> const &pred);
  void parseVectorSensor(rf<Predicate> const &pred, int id);
  void parseFootPressure(rf<Predicate> const &pred);
  void parseHear(rf<Predicate> const &pred);

  std::unordered_map<std::string, InfoID> d_infoMap;
  std::unordered_map<std::string, int> d_playModeMap;
  Eigen::Vector4d d_info[iInfoCount];
  double d_timestamps[iInfoCount];
  double d_dts[iInfoCount];
  std::vector<VisibleLine> d_visibleLines;
  std::vector<Eigen::Vector3d> d_lineEndpoints;
  Eigen::Matrix4d d_myPos;
  std::vector<HeardMessage> d_heardMessages;
  std::string d_teamName;
  std::string d_otherTeamName;
  bool d_fakeFootForce;
  double d_messageTime; // time of the message being walked, as far as read
};

} // namespace dovu

#endif
