#include <cmath>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "agent/PlayerGeometry.h"
#include "localisation/Localizer.h"
#include "model/Geometry.h"
#include "runtime/Singleton.h"

namespace {

const double pi = 3.141592653589793;
const double deg = 0.017453292519943295;

using V = Eigen::Vector3d;

void expectNear(const V &actual, const V &expected, double tol)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], tol) << "component " << i;
}

// ---------------------------------------------------------------- axes and polar forms

TEST(PlayerAxes, LibraryVectorBecomesForwardLeftUp)
{
  expectNear(toTeamAxes(V(1, 2, 3)), V(2, -1, 3), 0);
}

TEST(PlayerAxes, PolarFormsInPlayerAxes)
{
  expectNear(fromPolar(V(1, pi / 2, 0)), V(0, 1, 0), 1e-15);
  expectNear(toPolar(V(0, 1, 0)), V(1, pi / 2, 0), 1e-15);
  EXPECT_EQ(toPolar(V(-1, 0, 0))[1], -pi); // straight behind is -pi, not +pi
  // General point: the closed form (r cos e cos b, r cos e sin b, r sin e).
  const V p(2.0, 0.7, -0.3);
  expectNear(fromPolar(p), V(2 * std::cos(-0.3) * std::cos(0.7), 2 * std::cos(-0.3) * std::sin(0.7), 2 * std::sin(-0.3)),
             1e-14);
  expectNear(toPolar(fromPolar(p)), p, 1e-14);
  EXPECT_NEAR(toPolar(V(1, 1, 0))[1], std::atan2(1, 1), 1e-15);
}

// ---------------------------------------------------------------- points through the localiser

class FakeLocalizer : public dovu::Localizer
{
public:
  Transform local = Transform::Identity();
  Transform global = Transform::Identity();
  void init() override {}
  void update() override {}
  Transform getLocalTransform() const override { return local; }
  Transform getGlobalTransform() const override { return global; }
  Eigen::Vector3d getForwardDirectionLocal() const override { return V::Zero(); }
  Eigen::Vector3d getGoalLineDirectionLocal() const override { return V::Zero(); }
  Eigen::Vector3d getTheirGoalLocal() const override { return V::Zero(); }
  Eigen::Vector3d getOurGoalLocal() const override { return V::Zero(); }
  Eigen::Vector3d getTheirGoalGlobal() const override { return V::Zero(); }
  Eigen::Vector3d getOurGoalGlobal() const override { return V::Zero(); }
};

class LocalizerFrames : public ::testing::Test
{
protected:
  FakeLocalizer *fake = nullptr;
  void SetUp() override
  {
    auto l = std::make_unique<FakeLocalizer>();
    fake = l.get();
    dovu::Singleton<dovu::Localizer>::install(std::move(l));
  }
  void TearDown() override { dovu::Singleton<dovu::Localizer>::destroy(); }
};

TEST_F(LocalizerFrames, IdentityFramesOnlySwapAxes)
{
  expectNear(globalToRelative(V(1, 2, 0)), V(2, -1, 0), 0);
  expectNear(relativeToGlobal(V(2, -1, 0)), V(1, 2, 0), 0);
}

TEST_F(LocalizerFrames, TurnedAndDisplacedAgent)
{
  // The agent stands at field (3, 1, 0.5), its torso's forward (library +y)
  // pointing along field +x; the local frame is the levelled torso frame.
  fake->global = dovu::eulerToTransform(V(0, 0, -pi / 2));
  fake->global(0, 3) = 3;
  fake->global(1, 3) = 1;
  fake->global(2, 3) = 0.5;
  // A field point 2 m ahead and 1 m to the left of the agent.
  const V field(5, 2, 0);
  expectNear(globalToRelative(field), V(2, 1, -0.5), 1e-12);
  expectNear(relativeToGlobal(V(2, 1, -0.5)), field, 1e-12);
  expectNear(transformGlobalToLocal(field, true), V(-1, 2, 0), 1e-12);
  expectNear(transformLocalToGlobal(V(-1, 2, 7), true), V(5, 2, 0), 1e-12);

  // A local frame turned against the torso is undone on the way back.
  fake->local = dovu::eulerToTransform(V(0.1, -0.2, 0.3));
  const V back = relativeToGlobal(globalToRelative(V(-4, 0.5, 0.2)));
  expectNear(back, V(-4, 0.5, 0.2), 1e-12);
}

TEST_F(LocalizerFrames, CallerPointIsNotChanged)
{
  fake->global(0, 3) = 1;
  V p(1, 2, 3);
  transformGlobalToLocal(p, true);
  transformLocalToGlobal(p, true);
  expectNear(p, V(1, 2, 3), 0);
}

TEST(LocalizerMissing, PointConversionsThrowTheSingletonError)
{
  dovu::Singleton<dovu::Localizer>::destroy();
  try
  {
    globalToRelative(V(1, 0, 0));
    FAIL() << "expected the Singleton error";
  }
  catch (const std::runtime_error &e)
  {
    EXPECT_NE(std::string(e.what()).find("Localizer"), std::string::npos) << e.what();
  }
  EXPECT_THROW(relativeToGlobal(V(1, 0, 0)), std::runtime_error);
}

// ---------------------------------------------------------------- 2-D tests

TEST(PlaneGeometry, IntersectLines)
{
  struct Case
  {
    V p1, p2, p3, p4, expected;
  } cases[] = {
      {V(0, 0, 0), V(1, 0, 0), V(2, -1, 0), V(2, 1, 0), V(2, 0, 0)},   // x axis and a vertical line
      {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(1, 1, 0), V(0, 0, 0)},    // parallel
      {V(0, 0, 5), V(1, 1, 5), V(0, 2, 1), V(2, 0, 1), V(1, 1, 0)},    // diagonals; z ignored
      {V(-1, 3, 0), V(1, 3, 0), V(0, 0, 0), V(1, 1, 0), V(3, 3, 0)},   // beyond the segments
  };
  for (const Case &c : cases)
    expectNear(intersectLines(c.p1, c.p2, c.p3, c.p4), c.expected, 1e-12);
}

TEST(PlaneGeometry, SegmentsCrossOnlyStrictly)
{
  struct Case
  {
    V p, q, a, b;
    bool expected;
  } cases[] = {
      {V(0, -1, 0), V(0, 1, 0), V(-1, 0, 0), V(1, 0, 0), true},
      {V(0, -1, 0), V(0, 1, 0), V(0, 0, 0), V(1, 0, 0), false},  // touching
      {V(0, 0, 0), V(2, 0, 0), V(1, 0, 0), V(3, 0, 0), false},   // collinear overlap
      {V(0, -1, 0), V(0, 1, 0), V(1, 0, 0), V(2, 0, 0), false},  // the line, not the segment
      {V(0, 0, 0), V(1, 1, 0), V(0, 1, 0), V(1, 0, 0), true},
  };
  for (const Case &c : cases)
    EXPECT_EQ(segmentsCross(c.p, c.q, c.a, c.b), c.expected);
}

TEST(PlaneGeometry, DistancesAndDirections)
{
  EXPECT_TRUE(isWithinRadius(V(0, 0, 0), V(1, 0, 9), 1.0)); // inclusive, 2-D
  EXPECT_FALSE(isWithinRadius(V(0, 0, 0), V(1, 0.01, 0), 1.0));
  EXPECT_DOUBLE_EQ(distanceToLine(V(-1, 2, 0), V(1, 2, 0)), 2.0);
  EXPECT_NEAR(distanceToLine(V(1, 0, 0), V(0, 1, 0)), std::sqrt(0.5), 1e-15);
  expectNear(unitDirection(V(1, 1, 1), V(1, 4, 5)), V(0, 0.6, 0.8), 1e-15);
  EXPECT_TRUE(isBetween(V(0, 0, 0), V(2, 0, 0), V(1, 0.05, 0)));
  EXPECT_FALSE(isBetween(V(0, 0, 0), V(2, 0, 0), V(1, 0.5, 0)));
  EXPECT_FALSE(isBetween(V(0, 0, 0), V(2, 0, 0), V(3, 0, 0)));
}

TEST(PlaneGeometry, FootOfPerpendicular)
{
  expectNear(footOfPerpendicular(V(3, 4, 1), V(1, 0, 0), V(1, 2, 0)), V(1, 4, 0), 0);  // vertical line
  expectNear(footOfPerpendicular(V(3, 4, 1), V(0, 1, 0), V(2, 1, 0)), V(3, 1, 0), 0);  // horizontal line
  expectNear(footOfPerpendicular(V(2, 0, 0), V(0, 0, 0), V(1, 1, 0)), V(1, 1, 0), 1e-15);
  expectNear(footOfPerpendicular(V(0, 3, 0), V(0, 1, 0), V(1, 2, 0)), V(1, 2, 0), 1e-15);
}

TEST(PlaneGeometry, LineIntersectionParameters)
{
  // x axis from (0,0) to (4,0); vertical line from (1,-1) to (1,3): they meet at (1,0).
  auto a = lineIntersectionParameterA(V(0, 0, 0), V(4, 0, 0), V(1, -1, 0), V(1, 3, 0));
  auto b = lineIntersectionParameterB(V(0, 0, 0), V(4, 0, 0), V(1, -1, 0), V(1, 3, 0));
  EXPECT_TRUE(a.first);
  EXPECT_DOUBLE_EQ(a.second, 0.25);
  EXPECT_TRUE(b.first);
  EXPECT_DOUBLE_EQ(b.second, 0.25);
  EXPECT_FALSE(lineIntersectionParameterA(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(2, 1, 0)).first);
  EXPECT_FALSE(lineIntersectionParameterB(V(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(2, 1, 0)).first);
}

// ---------------------------------------------------------------- leg inverse kinematics

const int left = -1;
const int right = 1;

Eigen::Matrix4d yawed(double yaw) { return dovu::eulerToTransform(V(0, 0, yaw)); }

TEST(LegInverseKinematics, ReferenceSolutions)
{
  struct Case
  {
    const char *name;
    int side;
    V target;
    double yaw;
    int status;
    double hipYaw, hipPitch, knee, anklePitch; // NaN: not checked
    double tol;                                // half a unit of the last digit given
  };
  const double n = std::nan("");
  const Case cases[] = {
      {"left below", left, V(-0.01, 0.055, -0.3), 0, 0, 0, -0.4745, 1.1089, -0.6344, 5e-5},
      {"left beyond reach", left, V(-0.01, 0.055, -0.4), 0, -1, 0, 0.0136, 0.0201, -0.0337, 5e-5},
      {"left knee beyond 130 degrees", left, V(-0.01, 0.055, -0.2), 0, -2, 0, n, 2.327, n, 5e-4},
      {"left foot turned in", left, V(0, 0.055, -0.3), 0.3, 0, 0.4186, n, n, n, 5e-5},
      {"left foot turned out", left, V(0, 0.055, -0.3), -0.3, -2, -0.4063, n, n, n, 5e-5},
      {"right foot turned out", right, V(0, -0.055, -0.3), -0.3, 0, -0.4186, n, n, n, 5e-5},
      {"right foot turned in", right, V(0, -0.055, -0.3), 0.3, -2, 0.4063, n, n, n, 5e-5},
      {"right below", right, V(-0.01, -0.055, -0.3), 0, 0, 0, -0.4745, 1.1089, -0.6344, 5e-5},
      {"right beyond reach and range", right, V(-0.01, -0.055, -0.4), 0.3, -3, n, n, n, n, 5e-5},
  };
  for (const Case &c : cases)
  {
    SCOPED_TRACE(c.name);
    LegAngles out;
    out.fill(99);
    int status = legInverseKinematics(out, c.side, c.target, yawed(c.yaw));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(out[0], 99); // the side entry belongs to the caller
    const double expected[] = {c.hipYaw, n, c.hipPitch, c.knee, c.anklePitch, n};
    for (int k = 0; k < 6; ++k)
    {
      if (!std::isnan(expected[k]))
      {
        EXPECT_NEAR(out[k + 1], expected[k], c.tol) << "element " << k + 1;
      }
    }
  }
}

TEST(LegInverseKinematics, StraightBelowKeepsTheSoleLevel)
{
  // Below 0.22 m the leg reaches; beyond it is solved at full reach, still level.
  for (double depth : {0.1, 0.15, 0.185, 0.215, 0.3})
    for (int side : {left, right})
    {
      LegAngles out{};
      V target(-0.01, side == left ? 0.055 : -0.055, -0.115 - depth);
      EXPECT_EQ(legInverseKinematics(out, side, target, Eigen::Matrix4d::Identity()), depth > 0.22 ? -1 : 0)
          << depth;
      EXPECT_NEAR(out[3] + out[4] + out[5], 0, 1e-12) << depth;
      EXPECT_NEAR(out[1], 0, 1e-12);
      EXPECT_NEAR(out[2], 0, 1e-12);
      EXPECT_NEAR(out[6], 0, 1e-12);
    }
}

TEST(LegInverseKinematics, SidewaysTargetRollsHipAndAnkleOppositely)
{
  LegAngles out{};
  // Left foot 3 cm further out than the hip.
  EXPECT_EQ(legInverseKinematics(out, left, V(-0.01, 0.085, -0.3), Eigen::Matrix4d::Identity()), 0);
  const double roll = std::atan2(-0.03, 0.185);
  EXPECT_NEAR(out[6], roll, 1e-12);
  EXPECT_NEAR(out[2], -roll, 1e-12); // the sole stays level
}

TEST(LegInverseKinematics, NeverNaNForFiniteTargets)
{
  // Targets at and near the hip centre, where the law of cosines and the law
  // of sines have no solution: the status is reported and every angle finite.
  const V hip(-0.01, 0.055, -0.115);
  const V targets[] = {hip, hip + V(0, 0, -0.01), hip + V(0.005, 0, 0), hip + V(0, 0, -0.0200),
                       hip + V(0, 0, -0.22), hip + V(0, 0, -0.22 - 1e-16), hip + V(0, 0, 0.3)};
  for (const V &t : targets)
    for (double yaw : {0.0, 0.4})
    {
      LegAngles out{};
      int status = legInverseKinematics(out, left, t, yawed(yaw));
      EXPECT_GE(status, -3);
      EXPECT_LE(status, 0);
      for (int k = 1; k <= 6; ++k)
        EXPECT_TRUE(std::isfinite(out[k])) << "target " << t.transpose() << " element " << k;
    }
  LegAngles out{};
  // Inside the smallest reach the knee would fold beyond 180 degrees: out of range.
  EXPECT_EQ(legInverseKinematics(out, left, hip + V(0, 0, -0.01), Eigen::Matrix4d::Identity()), -2);
  EXPECT_NEAR(out[4], pi - 0.04164257909858955, 1e-12);
}

TEST(LegInverseKinematics, RangeLimitsAreInclusive)
{
  // Hip yaw-pitch of the left leg at exactly its -1 degree minimum is in range.
  // Search the foot yaw that gives -1 degree (the map is monotonic near 0).
  double lo = -0.1, hi = 0.0;
  LegAngles out{};
  for (int i = 0; i < 200; ++i)
  {
    double mid = 0.5 * (lo + hi);
    legInverseKinematics(out, left, V(-0.01, 0.055, -0.3), yawed(mid));
    (out[1] < -deg ? lo : hi) = mid;
  }
  legInverseKinematics(out, left, V(-0.01, 0.055, -0.3), yawed(hi));
  EXPECT_GE(out[1], -deg);
  EXPECT_EQ(legInverseKinematics(out, left, V(-0.01, 0.055, -0.3), yawed(hi)), 0);
  EXPECT_EQ(legInverseKinematics(out, left, V(-0.01, 0.055, -0.3), yawed(lo - 1e-6)), -2);
}

} // namespace
