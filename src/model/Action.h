#ifndef DOVU_MODEL_ACTION_H
#define DOVU_MODEL_ACTION_H

#include "parser/RefAble.h"

namespace dovu {

/// The common head of the records handed to the Cerebellum during think:
/// which action this is. Records are made with new and shared through
/// rf<Action>; the last handle destroys the whole record through this base.
class Action : public RefAble
{
public:
  /// Type codes of the actions.
  enum Type
  {
    MOVEJOINT = 1,
    BEAM = 4,
    SAY = 5
  };

  explicit Action(int type) : d_type(type) {}
  virtual ~Action();

  int getType() const { return d_type; }

private:
  int d_type;
};

} // namespace dovu

#endif
