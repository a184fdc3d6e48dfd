#include "localisation/NormalDistribution.h"

#include <cmath>
#include <cstdlib>

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>
#include <Eigen/LU>

namespace dovu {

namespace {

// The filters work in six dimensions at most; temporaries of that size live
// on the stack instead of the heap.
const Eigen::Index smallDim = 6;
typedef Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor, smallDim, smallDim> SmallMatrix;
typedef Eigen::Matrix<double, Eigen::Dynamic, 1, Eigen::ColMajor, smallDim, 1> SmallVector;

template <class Mat, class Vec>
void predictInPlace(Eigen::VectorXd &mean, Eigen::MatrixXd &cov, Eigen::MatrixXd const &A,
                    Eigen::VectorXd const &w, Eigen::MatrixXd const &Q)
{
  Vec newMean(A.rows());
  newMean.noalias() = A * mean;
  newMean += w;
  Mat AP(A.rows(), cov.cols());
  AP.noalias() = A * cov;
  Mat newCov(A.rows(), A.rows());
  newCov.noalias() = AP * A.transpose();
  newCov += Q;
  mean = newMean;
  cov = newCov;
}

template <class Mat, class Vec>
bool fuseInPlace(Eigen::VectorXd &mean, Eigen::MatrixXd &cov, Eigen::MatrixXd const &identity,
                 Eigen::VectorXd const &otherMean, Eigen::MatrixXd const &otherCov)
{
  Vec y = otherMean - mean;
  Mat S = cov + otherCov;
  Eigen::FullPivLU<Mat> lu(S);
  // An exactly singular S has no inverse; the LU would hand back a
  // particular solution that means nothing here.
  if (lu.nonzeroPivots() < S.rows())
    return false;
  Mat Sinv = lu.inverse();
  Mat K(cov.rows(), Sinv.cols());
  K.noalias() = cov * Sinv;
  Vec newMean = mean;
  newMean.noalias() += K * y;
  Mat IK = identity - K;
  Mat newCov(IK.rows(), cov.cols());
  newCov.noalias() = IK * cov;
  if (!newMean.allFinite() || !newCov.allFinite())
    return false;
  mean = newMean;
  cov = newCov;
  return true;
}

} // namespace

NormalDistribution::NormalDistribution(int dimension)
  : d_dim(static_cast<std::uint64_t>(dimension)),
    d_mean(Eigen::VectorXd::Zero(dimension)),
    d_cov(Eigen::MatrixXd::Zero(dimension, dimension)),
    d_covInv(Eigen::MatrixXd::Zero(dimension, dimension)),
    d_identity(Eigen::MatrixXd::Identity(dimension, dimension))
{
}

NormalDistribution::~NormalDistribution() {}

void NormalDistribution::init(Eigen::VectorXd const &mean, Eigen::MatrixXd const &cov)
{
  d_mean = mean;
  d_cov = cov;
}

void NormalDistribution::setCovariance(Eigen::MatrixXd const &cov)
{
  d_cov = cov;
  Eigen::FullPivLU<Eigen::MatrixXd> lu(cov);
  d_covInv = lu.solve(Eigen::MatrixXd::Identity(cov.rows(), cov.cols()));
}

Eigen::VectorXd NormalDistribution::draw() const
{
  Eigen::VectorXd z(d_dim);
  for (Eigen::Index i = 0; i < z.size(); ++i)
    z(i) = sampleStandardNormal();

  Eigen::LLT<Eigen::MatrixXd> llt(d_cov);
  if (llt.info() == Eigen::Success)
    return d_mean + llt.matrixL() * z;

  // Not positive definite (a zero variance, say): use the symmetric square
  // root from the eigen decomposition, negative eigenvalues taken as zero.
  Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eig(d_cov);
  Eigen::VectorXd scaled = eig.eigenvalues().cwiseMax(0.0).cwiseSqrt().cwiseProduct(z);
  return d_mean + eig.eigenvectors() * scaled;
}

double NormalDistribution::density(Eigen::VectorXd const &x) const
{
  Eigen::VectorXd d = x - d_mean;
  double q = d.dot(d_covInv * d);
  double det = Eigen::FullPivLU<Eigen::MatrixXd>(d_cov).determinant();
  return std::exp(-q / 2.0) / std::sqrt(std::pow(2.0 * M_PI, static_cast<double>(d_dim)) * det);
}

void NormalDistribution::predict(Eigen::MatrixXd const &A, rf<Distribution> const &noise)
{
  // Read a normal noise in place; any other distribution through copies.
  NormalDistribution const *normal = dynamic_cast<NormalDistribution const *>(&*noise);
  Eigen::VectorXd wCopy;
  Eigen::MatrixXd QCopy;
  if (!normal)
  {
    wCopy = noise->getMean();
    QCopy = noise->getCovariance();
  }
  Eigen::VectorXd const &w = normal ? normal->d_mean : wCopy;
  Eigen::MatrixXd const &Q = normal ? normal->d_cov : QCopy;

  if (A.rows() <= smallDim && A.cols() <= smallDim && d_cov.cols() <= smallDim)
    predictInPlace<SmallMatrix, SmallVector>(d_mean, d_cov, A, w, Q);
  else
    predictInPlace<Eigen::MatrixXd, Eigen::VectorXd>(d_mean, d_cov, A, w, Q);
}

bool NormalDistribution::fuse(rf<Distribution> const &other)
{
  NormalDistribution const *normal = dynamic_cast<NormalDistribution const *>(&*other);
  Eigen::VectorXd mCopy;
  Eigen::MatrixXd RCopy;
  if (!normal)
  {
    mCopy = other->getMean();
    RCopy = other->getCovariance();
  }
  Eigen::VectorXd const &m = normal ? normal->d_mean : mCopy;
  Eigen::MatrixXd const &R = normal ? normal->d_cov : RCopy;
  // A measurement that is not finite carries no usable information.
  if (!m.allFinite() || !R.allFinite())
    return false;

  if (d_cov.rows() <= smallDim && d_cov.cols() <= smallDim)
    return fuseInPlace<SmallMatrix, SmallVector>(d_mean, d_cov, d_identity, m, R);
  return fuseInPlace<Eigen::MatrixXd, Eigen::VectorXd>(d_mean, d_cov, d_identity, m, R);
}

bool NormalDistribution::isFinite() const
{
  return d_mean.allFinite() && d_cov.allFinite();
}

double NormalDistribution::sampleStandardNormal()
{
  // A first uniform of exactly 0 would give log(0); draw it again.
  double u1 = uniformRandom(0.0, 1.0);
  while (u1 == 0.0)
    u1 = uniformRandom(0.0, 1.0);
  double u2 = uniformRandom(0.0, 1.0);
  return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * M_PI * u2);
}

double NormalDistribution::uniformRandom(double a, double b)
{
  return std::rand() * (1.0 / 2147483648.0) * (b - a) + a;
}

} // namespace dovu
