#ifndef KRASP_SKILLS_KRASPAGENT_H
#define KRASP_SKILLS_KRASPAGENT_H

// The agent itself: the top of the chain of player layers, built once by the
// program entry. `init` installs the localiser; `think` is one cycle's
// decision, which ends with the joint commands of the cycle.

#include <string>

#include "skills/Role.h"

class KraspAgent : public Role
{
public:
  KraspAgent(std::string teamName, std::string confFile, std::string host, int port, int unum);

  /// Installs a KalmanLocalizer as the Localizer (replacing any earlier one).
  void init() override;

  /// Filters the accelerometer, then sends the cycle's joint commands. A
  /// think that fails on the way drops the commands it had set, so none of
  /// them leaks into the next cycle.
  void think() override;
};

#endif
