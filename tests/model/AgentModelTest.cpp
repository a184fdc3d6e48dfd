/*
 * Tests how AgentModel builds its body tree from a description that the BodyTest fixture loads
 * through loadConf, or through build, which also runs initBody and returns the model. A fresh
 * model already has its name tables and default scene path but no tree. After building, joints and
 * limbs are reached from the torso through each joint's far side, and perceptor aliases are
 * registered in the Cochlea. The tests also check the weight totals, how copies share the tree,
 * and the exact error text for each rejected description, which testsupport::errorText captures
 * from the lambda it runs.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "model/AgentModelFixture.h"
#include "support/ErrorText.h"

using namespace dovu;
using bodytest::BodyTest;

namespace {

// Degree-to-radian factor, so limits can be written in degrees: 120 * deg is about 2.0944.
const double deg = M_PI / 180.0;

// Downcasts a body part handle to Limb so that the limb accessors getSize, getJoints and
// getRelativeWeight can be reached.
rf<Limb> limbOf(rf<BodyPart> const &part) { return rf_cast<Limb>(part); }

} // namespace

// The name tables exist before any description is read, while the tree, the unum and the weight
// stay empty.
TEST_F(BodyTest, NameTablesAndEmptyModelBeforeBuilding)
{
  AgentModel body;
  EXPECT_EQ(22u, body.getJointNames().size());
  EXPECT_EQ(24u, body.getBodyPartNames().size());
  EXPECT_EQ(Types::HEAD1, body.getJointNames().at("head1"));
  EXPECT_EQ(Types::LLEG6, body.getJointNames().at("lleg6"));
  EXPECT_EQ(Types::RLEG1, body.getJointNames().at("rleg1"));
  EXPECT_EQ(Types::LARM4, body.getJointNames().at("larm4"));
  EXPECT_EQ(Types::RARM4, body.getJointNames().at("rarm4"));
  EXPECT_EQ(Types::LOWERTORSO, body.getBodyPartNames().at("lowertorso"));
  EXPECT_EQ(Types::RFOOT, body.getBodyPartNames().at("rfoot"));
  // The body part table has no "lhand1" entry even though Types::LHAND1 exists, so that id is
  // never filled in a model.
  EXPECT_EQ(0u, body.getBodyPartNames().count("lhand1"));
  EXPECT_EQ("nao/nao.rsg", body.getScenePath());
  EXPECT_FALSE(static_cast<bool>(body.getTorso()));
  EXPECT_FALSE(static_cast<bool>(body.getJoint(Types::HEAD1)));
  EXPECT_EQ(0, body.getUnum());
  EXPECT_EQ(0.0, body.getTotalWeight());
}

// build loads the named description, runs initBody and returns the built model.
TEST_F(BodyTest, BuildsTheTreeOfASmallDescription)
{
  AgentModel &body = build("body-small.xml");
  EXPECT_EQ("test/small.rsg", body.getScenePath());

  rf<Limb> torso = limbOf(body.getTorso());
  ASSERT_TRUE(static_cast<bool>(torso));
  EXPECT_EQ("torso", torso->getName());
  EXPECT_EQ(Types::TORSO, torso->getId());
  EXPECT_EQ(body.getTorso(), body.getBodyPart(Types::TORSO));
  EXPECT_EQ(Eigen::Vector3d(0.1, 0.2, 0.3), torso->getSize());

  // The torso's joint list in document order: the chained larm2 and the
  // joints of other limbs are not in it.
  std::vector<std::string> names;
  for (rf<Joint> const &j : torso->getJoints())
    names.push_back(j->getName());
  EXPECT_EQ((std::vector<std::string>{"head1", "larm1", "rarm1", "wag"}), names);

  rf<Joint> head1 = body.getJoint(Types::HEAD1);
  ASSERT_TRUE(static_cast<bool>(head1));
  // The limb's list and the model's id map hold the same joint object, not two copies.
  EXPECT_EQ(torso->getJoints()[0], head1);
  EXPECT_EQ(Types::HINGE_JOINT, head1->getType());
  EXPECT_EQ("hj1", head1->getPerceptor());
  EXPECT_EQ("he1", head1->getEffector());
  EXPECT_EQ(Eigen::Vector3d(0, 0, 1), head1->getAxis());
  EXPECT_DOUBLE_EQ(-M_PI / 2, head1->getMin());
  EXPECT_DOUBLE_EQ(120 * deg, head1->getMax());
  EXPECT_EQ(Eigen::Vector3d(0, 0, 0.09), head1->getAnchor1());
  EXPECT_EQ(Eigen::Vector3d(0, 0, 0), head1->getAnchor2());
  // The far side of a joint is the body part it leads to, here the neck below the head's first
  // joint.
  EXPECT_EQ(body.getBodyPart(Types::NECK), head1->getFarSide());

  rf<Limb> neck = limbOf(body.getBodyPart(Types::NECK));
  ASSERT_TRUE(static_cast<bool>(neck));
  EXPECT_EQ(Types::NECK, neck->getId());
  EXPECT_EQ(Eigen::Vector3d::Zero(), neck->getSize()); // sizey and sizez without sizex

  // No type means hinge; anchors given "1" first are swapped.
  rf<Joint> head2 = body.getJoint(Types::HEAD2);
  ASSERT_TRUE(static_cast<bool>(head2));
  EXPECT_EQ(Types::HINGE_JOINT, head2->getType());
  EXPECT_EQ(0, head2->getUniversalIndex());
  EXPECT_DOUBLE_EQ(-45.5 * deg, head2->getMin());
  EXPECT_EQ(Eigen::Vector3d(0, 0, 0.06), head2->getAnchor1());
  EXPECT_EQ(Eigen::Vector3d(0, 0, -0.005), head2->getAnchor2());
  EXPECT_EQ(neck->getJoints().at(0), head2);
  EXPECT_EQ(body.getBodyPart(Types::HEAD), head2->getFarSide());

  // A universal pair, the second axis chained to the first.
  rf<Joint> larm1 = body.getJoint(Types::LARM1);
  rf<Joint> larm2 = body.getJoint(Types::LARM2);
  ASSERT_TRUE(larm1 && larm2);
  EXPECT_EQ(Types::UNIVERSAL_JOINT, larm1->getType());
  EXPECT_EQ(Types::UNIVERSAL_JOINT, larm2->getType());
  EXPECT_EQ(0, larm1->getUniversalIndex());
  EXPECT_EQ(1, larm2->getUniversalIndex());
  // The first universal axis leads to the second joint itself. The chain is torso, larm1, larm2,
  // lupperarm, which is why larm2 is not in the torso's list.
  EXPECT_EQ(larm2.get(), larm1->getFarSide().get());
  EXPECT_EQ(body.getBodyPart(Types::LUPPERARM), larm2->getFarSide());

  rf<Joint> rarm1 = body.getJoint(Types::RARM1);
  ASSERT_TRUE(static_cast<bool>(rarm1));
  EXPECT_EQ(Types::TORQUE_JOINT, rarm1->getType());

  // An unknown type text gives none of the three types.
  rf<Joint> rarm2 = body.getJoint(Types::RARM2);
  ASSERT_TRUE(static_cast<bool>(rarm2));
  EXPECT_NE(Types::UNIVERSAL_JOINT, rarm2->getType());
  EXPECT_NE(Types::HINGE_JOINT, rarm2->getType());
  EXPECT_NE(Types::TORQUE_JOINT, rarm2->getType());

  // Names outside the tables are in the tree but under no id.
  rf<Joint> wag = torso->getJoints()[3];
  // A joint or limb whose name is in no table gets the one-past-the-end id, NJOINTS or NBODYPARTS.
  // It stays reachable through the tree but is kept out of the maps, so the seven joints give six
  // map entries.
  EXPECT_EQ(Types::NJOINTS, wag->getId());
  rf<Limb> tail = limbOf(wag->getFarSide());
  ASSERT_TRUE(static_cast<bool>(tail));
  EXPECT_EQ(Types::NBODYPARTS, tail->getId());
  EXPECT_EQ(0u, body.getJoints().count(Types::NJOINTS));
  EXPECT_EQ(0u, body.getBodyParts().count(Types::NBODYPARTS));
  EXPECT_EQ(6u, body.getJoints().size());
  EXPECT_EQ(6u, body.getBodyParts().size());
  EXPECT_FALSE(static_cast<bool>(body.getBodyPart(Types::LHAND1)));
  EXPECT_FALSE(static_cast<bool>(body.getJoint(Types::LLEG1)));

  // A new joint's angle: mean 0, variance 0.
  EXPECT_EQ(0.0, head1->getAngle()->getMean()(0));
  EXPECT_EQ(0.0, head1->getAngle()->getCovariance()(0, 0));
}

// Building registers Cochlea aliases for each joint's perceptor according to its type.
TEST_F(BodyTest, PerceptorAliasesFollowTheJointType)
{
  build("body-small.xml");
  struct Alias
  {
    const char *perceptor;
    Cochlea::InfoID expected;
  };
  const Alias aliases[] = {
      {"hj1", Cochlea::InfoID(58)},  // hinge
      {"hj2", Cochlea::InfoID(59)},  // no type: hinge
      {"laj1", Cochlea::InfoID(72)}, // universal, first axis
      {"laj2", Cochlea::iNone},      // universal, second axis: not aliased
      {"raj1", Cochlea::InfoID(76)}, // torque
      {"raj2", Cochlea::iNone},      // unknown type
      {"tj", Cochlea::iNone},        // a name outside the table maps to nothing
  };
  // Each perceptor name is looked up after building. Only hinge, torque and first-axis universal
  // joints resolve to an id; the others give iNone.
  for (Alias const &a : aliases)
    EXPECT_EQ(a.expected, cochlea().getInfoId(a.perceptor)) << a.perceptor;
}

// The total weight sums every limb, the tail included. Each relative weight is the limb's weight
// over that total: the torso's 2 of 4 gives 0.5, and lupperarm's 0.25 of 4 gives 0.0625.
TEST_F(BodyTest, WeightsAddUpAndRelativeWeightsSumToOne)
{
  AgentModel &body = build("body-small.xml");
  // 2 + 0.5 + 1 + 0.25 + 0.125 + 0.0625 + 0.0625
  EXPECT_DOUBLE_EQ(4.0, body.getTotalWeight());
  EXPECT_DOUBLE_EQ(0.5, limbOf(body.getTorso())->getRelativeWeight());
  EXPECT_DOUBLE_EQ(0.0625, limbOf(body.getBodyPart(Types::LUPPERARM))->getRelativeWeight());

  double sum = 0;
  // getBodyParts holds only limbs with a table id, so the tail's share is added separately to
  // reach 1.
  for (auto const &entry : body.getBodyParts())
    sum += limbOf(entry.second)->getRelativeWeight();
  sum += limbOf(limbOf(body.getTorso())->getJoints()[3]->getFarSide())->getRelativeWeight(); // the tail
  EXPECT_DOUBLE_EQ(1.0, sum);
}

// With a total of zero, each relative weight is 0 / 0, which is NaN, and building does not fail.
TEST_F(BodyTest, AllWeightsZeroGiveNotANumberWithoutFailing)
{
  AgentModel &body = build("body-zero-weights.xml");
  EXPECT_EQ("", body.getScenePath()); // no rsg attribute
  EXPECT_EQ(0.0, body.getTotalWeight());
  EXPECT_TRUE(std::isnan(limbOf(body.getTorso())->getRelativeWeight()));
  EXPECT_TRUE(std::isnan(limbOf(body.getBodyPart(Types::NECK))->getRelativeWeight()));
}

// The builder's queries quote names in single quotes, as the error texts show, yet parts whose
// names contain ' or " are still found and named as written.
TEST_F(BodyTest, NamesWithQuotesDoNotChangeTheQueries)
{
  AgentModel &body = build("body-quotes.xml");
  EXPECT_DOUBLE_EQ(7.0, body.getTotalWeight());
  rf<Joint> head2 = body.getJoint(Types::HEAD2);
  ASSERT_TRUE(static_cast<bool>(head2));
  EXPECT_EQ("say \"it's\"", head2->getFarSide()->getName());
  EXPECT_EQ("o'neck", body.getJoint(Types::HEAD1)->getFarSide()->getName());
}

// Copying a model copies the handles, not the joints and limbs, so both models see the same
// objects.
TEST_F(BodyTest, CopiesShareTheTree)
{
  AgentModel &body = build("body-small.xml");
  AgentModel copy(body);
  EXPECT_EQ(body.getTorso(), copy.getTorso());
  EXPECT_EQ(body.getJoint(Types::HEAD2), copy.getJoint(Types::HEAD2));
  Joint *head2 = body.getJoint(Types::HEAD2).get();
  EXPECT_EQ(3, head2->getRefCount()); // neck's list, and both models' maps

  // A copy made before building has no tree, even afterwards.
  Singleton<AgentModel>::initialize();
  AgentModel early(Singleton<AgentModel>::getInstance());
  Singleton<AgentModel>::getInstance().initBody();
  EXPECT_TRUE(static_cast<bool>(Singleton<AgentModel>::getInstance().getTorso()));
  EXPECT_FALSE(static_cast<bool>(early.getTorso()));
  EXPECT_FALSE(static_cast<bool>(early.getJoint(Types::HEAD1)));

  // The first tree lives on in the copy after its model was replaced.
  EXPECT_EQ("head1", copy.getJoint(Types::HEAD1)->getName());
  // After the rebuild, head2 is held only by the neck's list and the copy's map, so its count
  // falls from 3 to 2.
  EXPECT_EQ(2, head2->getRefCount());
}

// The first failure is reported with the query that found nothing.
TEST_F(BodyTest, MissingDescriptionReportsTheQuery)
{
  loadConf("body-no-agentmodel.xml");
  AgentModel body;
  EXPECT_EQ("AgentModel::initBody: '/conf/agentmodel' not found.",
            testsupport::errorText([&] { body.initBody(); }));
  // When /conf/agentmodel is missing, the scene path keeps its default.
  EXPECT_EQ("nao/nao.rsg", body.getScenePath());

  loadConf("body-no-torso.xml");
  EXPECT_EQ("AgentModel::initBody: '/conf/agentmodel/bodypart[@name='torso']' not found.",
            testsupport::errorText([&] { body.initBody(); }));
  EXPECT_EQ("", body.getScenePath()); // replaced before the torso was looked for
}

// Each description breaks one rule that initBody checks, and the expected message names the joint
// or query at fault.
TEST_F(BodyTest, DescriptionsOutsideTheLimitsAreRejected)
{
  struct Case
  {
    const char *file;
    const char *message;
  };
  const Case cases[] = {
      {"body-child-missing.xml", "AgentModel::initBody: '/conf/agentmodel/*[@name='nothing']' not found."},
      {"body-one-anchor.xml", "AgentModel::initBody: joint 'head1' has 1 anchor elements; it needs two."},
      {"body-cycle.xml",
       "AgentModel::initBody: part2 of joint 'head2' leads back to 'torso': the body description is not a tree."},
      {"body-self-chain.xml",
       "AgentModel::initBody: part2 of joint 'head1' leads back to 'head1': the body description is not a tree."},
      {"body-universal-last.xml",
       "AgentModel::initBody: universal joint 'rarm4' (ujindex 0) has no partner with ujindex 1 under the next "
       "joint id."},
      {"body-universal-hinge-partner.xml",
       "AgentModel::initBody: universal joint 'larm1' (ujindex 0) has no partner with ujindex 1 under the next "
       "joint id."},
      {"body-universal-first-second.xml",
       "AgentModel::initBody: universal joint 'head1' (ujindex 1) has no partner with ujindex 0 under the "
       "previous joint id."},
      {"body-universal-bad-index.xml",
       "AgentModel::initBody: universal joint 'head1' has ujindex '2'; it must be 0 or 1."},
      {"body-universal-unknown-name.xml",
       "AgentModel::initBody: universal joint 'neck1' is not a joint of the joint name table."},
      {"body-not-a-part.xml", "AgentModel::initBody: '/conf/agentmodel/*[@name='eye']' is neither a bodypart nor a joint."},
      {"body-bad-number.xml", "AgentModel::initBody: attribute 'axisx' of 'head1' is not a finite number."},
  };
  // Each file is built into a fresh model, and SCOPED_TRACE adds the file name to any failure
  // inside the loop.
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.file);
    loadConf(c.file);
    AgentModel body;
    EXPECT_EQ(c.message, testsupport::errorText([&] { body.initBody(); }));
    // Nothing half built is left behind.
    EXPECT_FALSE(static_cast<bool>(body.getTorso()));
    EXPECT_TRUE(body.getJoints().empty());
    EXPECT_TRUE(body.getBodyParts().empty());
  }
}

// initBody needs both the Conf and the Cochlea singletons. Without Conf it throws runtime_error;
// without Cochlea it reports the singleton's uninitialized message.
TEST_F(BodyTest, BuildingNeedsConfAndCochlea)
{
  AgentModel body;
  // Without a Conf, initBody throws before it reads anything.
  EXPECT_THROW(body.initBody(), std::runtime_error); // no Conf
  loadConf("body-small.xml");
  Singleton<Cochlea>::destroy();
  EXPECT_EQ("A Singleton<PN4dovu7CochleaE> must be initialized before use. Call initialize first.",
            testsupport::errorText([&] { body.initBody(); }));
}
