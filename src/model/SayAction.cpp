/*
 * Builds a SAY action that keeps its own copy of the text.
 */
#include "model/SayAction.h"

namespace dovu {

SayAction::SayAction(std::string const &text) : Action(SAY), d_text(text) {}

} // namespace dovu
