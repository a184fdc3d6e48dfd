/*
 * Defines the limb's constructor: no weight, zero size and no known body-part id.
 */
#include "model/Limb.h"

namespace dovu {

Limb::Limb() : d_weight(0), d_relativeWeight(0), d_size(Eigen::Vector3d::Zero()), d_id(Types::NBODYPARTS) {}

Limb::~Limb() {}

} // namespace dovu
