/*
 * Builds the agent's body tree from the configuration document, starting at the torso bodypart and
 * following each joint whose part1 names the current part into the element its part2 names,
 * recursively, while summing weights. Joints and body parts whose names appear in the
 * constructor's tables are also indexed by id; others live only in the tree. initBody drives the
 * build and then checks that every universal joint has its partner. Finally it sets each limb's
 * share of the total weight. A failure anywhere in the build clears the body and rethrows.
 */
#include "model/AgentModel.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <locale.h>
#include <stdexcept>

#include "perception/Cochlea.h"
#include "runtime/Conf.h"
#include "runtime/Singleton.h"

namespace dovu {

namespace {

// The model element supplies the scene path through its rsg attribute; the torso bodypart is the
// root of the tree.
const char *const agentModelQuery = "/conf/agentmodel";
const char *const torsoQuery = "/conf/agentmodel/bodypart[@name='torso']";

// Every build failure is a runtime_error prefixed with the method name.
std::runtime_error buildError(std::string const &what)
{
  return std::runtime_error("AgentModel::initBody: " + what);
}

std::runtime_error notFound(std::string const &query)
{
  return buildError("'" + query + "' not found.");
}

// The "C" locale for numbers, whatever the process's locale is.
locale_t cNumericLocale()
{
  // Made once, on the first call; strtod_l with it reads '.' as the decimal point whatever the
  // global locale says.
  static locale_t locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

// The longest leading decimal number of an attribute; 0 when the text does
// not begin with one. A value that is not finite would poison the posture.
double numberAttribute(XMLNode element, char const *attribute)
{
  std::string text = element.getAttribute(attribute);
  double value = strtod_l(text.c_str(), nullptr, cNumericLocale());
  // Text such as "inf", "nan" or "1e999" (which overflows to infinity) ends up here, and the error
  // names the attribute and the element's name attribute.
  if (!std::isfinite(value))
    throw buildError("attribute '" + std::string(attribute) + "' of '" + element.getAttribute("name") +
                     "' is not a finite number.");
  return value;
}

Eigen::Vector3d vectorAttributes(XMLNode element, char const *x, char const *y, char const *z)
{
  // The three reads happen in an unspecified order, so when several attributes are bad, which one
  // the error names is not fixed.
  return Eigen::Vector3d(numberAttribute(element, x), numberAttribute(element, y), numberAttribute(element, z));
}

// Joint limits are written in degrees and stored in radians: a max of 90 becomes about 1.5708.
const double degreesToRadians = M_PI / 180.0;

} // namespace

AgentModel::AgentModel()
  : d_scenePath("nao/nao.rsg"),
    d_unum(0),
    d_totalWeight(0),
    d_leftFootCenter(Eigen::Vector3d::Zero()),
    d_rightFootCenter(Eigen::Vector3d::Zero()),
    d_leftFootForce(Eigen::Vector3d::Zero()),
    d_rightFootForce(Eigen::Vector3d::Zero()),
    d_gyro(Eigen::Vector3d::Zero()),
    d_previousGyro(Eigen::Vector3d::Zero()),
    d_accelerometer(Eigen::Vector3d::Zero()),
    d_fallDirection(NOT_FALLING),
    d_referenceTime(0)
{
  d_jointNames["head1"] = Types::HEAD1;
  d_jointNames["head2"] = Types::HEAD2;
  // lleg1 to lleg6 map to LLEG1 plus 0 to 5, and rleg likewise; the enum ids of each limb's joints
  // are taken as consecutive.
  for (int i = 0; i < 6; ++i)
  {
    d_jointNames["lleg" + std::to_string(i + 1)] = static_cast<Types::Joint>(Types::LLEG1 + i);
    d_jointNames["rleg" + std::to_string(i + 1)] = static_cast<Types::Joint>(Types::RLEG1 + i);
  }
  for (int i = 0; i < 4; ++i)
  {
    d_jointNames["larm" + std::to_string(i + 1)] = static_cast<Types::Joint>(Types::LARM1 + i);
    d_jointNames["rarm" + std::to_string(i + 1)] = static_cast<Types::Joint>(Types::RARM1 + i);
  }

  // A part whose name is missing here gets the NBODYPARTS id in buildBodyPart and stays out of the
  // id map.
  struct
  {
    char const *name;
    Types::BodyPart id;
  } const parts[] = {
      {"head", Types::HEAD},           {"neck", Types::NECK},           {"torso", Types::TORSO},
      {"lowertorso", Types::LOWERTORSO}, {"lshoulder", Types::LSHOULDER}, {"lupperarm", Types::LUPPERARM},
      {"lelbow", Types::LELBOW},       {"llowerarm", Types::LLOWERARM}, {"rshoulder", Types::RSHOULDER},
      {"rupperarm", Types::RUPPERARM}, {"relbow", Types::RELBOW},       {"rlowerarm", Types::RLOWERARM},
      {"lhip1", Types::LHIP1},         {"lhip2", Types::LHIP2},         {"lupperleg", Types::LUPPERLEG},
      {"llowerleg", Types::LLOWERLEG}, {"lankle", Types::LANKLE},       {"lfoot", Types::LFOOT},
      {"rhip1", Types::RHIP1},         {"rhip2", Types::RHIP2},         {"rupperleg", Types::RUPPERLEG},
      {"rlowerleg", Types::RLOWERLEG}, {"rankle", Types::RANKLE},       {"rfoot", Types::RFOOT},
  };
  for (auto const &part : parts)
    d_bodyPartNames[part.name] = part.id;
}

AgentModel::~AgentModel() {}

// Empty before initBody, or when the description has no joint with this id.
rf<Joint> AgentModel::getJoint(Types::Joint id) const
{
  JointMap::const_iterator it = d_joints.find(id);
  return it == d_joints.end() ? rf<Joint>() : it->second;
}

rf<BodyPart> AgentModel::getBodyPart(Types::BodyPart id) const
{
  BodyPartMap::const_iterator it = d_bodyParts.find(id);
  return it == d_bodyParts.end() ? rf<BodyPart>() : it->second;
}

void AgentModel::initBody()
{
  Conf &conf = Singleton<Conf>::getInstance();

  XMLNodeSet model = conf.selectXPath(agentModelQuery);
  if (model.empty())
    throw notFound(agentModelQuery);
  // Taken before the torso lookup, and kept even if the build later throws.
  d_scenePath = model.front().getAttribute("rsg");

  XMLNodeSet torso = conf.selectXPath(torsoQuery);
  if (torso.empty())
    throw notFound(torsoQuery);

  // A description that fails half way leaves no half-built body behind.
  d_torso.release();
  d_joints.clear();
  d_bodyParts.clear();
  d_totalWeight = 0;
  try
  {
    // Holds the XML nodes from the torso down to the element being built; farSideElement checks it
    // to reject a description that loops back.
    std::vector<xmlNodePtr> path;
    d_totalWeight = buildBodyPart(torso.front(), rf<Joint>(), path);
    // Run only once the whole tree is read, since the two halves of a universal pair may appear in
    // either order.
    checkUniversalPairs();
  }
  catch (...)
  {
    d_torso.release();
    d_joints.clear();
    d_bodyParts.clear();
    d_totalWeight = 0;
    throw;
  }
  // Runs only after a complete build, because the divisor d_totalWeight is the sum returned from
  // the torso.
  setRelativeWeights();
}

// Starts a fresh ancestor path, so only loops inside this subtree are caught.
double AgentModel::buildBodyPart(XMLNode element, rf<Joint> parent)
{
  std::vector<xmlNodePtr> path;
  return buildBodyPart(element, parent, path);
}

double AgentModel::buildBodyPart(XMLNode element, rf<Joint> parent, std::vector<xmlNodePtr> &path)
{
  Singleton<Conf>::getInstance();
  Singleton<Cochlea>::getInstance();

  path.push_back(element.get());

  // A joint here was reached through another joint's part2 rather than through a part1 query.
  if (element.getName() != "bodypart")
  {
    // A joint reached through the part2 of another joint: chained, it adds
    // no weight and joins no limb's joint list.
    rf<Joint> joint = readJoint(element);
    if (parent)
      parent->setFarSide(joint);
    double weight = buildBodyPart(farSideElement(element, joint, path), joint, path);
    path.pop_back();
    return weight;
  }

  rf<Limb> limb = new Limb();
  std::string name = element.getAttribute("name");
  limb->setName(name);
  BodyPartNameMap::const_iterator id = d_bodyPartNames.find(name);
  // Names outside the table get NBODYPARTS.
  limb->setId(id == d_bodyPartNames.end() ? Types::NBODYPARTS : id->second);
  // Text that does not begin with a number gives a weight of 0.
  limb->setWeight(numberAttribute(element, "weight"));
  limb->setRelativeWeight(0);
  if (element.hasAttribute("sizex"))
    limb->setSize(vectorAttributes(element, "sizex", "sizey", "sizez"));

  // Only the root call, which has no parent joint, becomes the torso.
  if (!parent)
    d_torso = limb;
  else
    parent->setFarSide(limb);

  // Parts outside the name table stay out of the id map: the known ids must
  // not be disturbed by them.
  if (limb->getId() != Types::NBODYPARTS)
    d_bodyParts[limb->getId()] = limb;

  double weight = limb->getWeight();
  Conf &conf = Singleton<Conf>::getInstance();
  // Each joint hanging from this part adds its far side's subtree weight: a torso of 1.2 with two
  // joints leading to bare parts of 0.3 and 0.5 returns 2.0.
  XMLNodeSet joints = conf.selectXPath("/conf/agentmodel/joint[@part1=" + Conf::xpathLiteral(name) + "]");
  for (XMLNode jointElement : joints.nodes())
  {
    path.push_back(jointElement.get());
    rf<Joint> joint = readJoint(jointElement);
    limb->addJoint(joint);
    weight += buildBodyPart(farSideElement(jointElement, joint, path), joint, path);
    path.pop_back();
  }

  path.pop_back();
  return weight;
}

// Looks up any agentmodel element named by part2 and takes the first match, throwing when there is
// none, when it is neither a bodypart nor a joint, or when it is already an ancestor, for example
// a joint under the torso whose part2 is "torso".
XMLNode AgentModel::farSideElement(XMLNode jointElement, rf<Joint> const &joint,
                                   std::vector<xmlNodePtr> const &path) const
{
  std::string query = "/conf/agentmodel/*[@name=" + Conf::xpathLiteral(jointElement.getAttribute("part2")) + "]";
  XMLNodeSet found = Singleton<Conf>::getInstance().selectXPath(query);
  if (found.empty())
    throw notFound(query);
  XMLNode farSide = found.front();
  std::string kind = farSide.getName();
  if (kind != "bodypart" && kind != "joint")
    throw buildError("'" + query + "' is neither a bodypart nor a joint.");
  // Only the current chain of ancestors is searched.
  if (std::find(path.begin(), path.end(), farSide.get()) != path.end())
    throw buildError("part2 of joint '" + joint->getName() + "' leads back to '" + farSide.getAttribute("name") +
                     "': the body description is not a tree.");
  return farSide;
}

rf<Joint> AgentModel::readJoint(XMLNode element)
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();

  rf<Joint> joint = new Joint();
  std::string name = element.getAttribute("name");
  joint->setName(name);
  JointNameMap::const_iterator id = d_jointNames.find(name);
  joint->setId(id == d_jointNames.end() ? Types::NJOINTS : id->second);
  joint->setPerceptor(element.getAttribute("perceptor"));
  joint->setEffector(element.getAttribute("effector"));

  std::string type = element.getAttribute("type");
  bool alias = true;
  if (type == "universal")
  {
    joint->setType(Types::UNIVERSAL_JOINT);
    std::string index = element.getAttribute("ujindex");
    // strtol reads the leading digits, so "1x" gives 1 and empty text gives 0.
    long ujindex = std::strtol(index.c_str(), nullptr, 10);
    // The two axes of a universal joint are two consecutive joint ids; the
    // perception of the first carries both.
    if (ujindex != 0 && ujindex != 1)
      throw buildError("universal joint '" + name + "' has ujindex '" + index + "'; it must be 0 or 1.");
    if (joint->getId() == Types::NJOINTS)
      throw buildError("universal joint '" + name + "' is not a joint of the joint name table.");
    joint->setUniversalIndex(static_cast<int>(ujindex));
    // Only the ujindex 0 half registers its perceptor under the joint's name.
    alias = ujindex == 0;
  }
  else if (type == "hinge" || type.empty())
    joint->setType(Types::HINGE_JOINT);
  else if (type == "torque")
    joint->setType(Types::TORQUE_JOINT);
  else
    alias = false; // no valid type: no command is ever sent for it

  if (alias)
    cochlea.addInfoIdAlias(joint->getPerceptor(), name);
  joint->setInfoId(cochlea.getInfoId(name));

  // A later joint with the same name replaces an earlier one under that id. If reading the rest of
  // the joint throws, initBody's catch clears this entry.
  if (joint->getId() != Types::NJOINTS)
    d_joints[joint->getId()] = joint;

  joint->setAxis(vectorAttributes(element, "axisx", "axisy", "axisz"));
  joint->setMin(numberAttribute(element, "min") * degreesToRadians);
  joint->setMax(numberAttribute(element, "max") * degreesToRadians);

  std::vector<XMLNode> anchors = element.getChildElements("anchor");
  if (anchors.size() < 2)
    throw buildError("joint '" + name + "' has " + std::to_string(anchors.size()) +
                     " anchor elements; it needs two.");
  // With two anchors indexed "1" then "0", the pair is swapped so anchor1 is the index 0 one;
  // anchors beyond the second are not read.
  if (anchors.front().getAttribute("index") != "0")
    std::reverse(anchors.begin(), anchors.end());
  joint->setAnchor1(vectorAttributes(anchors[0], "x", "y", "z"));
  joint->setAnchor2(vectorAttributes(anchors[1], "x", "y", "z"));
  return joint;
}

// Requires each universal joint's partner one id away: ujindex 0 at id 5 needs id 6 with ujindex
// 1, and ujindex 1 at id 5 needs id 4 with ujindex 0.
void AgentModel::checkUniversalPairs() const
{
  for (JointMap::value_type const &entry : d_joints)
  {
    Joint const &joint = *entry.second;
    if (joint.getType() != Types::UNIVERSAL_JOINT)
      continue;
    int first = joint.getUniversalIndex() == 0 ? joint.getId() : joint.getId() - 1;
    int other = joint.getUniversalIndex() == 0 ? first + 1 : first;
    int otherIndex = 1 - joint.getUniversalIndex();
    rf<Joint> partner;
    // The partner is looked up only when both ids of the pair lie within the joint range.
    if (first >= 0 && first + 1 < Types::NJOINTS)
      partner = getJoint(static_cast<Types::Joint>(other));
    if (!partner || partner->getType() != Types::UNIVERSAL_JOINT || partner->getUniversalIndex() != otherIndex)
      throw buildError("universal joint '" + joint.getName() + "' (ujindex " +
                       std::to_string(joint.getUniversalIndex()) + ") has no partner with ujindex " +
                       std::to_string(otherIndex) + " under the " +
                       (otherIndex == 1 ? "next" : "previous") + " joint id.");
  }
}

// Walks the tree breadth-first from the torso, setting each limb's weight as a fraction of the
// total.
void AgentModel::setRelativeWeights()
{
  std::deque<rf<BodyPart>> queue;
  queue.push_back(d_torso);
  while (!queue.empty())
  {
    rf<BodyPart> part = queue.front();
    queue.pop_front();
    // Steps along chained joints to the part at the end of the chain.
    for (rf<Joint> joint = rf_cast<Joint>(part); joint; joint = rf_cast<Joint>(part))
      part = joint->getFarSide();
    rf<Limb> limb = rf_cast<Limb>(part);
    if (!limb)
      continue;
    // A limb of 1.2 in a total of 4.0 gets 0.3.
    limb->setRelativeWeight(limb->getWeight() / d_totalWeight);
    for (rf<Joint> const &joint : limb->getJoints())
      queue.push_back(joint->getFarSide());
  }
}

} // namespace dovu
