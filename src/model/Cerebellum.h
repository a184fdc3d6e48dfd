#ifndef DOVU_MODEL_CEREBELLUM_H
#define DOVU_MODEL_CEREBELLUM_H

#include "model/Action.h"
#include "model/Types.h"
#include "parser/rf.h"

#include <vector>

namespace dovu {

class AgentSocketComm;

/// Collects the actions of one think cycle and turns them into effector
/// commands once per cycle.
///
/// Move-joint actions of one joint are summed; a hinge joint is commanded
/// only when its speed differs from the one last sent for it, a torque joint
/// every cycle, a universal joint as one command for itself and the next id.
/// Beams leave first, in the order added, then the joints in increasing id,
/// then at most one say message with every say text of the cycle joined.
///
///   Cerebellum &cb = Singleton<Cerebellum>::getInstance();
///   cb.addAction(rf<Action>(new MoveJointAction(Types::HEAD1, 0.5)));
///   cb.outputCommands(Singleton<AgentSocketComm>::getInstance());
class Cerebellum
{
public:
  /// The hinge speed remembered before anything was sent: every hinge
  /// joint is commanded in the first output.
  static constexpr double unsentSpeed = -1000.0;

  Cerebellum();
  virtual ~Cerebellum();

  /// Appends the action; the list keeps its own reference until the next
  /// outputCommands.
  void addAction(rf<Action> const &action);

  /// Queues the cycle's commands in comm, then empties the action list.
  /// Needs the AgentModel singleton (for the joints' types and effectors).
  void outputCommands(AgentSocketComm &comm);

  /// The actions added since the last output, in the order added.
  std::vector<rf<Action> > const &getActions() const { return d_actions; }

  /// The speed last sent for a hinge joint (unsentSpeed before the first).
  double getLastHingeSpeed(int joint) const;

private:
  std::vector<rf<Action> > d_actions;
  double d_lastHingeSpeeds[Types::NJOINTS];
};

} // namespace dovu

#endif
