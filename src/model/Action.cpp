#include "model/Action.h"

namespace dovu {

Action::~Action() = default;

} // namespace dovu
