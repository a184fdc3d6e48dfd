// Ball prediction: the resting point of a flown ball and the sampled path
// the goalkeeper questions, with the flight model's bounces and bounds.

#include "recognition/ScriptedWorld.h"

#include "model/Types.h"
#include "recognition/BallTrajectory.h"
#include "recognition/Recognition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <limits>

namespace {

using V3 = Eigen::Vector3d;

double const nan = std::numeric_limits<double>::quiet_NaN();
/// timeToPoint's answer for a point off the path (9999 steps of 0.02 s).
double const offPath = 199.98000000000002;

bool allFinite(std::vector<V3> const &points)
{
  for (V3 const &p : points)
    if (!p.allFinite())
      return false;
  return true;
}

/// A downward speed at which the step's drag balances gravity exactly in
/// double arithmetic: the step leaves the vertical speed unchanged.
double balancedFallSpeed()
{
  double below = -9.81 / 0.39;
  double above = below;
  for (int i = 0; i < 1000; ++i)
  {
    for (double v : {below, above})
      if (v - (0.39 * v + 9.81) * 0.02 == v)
        return v;
    below = std::nextafter(below, -100.0);
    above = std::nextafter(above, 0.0);
  }
  return nan;
}

// ---- the path ----------------------------------------------------------------

struct PathCase
{
  char const *name;
  V3 start;
  V3 velocity;
  std::size_t points;
  V3 last;
  double tolerance;
};

void PrintTo(PathCase const &c, std::ostream *os) { *os << c.name; }

class BallPath : public ::testing::TestWithParam<PathCase>
{
};

TEST_P(BallPath, HasTheExpectedLengthAndEnd)
{
  PathCase const c = GetParam();
  BallTrajectory t;
  t.simulate(c.start, c.velocity);
  ASSERT_EQ(c.points, t.pathPoints.size());
  EXPECT_EQ(static_cast<int>(c.points), t.stepCount);
  EXPECT_EQ(c.start, t.pathPoints.front());
  EXPECT_LE((t.getLastPoint() - c.last).norm(), c.tolerance) << t.getLastPoint().transpose();
}

INSTANTIATE_TEST_SUITE_P(
    Table, BallPath,
    ::testing::Values(
        PathCase{"AtRest", V3(0, 0, 0.04), V3(0, 0, 0), 2, V3(0, 0, 0.041), 0},
        PathCase{"InsideTheDeadBands", V3(0, 0, 0.04), V3(0.04, 0.09, 0), 2, V3(0, 0, 0.041), 0},
        PathCase{"RollingOneMetrePerSecond", V3(0, 0, 0.04), V3(1, 0, 0), 141, V3(0.859, 0, 0.041), 0.0005},
        // The stepped roll falls short of v / 1.1: from 5 m/s on, the path
        // never comes within 0.05 of its resting point and stops at the bound.
        PathCase{"JustSlowEnoughToSettle", V3(0, 0, 0.04), V3(4.99, 0, 0), 483, V3(4.486, 0, 0.041), 0.001},
        PathCase{"TooFastToSettle", V3(0, 0, 0.04), V3(6, 0, 0), 1001, V3(6 / 1.1 - 0.06, 0, 0.041), 0.001},
        PathCase{"SidewaysExactlyTheBand", V3(1, 1, 0.04), V3(0, 0.1, 0), 2, V3(1, 1, 0.041), 0}),
    [](::testing::TestParamInfo<PathCase> const &i) { return std::string(i.param.name); });

TEST(BallPathDeadBand, SidewaysSpeedIsPulledTowardZero)
{
  // Beyond the band the speed loses 0.1: -0.32 rolls as -0.22.
  BallTrajectory t;
  t.simulate(V3(1, 1, 0.04), V3(0, -0.32, 0));
  double const v1 = -0.22 - 1.1 * -0.22 * 0.02;
  EXPECT_NEAR((-0.22 + v1) / 2 * 0.02 + 1, t.pathPoints[1].y(), 1e-15);
  EXPECT_NEAR(1 - 0.2, t.getLastPoint().y(), 0.05);
}

TEST(BallPathDeadBand, AVerticalSpeedOfExactlyTheBandIsKept)
{
  BallTrajectory kept;
  kept.simulate(V3(0, 0, 1), V3(0, 0, 0.05));
  BallTrajectory dropped;
  dropped.simulate(V3(0, 0, 1), V3(0, 0, 0.0499));
  // With 0.05 kept the ball first rises; in the band it falls from rest.
  double const vz1 = 0.05 - (0.39 * 0.05 + 9.81) * 0.02;
  EXPECT_DOUBLE_EQ((0.05 + vz1) / 2 * 0.02 + 1, kept.pathPoints[1].z());
  EXPECT_DOUBLE_EQ(1 - 9.81 * 0.02 * 0.02 / 2, dropped.pathPoints[1].z());
}

TEST(BallPathFlight, ADroppedBallBouncesLowerEachTimeAndSettles)
{
  BallTrajectory t;
  t.simulate(V3(0, 0, 1), V3(1, 0, 0));
  ASSERT_LT(t.pathPoints.size(), 1001u);
  ASSERT_TRUE(allFinite(t.pathPoints));
  // Peaks between ground contacts fall; the first lies below 0.7^2 of the
  // drop (restitution 0.7 on the speed, drag on top).
  std::vector<double> peaks;
  for (std::size_t i = 1; i + 1 < t.pathPoints.size(); ++i)
  {
    double const z = t.pathPoints[i].z();
    if (z > t.pathPoints[i - 1].z() && z >= t.pathPoints[i + 1].z())
      peaks.push_back(z);
  }
  ASSERT_GE(peaks.size(), 3u);
  EXPECT_LT(peaks[0] - 0.041, 0.49 * (1 - 0.041));
  EXPECT_GT(peaks[0] - 0.041, 0.4 * (1 - 0.041));
  for (std::size_t i = 1; i < peaks.size(); ++i)
    EXPECT_LT(peaks[i], peaks[i - 1]) << i;
  // It ends rolling, forward only.
  EXPECT_EQ(0.041, t.getLastPoint().z());
  for (std::size_t i = 1; i < t.pathPoints.size(); ++i)
    EXPECT_GE(t.pathPoints[i].x(), t.pathPoints[i - 1].x()) << i;
}

TEST(BallPathFlight, AFallAtTheSpeedWhereDragBalancesGravityStillBounces)
{
  double const vz = balancedFallSpeed();
  ASSERT_TRUE(std::isfinite(vz));
  for (double speed : {vz, std::nextafter(vz, 0.0), std::nextafter(vz, -100.0)})
  {
    BallTrajectory t;
    t.simulate(V3(0, 0, 0.3), V3(1, 0, speed));
    ASSERT_TRUE(allFinite(t.pathPoints)) << speed;
    // The ball meets the ground within the first step (0.3 at 25 m/s takes
    // 0.0119 s) and leaves it upward at 0.7 of its speed.
    V3 const p1 = t.pathPoints[1];
    double const contact = (0.3 - 0.041) / -speed;
    double const up = 0.7 * -speed;
    EXPECT_NEAR(0.041 + up * (0.02 - contact) - 9.81 * 0.5 * std::pow(0.02 - contact, 2), p1.z(), 0.003) << speed;
    EXPECT_GT(t.pathPoints.size(), 100u);
    EXPECT_EQ(0.041, t.getLastPoint().z());
  }
}

TEST(BallPathFlight, ANonFiniteStartEndsAtTheBound)
{
  for (V3 const &p : {V3(nan, 0, 0.5), V3(0, 0, std::numeric_limits<double>::infinity())})
  {
    BallTrajectory t;
    t.simulate(p, V3(1, 0, 0));
    EXPECT_EQ(1001u, t.pathPoints.size());
  }
  BallTrajectory t;
  t.simulate(V3(0, 0, 0.5), V3(nan, 0, 0));
  EXPECT_EQ(1001u, t.pathPoints.size());
}

TEST(BallPathFlight, ASecondSimulationReplacesThePath)
{
  BallTrajectory t;
  EXPECT_EQ(3000u, t.pathPoints.capacity());
  EXPECT_TRUE(t.pathPoints.empty());
  t.simulate(V3(0, 0, 0.04), V3(6, 0, 0));
  t.simulate(V3(2, 3, 0.04), V3(0, 0, 0));
  ASSERT_EQ(2u, t.pathPoints.size());
  EXPECT_EQ(V3(2, 3, 0.04), t.pathPoints[0]);
  EXPECT_EQ(3000u, t.pathPoints.capacity());
}

// ---- questions on the path -----------------------------------------------------

struct PathQuestion
{
  char const *name;
  V3 q;
  V3 projection;
  double time;
};

void PrintTo(PathQuestion const &c, std::ostream *os) { *os << c.name; }

class RollingPath : public ::testing::TestWithParam<PathQuestion>
{
protected:
  void SetUp() override { path.simulate(V3(0, 0, 0.04), V3(1, 0, 0)); }
  BallTrajectory path;
};

TEST_P(RollingPath, ProjectsAndTimesAPoint)
{
  PathQuestion const c = GetParam();
  EXPECT_LT((path.projectOnPath(c.q) - c.projection).norm(), 1e-12) << path.projectOnPath(c.q).transpose();
  EXPECT_EQ(c.time, path.timeToPoint(c.q));
}

INSTANTIATE_TEST_SUITE_P(
    Table, RollingPath,
    ::testing::Values(PathQuestion{"Beside", V3(0.5, 0.3, 0), V3(0.5, 0, 0), 37 * 0.02},
                      PathQuestion{"BeforeTheStart", V3(-1, 0, 0), V3(0, 0, 0.04), offPath},
                      PathQuestion{"AtTheStart", V3(0, 1, 0), V3(0, 0, 0.04), offPath}),
    [](::testing::TestParamInfo<PathQuestion> const &i) { return std::string(i.param.name); });

TEST(RollingPathEnd, TheLastPointIsTheProjectionBeyondTheEnd)
{
  BallTrajectory t;
  t.simulate(V3(0, 0, 0.04), V3(1, 0, 0));
  EXPECT_EQ(t.pathPoints.back(), t.projectOnPath(V3(2, 0, 0)));
  EXPECT_EQ(t.pathPoints.back(), t.getLastPoint());
  EXPECT_EQ(offPath, t.timeToPoint(V3(2, 0, 0)));
  EXPECT_NEAR(0.74, t.timeToPoint(V3(0.5, 0.3, 0)), 1e-15);
}

TEST(PathWithoutExtent, AnswersItsStartAndNoTime)
{
  BallTrajectory t;
  t.simulate(V3(1, -2, 0.04), V3(0, 0, 0));
  for (V3 const &q : {V3(0, 0, 0), V3(1, -2, 0), V3(5, 5, 0)})
  {
    EXPECT_EQ(V3(1, -2, 0.04), t.projectOnPath(q));
    EXPECT_EQ(offPath, t.timeToPoint(q));
  }
  EXPECT_EQ(offPath, BallTrajectory::notOnPath);
}

// ---- the resting point -------------------------------------------------------------

struct StopCase
{
  char const *name;
  V3 position;
  V3 velocity;
  V3 stop;
  double tolerance;
};

void PrintTo(StopCase const &c, std::ostream *os) { *os << c.name; }

class BallStop : public ::testing::TestWithParam<StopCase>
{
protected:
  scripted::ScriptedWorld world{4};
  Recognition agent{"KRASP", "", "localhost", 3100, 4};
};

TEST_P(BallStop, IsWhereTheFlownBallRollsOut)
{
  StopCase const c = GetParam();
  world.localizer().place(dovu::Types::BALL, c.position, c.velocity);
  V3 const stop = agent.predictBallStop();
  EXPECT_LE((stop - c.stop).norm(), c.tolerance) << stop.transpose();
  EXPECT_EQ(0.041, stop.z());
}

INSTANTIATE_TEST_SUITE_P(
    Table, BallStop,
    ::testing::Values(
        // Below the model's radius the ball is never flown.
        StopCase{"OnTheGround", V3(0, 0, 0.04), V3(1, 0, 0), V3(1 / 1.1, 0, 0.041), 1e-15},
        StopCase{"AtRestOnTheGround", V3(3, -2, 0.04), V3(0, 0, 0), V3(3, -2, 0.041), 0},
        StopCase{"NoDeadBand", V3(0, 0, 0.04), V3(0.01, -0.02, 0), V3(0.01 / 1.1, -0.02 / 1.1, 0.041), 1e-15},
        // A little above it: three small bounces, each keeping 0.77, 0.77 * 1.03, ... of the speed.
        StopCase{"JustAboveTheGround", V3(0, 0, 0.042), V3(1, 0, 0), V3(0.487, 0, 0.041), 0.0005},
        StopCase{"Lobbed", V3(1, 2, 0.3), V3(2, 0.5, 1), V3(2.831, 2.458, 0.041), 0.0005}),
    [](::testing::TestParamInfo<StopCase> const &i) { return std::string(i.param.name); });

TEST_F(BallStop, ANonFiniteBallDoesNotHang)
{
  for (V3 const &p : {V3(0, 0, nan), V3(0, 0, std::numeric_limits<double>::infinity())})
  {
    world.localizer().place(dovu::Types::BALL, p, V3(1, 0, 0));
    agent.predictBallStop(); // returns: the flight is bounded
  }
  world.localizer().place(dovu::Types::BALL, V3(0, 0, 0.5), V3(nan, 0, 0));
  EXPECT_TRUE(std::isnan(agent.predictBallStop().x()));
}

TEST_F(BallStop, AFallAtTheBalancedSpeedGivesAFiniteStop)
{
  double const vz = balancedFallSpeed();
  ASSERT_TRUE(std::isfinite(vz));
  world.localizer().place(dovu::Types::BALL, V3(0, 0, 0.3), V3(1, 0, vz));
  V3 const stop = agent.predictBallStop();
  ASSERT_TRUE(stop.allFinite()) << stop.transpose();
  // It leaves the ground upward at 0.7 of its speed and flies forward.
  EXPECT_GT(stop.x(), 0.5);
  EXPECT_LT(stop.x(), 3);
}

} // namespace
