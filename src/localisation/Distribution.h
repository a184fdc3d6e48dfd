#ifndef DOVU_LOCALISATION_DISTRIBUTION_H
#define DOVU_LOCALISATION_DISTRIBUTION_H

#include <Eigen/Core>

#include "parser/RefAble.h"
#include "parser/rf.h"

namespace dovu {

/// A probability distribution over a real vector space.
///
/// Held through rf<Distribution>; the last release deletes it through the
/// virtual destructor. Distributions handed to predict() and fuse() are read
/// only through getMean() and getCovariance().
class Distribution : public RefAble
{
public:
  virtual ~Distribution() {}

  /// Sets mean and covariance without touching the stored inverse.
  virtual void init(Eigen::VectorXd const &mean, Eigen::MatrixXd const &cov) = 0;

  virtual Eigen::VectorXd getMean() const = 0;
  virtual void setMean(Eigen::VectorXd const &mean) = 0;

  virtual Eigen::MatrixXd getCovariance() const = 0;
  /// Sets the covariance and renews the stored inverse.
  virtual void setCovariance(Eigen::MatrixXd const &cov) = 0;

  /// A random sample.
  virtual Eigen::VectorXd draw() const = 0;
  /// The density at a point.
  virtual double density(Eigen::VectorXd const &x) const = 0;

  /// Time update: mean := A mean + noise mean, cov := A cov A' + noise cov.
  /// The noise mean carries any deterministic control input.
  virtual void predict(Eigen::MatrixXd const &A, rf<Distribution> const &noise) = 0;

  /// Measurement update with `other` in the same space (identity observation).
  /// Returns false, leaving this distribution exactly as it was, when the
  /// update cannot be taken: an exactly singular innovation covariance or a
  /// result that is not finite (a measurement carrying NaN or infinity).
  virtual bool fuse(rf<Distribution> const &other) = 0;
};

} // namespace dovu

#endif
