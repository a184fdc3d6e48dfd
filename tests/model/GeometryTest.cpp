/*
 * Checks the geometry helpers against hand-worked values. In a polar vector (distance, horizontal
 * angle, vertical angle), angle 0 points along +y and positive horizontal angles turn toward -x.
 * cartesianToPolar maps back with its angles wrapped so that straight behind is exactly -pi.
 * wrapAngle folds any angle into [-pi, pi] but leaves both ends unchanged. eulerToTransform builds
 * a 4x4 matrix whose rotation is Rx*Ry*Rz and whose translation is zero. A grid round trip checks
 * that the two conversions undo each other away from the wrap seam.
 */
#include "model/Geometry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

double const pi = 3.141592653589793;
// The 1e-12 tolerance is far tighter than the 1e-9 offsets used to probe the ±pi seam, so a result
// that lands on the wrong side of the seam fails.
double const eps = 1e-12;

// Compares one component at a time and tags each failure with the case name and axis index, so a
// wrong sign on one axis is named directly.
void expectNear(Eigen::Vector3d const &expected, Eigen::Vector3d const &actual, std::string const &what)
{
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(expected[i], actual[i], eps) << what << " component " << i;
}

TEST(Geometry, PolarToCartesianFollowsTheLibraryAxes)
{
  struct Case
  {
    Eigen::Vector3d polar;
    Eigen::Vector3d cartesian;
    char const *what;
  };
  // Worked case "ahead left, up": distance 2 at pi/4 and pi/6 gives z = 2·sin(pi/6) = 1 and a
  // horizontal radius of 2·cos(pi/6) ≈ 1.732, split into x ≈ -1.225 (left) and y ≈ +1.225. Zero
  // distance must give the origin whatever the angles.
  Case const cases[] = {
      {{1, 0, 0}, {0, 1, 0}, "straight ahead is +y"},
      {{1, pi / 2, 0}, {-1, 0, 0}, "positive angles turn to the left (-x)"},
      {{1, -pi / 2, 0}, {1, 0, 0}, "negative angles turn to the right"},
      {{2, 0, pi / 2}, {0, 0, 2}, "straight up"},
      {{2, pi, 0}, {0, -2, 0}, "behind"},
      {{2, pi / 4, pi / 6}, {-2 * std::cos(pi / 6) * std::sin(pi / 4), 2 * std::cos(pi / 6) * std::cos(pi / 4), 1},
       "ahead left, up"},
      {{0, 1, 1}, {0, 0, 0}, "zero distance"},
  };
  for (auto const &c : cases)
    expectNear(c.cartesian, dovu::polarToCartesian(c.polar), c.what);
  // Exact equality, not eps: for straight ahead, x and z must come out as exact zeros.
  EXPECT_EQ(Eigen::Vector3d(0, 1, 0), dovu::polarToCartesian(Eigen::Vector3d(1, 0, 0)));
}

TEST(Geometry, CartesianToPolarWrapsBothAngles)
{
  // Offsets of 1e-9 put points just either side of the -y axis, where the horizontal angle jumps
  // from near +pi to near -pi.
  double const tiny = 1e-9;
  struct Case
  {
    Eigen::Vector3d cartesian;
    Eigen::Vector3d polar;
    char const *what;
  };
  // The origin and the straight-up point have no horizontal direction, yet both expect horizontal
  // angle -pi/2, the value the conversion yields there. "ahead and down" is a 3-4-5 triangle:
  // distance 5, vertical angle atan2(-4, 3) ≈ -0.927.
  Case const cases[] = {
      {{0, 1, 0}, {1, 0, 0}, "ahead"},
      {{-1, 0, 0}, {1, pi / 2, 0}, "left"},
      {{1, 0, 0}, {1, -pi / 2, 0}, "right"},
      {{0, -1, 0}, {1, -pi, 0}, "straight behind is -pi"},
      {{-tiny, -1, 0}, {1, pi - tiny, 0}, "behind, slightly left, just below +pi"},
      {{tiny, -1, 0}, {1, -pi + tiny, 0}, "behind, slightly right, just above -pi"},
      {{0, 0, 0}, {0, -pi / 2, 0}, "origin"},
      {{0, 0, 3}, {3, -pi / 2, pi / 2}, "straight up"},
      {{0, 3, -4}, {5, 0, std::atan2(-4.0, 3.0)}, "ahead and down"},
  };
  for (auto const &c : cases)
    expectNear(c.polar, dovu::cartesianToPolar(c.cartesian), c.what);
  // Exact -pi, not +pi: straight behind is pinned to the lower end of the range.
  EXPECT_EQ(-pi, dovu::cartesianToPolar(Eigen::Vector3d(0, -1, 0))[1]);
  EXPECT_EQ(Eigen::Vector3d(1, 0, 0), dovu::cartesianToPolar(Eigen::Vector3d(0, 1, 0)));
}

TEST(Geometry, WrapAngleKeepsPiAndFoldsTheRest)
{
  struct Case
  {
    double in;
    double out;
  };
  // Folding can take more than one turn: 7 becomes 7 - 2pi ≈ 0.717, and 13 becomes 13 - 4pi ≈
  // 0.434. 3pi/2 becomes -pi/2.
  Case const cases[] = {
      {0, 0},           {pi, pi},           {-pi, -pi},         {3 * pi / 2, -pi / 2},
      {-3 * pi / 2, pi / 2}, {2 * pi, 0},  {7, 7 - 2 * pi},    {-7, -7 + 2 * pi},
      {13, 13 - 4 * pi}, {1, 1},
  };
  for (auto const &c : cases)
    EXPECT_NEAR(c.out, dovu::wrapAngle(c.in), eps) << c.in;
  // Both ends pass through bit for bit rather than being flipped to the other end.
  EXPECT_EQ(pi, dovu::wrapAngle(pi));
  EXPECT_EQ(-pi, dovu::wrapAngle(-pi));
}

TEST(Geometry, PolarRoundTrip)
{
  // The horizontal steps of 0.37 stay inside (-3.1, 3.1) and the vertical steps inside (-1.5,
  // 1.5), away from ±pi and ±pi/2. Each point therefore has one polar form, and the round trip
  // must reproduce it to within 1e-9 even at distance 17.5.
  for (double r : {0.01, 1.0, 17.5})
    for (double h = -3.1; h < 3.1; h += 0.37)
      for (double v = -1.5; v < 1.5; v += 0.29)
      {
        Eigen::Vector3d const p(r, h, v);
        Eigen::Vector3d const back = dovu::cartesianToPolar(dovu::polarToCartesian(p));
        for (int i = 0; i < 3; ++i)
          ASSERT_NEAR(p[i], back[i], 1e-9) << r << " " << h << " " << v;
      }
}

// Right-handed rotations by angle a about x, then y and z below, used to rebuild the expected
// product independently.
Eigen::Matrix3d rx(double a)
{
  Eigen::Matrix3d m;
  m << 1, 0, 0, 0, std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a);
  return m;
}
Eigen::Matrix3d ry(double a)
{
  Eigen::Matrix3d m;
  m << std::cos(a), 0, std::sin(a), 0, 1, 0, -std::sin(a), 0, std::cos(a);
  return m;
}
Eigen::Matrix3d rz(double a)
{
  Eigen::Matrix3d m;
  m << std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1;
  return m;
}

TEST(Geometry, EulerToTransformIsRxRyRz)
{
  Eigen::Vector3d const cases[] = {
      {0, 0, 0}, {0, 0, 0.7}, {0.3, 0, 0}, {0, -1.2, 0}, {0.4, 0.9, 0}, {0.4, 0.9, -2.5}, {3.0, -2.0, 1.0},
  };
  for (auto const &a : cases)
  {
    Eigen::Matrix4d const t = dovu::eulerToTransform(a);
    Eigen::Matrix3d const expected = rx(a[0]) * ry(a[1]) * rz(a[2]);
    EXPECT_LT((t.topLeftCorner<3, 3>() - expected).cwiseAbs().maxCoeff(), eps) << a.transpose();
    // The translation column must be zero and the bottom row (0, 0, 0, 1), so the result is a pure
    // rotation.
    EXPECT_EQ(Eigen::Vector3d::Zero(), Eigen::Vector3d(t.block<3, 1>(0, 3))) << a.transpose();
    EXPECT_EQ(Eigen::RowVector4d(0, 0, 0, 1), Eigen::RowVector4d(t.row(3))) << a.transpose();
  }
  EXPECT_EQ(Eigen::Matrix4d::Identity(), dovu::eulerToTransform(Eigen::Vector3d::Zero()));
  // The order matters: Rx then Ry, not the other way round.
  Eigen::Matrix3d const swapped = ry(0.9) * rx(0.4);
  Eigen::Matrix4d const t = dovu::eulerToTransform(Eigen::Vector3d(0.4, 0.9, 0));
  // At angles 0.4 and 0.9 the two multiplication orders differ by more than 0.1 in some entry, so
  // a transform built in the swapped order would fail here.
  EXPECT_GT((t.topLeftCorner<3, 3>() - swapped).cwiseAbs().maxCoeff(), 0.1);
}

} // namespace
