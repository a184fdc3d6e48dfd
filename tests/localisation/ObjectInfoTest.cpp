/*
 * Tests the localiser's object records. ObjectInfo turns an id into player, ball and flag flags
 * and a name, and holds four zero 6-dimensional distributions. DynamicObjectInfo is built for the
 * ball with no WorldModel present. PlayerInfo derives side, number, self and keeper flags and
 * zeroed limb data. A World from the test support sets up each test's environment.
 */
#include <gtest/gtest.h>

#include "LocalizerWorld.h"
#include "localisation/DynamicObjectInfo.h"
#include "localisation/ObjectInfo.h"
#include "localisation/PlayerInfo.h"

using namespace dovu;
using namespace loctest;

namespace {

// Only globalState and rawMeasurement have their counts checked; all four must be six-dimensional
// with exact zeros.
void expectFreshDistributions(ObjectInfo const &o)
{
  // Each held by the record alone.
  EXPECT_EQ(o.globalState->getRefCount(), 1);
  EXPECT_EQ(o.rawMeasurement->getRefCount(), 1);
  rf<Distribution> const all[] = {o.localState, o.globalState, o.rawMeasurement, o.globalMeasurement};
  for (rf<Distribution> const &d : all)
  {
    ASSERT_TRUE(d);
    EXPECT_EQ(d->getMean().size(), 6);
    EXPECT_TRUE(d->getMean().isZero(0.0));
    EXPECT_EQ(d->getCovariance().rows(), 6);
    EXPECT_TRUE(d->getCovariance().isZero(0.0));
  }
  // Four distinct distributions.
  EXPECT_NE(o.localState.get(), o.globalState.get());
  EXPECT_NE(o.rawMeasurement.get(), o.globalMeasurement.get());
}

struct Classified
{
  int id;
  bool dynamic;
  bool isPlayer, isBall, isFlag;
  const char *name;
};

} // namespace

TEST(ObjectInfo, ClassifiesEachKindOfObject)
{
  World world(1);
  Classified const cases[] = {
    {Types::FLAG1US, false, false, false, true, "FLAG1US"},
    {Types::FLAG2THEM, false, false, false, true, "FLAG2THEM"},
    {Types::GOAL1US, false, false, false, false, "GOAL1US"},
    {31, false, false, false, false, "???"},
    {Types::BALL, true, false, true, false, "BALL"},
    {Types::TEAMMATE3, true, true, false, false, "TEAMMATE3"},
    {Types::OPPONENT11, true, true, false, false, "OPPONENT11"},
  };
  for (Classified const &c : cases)
  {
    SCOPED_TRACE(c.name);
    rf<ObjectInfo> o = new ObjectInfo(static_cast<Types::Object>(c.id), c.dynamic, 0.5);
    EXPECT_FALSE(o->visible);
    EXPECT_EQ(o->id, c.id);
    EXPECT_EQ(o->radius, 0.5);
    EXPECT_EQ(o->isPlayer, c.isPlayer);
    EXPECT_EQ(o->isBall, c.isBall);
    EXPECT_EQ(o->isFlag, c.isFlag);
    EXPECT_EQ(o->name, c.name);
    EXPECT_EQ(o->dynamic, c.dynamic);
    expectFreshDistributions(*o);
  }
}

TEST(ObjectInfo, BallNeedsNoWorldModel)
{
  // The WorldModel singleton is destroyed first, so building the ball proves it is not needed.
  Singleton<WorldModel>::destroy();
  rf<DynamicObjectInfo> ball = new DynamicObjectInfo(Types::BALL, 0.042);
  EXPECT_TRUE(ball->isBall);
  EXPECT_FALSE(ball->isPlayer);
  EXPECT_FALSE(ball->isFlag);
  EXPECT_TRUE(ball->dynamic);
  EXPECT_FALSE(ball->positionValid);
  EXPECT_EQ(ball->radius, 0.042);
}

TEST(PlayerInfo, TeamNumberAndSelf)
{
  World world(1);
  rf<PlayerInfo> opponent = new PlayerInfo(Types::OPPONENT1, 0.2);
  EXPECT_TRUE(opponent->isOpponent);
  EXPECT_FALSE(opponent->isTeamMate);
  EXPECT_FALSE(opponent->isMe);
  // Number 1 is marked keeper on either side.
  EXPECT_TRUE(opponent->isKeeper);
  EXPECT_EQ(opponent->unum, 1u);
  EXPECT_TRUE(opponent->dynamic);
  EXPECT_FALSE(opponent->positionValid);

  rf<PlayerInfo> me = new PlayerInfo(Types::TEAMMATE1, 0.2);
  // In World(1), TEAMMATE1 is marked isMe while TEAMMATE7 is not.
  EXPECT_TRUE(me->isMe);
  EXPECT_TRUE(me->isKeeper);
  EXPECT_TRUE(me->isTeamMate);

  rf<PlayerInfo> mate = new PlayerInfo(Types::TEAMMATE7, 0.2);
  EXPECT_FALSE(mate->isMe);
  EXPECT_FALSE(mate->isKeeper);
  EXPECT_EQ(mate->unum, 7u);

  for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
  {
    EXPECT_TRUE(mate->limbLocal[k].isZero(0.0));
    EXPECT_TRUE(mate->limbGlobal[k].isZero(0.0));
    EXPECT_FALSE(mate->limbSeen[k]);
  }
  EXPECT_TRUE(mate->facing.isZero(0.0));
  EXPECT_FALSE(mate->footHigh);
}

TEST(PlayerInfo, DestroyedWholeThroughItsBase)
{
  World world(1);
  rf<Distribution> kept;
  {
    rf<ObjectInfo> asBase = new PlayerInfo(Types::OPPONENT4, 0.2);
    kept = asBase->globalState;
    // Two holders: the record and kept.
    EXPECT_EQ(kept->getRefCount(), 2);
  }
  // The record is gone and has let go of its distribution.
  EXPECT_EQ(kept->getRefCount(), 1);
}

TEST(PlayerInfoDeathTest, TeammateAboveNumberOfPlayersIsAProgrammingError)
{
  World world(1, 9);
  // The backslashes escape ^, which is a regex operator in the death-message pattern.
  EXPECT_DEATH({ PlayerInfo p(Types::TEAMMATE10, 0.2); }, "isTeamMate \\^ isOpponent");
}
