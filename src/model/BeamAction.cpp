/*
 * Stores the beam position and heading unchanged, tagged BEAM.
 */
#include "model/BeamAction.h"

namespace dovu {

BeamAction::BeamAction(double x, double y, double angle) : Action(BEAM), d_x(x), d_y(y), d_angle(angle) {}

} // namespace dovu
