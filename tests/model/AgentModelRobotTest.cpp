// The robot description shipped in conf/krasp3d.xml, checked against the
// reference numbers of the simulation server's standard humanoid.
#include <cmath>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "model/AgentModelFixture.h"

using namespace dovu;
using bodytest::BodyTest;

namespace {

const double tol = 1e-12;
const double deg = M_PI / 180.0;

std::string robotConf() { return testpaths::source("conf/krasp3d.xml"); }

struct PartAtZero
{
  Types::BodyPart id;
  double weight;
  double x, y, z; // position relative to the torso with every joint at 0
};

// Transcribed from the robot reference table.
const PartAtZero partsAtZero[] = {
    {Types::TORSO, 1.2171, 0, 0, 0},
    {Types::NECK, 0.05, 0, 0, 0.09},
    {Types::HEAD, 0.35, 0, 0, 0.155},
    {Types::RSHOULDER, 0.07, 0.098, 0, 0.075},
    {Types::RUPPERARM, 0.15, 0.108, 0.02, 0.075},
    {Types::RELBOW, 0.035, 0.098, 0.09, 0.084},
    {Types::RLOWERARM, 0.2, 0.098, 0.14, 0.084},
    {Types::LSHOULDER, 0.07, -0.098, 0, 0.075},
    {Types::LUPPERARM, 0.15, -0.108, 0.02, 0.075},
    {Types::LELBOW, 0.035, -0.098, 0.09, 0.084},
    {Types::LLOWERARM, 0.2, -0.098, 0.14, 0.084},
    {Types::RHIP1, 0.09, 0.055, -0.01, -0.115},
    {Types::RHIP2, 0.125, 0.055, -0.01, -0.115},
    {Types::RUPPERLEG, 0.275, 0.055, 0, -0.155},
    {Types::RLOWERLEG, 0.225, 0.055, 0.005, -0.28},
    {Types::RANKLE, 0.125, 0.055, -0.005, -0.335},
    {Types::RFOOT, 0.2, 0.055, 0.025, -0.375},
    {Types::LHIP1, 0.09, -0.055, -0.01, -0.115},
    {Types::LHIP2, 0.125, -0.055, -0.01, -0.115},
    {Types::LUPPERLEG, 0.275, -0.055, 0, -0.155},
    {Types::LLOWERLEG, 0.225, -0.055, 0.005, -0.28},
    {Types::LANKLE, 0.125, -0.055, -0.005, -0.335},
    {Types::LFOOT, 0.2, -0.055, 0.025, -0.375},
};

struct JointNames
{
  Types::Joint id;
  const char *perceptor;
  const char *effector;
  double min, max; // degrees
};

const JointNames jointNames[] = {
    {Types::HEAD1, "hj1", "he1", -120, 120},   {Types::HEAD2, "hj2", "he2", -45, 45},
    {Types::LARM1, "laj1", "lae1", -120, 120}, {Types::LARM2, "laj2", "lae2", -1, 95},
    {Types::LARM3, "laj3", "lae3", -120, 120}, {Types::LARM4, "laj4", "lae4", -90, 1},
    {Types::RARM1, "raj1", "rae1", -120, 120}, {Types::RARM2, "raj2", "rae2", -95, 1},
    {Types::RARM3, "raj3", "rae3", -120, 120}, {Types::RARM4, "raj4", "rae4", -1, 90},
    {Types::LLEG1, "llj1", "lle1", -90, 1},    {Types::LLEG2, "llj2", "lle2", -25, 45},
    {Types::LLEG3, "llj3", "lle3", -25, 100},  {Types::LLEG4, "llj4", "lle4", -130, 1},
    {Types::LLEG5, "llj5", "lle5", -45, 75},   {Types::LLEG6, "llj6", "lle6", -45, 25},
    {Types::RLEG1, "rlj1", "rle1", -90, 1},    {Types::RLEG2, "rlj2", "rle2", -45, 25},
    {Types::RLEG3, "rlj3", "rle3", -25, 100},  {Types::RLEG4, "rlj4", "rle4", -130, 1},
    {Types::RLEG5, "rlj5", "rle5", -45, 75},   {Types::RLEG6, "rlj6", "rle6", -25, 45},
};

} // namespace

TEST_F(BodyTest, RobotDescriptionIsComplete)
{
  AgentModel &body = build(robotConf());
  EXPECT_EQ("nao/nao.rsg", body.getScenePath());
  EXPECT_EQ(22u, body.getJoints().size());
  EXPECT_EQ(23u, body.getBodyParts().size());
  EXPECT_NEAR(4.6071, body.getTotalWeight(), 1e-12);

  for (JointNames const &j : jointNames)
  {
    rf<Joint> joint = body.getJoint(j.id);
    ASSERT_TRUE(static_cast<bool>(joint)) << j.perceptor;
    EXPECT_EQ(j.perceptor, joint->getPerceptor());
    EXPECT_EQ(j.effector, joint->getEffector());
    EXPECT_EQ(Types::HINGE_JOINT, joint->getType());
    EXPECT_DOUBLE_EQ(j.min * deg, joint->getMin()) << j.perceptor;
    EXPECT_DOUBLE_EQ(j.max * deg, joint->getMax()) << j.perceptor;
    EXPECT_NEAR(1.0, joint->getAxis().norm(), 1e-15) << j.perceptor;
    EXPECT_EQ(Cochlea::InfoID(58 + j.id), cochlea().getInfoId(j.perceptor));
  }
  for (PartAtZero const &p : partsAtZero)
  {
    rf<Limb> limb = rf_cast<Limb>(body.getBodyPart(p.id));
    ASSERT_TRUE(static_cast<bool>(limb)) << Types::getBodyPartName(p.id);
    EXPECT_DOUBLE_EQ(p.weight, limb->getWeight());
    EXPECT_NEAR(p.weight / 4.6071, limb->getRelativeWeight(), 1e-12);
    EXPECT_GT(limb->getSize().minCoeff(), 0.0);
  }
}

TEST_F(BodyTest, RobotAtZeroMatchesTheReferencePositions)
{
  AgentModel &body = build(robotConf());
  body.update(); // no joint reported: every angle 0
  for (PartAtZero const &p : partsAtZero)
  {
    SCOPED_TRACE(Types::getBodyPartName(p.id));
    Eigen::Matrix4d T = body.getBodyPart(p.id)->getTransform();
    EXPECT_LT((T.col(3).head<3>() - Eigen::Vector3d(p.x, p.y, p.z)).norm(), tol) << T;
    EXPECT_LT((T.topLeftCorner<3, 3>() - Eigen::Matrix3d::Identity()).cwiseAbs().maxCoeff(), 1e-15);
  }
}

TEST_F(BodyTest, RobotPostureOfKnownAngles)
{
  AgentModel &body = build(robotConf());
  // The server's own message form, under the perceptor names.
  perceive("(time (now 10.0))(HJ (n laj1) (ax 90))(HJ (n llj4) (ax 90))(HJ (n hj1) (ax 90))"
           "(HJ (n rlj1) (ax -90))");
  body.update();

  struct Expected
  {
    Types::BodyPart id;
    Eigen::Vector3d position;
  };
  // Shoulder pitch 90 about x: the upper arm's offset (-0.01, 0.02, 0) from
  // the shoulder turns to (-0.01, 0, 0.02). Knee 90 about x at
  // (-0.055, -0.005, -0.235): offsets (0, y, z) below it turn to (0, -z, y).
  // Head yaw 90 about z keeps the head on the z axis.
  const Expected expected[] = {
      {Types::LSHOULDER, {-0.098, 0, 0.075}},
      {Types::LUPPERARM, {-0.108, 0, 0.095}},
      {Types::LUPPERLEG, {-0.055, 0, -0.155}},
      {Types::LLOWERLEG, {-0.055, 0.04, -0.225}},
      {Types::LANKLE, {-0.055, 0.095, -0.235}},
      {Types::LFOOT, {-0.055, 0.135, -0.205}},
      {Types::HEAD, {0, 0, 0.155}},
  };
  for (Expected const &e : expected)
  {
    SCOPED_TRACE(Types::getBodyPartName(e.id));
    EXPECT_LT((position(body.getBodyPart(e.id)) - e.position).norm(), tol) << position(body.getBodyPart(e.id));
  }

  // The head turned left: its x axis (to the robot's right) now points forward.
  Eigen::Matrix4d head = body.getBodyPart(Types::HEAD)->getTransform();
  EXPECT_LT((head.col(0).head<3>() - Eigen::Vector3d(0, 1, 0)).norm(), tol);

  // Hip yaw-pitch -90 about (-1, 0, 1)/sqrt(2) at the right hip: the hip
  // parts stay at the joint, the leg below swings. The upper leg's offset
  // (0, 0.01, -0.04) from the hip rotates to a point 0.04123 m away.
  EXPECT_LT((position(body.getBodyPart(Types::RHIP2)) - Eigen::Vector3d(0.055, -0.01, -0.115)).norm(), tol);
  Eigen::Vector3d hip(0.055, -0.01, -0.115);
  Eigen::Vector3d offset = position(body.getBodyPart(Types::RUPPERLEG)) - hip;
  EXPECT_NEAR(std::sqrt(0.01 * 0.01 + 0.04 * 0.04), offset.norm(), tol);
  Eigen::Vector3d axis = Eigen::Vector3d(-1, 0, 1).normalized();
  EXPECT_NEAR(axis.dot(Eigen::Vector3d(0, 0.01, -0.04)), axis.dot(offset), tol); // rotation keeps the axial part
  EXPECT_GT((offset - Eigen::Vector3d(0, 0.01, -0.04)).norm(), 0.01);
}

TEST_F(BodyTest, RobotReadsARecordedServerMessage)
{
  AgentModel &body = build(robotConf());
  std::ifstream in(testpaths::data("server-messages.txt"));
  std::string line;
  int used = 0;
  while (std::getline(in, line) && used < 5)
  {
    if (line.find("(HJ") == std::string::npos)
      continue;
    perceive(line);
    body.update();
    ++used;
    for (auto const &entry : body.getBodyParts())
      EXPECT_TRUE(entry.second->getTransform().allFinite()) << entry.second->getName();
  }
  ASSERT_EQ(5, used);
  // The recorded robot stands still with every joint at 0.00 before kick-off.
  for (PartAtZero const &p : partsAtZero)
    EXPECT_LT((position(body.getBodyPart(p.id)) - Eigen::Vector3d(p.x, p.y, p.z)).norm(), tol)
        << Types::getBodyPartName(p.id);
  for (auto const &entry : body.getJoints())
    EXPECT_EQ(0.0, entry.second->getAngleValue()) << entry.second->getName();
}
