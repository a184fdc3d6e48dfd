#ifndef DOVU_LOCALISATION_NORMALDISTRIBUTION_H
#define DOVU_LOCALISATION_NORMALDISTRIBUTION_H

#include <cstdint>

#include <Eigen/Core>

#include "localisation/Distribution.h"

namespace dovu {

/// A multivariate normal distribution of a fixed dimension.
///
/// Keeps its mean, its covariance, the inverse of the covariance as it stood
/// at the last setCovariance() (init, predict and fuse leave it alone; only
/// density() reads it) and the identity of its dimension.
///
///   rf<NormalDistribution> x = new NormalDistribution(6);
///   x->init(mean, cov);
///   x->predict(A, noise);              // noise mean = control input
///   if (!x->fuse(measurement)) ...     // rejected: x is unchanged
class NormalDistribution : public Distribution
{
public:
  /// A distribution of the given dimension (at least 1): mean zero,
  /// covariance and inverse zero.
  explicit NormalDistribution(int dimension);
  virtual ~NormalDistribution();

  virtual void init(Eigen::VectorXd const &mean, Eigen::MatrixXd const &cov) override;

  virtual Eigen::VectorXd getMean() const override { return d_mean; }
  virtual void setMean(Eigen::VectorXd const &mean) override { d_mean = mean; }

  virtual Eigen::MatrixXd getCovariance() const override { return d_cov; }
  virtual void setCovariance(Eigen::MatrixXd const &cov) override;

  virtual Eigen::VectorXd draw() const override;
  virtual double density(Eigen::VectorXd const &x) const override;

  virtual void predict(Eigen::MatrixXd const &A, rf<Distribution> const &noise) override;
  virtual bool fuse(rf<Distribution> const &other) override;

  /// Read access without a copy, for the per-cycle filters.
  Eigen::VectorXd const &meanRef() const { return d_mean; }
  Eigen::MatrixXd const &covarianceRef() const { return d_cov; }
  /// The inverse stored by the last setCovariance() (zero before any).
  Eigen::MatrixXd const &getCovarianceInverse() const { return d_covInv; }
  std::uint64_t getDim() const { return d_dim; }

  /// True when every entry of the mean and the covariance is finite.
  bool isFinite() const;

  /// A standard normal number: the cosine half of the Box-Muller transform,
  /// two fresh uniforms per call.
  static double sampleStandardNormal();
  /// rand() scaled into [a, b).
  static double uniformRandom(double a, double b);

private:
  std::uint64_t d_dim;
  Eigen::VectorXd d_mean;
  Eigen::MatrixXd d_cov;
  Eigen::MatrixXd d_covInv;
  Eigen::MatrixXd d_identity;
  /// The matrix d_covInv was last computed from (empty before the first
  /// setCovariance): the same matrix again needs no new inversion.
  Eigen::MatrixXd d_invertedCov;
};

} // namespace dovu

#endif
