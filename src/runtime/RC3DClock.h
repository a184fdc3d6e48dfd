#ifndef DOVU_RUNTIME_RC3DCLOCK_H
#define DOVU_RUNTIME_RC3DCLOCK_H

#include "runtime/Clock.h"

namespace dovu {

/// The clock driven by the server: takes the time of the newest message
/// from the Cochlea's `now` value and reports skipped cycles on standard error.
class RC3DClock : public Clock
{
public:
  /// Throws the singleton error when there is no Cochlea. A time of exactly
  /// 0 means the message carried none and changes nothing.
  void update() override;
};

} // namespace dovu

#endif
