// The walk of one server message into the perception store.
//
// Everything here reads an untrusted tree: children are taken with the
// checked accessor, and a perception that lacks a child it needs, or carries
// a number that is not finite, is skipped whole (values and stamps) while the
// rest of the message is read as usual.

#include "perception/Cochlea.h"

#include "model/Geometry.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace dovu {

namespace {

bool isJointId(int id)
{
  return id >= Cochlea::iHead1 && id <= Cochlea::iRArm4;
}

bool isFinite(Eigen::Vector3d const &v)
{
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Text of child 0 of a sub-list, or false when it has none.
bool firstChildText(rf<Predicate> const &pred, std::string &text)
{
  rf<Predicate> child = pred->getPredicateChecked(0);
  if (!child)
    return false;
  text = child->getName();
  return true;
}

// Number of child 0 of a sub-list.
bool firstChildNumber(rf<Predicate> const &pred, double &value)
{
  std::string text;
  return firstChildText(pred, text) && Cochlea::readNumber(text, value);
}

// Walks the sub-lists of a joint or foot perception, "(HJ (n NAME) (ax A))":
// "(n NAME)" sets nameId to NAME's id, then every sub-list, the name too,
// goes to read(sub, id). False when a name has no text or read() refuses a
// sub-list: the whole perception is skipped then.
template <class Read>
bool readNamedParts(Cochlea const &cochlea, rf<Predicate> const &pred, int &nameId, Read read)
{
  for (unsigned i = 0; i < pred->size(); ++i)
  {
    rf<Predicate> sub = pred->getPredicateChecked(i);
    if (!sub)
      continue;
    Cochlea::InfoID id = cochlea.getInfoId(sub->getName());
    if (id == Cochlea::iJointName)
    {
      std::string name;
      if (!firstChildText(sub, name))
        return false;
      nameId = cochlea.getInfoId(name);
    }
    if (!read(sub, id))
      return false;
  }
  return true;
}

// Player number: strtol, base 10, accepted only in 1..11.
bool readUnum(std::string const &text, int &unum)
{
  errno = 0;
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno != 0 || value < 1 || value > 11)
    return false;
  unum = static_cast<int>(value);
  return true;
}

} // namespace

void Cochlea::update(rf<Predicate> const &root)
{
  // After a failed parse the receiver has no tree: keep the last message.
  if (!root)
    return;
  d_heardMessages.clear();
  parse(root);
  synthesizeDerivedData();
}

void Cochlea::parse(rf<Predicate> const &root)
{
  for (int i = 0; i < iInfoCount; ++i)
    d_info[i].setZero();
  d_info[iTeam].x() = 2.0;
  d_visibleLines.clear();
  d_lineEndpoints.clear();
  d_myPos.setZero();

  if (!root)
    return;
  for (unsigned i = 0; i < root->size(); ++i)
  {
    rf<Predicate> pred = root->getPredicateChecked(i);
    if (!pred)
      continue;
    switch (getInfoId(pred->getName()))
    {
    case iTime:
      parseTime(pred);
      break;
    case iGameState:
      parseGameState(pred);
      break;
    case iVision:
      parseSee(pred);
      break;
    case iHingeJoint:
      parseHingeJoint(pred);
      break;
    case iUniversalJoint:
      parseUniversalJoint(pred);
      break;
    case iHingeJointTorque:
      parseHingeJointTorque(pred);
      break;
    case iGyro:
      parseVectorSensor(pred, iTorsoGyro);
      break;
    case iAcc:
      parseVectorSensor(pred, iAcc);
      break;
    case iFootPressure:
      parseFootPressure(pred);
      break;
    case iHear:
      parseHear(pred);
      break;
    default:
      break; // unknown perceptions (and the touch sensor) are ignored
    }
  }
}

void Cochlea::parseTime(rf<Predicate> const &pred)
{
  for (unsigned i = 0; i < pred->size(); ++i)
  {
    rf<Predicate> sub = pred->getPredicateChecked(i);
    if (!sub)
      continue;
    InfoID id = getInfoId(sub->getName());
    if (id == iNow || id == iStep)
    {
      Eigen::Vector4d value;
      if (!parseScalar(sub, value))
        continue;
      stamp(id);
      store(id, value);
      if (id == iNow)
        d_messageTime = value.x();
    }
    else
      stamp(id);
  }
}

void Cochlea::parseGameState(rf<Predicate> const &pred)
{
  for (unsigned i = 0; i < pred->size(); ++i)
  {
    rf<Predicate> sub = pred->getPredicateChecked(i);
    if (!sub)
      continue;
    InfoID id = getInfoId(sub->getName());
    Eigen::Vector4d value = Eigen::Vector4d::Zero();
    std::string text;
    switch (id)
    {
    case iUnum:
    case iGameTime:
      if (!parseScalar(sub, value))
        continue;
      break;
    case iTeam:
      if (!firstChildText(sub, text))
        continue;
      value.x() = text == "left" ? 0.0 : 1.0;
      break;
    case iPlayMode:
      if (!firstChildText(sub, text))
        continue;
      value.x() = getPlayModeId(text);
      break;
    default:
      stamp(id);
      continue;
    }
    stamp(id);
    store(id, value);
  }
}

void Cochlea::parseSee(rf<Predicate> const &pred)
{
  stamp(iVision);
  for (unsigned i = 0; i < pred->size(); ++i)
  {
    rf<Predicate> sighting = pred->getPredicateChecked(i);
    if (!sighting)
      continue;
    InfoID id = getInfoId(sighting->getName());
    switch (id)
    {
    case iFlag1L:
    case iFlag2L:
    case iFlag1R:
    case iFlag2R:
    case iGoal1L:
    case iGoal2L:
    case iGoal1R:
    case iGoal2R:
    case iBall:
    {
      rf<Predicate> polar = sighting->getPredicateChecked(0);
      Eigen::Vector4d value;
      if (!polar || !parsePolar(polar, value))
        break;
      stamp(id);
      store(id, value);
      break;
    }
    case iLine:
      parseLine(sighting);
      break;
    case iMyPos:
    {
      Eigen::Matrix4d transform;
      if (!parseTransform(sighting, transform))
        break;
      stamp(id);
      d_myPos = transform;
      break;
    }
    case iBallPos:
    {
      Eigen::Vector4d value;
      if (!parseVect(sighting, value))
        break;
      stamp(id);
      store(id, value);
      break;
    }
    case iPlayer:
      parsePlayer(sighting);
      break;
    default:
      stamp(id);
      break;
    }
  }
}

void Cochlea::parseLine(rf<Predicate> const &pred)
{
  rf<Predicate> startList = pred->getPredicateChecked(0);
  rf<Predicate> endList = pred->getPredicateChecked(1);
  Eigen::Vector4d start, end;
  if (!startList || !endList || !parsePolar(startList, start) || !parsePolar(endList, end))
    return;
  VisibleLine line;
  line.polarStart = start.head<3>();
  line.polarEnd = end.head<3>();
  line.cartesianStart = polarToCartesian(line.polarStart);
  line.cartesianEnd = polarToCartesian(line.polarEnd);
  line.length = (line.cartesianStart - line.cartesianEnd).norm();
  // Distances near the largest double overflow here; such a line is noise.
  if (!isFinite(line.cartesianStart) || !isFinite(line.cartesianEnd) || !std::isfinite(line.length))
    return;
  stamp(iLine);
  d_visibleLines.push_back(line);
  d_lineEndpoints.push_back(line.polarStart);
  d_lineEndpoints.push_back(line.polarEnd);
}

void Cochlea::parsePlayer(rf<Predicate> const &pred)
{
  rf<Predicate> teamList = pred->getPredicateChecked(0);
  rf<Predicate> idList = pred->getPredicateChecked(1);
  std::string team, number;
  int unum = 0;
  if (!teamList || !idList || !firstChildText(teamList, team) || !firstChildText(idList, number) ||
      !readUnum(number, unum))
    return;
  stamp(iPlayer);

  int headId = unum + 18;
  int limbBase = 0;
  if (team != d_teamName)
  {
    d_otherTeamName = team;
    headId = unum + 30;
    limbBase = 44;
  }
  for (unsigned i = 0; i < pred->size(); ++i)
  {
    rf<Predicate> limb = pred->getPredicateChecked(i);
    if (!limb)
      continue;
    int id = iNone;
    switch (getInfoId(limb->getName()))
    {
    case iLimbHead:
      id = headId;
      break;
    case iLimbRLowerArm:
      id = unum + 98 + limbBase;
      break;
    case iLimbLLowerArm:
      id = unum + 109 + limbBase;
      break;
    case iLimbRFoot:
      id = unum + 120 + limbBase;
      break;
    case iLimbLFoot:
      id = unum + 131 + limbBase;
      break;
    default:
      continue;
    }
    rf<Predicate> polar = limb->getPredicateChecked(0);
    Eigen::Vector4d value;
    if (!polar || !parsePolar(polar, value))
      continue;
    store(id, value);
    stamp(id);
  }
}

void Cochlea::parseHingeJoint(rf<Predicate> const &pred)
{
  Eigen::Vector4d value = Eigen::Vector4d::Zero();
  int jointId = iNone;
  bool const read = readNamedParts(*this, pred, jointId, [&value](rf<Predicate> const &sub, InfoID id) {
    int component = -1;
    switch (id)
    {
    case iAxis:
      component = 0;
      break;
    case iRate:
      component = 1;
      break;
    case iTorque:
      component = 2;
      break;
    default:
      return true;
    }
    return firstChildNumber(sub, value[component]);
  });
  // Only joint values: a joint named like another value must not overwrite it.
  if (!read || !isJointId(jointId))
    return;
  stamp(jointId);
  store(jointId, value);
}

void Cochlea::parseUniversalJoint(rf<Predicate> const &pred)
{
  Eigen::Vector4d first = Eigen::Vector4d::Zero();
  Eigen::Vector4d second = Eigen::Vector4d::Zero();
  int jointId = iNone;
  bool const read = readNamedParts(*this, pred, jointId, [&first, &second](rf<Predicate> const &sub, InfoID id) {
    double *target = nullptr;
    switch (id)
    {
    case iAxis1:
      target = &first.x();
      break;
    case iRate1:
      target = &first.y();
      break;
    case iAxis2:
      target = &second.x();
      break;
    case iRate2:
      target = &second.y();
      break;
    default:
      return true;
    }
    return firstChildNumber(sub, *target);
  });
  if (!read || !isJointId(jointId) || !isJointId(jointId + 1))
    return;
  stamp(jointId);
  stamp(jointId + 1);
  store(jointId, first);
  store(jointId + 1, second);
}

void Cochlea::parseHingeJointTorque(rf<Predicate> const &pred)
{
  Eigen::Vector4d value = Eigen::Vector4d::Zero();
  int jointId = iNone;
  bool const read = readNamedParts(*this, pred, jointId, [&value](rf<Predicate> const &sub, InfoID id) {
    return id != iAxis || parseVect(sub, value);
  });
  if (!read || !isJointId(jointId))
    return;
  store(jointId, value); // this reading carries no stamp
}

void Cochlea::parseVectorSensor(rf<Predicate> const &pred, int id)
{
  // Child 0 names the sensor; every reading of the kind goes to one value.
  rf<Predicate> values = pred->getPredicateChecked(1);
  Eigen::Vector4d value;
  if (!values || !parseVect(values, value))
    return;
  stamp(id);
  store(id, value);
}

void Cochlea::parseFootPressure(rf<Predicate> const &pred)
{
  int footId = iNone;
  Eigen::Vector4d contact = Eigen::Vector4d::Zero();
  Eigen::Vector4d force = Eigen::Vector4d::Zero();
  bool fakeFootForce = d_fakeFootForce;
  std::vector<int> subIds;
  bool const read = readNamedParts(*this, pred, footId, [&](rf<Predicate> const &sub, InfoID id) {
    subIds.push_back(id);
    if (id == iContact)
      return parseVect(sub, contact);
    if (id != iForce)
      return true;
    if (!parseVect(sub, force))
      return false;
    // Until the first real contact in play a missing force reads as a
    // light touch, so the body model does not think the robot is flying.
    if (fakeFootForce)
    {
      if (force.head<3>().norm() == 0.0 || d_info[iPlayMode].x() == 1.0)
        force.z() = 1.0;
      else
        fakeFootForce = false;
    }
    return true;
  });
  // Only the two feet: a foot named like another value must not overwrite it.
  if (!read || (footId != iLeftFoot && footId != iRightFoot))
    return;
  d_fakeFootForce = fakeFootForce;
  for (int id : subIds)
    stamp(id);
  stamp(footId);
  store(footId, contact);
  store(footId + 1, force);
}

void Cochlea::parseHear(rf<Predicate> const &pred)
{
  // (hear TIME self|DIRECTION TEXT), or with the server's newer form the
  // speaker's team first: (hear TEAM TIME self|DIRECTION TEXT).
  unsigned n = pred->size();
  if (n != 3 && n != 4)
    return;
  unsigned first = n - 3;
  rf<Predicate> timeLeaf = pred->getPredicateChecked(first);
  rf<Predicate> directionLeaf = pred->getPredicateChecked(first + 1);
  rf<Predicate> textLeaf = pred->getPredicateChecked(first + 2);
  if (!timeLeaf || !directionLeaf || !textLeaf)
    return;
  if (n == 4)
  {
    rf<Predicate> teamLeaf = pred->getPredicateChecked(0);
    // An opponent's text is never a teammate's message, even under our tag.
    if (!teamLeaf || teamLeaf->getName() != d_teamName)
      return;
  }
  double time = 0.0;
  if (!readNumber(timeLeaf->getName(), time))
    return;
  if (directionLeaf->getName() == "self")
    return; // our own words
  double direction = 0.0;
  if (!readNumber(directionLeaf->getName(), direction))
    return;
  stamp(iHear);
  HeardMessage message;
  message.time = time;
  message.direction = direction * 0.017453292519943295;
  message.text = textLeaf->getName();
  d_heardMessages.push_back(message);
}

} // namespace dovu
