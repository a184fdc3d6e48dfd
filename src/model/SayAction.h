#ifndef DOVU_MODEL_SAYACTION_H
#define DOVU_MODEL_SAYACTION_H

#include "model/Action.h"

#include <string>

namespace dovu {

/// Say a text to the other players; it goes out unchanged (not quoted).
///
///   cerebellum.addAction(rf<Action>(new SayAction("p7x3")));
class SayAction : public Action
{
public:
  explicit SayAction(std::string const &text);

  std::string const &getText() const { return d_text; }

private:
  std::string d_text;
};

} // namespace dovu

#endif
