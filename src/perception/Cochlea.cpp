/*
 * Holds the perception store's lookup tables and the helpers that turn message text into numbers
 * and stamped values. The constructor copies the static name tables into hash maps and zeroes
 * every value, stamp and dt. The parse helpers read each child through readNumber, which uses
 * strtod_l with a private C numeric locale and turns down hexadecimal and non-finite input. Each
 * helper writes its output only after every read has succeeded. stamp and store write a value's
 * time and contents separately, and stamp takes its time from d_messageTime.
 */
#include "perception/Cochlea.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace dovu {

namespace {

struct NamedId
{
  char const *name;
  Cochlea::InfoID id;
};

// The names under which the server's perceptions arrive. Ids without a name
// are written only by the walk itself (players' limbs, foot forces, the
// centre-circle estimate).
NamedId const infoNames[] = {
  {"GS", Cochlea::iGameState},
  {"unum", Cochlea::iUnum},
  {"team", Cochlea::iTeam},
  {"t", Cochlea::iGameTime},
  {"pm", Cochlea::iPlayMode},
  {"time", Cochlea::iTime},
  {"now", Cochlea::iNow},
  {"step", Cochlea::iStep},
  {"See", Cochlea::iVision},
  {"F1L", Cochlea::iFlag1L},
  {"F2L", Cochlea::iFlag2L},
  {"F1R", Cochlea::iFlag1R},
  {"F2R", Cochlea::iFlag2R},
  {"G1L", Cochlea::iGoal1L},
  {"G2L", Cochlea::iGoal2L},
  {"G1R", Cochlea::iGoal1R},
  {"G2R", Cochlea::iGoal2R},
  {"B", Cochlea::iBall},
  {"L", Cochlea::iLine},
  {"mypos", Cochlea::iMyPos},
  {"ballpos", Cochlea::iBallPos},
  {"UJ", Cochlea::iUniversalJoint},
  {"HJ", Cochlea::iHingeJoint},
  {"HJT", Cochlea::iHingeJointTorque},
  {"n", Cochlea::iJointName},
  {"ax", Cochlea::iAxis},
  {"rt", Cochlea::iRate},
  {"tq", Cochlea::iTorque},
  {"ax1", Cochlea::iAxis1},
  {"rate1", Cochlea::iRate1},
  {"ax2", Cochlea::iAxis2},
  {"rate2", Cochlea::iRate2},
  {"head1", Cochlea::iHead1},
  {"head2", Cochlea::iHead2},
  {"lleg1", Cochlea::iLLeg1},
  {"lleg2", Cochlea::iLLeg2},
  {"lleg3", Cochlea::iLLeg3},
  {"lleg4", Cochlea::iLLeg4},
  {"lleg5", Cochlea::iLLeg5},
  {"lleg6", Cochlea::iLLeg6},
  {"rleg1", Cochlea::iRLeg1},
  {"rleg2", Cochlea::iRLeg2},
  {"rleg3", Cochlea::iRLeg3},
  {"rleg4", Cochlea::iRLeg4},
  {"rleg5", Cochlea::iRLeg5},
  {"rleg6", Cochlea::iRLeg6},
  {"larm1", Cochlea::iLArm1},
  {"larm2", Cochlea::iLArm2},
  {"larm3", Cochlea::iLArm3},
  {"larm4", Cochlea::iLArm4},
  {"rarm1", Cochlea::iRArm1},
  {"rarm2", Cochlea::iRArm2},
  {"rarm3", Cochlea::iRArm3},
  {"rarm4", Cochlea::iRArm4},
  {"GYR", Cochlea::iGyro},
  {"torsogyro", Cochlea::iTorsoGyro},
  {"TCH", Cochlea::iTouch},
  {"lf", Cochlea::iLeftFoot},
  {"rf", Cochlea::iRightFoot},
  {"val", Cochlea::iVal},
  {"FRP", Cochlea::iFootPressure},
  {"c", Cochlea::iContact},
  {"f", Cochlea::iForce},
  {"hear", Cochlea::iHear},
  {"P", Cochlea::iPlayer},
  {"head", Cochlea::iLimbHead},
  {"rlowerarm", Cochlea::iLimbRLowerArm},
  {"llowerarm", Cochlea::iLimbLLowerArm},
  {"rfoot", Cochlea::iLimbRFoot},
  {"lfoot", Cochlea::iLimbLFoot},
  {"ACC", Cochlea::iAcc},
  {"a", Cochlea::iAccValue},
};

struct NamedMode
{
  char const *name;
  int mode; // Types::PlayMode
};

// The server's play-mode names, case as sent. Game over has no entry.
NamedMode const playModeNames[] = {
  {"BeforeKickOff", 1},     {"KickOff_Left", 2},       {"KickOff_Right", 3},
  {"PlayOn", 6},            {"free_kick_left", 7},     {"free_kick_right", 8},
  {"Goal_Left", 11},        {"Goal_Right", 12},        {"goal_kick_left", 15},
  {"goal_kick_right", 16},  {"corner_kick_left", 19},  {"corner_kick_right", 20},
  {"KickIn_Left", 23},      {"KickIn_Right", 24},
};

// Numbers are read in the "C" locale whatever the process's locale is. A
// locale object of our own keeps the process-wide setting untouched.
locale_t cNumericLocale()
{
  // Built once, on the first call, and kept for the life of the process, so the locale is not
  // created again for each number.
  static locale_t const loc = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

bool isHexNumber(char const *s)
{
  // Skips the blanks strtod skips in the C locale, then one sign, so "  -0x1p3" is caught. Testing
  // s[0] first keeps the read of s[1] inside the string.
  while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r' || *s == '\f' || *s == '\v')
    ++s;
  if (*s == '+' || *s == '-')
    ++s;
  return s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
}

} // namespace

bool isShortLine(VisibleLine line)
{
  return line.length <= 1.5;
}

Cochlea::Cochlea()
  : d_myPos(Eigen::Matrix4d::Zero()),
    d_fakeFootForce(true),
    d_messageTime(0.0)
{
  for (NamedId const &entry : infoNames)
    d_infoMap[entry.name] = entry.id;
  for (NamedMode const &entry : playModeNames)
    d_playModeMap[entry.name] = entry.mode;
  // Every id from 0 to 188 starts at zero with stamp and dt 0, so reading a value that was never
  // stored gives zeros.
  for (int i = 0; i < iInfoCount; ++i)
  {
    d_info[i].setZero();
    d_timestamps[i] = 0.0;
    d_dts[i] = 0.0;
  }
}

Cochlea::~Cochlea() = default;

Cochlea::InfoID Cochlea::getInfoId(std::string const &name) const
{
  auto it = d_infoMap.find(name);
  return it == d_infoMap.end() ? iNone : it->second;
}

void Cochlea::addInfoIdAlias(std::string const &alias, std::string const &name)
{
  auto it = d_infoMap.find(name);
  // The alias copies the id the name has at this moment. For an unknown name both end up as iNone,
  // and later changes to the name's entry do not reach the alias.
  if (it == d_infoMap.end())
    it = d_infoMap.emplace(name, iNone).first;
  InfoID id = it->second;
  d_infoMap[alias] = id;
}

int Cochlea::getPlayModeId(std::string const &name) const
{
  auto it = d_playModeMap.find(name);
  return it == d_playModeMap.end() ? 0 : it->second;
}

bool Cochlea::readNumber(std::string const &text, double &out)
{
  char const *begin = text.c_str();
  // Checked before strtod_l, which would otherwise accept "0x10" as 16.
  if (isHexNumber(begin))
    return false;
  char *end = nullptr;
  double value = strtod_l(begin, &end, cNumericLocale());
  // Here no digits were read, as for "abc" or an empty text. Trailing text after a number is
  // ignored, so "1.5abc" gives 1.5.
  if (end == begin)
  {
    out = 0.0; // not a number at all: reads as 0
    return true;
  }
  // "inf", "nan" and an overflow such as "1e999" end here, leaving out untouched.
  if (!std::isfinite(value))
    return false;
  out = value;
  return true;
}

bool Cochlea::parseScalar(rf<Predicate> const &pred, Eigen::Vector4d &out)
{
  DOVU_ASSERT(pred);
  // The checked accessor gives an empty handle for a childless predicate, so the call returns
  // false instead of aborting.
  rf<Predicate> child = pred->getPredicateChecked(0);
  if (!child)
    return false;
  double x = 0.0;
  if (!readNumber(child->getName(), x))
    return false;
  out = Eigen::Vector4d(x, 0.0, 0.0, 0.0);
  return true;
}

bool Cochlea::parseVect(rf<Predicate> const &pred, Eigen::Vector4d &out)
{
  DOVU_ASSERT(pred);
  Eigen::Vector4d v = Eigen::Vector4d::Zero();
  // At most four children are read and any others ignored. Fewer leave the remaining components
  // zero, so children 3 90 45 give (3, 90, 45, 0).
  unsigned n = pred->size() < 4 ? pred->size() : 4;
  for (unsigned i = 0; i < n; ++i)
  {
    rf<Predicate> child = pred->getPredicateChecked(i);
    if (!child || !readNumber(child->getName(), v[i]))
      return false;
  }
  out = v;
  return true;
}

bool Cochlea::parsePolar(rf<Predicate> const &pred, Eigen::Vector4d &out)
{
  Eigen::Vector4d v;
  if (!parseVect(pred, v))
    return false;
  // Only y and z are turned from degrees into radians: 90 becomes about 1.5708, while x keeps its
  // value.
  v[1] = v[1] / 180.0 * 3.141592653589793;
  v[2] = v[2] / 180.0 * 3.141592653589793;
  out = v;
  return true;
}

bool Cochlea::parseTransform(rf<Predicate> const &pred, Eigen::Matrix4d &out)
{
  DOVU_ASSERT(pred);
  unsigned n = pred->size();
  if (n < 3)
    return false;
  double c[12] = {0.0};
  // Any count of three or more other than twelve reads only the first three, so five children give
  // a translation with a zero rotation block.
  unsigned used = n == 12 ? 12 : 3;
  for (unsigned i = 0; i < used; ++i)
  {
    rf<Predicate> child = pred->getPredicateChecked(i);
    if (!child || !readNumber(child->getName(), c[i]))
      return false;
  }
  Eigen::Matrix4d m = Eigen::Matrix4d::Zero();
  m(0, 3) = c[0];
  m(1, 3) = c[1];
  m(2, 3) = c[2];
  if (n == 12)
  {
    for (int row = 0; row < 3; ++row)
    {
      // With c6 = 1000 and every other rotation number 0, m(0, 0) is 1 and the rest of the block
      // is 0.
      m(row, 0) = c[6 + row] * 0.001;
      m(row, 1) = c[9 + row] * 0.001;
      m(row, 2) = c[3 + row] * 0.001;
    }
  }
  m(3, 3) = 1.0;
  out = m;
  return true;
}

double Cochlea::timeDifference(double later, double earlier)
{
  // Only times far beyond any game overflow; a dt must stay a number.
  double dt = later - earlier;
  // For example, inf minus inf gives nan, which is replaced by 0.
  return std::isfinite(dt) ? dt : 0.0;
}

void Cochlea::stamp(int id)
{
  // The dt is taken from the old stamp before that stamp is overwritten. After construction, the
  // first stamp gives a dt equal to the message time.
  d_dts[id] = timeDifference(d_messageTime, d_timestamps[id]);
  d_timestamps[id] = d_messageTime;
}

void Cochlea::store(int id, Eigen::Vector4d const &value)
{
  // Writes only the value; its stamp and dt change only through stamp.
  d_info[id] = value;
}

} // namespace dovu
