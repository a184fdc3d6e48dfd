// Construction, queries, measurement hooks and the beam.
#include <gtest/gtest.h>

#include <stdexcept>

#include <Eigen/Geometry>

#include "LocalizerWorld.h"
#include "localisation/FrameMath.h"
#include "support/ErrorText.h"

using namespace dovu;
using namespace loctest;

TEST(KalmanLocalizerConstruction, ElevenPlayersFillEveryObjectId)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // Every id from 0 to 31 maps to an object that carries that same id.
  for (int id = 0; id < 32; ++id)
  {
    ASSERT_TRUE(loc.getObject(static_cast<Types::Object>(id))) << id;
    EXPECT_EQ(loc.getObject(static_cast<Types::Object>(id))->id, id);
  }
  ASSERT_EQ(loc.getPlayers().size(), 22u);
  for (int id = 1; id <= 22; ++id)
    EXPECT_EQ(loc.getPlayers()[id - 1]->id, id);
  // The object list holds the ball first, then the 22 players, then the 9 landmarks.
  EXPECT_EQ(loc.getObjects().size(), 1u + 22u + 9u);
  EXPECT_EQ(loc.getObjects()[0].get(), loc.getBall().get());
  EXPECT_EQ(loc.getBall()->radius, 0.042);
  EXPECT_EQ(loc.getPlayers()[4]->radius, 0.2);
  EXPECT_EQ(loc.getLandmarks()[0]->radius, 0.045);
}

TEST(KalmanLocalizerConstruction, NinePlayers)
{
  World world(3, 9);
  ProbeLocalizer &loc = world.makeLocalizer();
  // With 9 team mates the player list holds 20 entries: team mates first, then the 11 opponents
  // from index 9.
  ASSERT_EQ(loc.getPlayers().size(), 20u);
  ASSERT_EQ(loc.getTeamMates().size(), 9u);
  ASSERT_EQ(loc.getOpponents().size(), 11u);
  for (unsigned k = 1; k <= 11; ++k)
    EXPECT_EQ(loc.getPlayers()[8 + k].get(), loc.getOpponents()[k - 1].get());
  // Team mate ids past the team size have no record.
  EXPECT_FALSE(loc.getObject(Types::TEAMMATE10));
  EXPECT_FALSE(loc.getObject(Types::TEAMMATE11));
  EXPECT_EQ(loc.getMe()->unum, 3u);
  EXPECT_TRUE(loc.getMe()->isMe);
  // The own record is the team mate whose number is the agent's unum.
  EXPECT_EQ(loc.getMe().get(), loc.getObject(Types::TEAMMATE3).get());
}

TEST(KalmanLocalizerConstruction, LookupsOutsideTheListsFindNothing)
{
  World world(2, 9);
  ProbeLocalizer &loc = world.makeLocalizer();
  // Ids out of range, including the NOBJECTS count itself, return a null reference instead of
  // failing.
  EXPECT_FALSE(loc.getObject(Types::NOBJECTS));
  EXPECT_FALSE(loc.getObject(static_cast<Types::Object>(-1)));
  EXPECT_FALSE(loc.getObject(static_cast<Types::Object>(1000)));
  EXPECT_FALSE(loc.getTeamMate(0));
  EXPECT_FALSE(loc.getTeamMate(10));
  EXPECT_FALSE(loc.getOpponent(0));
  EXPECT_FALSE(loc.getOpponent(12));
  ASSERT_TRUE(loc.getTeamMate(9));
  EXPECT_EQ(loc.getTeamMate(9)->id, Types::TEAMMATE9);
  ASSERT_TRUE(loc.getOpponent(11));
  EXPECT_EQ(loc.getOpponent(11)->id, Types::OPPONENT11);
}

TEST(KalmanLocalizerConstruction, OwnNumberWithoutARecordIsRejected)
{
  struct Case
  {
    int unum, players;
  } const cases[] = {{12, 11}, {0, 11}, {10, 9}, {-1, 11}};
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.unum);
    World world(c.unum, c.players);
    std::string const error = testsupport::errorText([] { ProbeLocalizer loc; });
    EXPECT_NE(error.find("(KalmanLocalizer::KalmanLocalizer) Invalid own unum: " + std::to_string(c.unum)),
              std::string::npos)
        << error;
  }
}

TEST(KalmanLocalizerConstruction, InitialTransformsFaceTheOpponentsGoal)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Matrix4d G = loc.getGlobalTransform();
  // The initial transform maps the torso's forward y axis to field +x and its x axis to field -y.
  EXPECT_TRUE(framemath::applyPoint(G, vec(0, 1, 0)).isApprox(vec(1, 0, 0)));
  EXPECT_TRUE(framemath::applyPoint(G, vec(1, 0, 0)).isApprox(vec(0, -1, 0)));
  EXPECT_TRUE(loc.getLocalTransform().isIdentity(0.0));
  EXPECT_TRUE(loc.d_positionTransform.isIdentity(0.0));
  EXPECT_EQ(loc.d_orientation, G);
}

TEST(KalmanLocalizerConstruction, LandmarksSitAtTheirFieldPlaces)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  struct Case
  {
    int id;
    double x, y, z;
  } const cases[] = {
    {Types::FLAG1US, -15, 10, 0},     {Types::FLAG2US, -15, -10, 0},  {Types::FLAG1THEM, 15, 10, 0},
    {Types::FLAG2THEM, 15, -10, 0},   {Types::GOAL1US, -15, 1.05, 0.8}, {Types::GOAL2US, -15, -1.05, 0.8},
    {Types::GOAL1THEM, 15, 1.05, 0.8}, {Types::GOAL2THEM, 15, -1.05, 0.8}, {31, 0, 0, 0},
  };
  ASSERT_EQ(loc.getLandmarks().size(), 9u);
  for (unsigned i = 0; i < 9; ++i)
  {
    Case const &c = cases[i];
    SCOPED_TRACE(c.id);
    rf<ObjectInfo> l = loc.getLandmarks()[i];
    EXPECT_EQ(l->id, c.id);
    EXPECT_TRUE(l->globalState->getMean().isApprox(state(c.x, c.y, c.z, 0, 0, 0)));
    EXPECT_TRUE(l->globalState->getCovariance().isIdentity(0.0));
  }
  EXPECT_TRUE(loc.getBall()->globalState->getMean().isZero(0.0));
  // The own record starts with a zero covariance, while the ball starts at the origin.
  EXPECT_TRUE(loc.getMe()->globalState->getCovariance().isZero(0.0));
}

TEST(KalmanLocalizerConstruction, PairListsAlongTheFieldAxes)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  auto pos = [](rf<ObjectInfo> const &o) { return positionOf(o->globalState); };
  ASSERT_EQ(loc.d_yAxisPairs.size(), 4u);
  ASSERT_EQ(loc.d_xAxisPairs.size(), 4u);
  ASSERT_EQ(loc.d_xAxisCrossPairs.size(), 8u);
  // In every y-axis pair, the second landmark lies at the same x as the first and at a larger y.
  for (auto const &p : loc.d_yAxisPairs)
  {
    Eigen::Vector3d d = pos(p.second) - pos(p.first);
    EXPECT_GT(d.y(), 0.0);
    EXPECT_NEAR(d.x(), 0.0, 1e-12);
  }
  for (auto const &p : loc.d_xAxisPairs)
  {
    Eigen::Vector3d d = pos(p.second) - pos(p.first);
    EXPECT_GT(d.x(), 0.0);
    EXPECT_NEAR(d.y(), 0.0, 1e-12);
  }
  for (auto const &c : loc.d_xAxisCrossPairs)
  {
    // The cross product of the two pair directions in each x-axis cross pair must point along
    // field +x.
    Eigen::Vector3d u = (pos(c.first.second) - pos(c.first.first)).cross(pos(c.second.second) - pos(c.second.first));
    EXPECT_GT(u.x(), 0.0);
    EXPECT_NEAR(u.normalized().x(), 1.0, 1e-12);
  }
}

TEST(KalmanLocalizerQueries, GoalsInTheFieldFrame)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  EXPECT_EQ(loc.getTheirGoalGlobal(), vec(15, 0, 0));
  EXPECT_EQ(loc.getOurGoalGlobal(), vec(-15, 0, 0));
}

TEST(KalmanLocalizerQueries, GoalsInTheLocalFrameAfterTheFrameStep)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  // Before any frame step every local state is zero: no direction.
  EXPECT_TRUE(loc.getForwardDirectionLocal().allFinite());
  EXPECT_TRUE(loc.getGoalLineDirectionLocal().allFinite());

  loc.updateFrames();
  // After one frame step with the constructor transform, the far goal is straight ahead along
  // local +y.
  EXPECT_TRUE(loc.getTheirGoalLocal().isApprox(vec(0, 15, 0)));
  EXPECT_TRUE(loc.getOurGoalLocal().isApprox(vec(0, -15, 0)));
  EXPECT_TRUE(loc.getForwardDirectionLocal().isApprox(vec(0, 1, 0)));
  // From the own second post (at field -y, the agent's right) to the first.
  EXPECT_TRUE(loc.getGoalLineDirectionLocal().isApprox(vec(-1, 0, 0)));
}

TEST(KalmanLocalizerMeasurement, NullMeasurementChangesNothing)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<DynamicObjectInfo> ball = loc.getBall();
  rf<Distribution> measurement = new NormalDistribution(6);
  struct Case
  {
    rf<DynamicObjectInfo> object;
    rf<Distribution> measurement;
  } const cases[] = {{rf<DynamicObjectInfo>(), measurement}, {ball, rf<Distribution>()}};
  for (Case const &c : cases)
  {
    testing::internal::CaptureStdout();
    loc.addGlobalMeasurement(c.object, c.measurement);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "(KalmanLocalizer::addGlobalMeasurement) Null measurement\n");
    EXPECT_FALSE(ball->positionValid);
  }
}

TEST(KalmanLocalizerMeasurement, FusesIntoTheEstimate)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<DynamicObjectInfo> ball = loc.getBall();
  ball->globalState->init(state(0, 0, 0, 0, 0, 0), Matrix6d::Identity());
  rf<NormalDistribution> m = new NormalDistribution(6);
  m->init(state(2, 4, 0, 0, 0, 0), Matrix6d::Identity());
  loc.addGlobalMeasurement(ball, m);
  EXPECT_TRUE(ball->positionValid);
  // Two unit-covariance Gaussians fuse to their mean: (0 + 2)/2 = 1 and (0 + 4)/2 = 2.
  EXPECT_TRUE(positionOf(ball->globalState).isApprox(vec(1, 2, 0)));
}

TEST(KalmanLocalizerMeasurement, NonFiniteMeasurementIsRejected)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  rf<DynamicObjectInfo> ball = loc.getBall();
  ball->globalState->init(state(1, 1, 0, 0, 0, 0), Matrix6d::Identity());
  rf<NormalDistribution> m = new NormalDistribution(6);
  m->init(state(NAN, 4, 0, 0, 0, 0), Matrix6d::Identity());
  testing::internal::CaptureStderr();
  loc.addGlobalMeasurement(ball, m);
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(ball->positionValid);
  // A measurement with a NaN is dropped before fusion, so the mean stays exact and positionValid
  // stays false.
  EXPECT_EQ(ball->globalState->getMean(), Eigen::VectorXd(state(1, 1, 0, 0, 0, 0)));
}

TEST(KalmanLocalizerBeam, ResetsPoseAndBall)
{
  World world(1);
  ProbeLocalizer &loc = world.makeLocalizer();
  Eigen::Matrix4d initial = loc.d_orientation;
  loc.getBall()->globalState->init(state(3, 3, 0, 1, 1, 0), 5 * Matrix6d::Identity());

  // A beam to (-3, 2) with angle 0 keeps the constructor orientation and sets the self mean at
  // height 0.35 with unit covariance.
  loc.onBeam(new BeamEvent(-3, 2, 0));
  EXPECT_TRUE(loc.d_orientation.isApprox(initial, 1e-12));
  EXPECT_TRUE(loc.getMe()->globalState->getMean().isApprox(state(-3, 2, 0.35, 0, 0, 0)));
  EXPECT_TRUE(loc.getMe()->globalState->getCovariance().isIdentity(0.0));
  // The beam also resets the ball to the origin with unit covariance, whatever it held before.
  EXPECT_TRUE(loc.getBall()->globalState->getMean().isZero(0.0));
  EXPECT_TRUE(loc.getBall()->globalState->getCovariance().isIdentity(0.0));

  // Facing 90 degrees: the torso's forward axis is the field's +y.
  loc.onBeam(new BeamEvent(0, 0, 90));
  // Here the third beam argument is in degrees: at 90 the torso's forward axis maps to field +y.
  EXPECT_TRUE(framemath::applyPoint(loc.d_orientation, vec(0, 1, 0)).isApprox(vec(0, 1, 0)));
  EXPECT_NEAR(loc.d_orientation(3, 3), 1.0, 0.0);
}

TEST(KalmanLocalizerBeam, ConnectedToTheServerLinkUntilDestroyed)
{
  World world(1);
  sigc::signal<void, rf<BeamEvent>> &beam = Singleton<AgentSocketComm>::getInstance().getBeamSignal();
  {
    ProbeLocalizer loc;
    loc.init();
    // Calling init again must not add a second connection to the beam signal.
    loc.init(); // a second init does not connect twice
    EXPECT_EQ(beam.size(), 1u);
    beam.emit(new BeamEvent(4, -1, 0));
    EXPECT_TRUE(positionOf(loc.getMe()->globalState).isApprox(vec(4, -1, 0.35)));
  }
  // Destroying the localiser removes its slot, so the next emit reaches no one.
  EXPECT_TRUE(beam.empty());
  beam.emit(new BeamEvent(1, 1, 0)); // nobody left to call
}
