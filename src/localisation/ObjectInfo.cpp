#include "localisation/ObjectInfo.h"

namespace dovu {

ObjectInfo::ObjectInfo(Types::Object id_, bool dynamic_, double radius_)
  : localState(new NormalDistribution(6)),
    globalState(new NormalDistribution(6)),
    rawMeasurement(new NormalDistribution(6)),
    globalMeasurement(new NormalDistribution(6)),
    visible(false),
    id(id_),
    radius(radius_),
    isPlayer(Types::isPlayer(id_)),
    isBall(id_ == Types::BALL),
    isFlag(Types::isFlag(id_)),
    name(Types::getObjectName(id_)),
    dynamic(dynamic_)
{
  // Should a classifier throw, the handles made so far release their
  // distributions as the members are unwound.
}

ObjectInfo::~ObjectInfo() {}

} // namespace dovu
