/*
 * Tests a Gaussian distribution over n-dimensional vectors. A new distribution starts at zero, and
 * init copies its inputs. The stored covariance inverse changes only through setCovariance.
 * predict maps mean and covariance through a matrix A and adds the noise distribution's moments.
 * fuse blends in a measurement and refuses non-finite or singular inputs without changing
 * anything. The file also checks sampling, density and reference-counted deletion. The helpers
 * spd, ramp and normal build the inputs, and the sampling tests reseed std::srand so that draws
 * repeat.
 */
#include "localisation/NormalDistribution.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include <Eigen/LU>
#include <gtest/gtest.h>

using namespace dovu;
using Eigen::MatrixXd;
using Eigen::VectorXd;

namespace {

// A positive definite n x n matrix with distinct, off-diagonal entries.
MatrixXd spd(int n, double scale = 1.0)
{
  MatrixXd B(n, n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      B(r, c) = std::sin(1.0 + r * n + c) * scale;
  return B * B.transpose() + MatrixXd::Identity(n, n) * scale;
}

// v(i) = start + i*step. For example, ramp(3,1,1) is (1,2,3), and step 0 gives a constant vector
// such as ramp(6,3,0).
VectorXd ramp(int n, double start, double step)
{
  VectorXd v(n);
  for (int i = 0; i < n; ++i)
    v(i) = start + i * step;
  return v;
}

// Sets both moments through init, so the stored inverse keeps its zero start: only setCovariance
// renews it, as the test further down shows.
rf<NormalDistribution> normal(VectorXd const &mean, MatrixXd const &cov)
{
  rf<NormalDistribution> d = new NormalDistribution(static_cast<int>(mean.size()));
  d->init(mean, cov);
  return d;
}

// Another implementation of the interface, to show that predict and fuse
// read their argument only through getMean and getCovariance.
class FixedDistribution : public Distribution
{
public:
  // predict and fuse do nothing here and density returns 0, so only getMean and getCovariance can
  // affect a NormalDistribution that takes this as its argument.
  FixedDistribution(VectorXd const &m, MatrixXd const &c) : d_m(m), d_c(c) {}
  void init(VectorXd const &m, MatrixXd const &c) override { d_m = m; d_c = c; }
  VectorXd getMean() const override { return d_m; }
  void setMean(VectorXd const &m) override { d_m = m; }
  MatrixXd getCovariance() const override { return d_c; }
  void setCovariance(MatrixXd const &c) override { d_c = c; }
  VectorXd draw() const override { return d_m; }
  double density(VectorXd const &) const override { return 0.0; }
  void predict(MatrixXd const &, rf<Distribution> const &) override {}
  bool fuse(rf<Distribution> const &) override { return false; }

private:
  VectorXd d_m;
  MatrixXd d_c;
};

// Relative precision passed to isApprox, not an absolute bound.
const double tol = 1e-12;

} // namespace

TEST(NormalDistribution, NewDistributionIsZeroWithItsDimension)
{
  for (int n : {1, 3, 6, 9})
  {
    NormalDistribution d(n);
    EXPECT_EQ(static_cast<std::uint64_t>(n), d.getDim());
    // Zero because the object lives on the stack and no rf handle holds it.
    EXPECT_EQ(0, d.getRefCount());
    EXPECT_EQ(VectorXd::Zero(n), d.getMean());
    EXPECT_EQ(MatrixXd::Zero(n, n), d.getCovariance());
    // The inverse starts as the zero matrix, not as an inverse of the zero covariance.
    EXPECT_EQ(MatrixXd::Zero(n, n), d.getCovarianceInverse());
  }
}

TEST(NormalDistribution, InitStoresCopiesAndGettersReturnCopies)
{
  NormalDistribution d(3);
  VectorXd m(3);
  m << 1.5, -2.0, 0.25;
  MatrixXd c = spd(3);
  d.init(m, c);
  EXPECT_EQ(m, d.getMean());
  EXPECT_EQ(c, d.getCovariance());

  // Changing the returned copies and the caller's m afterwards must leave the stored state as it
  // was.
  VectorXd gotMean = d.getMean();
  MatrixXd gotCov = d.getCovariance();
  gotMean(0) = 99.0;
  gotCov(1, 1) = 99.0;
  m(1) = 42.0;
  EXPECT_EQ(1.5, d.getMean()(0));
  EXPECT_EQ(-2.0, d.getMean()(1));
  EXPECT_EQ(c(1, 1), d.getCovariance()(1, 1));
}

TEST(NormalDistribution, StoredInverseIsRenewedOnlyBySetCovariance)
{
  NormalDistribution d(3);
  MatrixXd M1 = spd(3);
  d.setCovariance(M1);
  MatrixXd inv1 = M1.inverse();
  EXPECT_TRUE(d.getCovarianceInverse().isApprox(inv1, tol));
  // Multiplying back by M1 checks the inverse itself, independent of how inv1 was computed.
  EXPECT_TRUE((d.getCovarianceInverse() * M1).isApprox(MatrixXd::Identity(3, 3), 1e-12));

  // init, predict, fuse and setMean leave the inverse as it was.
  d.init(ramp(3, 1, 1), spd(3, 4.0));
  EXPECT_EQ(d.getCovarianceInverse(), d.getCovarianceInverse());
  EXPECT_TRUE(d.getCovarianceInverse().isApprox(inv1, tol));
  // A = 2I changes the mean and covariance, but the stored inverse must still be inv1.
  d.predict(MatrixXd::Identity(3, 3) * 2.0, normal(ramp(3, 0, 1), spd(3, 0.5)));
  EXPECT_TRUE(d.getCovarianceInverse().isApprox(inv1, tol));
  EXPECT_TRUE(d.fuse(normal(ramp(3, 5, -1), spd(3, 2.0))));
  EXPECT_TRUE(d.getCovarianceInverse().isApprox(inv1, tol));
  d.setMean(ramp(3, 7, 7));
  EXPECT_TRUE(d.getCovarianceInverse().isApprox(inv1, tol));

  // scale 3 makes M2 differ from M1, so an inverse kept from M1 would fail the last check.
  MatrixXd M2 = spd(3, 3.0);
  d.setCovariance(M2);
  EXPECT_EQ(M2, d.getCovariance());
  EXPECT_TRUE(d.getCovarianceInverse().isApprox(M2.inverse(), tol));
}

TEST(NormalDistribution, PredictAddsNoiseMeanAsControlInput)
{
  // Dimensions below, at and above the stack-held temporaries' limit.
  for (int n : {1, 3, 6, 7})
  {
    SCOPED_TRACE(n);
    VectorXd mu = ramp(n, 0.5, 0.75);
    MatrixXd P = spd(n);
    VectorXd b = ramp(n, -1.0, 0.5);
    MatrixXd Q = spd(n, 0.1);

    rf<NormalDistribution> d = normal(mu, P);
    d->predict(MatrixXd::Identity(n, n), normal(b, Q));
    EXPECT_TRUE(d->getMean().isApprox(mu + b, tol));
    EXPECT_TRUE(d->getCovariance().isApprox(P + Q, tol));

    // Raising entry (0, n-1) makes A non-symmetric, so A P Aᵀ and Aᵀ P A differ and the check
    // tells them apart.
    MatrixXd A = spd(n, 0.3) + MatrixXd::Ones(n, n) * 0.1; // not symmetric after the next line
    A(0, n - 1) += 0.7;
    // Resets the state before the second predict so both checks start from mu and P.
    d->init(mu, P);
    d->predict(A, normal(b, Q));
    EXPECT_TRUE(d->getMean().isApprox(A * mu + b, tol));
    EXPECT_TRUE(d->getCovariance().isApprox(A * P * A.transpose() + Q, tol));
  }
}

TEST(NormalDistribution, PredictAndFuseAcceptAnyDistribution)
{
  VectorXd mu = ramp(6, 1, 1);
  MatrixXd P = spd(6);
  rf<Distribution> noise = new FixedDistribution(ramp(6, 0, 0.1), spd(6, 0.2));
  rf<NormalDistribution> d = normal(mu, P);
  d->predict(MatrixXd::Identity(6, 6), noise);
  EXPECT_TRUE(d->getMean().isApprox(mu + ramp(6, 0, 0.1), tol));

  // Uses d's own covariance and a constant mean of 3. The gain is P(P+P)⁻¹ = I/2, so the mean
  // moves halfway and the covariance halves, even though FixedDistribution's own fuse does
  // nothing.
  rf<Distribution> same = new FixedDistribution(ramp(6, 3, 0), d->getCovariance());
  VectorXd before = d->getMean();
  MatrixXd covBefore = d->getCovariance();
  EXPECT_TRUE(d->fuse(same));
  EXPECT_TRUE(d->getMean().isApprox((before + ramp(6, 3, 0)) / 2.0, tol));
  EXPECT_TRUE(d->getCovariance().isApprox(covBefore / 2.0, tol));
}

TEST(NormalDistribution, FuseWithEqualCovarianceMeetsHalfwayAndHalves)
{
  for (int n : {1, 3, 6, 8})
  {
    SCOPED_TRACE(n);
    VectorXd mu = ramp(n, 1.0, 2.0);
    VectorXd other = ramp(n, -3.0, 0.5);
    MatrixXd P = spd(n, 0.7);
    rf<NormalDistribution> d = normal(mu, P);
    EXPECT_TRUE(d->fuse(normal(other, P)));
    // Looser than tol because the result goes through the inverse of S = 2P.
    EXPECT_TRUE(d->getMean().isApprox((mu + other) / 2.0, 1e-10));
    EXPECT_TRUE(d->getCovariance().isApprox(P / 2.0, 1e-10));
  }
}

TEST(NormalDistribution, FuseWithExactMeasurementTakesIt)
{
  for (int n : {1, 3, 6, 8})
  {
    SCOPED_TRACE(n);
    VectorXd other = ramp(n, 4.0, -1.5);
    rf<NormalDistribution> d = normal(ramp(n, 0.0, 1.0), spd(n));
    // A measurement covariance of zero gives S = P and gain P·P⁻¹ = I, so the mean becomes other
    // and the covariance (I−K)P becomes 0.
    EXPECT_TRUE(d->fuse(normal(other, MatrixXd::Zero(n, n))));
    EXPECT_TRUE(d->getMean().isApprox(other, 1e-10));
    // Checks the largest absolute entry, because isApprox against an exact zero matrix would
    // demand exact zeros.
    EXPECT_LT(d->getCovariance().cwiseAbs().maxCoeff(), 1e-10);
  }
}

TEST(NormalDistribution, FuseOneDimensionalNumbers)
{
  // Variances 4 and 1: gain 0.8, mean 10 + 0.8 * (20 - 10), variance 0.8.
  rf<NormalDistribution> d = normal(VectorXd::Constant(1, 10.0), MatrixXd::Constant(1, 1, 4.0));
  // Gain 4/(4+1) = 0.8.
  EXPECT_TRUE(d->fuse(normal(VectorXd::Constant(1, 20.0), MatrixXd::Constant(1, 1, 1.0))));
  EXPECT_NEAR(18.0, d->getMean()(0), 1e-12);
  EXPECT_NEAR(0.8, d->getCovariance()(0, 0), 1e-12);
}

TEST(NormalDistribution, FuseThatCannotBeTakenLeavesTheDistributionAlone)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case
  {
    const char *what;
    int n;
    bool zeroOwnCov;
    double meanEntry;
    double covEntry;
  };
  // Each case must make fuse return false. NaN or infinity in the measurement, or zero covariances
  // on both sides (S = 0), are the triggers.
  const Case cases[] = {
      {"NaN in the measured mean", 6, false, nan, 1.0},
      {"infinite measured mean", 6, false, inf, 1.0},
      {"NaN in the measured covariance", 6, false, 1.0, nan},
      {"infinite measured covariance", 3, false, 1.0, inf},
      {"both covariances zero (S singular)", 6, true, 1.0, 0.0},
      {"both covariances zero, large dimension", 8, true, 1.0, 0.0},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.what);
    VectorXd mu = ramp(c.n, 1.0, 1.0);
    MatrixXd P = c.zeroOwnCov ? MatrixXd::Zero(c.n, c.n) : spd(c.n);
    rf<NormalDistribution> d = normal(mu, P);
    VectorXd m = ramp(c.n, 2.0, 0.0);
    // Index 1 is written, so every case needs n ≥ 2.
    m(1) = c.meanEntry;
    // Wrapping Identity in MatrixXd gives both branches of ?: the same type.
    MatrixXd R = c.zeroOwnCov ? MatrixXd::Zero(c.n, c.n) : MatrixXd(MatrixXd::Identity(c.n, c.n));
    R(1, 1) = c.covEntry;
    EXPECT_FALSE(d->fuse(normal(m, R)));
    // Exact equality: a refused fuse must not write even part of the state.
    EXPECT_EQ(mu, d->getMean());
    EXPECT_EQ(P, d->getCovariance());
    EXPECT_TRUE(d->isFinite());
  }
}

TEST(NormalDistribution, IsFiniteTellsNonFiniteStates)
{
  NormalDistribution d(2);
  // The all-zero starting state counts as finite.
  EXPECT_TRUE(d.isFinite());
  VectorXd m(2);
  m << 0.0, std::numeric_limits<double>::infinity();
  d.init(m, MatrixXd::Identity(2, 2));
  EXPECT_FALSE(d.isFinite());
  d.init(VectorXd::Zero(2), MatrixXd::Constant(2, 2, std::nan("")));
  EXPECT_FALSE(d.isFinite());
}

TEST(NormalDistribution, DensityUsesTheStoredInverse)
{
  const double invSqrt2Pi = 1.0 / std::sqrt(2.0 * M_PI);
  NormalDistribution one(1);
  one.setCovariance(MatrixXd::Constant(1, 1, 1.0));
  // At the mean with variance 1 the density is 1/sqrt(2π).
  EXPECT_NEAR(invSqrt2Pi, one.density(VectorXd::Constant(1, 0.0)), 1e-15);
  EXPECT_NEAR(std::exp(-0.5) * invSqrt2Pi, one.density(VectorXd::Constant(1, 1.0)), 1e-15);

  NormalDistribution three(3);
  three.setMean(ramp(3, 1, 1));
  three.setCovariance(MatrixXd::Identity(3, 3));
  // Identity covariance in three dimensions, evaluated at the mean: (2π)^(-3/2).
  EXPECT_NEAR(std::pow(2.0 * M_PI, -1.5), three.density(ramp(3, 1, 1)), 1e-15);

  // After init with variance 4 the quadratic form still uses the inverse of
  // the last setCovariance (1), while the determinant is that of 4.
  one.init(VectorXd::Constant(1, 0.0), MatrixXd::Constant(1, 1, 4.0));
  // Quadratic form 2²·1 = 4 gives exp(-2); the normaliser is sqrt(2π·4).
  EXPECT_NEAR(std::exp(-2.0) / std::sqrt(2.0 * M_PI * 4.0), one.density(VectorXd::Constant(1, 2.0)), 1e-15);
}

TEST(NormalDistribution, DrawScalesStandardNormalsInEntryOrder)
{
  VectorXd mean(3);
  mean << 1.0, -2.0, 0.5;
  VectorXd var(3);
  var << 4.0, 0.25, 9.0;
  NormalDistribution d(3);
  // A diagonal covariance makes each drawn entry mean(i) + sqrt(var(i))·z(i).
  d.init(mean, var.asDiagonal().toDenseMatrix());

  // Reseeding with the same seed replays the rand() stream, so z holds the standard normals that
  // draw consumes, in entry order.
  std::srand(12345);
  VectorXd z(3);
  for (int i = 0; i < 3; ++i)
    z(i) = NormalDistribution::sampleStandardNormal();
  std::srand(12345);
  VectorXd x = d.draw();
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(mean(i) + std::sqrt(var(i)) * z(i), x(i), 1e-12);

  // The numbers are not all the same (fresh uniforms each call).
  EXPECT_NE(z(0), z(1));
}

TEST(NormalDistribution, DrawWithZeroOrDegenerateCovarianceStaysFinite)
{
  NormalDistribution d(2);
  d.init(VectorXd::Constant(2, 3.0), MatrixXd::Zero(2, 2));
  // Zero covariance: the draw equals the mean exactly.
  EXPECT_EQ(VectorXd::Constant(2, 3.0), d.draw());

  // Variance only along (1, 1): every draw lies on that line through the mean.
  d.init(VectorXd::Zero(2), MatrixXd::Ones(2, 2));
  for (int i = 0; i < 20; ++i)
  {
    VectorXd x = d.draw();
    ASSERT_TRUE(x.allFinite());
    EXPECT_NEAR(x(0), x(1), 1e-9);
  }
}

TEST(NormalDistribution, UniformRandomStaysInItsHalfOpenRange)
{
  std::srand(1);
  double sum = 0.0;
  const int count = 20000;
  for (int i = 0; i < count; ++i)
  {
    // The range is half-open: lo is allowed, hi is not.
    double u = NormalDistribution::uniformRandom(0.0, 1.0);
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
    double v = NormalDistribution::uniformRandom(-2.0, 3.0);
    ASSERT_GE(v, -2.0);
    ASSERT_LT(v, 3.0);
  }
  // A uniform on [0,1) has mean 0.5; over 20000 samples the test allows 0.02.
  EXPECT_NEAR(0.5, sum / count, 0.02);
}

TEST(NormalDistribution, StandardNormalHasUnitSpread)
{
  std::srand(7);
  double sum = 0.0, sumSq = 0.0;
  const int count = 20000;
  for (int i = 0; i < count; ++i)
  {
    double z = NormalDistribution::sampleStandardNormal();
    ASSERT_TRUE(std::isfinite(z));
    sum += z;
    sumSq += z * z;
  }
  // Sample mean 0 within 0.03 and mean square 1 within 0.05.
  EXPECT_NEAR(0.0, sum / count, 0.03);
  EXPECT_NEAR(1.0, sumSq / count, 0.05);
}

TEST(NormalDistribution, LastHandleDeletesThroughTheBase)
{
  rf<Distribution> base = new NormalDistribution(4);
  // rf_cast shares the same count, so two handles give a count of 2.
  rf<NormalDistribution> derived = rf_cast<NormalDistribution>(base);
  ASSERT_TRUE(static_cast<bool>(derived));
  EXPECT_EQ(2, base->getRefCount());
  derived.release();
  EXPECT_EQ(1, base->getRefCount());
  base.release(); // the sanitizer build reports a leak or mismatch here
  EXPECT_FALSE(static_cast<bool>(base));
}

TEST(NormalDistributionDeathTest, EmptyHandleFailsTheReferenceAssertion)
{
  NormalDistribution d(1);
  rf<Distribution> empty;
  // Expects the process to die with output matching "d_obj" when an empty handle is passed.
  EXPECT_DEATH(d.fuse(empty), "d_obj");
  EXPECT_DEATH(d.predict(MatrixXd::Identity(1, 1), empty), "d_obj");
}

TEST(NormalDistribution, SmallAndLargeDimensionsAgreeWithTheFullPivotingLU)
{
  // Dimensions with size-fixed kernels and one beyond them; a well
  // conditioned, a pivoting-heavy and an exactly singular matrix each.
  for (int n : {1, 3, 6, 7})
  {
    SCOPED_TRACE(n);
    // A cyclic permutation weighted 1..n, with a tiny (0,0) entry that forces row pivoting. For
    // n=1 the matrix is just 1e-3.
    MatrixXd shuffled = MatrixXd::Zero(n, n);
    for (int i = 0; i < n; ++i)
      shuffled(i, (i + 1) % n) = 1.0 + i;
    shuffled(0, 0) = 1e-3;
    MatrixXd singular = MatrixXd::Ones(n, n);
    for (MatrixXd const &M : {spd(n), shuffled, singular})
    {
      // FullPivLU is the reference. For the singular matrix the check also passes if both results
      // are zero.
      MatrixXd const expected = Eigen::FullPivLU<MatrixXd>(M).solve(MatrixXd::Identity(n, n));
      NormalDistribution d(n);
      d.setCovariance(M);
      EXPECT_TRUE(d.getCovarianceInverse().isApprox(expected, 1e-13) ||
                  (expected.isZero() && d.getCovarianceInverse().isZero()));
      // Another matrix in between, then the first again: its own inverse.
      d.setCovariance(spd(n, 2.0));
      d.setCovariance(M);
      EXPECT_TRUE(d.getCovarianceInverse().isApprox(expected, 1e-13) ||
                  (expected.isZero() && d.getCovarianceInverse().isZero()));
    }

    // Fusing a distribution with itself: mean kept, covariance halved.
    rf<NormalDistribution> d = normal(ramp(n, 1.0, 0.5), spd(n));
    // Fusing with itself is the equal-covariance case: the mean stays and the covariance halves.
    EXPECT_TRUE(d->fuse(d));
    EXPECT_TRUE(d->getMean().isApprox(ramp(n, 1.0, 0.5), tol));
    EXPECT_TRUE(d->getCovariance().isApprox(spd(n) / 2.0, tol));
    // A singular innovation covariance (rank one) is refused.
    if (n > 1)
    {
      // Constant 0.5 has rank one, and S = two such matrices has rank one too, so S is singular
      // and fuse must refuse.
      rf<NormalDistribution> s = normal(ramp(n, 0.0, 1.0), MatrixXd::Constant(n, n, 0.5));
      EXPECT_FALSE(s->fuse(normal(ramp(n, 1.0, 1.0), MatrixXd::Constant(n, n, 0.5))));
      EXPECT_EQ(ramp(n, 0.0, 1.0), s->getMean());
    }
  }
}
