// The recognition layer's world queries on a scripted localiser: which record
// every object id reads (teams of eleven and of fewer), the frames of the
// answers, the no-object answers, the seen/valid/standing tests, the
// teammate and opponent nearest the ball, and the world model's values.

#include "recognition/ScriptedWorld.h"

#include "recognition/Recognition.h"
#include "skills/KraspAgent.h"
#include "support/ErrorText.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using dovu::Types;
using V3 = Eigen::Vector3d;

double const nan = std::numeric_limits<double>::quiet_NaN();

// Builds an agent with the given uniform number while capturing standard output, so the
// constructor's printing stays out of the test log. The captured text is discarded. Fixtures
// declare the world before the agent, so the services are set up first and removed last.
std::unique_ptr<KraspAgent> makeAgent(int unum)
{
  testing::internal::CaptureStdout();
  std::unique_ptr<KraspAgent> agent(new KraspAgent("KRASP", "", "localhost", 3100, unum));
  testing::internal::GetCapturedStdout();
  return agent;
}

/// A player-axes vector (x forward, y left) in the localiser's local axes.
V3 libraryAxes(V3 const &player) { return V3(-player.y(), player.x(), player.z()); }

/// Distinct state values for each object id, so that reading a wrong record shows.
V3 globalPositionOf(int id) { return V3(id + 0.25, -id, 0.5 + id / 100.0); }
// Each component scales the id by a different factor, so no two ids share a vector. For example,
// id 2 gives a global velocity of (0.2, 3, -2/7) and a local position of (1, 1, 0.04).
V3 globalVelocityOf(int id) { return V3(id / 10.0, 1.0 + id, -id / 7.0); }
V3 localPositionOf(int id) { return V3(3.0 - id, 0.5 * id, id / 50.0); }
V3 localVelocityOf(int id) { return V3(id, -2.0 * id, 0.3 + id); }

/// The object id of the record an id should read; 0 stands in for none
/// only when `exists` is false.
struct Expected
{
  bool exists;
  int record;
};

// Id -1 reads the agent's own record. The ball, every opponent and every landmark up to GOAL2THEM
// always have a record, because the localiser builds eleven opponents whatever the team size.
// Teammate ids exist only up to the team size. Any other id expects the no-object answer.
Expected recordOf(int id, int me, int teammates)
{
  if (id == -1)
    return {true, me};
  if (id == Types::BALL)
    return {true, id};
  // Treats a teammate id as its uniform number. With 5 teammates, id 9 keeps `record` 9 but
  // `exists` is false.
  if (id >= Types::TEAMMATE1 && id <= Types::TEAMMATE11)
    return {id <= teammates, id};
  if (id >= Types::OPPONENT1 && id <= Types::GOAL2THEM)
    return {true, id};
  return {false, 0};
}

// The team size and the agent's uniform number. `me` must lie in 1 to `teammates`, or the
// ScriptedLocalizer constructor throws.
struct TeamCase
{
  int teammates;
  int me;
};

class RecordLookup : public ::testing::TestWithParam<TeamCase>
{
protected:
  // Gives every id that has a record its own global and local state. Ids without one are skipped,
  // since `record` throws for them. The local state is written after the global one, and
  // setGlobalState leaves the local estimate alone, so both scripted values stay.
  RecordLookup() : world(GetParam().me, GetParam().teammates), agent(makeAgent(GetParam().me))
  {
    scripted::ScriptedLocalizer &loc = world.localizer();
    for (int id = 0; id <= Types::GOAL2THEM; ++id)
    {
      if (!recordOf(id, GetParam().me, GetParam().teammates).exists)
        continue;
      loc.setGlobalState(id, globalPositionOf(id), globalVelocityOf(id));
      loc.setLocalState(id, localPositionOf(id), localVelocityOf(id));
    }
  }

  scripted::ScriptedWorld world;
  std::unique_ptr<KraspAgent> agent;
};

// Checks ids from -4 to 40. A missing object reads (9999, 9999, 9999) through both global queries
// and (9999, -9999, 9999) through the relative ones, which is that far point passed through the
// axis swap.
TEST_P(RecordLookup, EveryIdReadsTheRecordWithItsObjectIdOrGetsTheNoObjectAnswer)
{
  int const me = GetParam().me;
  int const teammates = GetParam().teammates;
  for (int id = -4; id <= 40; ++id)
  {
    SCOPED_TRACE("id " + std::to_string(id));
    Expected const e = recordOf(id, me, teammates);
    if (!e.exists)
    {
      EXPECT_EQ(V3(9999, 9999, 9999), agent->getGlobalPosition(id));
      EXPECT_EQ(V3(9999, -9999, 9999), agent->getRelativePosition(id));
      EXPECT_EQ(V3(9999, 9999, 9999), agent->getGlobalVelocity(id));
      EXPECT_EQ(V3(9999, -9999, 9999), agent->getRelativeVelocity(id));
      continue;
    }
    // For id 2, the local position is (1, 1, 0.04), so the expected relative position is (1, -1,
    // 0.04).
    V3 const lp = localPositionOf(e.record);
    V3 const lv = localVelocityOf(e.record);
    EXPECT_EQ(globalPositionOf(e.record), agent->getGlobalPosition(id));
    EXPECT_EQ(globalVelocityOf(e.record), agent->getGlobalVelocity(id));
    // Local (library) axes (a, b, c) are (b, -a, c) in player axes.
    EXPECT_EQ(V3(lp.y(), -lp.x(), lp.z()), agent->getRelativePosition(id));
    EXPECT_EQ(V3(lv.y(), -lv.x(), lv.z()), agent->getRelativeVelocity(id));
  }
  // The agent itself and its own uniform number read the same record.
  EXPECT_EQ(agent->getGlobalPosition(-1), agent->getGlobalPosition(agent->playerNumber));
}

// Gives each id flags that depend on its value: seen when the id is even, and valid when the id is
// a multiple of 3. Validity is set only on moving records, because setValid throws for landmarks.
TEST_P(RecordLookup, SearchesByIdFindTheRecordWithThatObjectId)
{
  int const teammates = GetParam().teammates;
  scripted::ScriptedLocalizer &loc = world.localizer();
  // Flags alternate with the object id, so that a wrong record shows.
  for (int id = 0; id <= Types::GOAL2THEM; ++id)
  {
    if (!recordOf(id, GetParam().me, teammates).exists)
      continue;
    loc.setVisible(id, id % 2 == 0);
    if (loc.record(id)->dynamic)
      loc.setValid(id, id % 3 == 0);
  }
  // The ball is made valid whatever its id, so a false isTeammateValid for the ball shows that the
  // query rejects non-player ids and does not simply read the flag.
  loc.setValid(Types::BALL, true);
  loc.setVisible(31, true);  // the centre point, a landmark without a name

  // getPlayers lists teammates before opponents, so this is teammate 1, as the last check
  // confirms.
  dovu::rf<dovu::PlayerInfo> const first = loc.getPlayers().front();
  for (int id = -4; id <= 40; ++id)
  {
    SCOPED_TRACE("id " + std::to_string(id));
    bool const player = id >= Types::TEAMMATE1 && id <= Types::OPPONENT11 &&
                        recordOf(id, GetParam().me, teammates).exists;
    bool const tracked = (id >= 0 && id <= Types::GOAL2THEM && recordOf(id, GetParam().me, teammates).exists) ||
                         id == 31;
    EXPECT_EQ(player && id % 3 == 0, agent->isTeammateValid(id));
    EXPECT_EQ(tracked && (id % 2 == 0 || id == 31), agent->isObjectSeen(id));
    dovu::rf<dovu::PlayerInfo> const found = agent->findPlayer(id);
    ASSERT_TRUE(found);
    // A non-player id, or a teammate missing from a short team (teammate 9 among 5), is answered
    // with the first player of the list rather than null.
    EXPECT_EQ(player ? id : first->id, static_cast<int>(found->id));
  }
  EXPECT_EQ(static_cast<int>(Types::TEAMMATE1), static_cast<int>(first->id));
}

// Covers an agent in the middle of a full team, at the end of a short team, and alone, with each
// case named after its team size.
INSTANTIATE_TEST_SUITE_P(TeamSizes, RecordLookup,
                         ::testing::Values(TeamCase{11, 7}, TeamCase{5, 4}, TeamCase{3, 3}, TeamCase{1, 1}),
                         [](::testing::TestParamInfo<TeamCase> const &info) {
                           return "Team" + std::to_string(info.param.teammates);
                         });

// ---- standing ------------------------------------------------------------------

struct StandingCase
{
  char const *name;
  int id;
  bool seen;
  double height;
  bool standing;
};

// The agent is teammate 2 of a team of 6, so teammates 7 to 11 have no record.
class Standing : public ::testing::TestWithParam<StandingCase>
{
protected:
  scripted::ScriptedWorld world{2, 6};
  std::unique_ptr<KraspAgent> agent = makeAgent(2);
};

TEST_P(Standing, UnseenObjectsStandAndSeenOnesBelowTheLimitLie)
{
  StandingCase const c = GetParam();
  // Writes height and visibility only for ids that have a record: not -1, not 41, and not the
  // missing teammates 7 to 11. Those ids must be answered as standing.
  if (c.id >= 0 && c.id <= Types::GOAL2THEM && !(c.id > 6 && c.id <= 11))
  {
    world.localizer().setGlobalState(c.id, V3(1, 1, c.height));
    world.localizer().setVisible(c.id, c.seen);
  }
  EXPECT_EQ(c.standing, agent->isStanding(c.id));
}

// A seen object lies when its height is below 0.23 m, and 0.23 itself counts as standing. A NaN
// height stands because every comparison with NaN is false. An unseen or missing object stands
// whatever its height, and the ball is judged by the same rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, Standing,
    ::testing::Values(StandingCase{"UnseenLow", Types::TEAMMATE3, false, 0.05, true},
                      StandingCase{"UnseenNotANumber", Types::OPPONENT1, false, nan, true},
                      StandingCase{"SeenAtTheLimit", Types::TEAMMATE3, true, 0.23, true},
                      StandingCase{"SeenJustBelow", Types::TEAMMATE3, true, 0.2299999, false},
                      StandingCase{"SeenLying", Types::OPPONENT11, true, 0.1, false},
                      StandingCase{"SeenUpright", Types::OPPONENT11, true, 0.5, true},
                      StandingCase{"SeenNotANumber", Types::OPPONENT2, true, nan, true},
                      StandingCase{"SeenBall", Types::BALL, true, 0.04, false},
                      StandingCase{"NoRecordInAShortTeam", Types::TEAMMATE9, true, 0.0, true},
                      StandingCase{"TheAgentItself", -1, true, 0.0, true},
                      StandingCase{"NoObject", 31 + 10, true, 0.0, true}),
    [](::testing::TestParamInfo<StandingCase> const &info) { return std::string(info.param.name); });

// ---- nearest to the ball --------------------------------------------------------

/// One player placed for a nearest-to-ball case: position in player axes
/// relative to the agent, estimate valid or not, seen or not, height.
struct Placed
{
  int id;
  V3 at;
  // Defaults to a valid, seen player at the scripted standing height of 0.35 m.
  bool valid = true;
  bool seen = true;
  double height = 0.35;
};

struct NearestCase
{
  char const *name;
  int teammates;
  V3 ball;  ///< player axes
  std::vector<Placed> players;
  // Expected ids; -1 for the opponent means that none was found.
  int nearestTeammate;
  int nearestOpponent;
};

// The agent's uniform number for the nearest-to-ball cases, so a team of 5 still includes it.
int const me = 4;

class NearestToBall : public ::testing::TestWithParam<NearestCase>
{
protected:
  // Only the ball's local estimate is written, converted from player axes. The agent's own record
  // is left as setPose made it. The case's players are placed after the defaults, so they override
  // them.
  NearestToBall() : world(me, GetParam().teammates), agent(makeAgent(me))
  {
    scripted::ScriptedLocalizer &loc = world.localizer();
    NearestCase const &c = GetParam();
    loc.setLocalState(Types::BALL, libraryAxes(c.ball));
    // Everybody else far behind, tracked and standing: 20 m and more from the ball.
    for (dovu::rf<dovu::PlayerInfo> const &p : loc.getPlayers())
    {
      int const id = p->id;
      if (id == me)
        continue;
      // Player id 9, for example, sits at (-29, 0, 0), which is 31 m behind the agent and away
      // from the ball at (2, 0, 0).
      put(Placed{id, V3(-20 - id, 0, 0)});
    }
    for (Placed const &p : c.players)
      put(p);
  }

  // Writes the position as the local estimate in library axes. The global estimate holds only the
  // height, which is what the standing test reads.
  void put(Placed const &p)
  {
    scripted::ScriptedLocalizer &loc = world.localizer();
    loc.setLocalState(p.id, libraryAxes(p.at));
    loc.setGlobalState(p.id, V3(0, 0, p.height));
    loc.setValid(p.id, p.valid);
    loc.setVisible(p.id, p.seen);
  }

  scripted::ScriptedWorld world;
  std::unique_ptr<KraspAgent> agent;
};

// From the cases: a teammate that is invalid, seen and lying is skipped unless it is at the ball
// (0.05 m from it counts, 0.5 m does not). Equal distances keep the earlier id. NaN distances
// never win. Opponents farther than 999 m are not reported.
TEST_P(NearestToBall, WalksTheIdsWithTheSkipRuleAndKeepsTheEarlierOfEqualDistances)
{
  EXPECT_EQ(GetParam().nearestTeammate, agent->getClosestTeammateToBall());
  EXPECT_EQ(GetParam().nearestOpponent, agent->getClosestOpponentToBall());
}

V3 const ball(2, 0, 0);  // the agent is 2 m from it
// An invalid, seen player at 0.2 m, below the 0.23 m standing limit.
Placed lying(int id, V3 at) { return Placed{id, at, false, true, 0.2}; }
Placed lyingUnseen(int id, V3 at) { return Placed{id, at, false, false, 0.2}; }
// 1498 m from the ball at (2, 0, 0), which is beyond the 999 m cut-off.
Placed farAway(int id) { return Placed{id, V3(1500, 0, 0)}; }

// Takes a plain function pointer, which the capture-free lambdas in the cases convert to.
std::vector<Placed> allOpponents(Placed (*make)(int))
{
  std::vector<Placed> r;
  for (int id = Types::OPPONENT1; id <= Types::OPPONENT11; ++id)
    r.push_back(make(id));
  return r;
}

// Entries of `b` are placed after those of `a`, so a player listed in both ends up where `b` puts
// it.
std::vector<Placed> plus(std::vector<Placed> a, std::vector<Placed> const &b)
{
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// In EqualOpponentsGiveTheLowerId, (2, 1, 0) and (2, -1, 0) are each 1 m from the ball, so
// opponent 5 beats opponent 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, NearestToBall,
    ::testing::Values(
        NearestCase{"NobodyNearerThanTheAgent", 11, ball, {}, me, Types::OPPONENT1},
        NearestCase{"OneTeammateNearer", 11, ball, {{9, V3(2.5, 0, 0)}}, 9, Types::OPPONENT1},
        // 1 m each, on either side of the ball: the lower id.
        NearestCase{"EqualTeammatesGiveTheLowerId", 11, ball, {{8, V3(3, 0, 0)}, {6, V3(1, 0, 0)}}, 6,
                    Types::OPPONENT1},
        NearestCase{"ATeammateAsNearAsTheAgentKeepsTheAgent", 11, ball, {{9, V3(4, 0, 0)}}, me,
                    Types::OPPONENT1},
        NearestCase{"LyingInvalidTeammateAwayFromTheBallIsSkipped", 11, ball, {lying(3, V3(2.5, 0, 0))}, me,
                    Types::OPPONENT1},
        NearestCase{"LyingInvalidTeammateAtTheBallCounts", 11, ball, {lying(3, V3(2.05, 0, 0))}, 3,
                    Types::OPPONENT1},
        NearestCase{"UnseenInvalidTeammateAlwaysCounts", 11, ball, {lyingUnseen(3, V3(2.5, 0, 0))}, 3,
                    Types::OPPONENT1},
        NearestCase{"LyingButValidTeammateCounts", 11, ball, {Placed{3, V3(2.5, 0, 0), true, true, 0.2}}, 3,
                    Types::OPPONENT1},
        NearestCase{"NotANumberIsNeverChosen", 11, ball,
                    {{2, V3(nan, 0, 0)}, {5, V3(2.6, 0, 0)}, lying(7, V3(nan, nan, nan))}, 5, Types::OPPONENT1},
        NearestCase{"BallNotANumberKeepsTheAgentAndFindsNoOpponent", 11, V3(nan, 0, 0), {}, me, -1},
        NearestCase{"NearestOpponent", 11, ball, {{Types::OPPONENT7, V3(1.8, 0.1, 0)}}, me, Types::OPPONENT7},
        NearestCase{"EqualOpponentsGiveTheLowerId", 11, ball,
                    {{Types::OPPONENT9, V3(2, 1, 0)}, {Types::OPPONENT5, V3(2, -1, 0)}}, me, Types::OPPONENT5},
        NearestCase{"EveryOpponentSkipped", 11, ball,
                    allOpponents([](int id) { return lying(id, V3(-3, 0, 0)); }), me, -1},
        NearestCase{"NoOpponentWithin999Metres", 11, ball, allOpponents(farAway), me, -1},
        // A short team: ids without a record are never nearest, and each
        // opponent id reads its own record (opponent 9 stands at list
        // entry 14, where the index id - 1 names opponent 3).
        NearestCase{"ShortTeamNearestTeammate", 5, ball, {{5, V3(2.3, 0, 0)}}, 5, Types::OPPONENT1},
        NearestCase{"ShortTeamNearestOpponent", 5, ball,
                    {{Types::OPPONENT9, V3(2.2, 0, 0)}, {Types::OPPONENT3, V3(1.5, 0, 0)}}, me, Types::OPPONENT9},
        NearestCase{"ShortTeamOpponentsAllSkipped", 5, ball,
                    plus(allOpponents([](int id) { return lying(id, V3(-3, 0, 0)); }), {{2, V3(2.2, 0, 0)}}), 2,
                    -1}),
    [](::testing::TestParamInfo<NearestCase> const &info) { return std::string(info.param.name); });

// ---- distributions of one record --------------------------------------------

class RecordFunctions : public ::testing::Test
{
protected:
  // cov(i, j) = 10i + j, plus 100 on the diagonal; for example, cov(1, 2) is 12 and cov(2, 2) is
  // 122. The matrix is not symmetric, so a block taken from the wrong corner or transposed shows.
  RecordFunctions()
  {
    mean << 1, 2, 3, 4, 5, 6;
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        cov(i, j) = 10 * i + j + (i == j ? 100 : 0);
  }

  // No agent is built here, because the functions under test take the record directly.
  scripted::ScriptedWorld world{1};
  Eigen::VectorXd mean = Eigen::VectorXd(6);
  Eigen::MatrixXd cov = Eigen::MatrixXd(6, 6);
};

// The local distribution is given -mean and 2 * cov, so a marginal drawn from the wrong estimate
// shows. The flag `true` zeroes the vertical velocity.
TEST_F(RecordFunctions, PositionMarginalsAndVelocitiesComeFromTheirOwnDistribution)
{
  scripted::ScriptedLocalizer &loc = world.localizer();
  loc.setGlobalDistribution(Types::OPPONENT2, mean, cov);
  loc.setLocalDistribution(Types::OPPONENT2, -mean, 2 * cov);
  dovu::rf<dovu::ObjectInfo> const r = loc.record(Types::OPPONENT2);

  // Not const, because the test changes its mean afterwards.
  dovu::rf<dovu::NormalDistribution> g = makeGlobalPositionDistribution(r);
  EXPECT_EQ(V3(1, 2, 3), V3(g->getMean()));
  EXPECT_EQ(Eigen::MatrixXd(cov.topLeftCorner(3, 3)), g->getCovariance());
  dovu::rf<dovu::NormalDistribution> const l = makeRelativePositionDistribution(r);
  EXPECT_EQ(V3(-1, -2, -3), V3(l->getMean()));
  EXPECT_EQ(Eigen::MatrixXd(2 * cov.topLeftCorner(3, 3)), l->getCovariance());

  EXPECT_EQ(V3(4, 5, 6), computeObjectGlobalVelocity(r, false));
  EXPECT_EQ(V3(4, 5, 0), computeObjectGlobalVelocity(r, true));
  EXPECT_EQ(V3(-4, -5, -6), computeObjectRelativeVelocity(r, false));
  EXPECT_EQ(V3(-4, -5, 0), computeObjectRelativeVelocity(r, true));
  // The marginal is a new distribution: changing it leaves the record alone.
  g->setMean(Eigen::VectorXd::Zero(3));
  EXPECT_EQ(mean, loc.record(Types::OPPONENT2)->globalState->getMean());
}

// Records are compared by pointer, so the copy must hold the same objects and not duplicates of
// them.
TEST_F(RecordFunctions, CopyOfThePlayerListHoldsTheSameRecordsInOrder)
{
  dovu::Localizer::PlayerList const copy = copyLocalizerPlayers();
  dovu::Localizer::PlayerList const &list = world.localizer().getPlayers();
  ASSERT_EQ(list.size(), copy.size());
  for (std::size_t i = 0; i < list.size(); ++i)
    EXPECT_EQ(list[i].get(), copy[i].get()) << i;
}

// ---- world model values and missing services --------------------------------

struct GameCase
{
  char const *side;
  char const *playMode;
  int expected;
};

// Gives gtest a readable form of the parameter in failure output.
void PrintTo(GameCase const &c, std::ostream *os) { *os << c.playMode << " on the " << c.side; }

class GameValues : public ::testing::TestWithParam<GameCase>
{
protected:
  scripted::ScriptedWorld world{1};
  std::unique_ptr<KraspAgent> agent = makeAgent(1);
};

// The play mode is read relative to the team's side: KickOff_Left is KICKOFF_US on the left but
// KICKOFF_THEM on the right.
TEST_P(GameValues, ComeFromTheWorldModelInTheTeamsOwnForm)
{
  // Seventeen significant digits survive setGame's text exactly as a double but not as a float,
  // which is why the time must differ from `now` while the game time matches exactly.
  double const now = 12.345678901234567;
  double const gameTime = 123.45678901234;
  world.setGame(now, gameTime, GetParam().playMode, GetParam().side);
  EXPECT_EQ(GetParam().expected, agent->getPlayMode());
  EXPECT_EQ(static_cast<float>(now), agent->getTime());
  EXPECT_NE(now, static_cast<double>(agent->getTime()));  // single precision
  EXPECT_EQ(gameTime, agent->getGameTime());
}

INSTANTIATE_TEST_SUITE_P(Modes, GameValues,
                         ::testing::Values(GameCase{"left", "KickOff_Left", Types::KICKOFF_US},
                                           GameCase{"right", "KickOff_Left", Types::KICKOFF_THEM},
                                           GameCase{"left", "PlayOn", Types::PLAY_ON},
                                           GameCase{"right", "corner_kick_right", Types::CORNER_KICK_US},
                                           GameCase{"left", "BeforeKickOff", Types::BEFORE_KICKOFF}),
                         testsupport::PrintedName());

// The field sizes come from the project's configuration.
TEST(WorldModelValues, FieldAndScore)
{
  scripted::ScriptedWorld world(1);
  std::unique_ptr<KraspAgent> agent = makeAgent(1);
  EXPECT_EQ(30.0, agent->getFieldLength());
  EXPECT_EQ(20.0, agent->getFieldWidth());
  EXPECT_EQ(2.1, agent->getGoalWidth());
  EXPECT_EQ(0.8, agent->getGoalHeight());
  EXPECT_EQ(1.8, agent->getPenaltyXLength());
  EXPECT_EQ(3.9, agent->getPenaltyYLength());
  // As the left team, one Goal_Left and two Goal_Right give a score of 1 to 2. Each message
  // carries a rising clock time, and PlayOn separates the goals.
  world.setGame(1.0, 10.0, "Goal_Left");
  world.setGame(1.02, 11.0, "PlayOn");
  world.setGame(1.04, 12.0, "Goal_Right");
  world.setGame(1.06, 13.0, "PlayOn");
  world.setGame(1.08, 14.0, "Goal_Right");
  EXPECT_EQ(1, agent->getGoalsUs());
  EXPECT_EQ(2, agent->getGoalsThem());
}

TEST(MissingServices, QueriesThrowTheSingletonError)
{
  scripted::ScriptedWorld world(1);
  std::unique_ptr<KraspAgent> agent = makeAgent(1);
  std::string const tail = "> must be initialized before use. Call initialize first.";
  // Removes the localiser while the agent still exists, so each of the queries below must fail
  // with the service's not-initialised error.
  dovu::Singleton<dovu::Localizer>::destroy();
  // The ids cover records that exist and ones that don't, so the missing-service error has to come
  // before any lookup result.
  std::vector<std::function<void()>> const localizerQueries = {
    [&] { agent->getGlobalPosition(0); },     [&] { agent->getRelativePosition(31 + 9); },
    [&] { agent->getGlobalVelocity(-1); },    [&] { agent->getRelativeVelocity(5); },
    [&] { agent->isTeammateValid(3); },       [&] { agent->isObjectSeen(0); },
    [&] { agent->isStanding(0); },            [&] { agent->findPlayer(1); },
    [&] { agent->getClosestTeammateToBall(); }, [&] { agent->getClosestOpponentToBall(); },
    [] { copyLocalizerPlayers(); }};
  for (std::size_t i = 0; i < localizerQueries.size(); ++i)
  {
    std::string const error = testsupport::errorText(localizerQueries[i]);
    // The error must start with the singleton prefix. The index identifies which query failed.
    EXPECT_EQ(0u, error.find("A Singleton<")) << i << ": " << error;
    EXPECT_NE(std::string::npos, error.find("9LocalizerE" + tail)) << i << ": " << error;
  }
  // The world-model queries depend on their own service, which is removed separately.
  dovu::Singleton<dovu::WorldModel>::destroy();
  std::string const error = testsupport::errorText([&] { agent->getGameTime(); });
  EXPECT_NE(std::string::npos, error.find("10WorldModelE" + tail)) << error;
}

}  // namespace
