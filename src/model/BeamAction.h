#ifndef DOVU_MODEL_BEAMACTION_H
#define DOVU_MODEL_BEAMACTION_H

#include "model/Action.h"

namespace dovu {

/// Put the player at (x, y) (metres, field frame) facing angle (degrees);
/// the three numbers go out as they are.
///
///   cerebellum.addAction(rf<Action>(new BeamAction(-3.0, 0.0, 0.0)));
class BeamAction : public Action
{
public:
  BeamAction(double x, double y, double angle);

  double getX() const { return d_x; }
  double getY() const { return d_y; }
  double getAngle() const { return d_angle; }

private:
  double d_x;
  double d_y;
  double d_angle;
};

} // namespace dovu

#endif
