#pragma once
// Runs a kick table on the scripted body, one call per 0.02 s cycle.

#include "ScriptedKickBody.h"

#include "motion/KickEngine.h"

class KickRunner
{
public:
  explicit KickRunner(KickSequence const &sequence) : sequence_(sequence) {}

  KickSequence const &sequence() const { return sequence_; }
  KickMemory memory;
  ScriptedKickBody body;

  /// One call; the clock then moves on by a cycle.
  bool call()
  {
    body.beginCall();
    bool const done = KickEngine::step(sequence_, memory, body);
    body.endCall();
    body.now += 0.02;
    return done;
  }

  /// One call of the given state, without a restart.
  bool runState(int state)
  {
    memory.state = state;
    memory.lastTime = body.now - 0.02;
    return call();
  }

  /// Puts both measured points on the given ones.
  void place(Eigen::Vector3d const &left, Eigen::Vector3d const &right)
  {
    body.left = left;
    body.right = right;
  }

private:
  KickSequence const &sequence_;
};
