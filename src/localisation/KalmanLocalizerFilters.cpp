// The self, ball and player filters, all in the field frame.
#include "localisation/KalmanLocalizer.h"

#include "localisation/FrameMath.h"
#include "model/AgentModel.h"
#include "model/WorldModel.h"
#include "runtime/Singleton.h"

namespace dovu {

using framemath::applyPoint;
using framemath::rotateCovariance;

namespace {

// Cycle length in seconds; the filters advance by exactly one such step per call, however much
// time passed.
const double cycleTime = 0.02;
/// The ball slows by 1/2.6 of its speed per second.
const double ballDeceleration = 38.46153846153846;
// The process-noise variances are added to every state component each cycle; players get the most
// because their motion is least predictable.
const double selfProcessNoise = 0.0001;
const double ballProcessNoise = 0.0005;
const double playerProcessNoise = 0.003;

/// The input matrix: 0.5 t^2 on the position, t on the velocity, t the
/// cycle time.
Eigen::Matrix<double, 6, 3> inputMatrix()
{
  Eigen::Matrix<double, 6, 3> B = Eigen::Matrix<double, 6, 3>::Zero();
  // 0.0002 is 0.5 * 0.02², the position share of the acceleration input over one cycle.
  B.topRows<3>() = 0.0002 * Eigen::Matrix3d::Identity();
  B.bottomRows<3>() = cycleTime * Eigen::Matrix3d::Identity();
  return B;
}

/// The estimate of a record, read in place when it is a normal distribution.
void stateOf(rf<Distribution> const &d, Vector6d &mean, Matrix6d &cov)
{
  // For other kinds of distribution, the mean and covariance come from the accessors.
  if (NormalDistribution const *n = dynamic_cast<NormalDistribution const *>(d.get()))
  {
    mean = n->meanRef();
    cov = n->covarianceRef();
  }
  else
  {
    mean = d->getMean();
    cov = d->getCovariance();
  }
}

Vector6d meanOf(rf<Distribution> const &d)
{
  if (NormalDistribution const *n = dynamic_cast<NormalDistribution const *>(d.get()))
    return n->meanRef();
  return d->getMean();
}

} // namespace

void KalmanLocalizer::updateSelf()
{
  Singleton<AgentModel>::getInstance();
  DOVU_ASSERT(d_me);

  Eigen::Matrix3d const O3 = d_orientation.topLeftCorner<3, 3>();
  // Taken before prediction; the velocity part of each landmark measurement is the offset of the
  // implied position from this estimate.
  Vector6d const selfBefore = meanOf(d_me->globalState);

  static const Eigen::MatrixXd identity6 = Eigen::MatrixXd::Identity(6, 6);
  // With an identity transition, prediction does not move the self estimate by its velocity; it
  // only widens the covariance.
  d_selfNoise->init(Vector6d::Zero(), selfProcessNoise * Matrix6d::Identity());
  d_me->globalState->predict(identity6, d_selfNoise);

  if (d_newVision)
    for (rf<ObjectInfo> &l : d_landmarks)
    {
      if (!l->visible)
        continue;
      // The agent's position implied by the landmark's known place and its
      // measured offset.
      Eigen::Vector3d const zp = meanOf(l->globalState).head<3>() -
                                 applyPoint(d_orientation, l->rawMeasurement->meanRef().head<3>());
      // Unlike the ball and player measurements, this measurement's covariance has no self
      // covariance in it, because the landmark's place is known.
      d_measurement->init(makeStateVector(zp, zp - selfBefore.head<3>()),
                          rotateCovariance(O3, l->rawMeasurement->covarianceRef()));
      // A measurement the estimate cannot take is dropped.
      d_me->globalState->fuse(d_measurement);
    }

  // The global pose is this translation applied after the orientation, so updateOrientation must
  // already have run this cycle.
  Eigen::Vector3d const p = meanOf(d_me->globalState).head<3>();
  d_positionTransform = Transform::Identity();
  d_positionTransform.topRightCorner<3, 1>() = p;
  d_globalTransform = d_positionTransform * d_orientation;
}

void KalmanLocalizer::updateBall()
{
  Cochlea &cochlea = Singleton<Cochlea>::getInstance();
  WorldModel &world = SWorldModel::getInstance();
  DOVU_ASSERT(d_me);

  static const Eigen::Matrix<double, 6, 3> B = inputMatrix();
  // Constant-velocity model: each position component gains 0.02 times its velocity.
  static const Eigen::MatrixXd A = [] {
    Eigen::MatrixXd a = Eigen::MatrixXd::Identity(6, 6);
    a(0, 3) = a(1, 4) = a(2, 5) = cycleTime;
    return a;
  }();

  Vector6d const m = meanOf(d_ball->globalState);
  Eigen::Vector3d const u = -0.01 * ballDeceleration * m.tail<3>();
  d_ballNoise->init(B * u, ballProcessNoise * Matrix6d::Identity());
  d_ball->globalState->predict(A, d_ballNoise);

  // Prediction has already run, so without a sighting the estimate still moves and slows.
  if (!d_newVision || !d_ball->visible)
    return;

  Vector6d self;
  Matrix6d selfCov;
  stateOf(d_me->globalState, self, selfCov);
  Eigen::Vector3d const zp =
    self.head<3>() + applyPoint(d_orientation, d_ball->rawMeasurement->meanRef().head<3>());
  // The ball's previous field-frame measurement; the measured velocity is the displacement from it
  // divided by the sighting interval.
  Eigen::Vector3d const previous = d_ball->globalMeasurement->meanRef().head<3>();

  Eigen::Vector3d zv = Eigen::Vector3d::Zero();
  // Outside play-on, the measured velocity stays zero.
  if (world.getPlayMode() == Types::PLAY_ON)
  {
    double const dt = cochlea.getDt(Cochlea::iBall);
    // A sighting stamped twice at one time carries no velocity: skip it.
    if (!(dt > 0.0))
      return;
    zv = (zp - previous) / dt;
  }

  // The self covariance is added because zp was built from the self position.
  Matrix6d const R = rotateCovariance(d_orientation.topLeftCorner<3, 3>(),
                                      d_ball->rawMeasurement->covarianceRef()) + selfCov;
  Vector6d const z = makeStateVector(zp, zv);
  d_ball->globalMeasurement->init(z, R);
  d_ball->globalState->fuse(d_ball->globalMeasurement);
}

void KalmanLocalizer::updatePlayers()
{
  DOVU_ASSERT(d_me);

  static const Eigen::Matrix<double, 6, 3> B = inputMatrix();
  static const Eigen::MatrixXd identity6 = Eigen::MatrixXd::Identity(6, 6);

  Vector6d self;
  Matrix6d selfCov;
  stateOf(d_me->globalState, self, selfCov);
  Eigen::Matrix3d const O3 = d_orientation.topLeftCorner<3, 3>();

  for (rf<PlayerInfo> &o : d_players)
  {
    Vector6d const before = meanOf(o->globalState);
    // With B, this removes 0.002 of the velocity each cycle (a player moving at 1 m/s keeps 0.998
    // m/s). The identity transition leaves position unmoved by velocity.
    Eigen::Vector3d const u = -0.1 * before.tail<3>();
    d_playerNoise->init(B * u, playerProcessNoise * Matrix6d::Identity());
    o->globalState->predict(identity6, d_playerNoise);

    if (!d_newVision || !o->visible)
      continue;

    Eigen::Vector3d const head = o->rawMeasurement->meanRef().head<3>();
    Eigen::Vector3d const zp = self.head<3>() + applyPoint(d_orientation, head);
    d_measurement->init(makeStateVector(zp, zp - before.head<3>()),
                        rotateCovariance(O3, o->rawMeasurement->covarianceRef()) + selfCov);
    // positionValid is set only when the fusion accepts the measurement.
    if (o->globalState->fuse(d_measurement))
      o->positionValid = true;

    // Limbs are kept in field axes, relative to the player's measured position: they are rotated,
    // not translated to the field origin.
    for (int k = 0; k < PlayerInfo::NLIMBS; ++k)
      if (o->limbSeen[k])
        o->limbGlobal[k] = applyPoint(d_orientation, o->limbLocal[k] - head);
  }
}

} // namespace dovu
