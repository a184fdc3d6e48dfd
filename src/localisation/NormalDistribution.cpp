#include "localisation/NormalDistribution.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <typeinfo>
#include <utility>

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>
#include <Eigen/LU>

namespace dovu {

namespace {

// The filters run every cycle on many six-dimensional (and some smaller)
// distributions. Up to six dimensions the work is done on fixed-size views
// of the stored arrays: no heap temporaries, and kernels unrolled for the
// size. Larger dimensions, and sizes that do not agree, take the general
// path (with its size checks).
template <int N>
struct Fixed
{
  typedef Eigen::Matrix<double, N, N> Mat;
  typedef Eigen::Matrix<double, N, 1> Vec;
  typedef Eigen::Map<Mat> MatMap;
  typedef Eigen::Map<Vec> VecMap;
  typedef Eigen::Map<const Mat> ConstMatMap;
  typedef Eigen::Map<const Vec> ConstVecMap;
};

bool isSquare(Eigen::MatrixXd const &M, Eigen::Index n)
{
  return M.rows() == n && M.cols() == n;
}

/// Full-pivoting LU of a small fixed-size finite matrix, and the inverse
/// from it, for the matrices of full rank.
///
/// The elimination is Eigen::FullPivLU's step for step, so the factors and
/// the pivots are the same: the pivot is the first entry of largest
/// magnitude, in column-major order, of the remaining corner; whole rows and
/// columns are swapped; the pivot column is divided by the pivot and the
/// rest takes a rank-one update. Eigen's version works on dynamic-size
/// blocks and solves through its general blocked kernels, most of the cost
/// at six dimensions; here every step has its size fixed.
///
/// Eigen solves only up to its numerical rank (pivots at or below its
/// threshold count as zero) and hands back a particular solution beyond it;
/// such matrices are left to Eigen itself.
template <int N>
class SmallFullPivLU
{
public:
  typedef Eigen::Matrix<double, N, N> Mat;

  /// Factorises M, whose entries must all be finite. False when M is not
  /// of full rank as Eigen::FullPivLU counts it (an exactly zero pivot, or
  /// one at or below its threshold): the factors are then unusable.
  template <class Input>
  bool compute(Input const &M)
  {
    d_lu = M;
    if (!eliminate<0>())
      return false;
    double maxPivot = 0.0;
    for (int k = 0; k < N; ++k)
      maxPivot = std::max(maxPivot, std::abs(d_lu(k, k)));
    double const threshold = maxPivot * (Eigen::NumTraits<double>::epsilon() * double(N));
    for (int k = 0; k < N; ++k)
      if (!(std::abs(d_lu(k, k)) > threshold))
        return false;
    return true;
  }

  /// The solution X of M X = I, after a successful compute().
  void inverse(Mat &X) const
  {
    // P M Q = L U, so X = Q U^-1 L^-1 P. Worked on by rows, which are
    // contiguous in a row-major copy.
    typedef Eigen::Matrix<double, N, N, Eigen::RowMajor> RowMat;
    int p[N];
    for (int i = 0; i < N; ++i)
      p[i] = i;
    for (int k = 0; k < N; ++k)
      std::swap(p[k], p[d_rowSwap[k]]);
    RowMat W = RowMat::Zero();
    for (int i = 0; i < N; ++i)
      W(i, p[i]) = 1.0;
    for (int k = 0; k < N - 1; ++k)
      for (int i = k + 1; i < N; ++i)
        W.row(i) -= d_lu(i, k) * W.row(k);
    for (int k = N - 1; k >= 0; --k)
    {
      W.row(k) /= d_lu(k, k);
      for (int i = 0; i < k; ++i)
        W.row(i) -= d_lu(i, k) * W.row(k);
    }
    // A single entry has nothing to swap (and the compiler cannot see that
    // the one recorded swap is with itself).
    if constexpr (N > 1)
      for (int k = N - 1; k >= 0; --k)
        if (d_colSwap[k] != k)
          W.row(k).swap(W.row(d_colSwap[k]));
    X = W;
  }

private:
  template <int K>
  bool eliminate()
  {
    if constexpr (K == N)
      return true;
    else
    {
      constexpr int R = N - K;
      // The first largest entry, column by column (independent, so they
      // overlap), then across the columns in order. For finite entries this
      // is the first largest in column-major order.
      double colBest[R];
      int colRow[R];
      for (int j = 0; j < R; ++j)
      {
        colBest[j] = std::abs(d_lu(K, K + j));
        colRow[j] = K;
        for (int r = K + 1; r < N; ++r)
        {
          double const v = std::abs(d_lu(r, K + j));
          bool const bigger = v > colBest[j];
          colBest[j] = bigger ? v : colBest[j];
          colRow[j] = bigger ? r : colRow[j];
        }
      }
      double biggest = colBest[0];
      int pivotRow = colRow[0];
      int pivotCol = K;
      for (int j = 1; j < R; ++j)
      {
        bool const bigger = colBest[j] > biggest;
        biggest = bigger ? colBest[j] : biggest;
        pivotRow = bigger ? colRow[j] : pivotRow;
        pivotCol = bigger ? K + j : pivotCol;
      }
      if (biggest == 0.0)
        return false;

      d_rowSwap[K] = pivotRow;
      d_colSwap[K] = pivotCol;
      if (pivotRow != K)
        d_lu.row(K).swap(d_lu.row(pivotRow));
      if (pivotCol != K)
        d_lu.col(K).swap(d_lu.col(pivotCol));
      if constexpr (R > 1)
      {
        double const pivot = d_lu(K, K);
        d_lu.col(K).template tail<R - 1>() /= pivot;
        d_lu.template bottomRightCorner<R - 1, R - 1>().noalias() -=
          d_lu.col(K).template tail<R - 1>() * d_lu.row(K).template tail<R - 1>();
      }
      return eliminate<K + 1>();
    }
  }

  Mat d_lu;
  int d_rowSwap[N];
  int d_colSwap[N];
};

/// The distribution as a NormalDistribution when it is exactly one (its
/// getMean and getCovariance then return its fields, which can be read in
/// place), else null. Cheaper than a dynamic_cast, which these per-cycle
/// calls would otherwise pay for every time.
NormalDistribution const *exactlyNormal(Distribution const &d)
{
  return typeid(d) == typeid(NormalDistribution) ? static_cast<NormalDistribution const *>(&d) : nullptr;
}

// Below, every result is formed in full before the stored state is
// written: the noise or the measurement may be this very distribution.

template <int N>
void predictFixed(Eigen::VectorXd &mean, Eigen::MatrixXd &cov, Eigen::MatrixXd const &A,
                  Eigen::VectorXd const &w, Eigen::MatrixXd const &Q)
{
  typedef Fixed<N> F;
  typename F::ConstMatMap a(A.data());
  typename F::VecMap mu(mean.data());
  typename F::MatMap P(cov.data());
  typename F::Vec newMean;
  newMean.noalias() = a * mu;
  newMean += typename F::ConstVecMap(w.data());
  typename F::Mat AP;
  AP.noalias() = a * P;
  typename F::Mat newCov;
  newCov.noalias() = AP * a.transpose();
  newCov += typename F::ConstMatMap(Q.data());
  mu = newMean;
  P = newCov;
}

void predictDynamic(Eigen::VectorXd &mean, Eigen::MatrixXd &cov, Eigen::MatrixXd const &A,
                    Eigen::VectorXd const &w, Eigen::MatrixXd const &Q)
{
  Eigen::VectorXd newMean(A.rows());
  newMean.noalias() = A * mean;
  newMean += w;
  Eigen::MatrixXd AP(A.rows(), cov.cols());
  AP.noalias() = A * cov;
  Eigen::MatrixXd newCov(A.rows(), A.rows());
  newCov.noalias() = AP * A.transpose();
  newCov += Q;
  mean = newMean;
  cov = newCov;
}

bool fuseDynamic(Eigen::VectorXd &mean, Eigen::MatrixXd &cov, Eigen::MatrixXd const &identity,
                 Eigen::VectorXd const &otherMean, Eigen::MatrixXd const &otherCov)
{
  Eigen::VectorXd y = otherMean - mean;
  Eigen::MatrixXd S = cov + otherCov;
  Eigen::FullPivLU<Eigen::MatrixXd> lu(S);
  // An exactly singular S has no inverse; the LU would hand back a
  // particular solution that means nothing here.
  if (lu.nonzeroPivots() < S.rows())
    return false;
  Eigen::MatrixXd Sinv = lu.inverse();
  Eigen::MatrixXd K(cov.rows(), Sinv.cols());
  K.noalias() = cov * Sinv;
  Eigen::VectorXd newMean = mean;
  newMean.noalias() += K * y;
  Eigen::MatrixXd IK = identity - K;
  Eigen::MatrixXd newCov(IK.rows(), cov.cols());
  newCov.noalias() = IK * cov;
  if (!newMean.allFinite() || !newCov.allFinite())
    return false;
  mean = newMean;
  cov = newCov;
  return true;
}

template <int N>
bool fuseFixed(Eigen::VectorXd &mean, Eigen::MatrixXd &cov, Eigen::MatrixXd const &identity,
               Eigen::VectorXd const &otherMean, Eigen::MatrixXd const &otherCov)
{
  typedef Fixed<N> F;
  typename F::VecMap mu(mean.data());
  typename F::MatMap P(cov.data());
  typename F::Mat const S = P + typename F::ConstMatMap(otherCov.data());
  // A state gone non-finite: the general path, whatever it makes of it.
  if (!S.allFinite())
    return fuseDynamic(mean, cov, identity, otherMean, otherCov);
  SmallFullPivLU<N> lu;
  // A singular or nearly singular S: the general path decides.
  if (!lu.compute(S))
    return fuseDynamic(mean, cov, identity, otherMean, otherCov);
  typename F::Mat Sinv;
  lu.inverse(Sinv);
  typename F::Vec const y = typename F::ConstVecMap(otherMean.data()) - mu;
  typename F::Mat K;
  K.noalias() = P * Sinv;
  typename F::Vec newMean = mu;
  newMean.noalias() += K * y;
  typename F::Mat const IK = F::Mat::Identity() - K;
  typename F::Mat newCov;
  newCov.noalias() = IK * P;
  if (!newMean.allFinite() || !newCov.allFinite())
    return false;
  mu = newMean;
  P = newCov;
  return true;
}

// The inverse as the solution of M X = I through the full-pivoting LU of M;
// for a singular M the LU's particular solution.
void invertDynamic(Eigen::MatrixXd const &M, Eigen::MatrixXd &inverse)
{
  Eigen::FullPivLU<Eigen::MatrixXd> lu(M);
  inverse = lu.solve(Eigen::MatrixXd::Identity(M.rows(), M.cols()));
}

template <int N>
void invertFixed(Eigen::MatrixXd const &M, Eigen::MatrixXd &inverse)
{
  typedef Fixed<N> F;
  typename F::ConstMatMap const m(M.data());
  SmallFullPivLU<N> lu;
  // A singular, nearly singular or non-finite matrix (rare) goes the general
  // way, for the LU's particular solution.
  if (!m.allFinite() || !lu.compute(m))
  {
    invertDynamic(M, inverse);
    return;
  }
  inverse.resize(N, N);
  typename F::Mat X;
  lu.inverse(X);
  typename F::MatMap(inverse.data()) = X;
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
  // The localiser sets the same covariance on an unseen object cycle after
  // cycle; the inverse of bit for bit the same matrix is the one stored.
  if (d_cov.size() > 0 && d_invertedCov.rows() == d_cov.rows() && d_invertedCov.cols() == d_cov.cols() &&
      std::memcmp(d_invertedCov.data(), d_cov.data(), sizeof(double) * d_cov.size()) == 0)
    return;
  // Inverted from the stored copy: cov may be this distribution's own
  // stored inverse.
  switch (isSquare(d_cov, d_cov.rows()) ? d_cov.rows() : 0)
  {
  case 1: invertFixed<1>(d_cov, d_covInv); break;
  case 2: invertFixed<2>(d_cov, d_covInv); break;
  case 3: invertFixed<3>(d_cov, d_covInv); break;
  case 4: invertFixed<4>(d_cov, d_covInv); break;
  case 5: invertFixed<5>(d_cov, d_covInv); break;
  case 6: invertFixed<6>(d_cov, d_covInv); break;
  default: invertDynamic(d_cov, d_covInv); break;
  }
  d_invertedCov = d_cov;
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
  NormalDistribution const *normal = exactlyNormal(*noise);
  Eigen::VectorXd wCopy;
  Eigen::MatrixXd QCopy;
  if (!normal)
  {
    wCopy = noise->getMean();
    QCopy = noise->getCovariance();
  }
  Eigen::VectorXd const &w = normal ? normal->d_mean : wCopy;
  Eigen::MatrixXd const &Q = normal ? normal->d_cov : QCopy;

  // The fixed-size kernels only when every size agrees; anything else takes
  // the general path (and its size checks).
  Eigen::Index const n = A.rows();
  bool const agree = isSquare(A, n) && d_mean.size() == n && isSquare(d_cov, n) && w.size() == n &&
                     isSquare(Q, n);
  switch (agree ? n : 0)
  {
  case 1: predictFixed<1>(d_mean, d_cov, A, w, Q); break;
  case 2: predictFixed<2>(d_mean, d_cov, A, w, Q); break;
  case 3: predictFixed<3>(d_mean, d_cov, A, w, Q); break;
  case 4: predictFixed<4>(d_mean, d_cov, A, w, Q); break;
  case 5: predictFixed<5>(d_mean, d_cov, A, w, Q); break;
  case 6: predictFixed<6>(d_mean, d_cov, A, w, Q); break;
  default: predictDynamic(d_mean, d_cov, A, w, Q); break;
  }
}

bool NormalDistribution::fuse(rf<Distribution> const &other)
{
  NormalDistribution const *normal = exactlyNormal(*other);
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

  Eigen::Index const n = d_mean.size();
  bool const agree = isSquare(d_cov, n) && isSquare(d_identity, n) && m.size() == n && isSquare(R, n);
  switch (agree ? n : 0)
  {
  case 1: return fuseFixed<1>(d_mean, d_cov, d_identity, m, R);
  case 2: return fuseFixed<2>(d_mean, d_cov, d_identity, m, R);
  case 3: return fuseFixed<3>(d_mean, d_cov, d_identity, m, R);
  case 4: return fuseFixed<4>(d_mean, d_cov, d_identity, m, R);
  case 5: return fuseFixed<5>(d_mean, d_cov, d_identity, m, R);
  case 6: return fuseFixed<6>(d_mean, d_cov, d_identity, m, R);
  default: return fuseDynamic(d_mean, d_cov, d_identity, m, R);
  }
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
