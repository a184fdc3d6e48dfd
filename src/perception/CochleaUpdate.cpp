// The per-cycle entry of the perception store. Kept apart from the walk so
// that code using only the store does not pull in the server link.

#include "perception/Cochlea.h"

#include "comm/AgentSocketComm.h"
#include "runtime/Singleton.h"

namespace dovu {

void Cochlea::update()
{
  update(Singleton<AgentSocketComm>::getInstance().getMessageRoot());
}

} // namespace dovu
