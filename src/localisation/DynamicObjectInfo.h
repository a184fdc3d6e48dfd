#ifndef DOVU_LOCALISATION_DYNAMICOBJECTINFO_H
#define DOVU_LOCALISATION_DYNAMICOBJECTINFO_H

#include "localisation/ObjectInfo.h"

namespace dovu {

/// The record of a moving object (the ball, and the base of the players):
/// adds whether its position estimate can be trusted.
class DynamicObjectInfo : public ObjectInfo
{
public:
  DynamicObjectInfo(Types::Object id, double radius);
  virtual ~DynamicObjectInfo();

  /// Set when the object is seen or a measurement is fused into it; cleared
  /// when its position has grown too uncertain.
  bool positionValid;
};

} // namespace dovu

#endif
