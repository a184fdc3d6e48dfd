#ifndef DOVU_LOCALISATION_BEAMEVENT_H
#define DOVU_LOCALISATION_BEAMEVENT_H

#include "parser/RefAble.h"

namespace dovu {

/// A beam of the agent to a place on the field, as delivered by the server
/// connection's beam signal to the localiser.
class BeamEvent : public RefAble
{
public:
  BeamEvent(double x_, double y_, double angle_) : x(x_), y(y_), angle(angle_) {}
  virtual ~BeamEvent() {}

  /// Field position, metres.
  double x;
  double y;
  /// Facing angle in degrees, 0 along the field's +x.
  double angle;
};

} // namespace dovu

#endif
