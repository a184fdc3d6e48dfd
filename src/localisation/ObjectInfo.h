#ifndef DOVU_LOCALISATION_OBJECTINFO_H
#define DOVU_LOCALISATION_OBJECTINFO_H

#include <string>

#include "localisation/Distribution.h"
#include "localisation/NormalDistribution.h"
#include "model/Types.h"
#include "parser/RefAble.h"
#include "parser/rf.h"

namespace dovu {

/// What the localiser knows of one object of the field: its identity, its
/// classification, whether it was seen in the latest vision cycle and its
/// position and velocity (6-vectors: x, y, z, vx, vy, vz) in the agent's
/// frame and in the field frame.
///
/// A plain record: readers and writers use the fields directly. The four
/// distributions are made by the constructor and live as long as the record;
/// their contents change, never the distributions themselves. The destructor
/// is virtual so that a record held last through a base handle (the object
/// list holds players as rf<ObjectInfo>) is destroyed whole.
class ObjectInfo : public RefAble
{
public:
  /// A static object (dynamic false) or the base of a moving one.
  ObjectInfo(Types::Object id, bool dynamic, double radius);
  virtual ~ObjectInfo();

  ObjectInfo(ObjectInfo const &) = delete;
  ObjectInfo &operator=(ObjectInfo const &) = delete;

  /// Position and velocity in the agent's (levelled, local) frame.
  rf<Distribution> localState;
  /// Position and velocity in the field frame: the filtered estimate.
  rf<Distribution> globalState;
  /// The latest vision measurement, torso frame.
  rf<NormalDistribution> rawMeasurement;
  /// The latest measurement in field coordinates (the ball only).
  rf<NormalDistribution> globalMeasurement;

  bool visible;
  Types::Object id;
  double radius;
  bool isPlayer;
  bool isBall;
  bool isFlag;
  std::string name;
  bool dynamic;
};

} // namespace dovu

#endif
