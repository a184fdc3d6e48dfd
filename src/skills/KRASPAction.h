#ifndef KRASP_SKILLS_KRASPACTION_H
#define KRASP_SKILLS_KRASPACTION_H

// The skill layer: skills, head control and the player's team message. Its
// skills come with a later layer; here it holds its data.

#include <string>

#include "motion/Motion.h"

class KRASPAction : public Motion
{
public:
  KRASPAction(std::string teamName, std::string confFile, std::string host, int port, int unum);

  void init() override {}
  void think() override {}

  /// Per axis (forward, sideways, turn): the step command and the two
  /// committed terms of the step shaping.
  double walkCommand[9];

  // ---- walking skills and step shaping (KRASPActionWalk.cpp) ----------------

  // ---- head control (KRASPActionHead.cpp) -----------------------------------

  /// Direction flags of the head behaviours; they live for the process and
  /// change only at the reversal points.
  struct HeadState
  {
    /// The scan pans toward negative angles (to the right).
    bool scanTowardNegative = true;
    /// The tracking aims at the negative side of the object.
    bool trackTowardNegative = true;
  };
  HeadState headState;

  /// One cycle of the head scan: pan at full speed, reversing beyond
  /// +-100 degrees; tilt toward 28 degrees.
  void scanHead();
  /// One cycle of keeping object `id` in view: aim 45 degrees to one side of
  /// it until the pan has passed it by 40 degrees on the other side; sweep
  /// to +-110 degrees while it is not seen; tilt toward 28 degrees.
  void trackObject(int id);

  // ---- saying the team message (KRASPActionSay.cpp) -------------------------

  // ---- ball-handling skills (KRASPActionBall.cpp) ---------------------------

  // ---- further ball skills (KRASPActionBallFurther.cpp) ---------------------
};

#endif
