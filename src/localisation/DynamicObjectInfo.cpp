/*
 * Sets up a moving object's record as a dynamic ObjectInfo whose position starts invalid.
 */
#include "localisation/DynamicObjectInfo.h"

namespace dovu {

DynamicObjectInfo::DynamicObjectInfo(Types::Object id_, double radius_)
  : ObjectInfo(id_, true, radius_), positionValid(false)
{
}

DynamicObjectInfo::~DynamicObjectInfo() {}

} // namespace dovu
