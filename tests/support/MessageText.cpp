/*
 * Feeds message text to a PortableParser one character at a time, and can pass the finished tree
 * on to the Cochlea, Clock and WorldModel singletons, in that order. parseMessage stops at the
 * first character that completes a message.
 */
#include "support/MessageText.h"

#include "model/WorldModel.h"
#include "parser/PortableParser.h"
#include "perception/Cochlea.h"
#include "runtime/Clock.h"
#include "runtime/DovuException.h"
#include "runtime/Singleton.h"

#include <memory>
#include <stdexcept>

namespace testsupport {

dovu::rf<dovu::Predicate> parseMessage(std::string const &text, std::string *error)
{
  dovu::PortableParser parser;
  parser.reset();
  try
  {
    for (char c : text)
      if (parser.feed(c))
        return parser.getTop();
    // The closing newline either completes the message or throws.
    if (parser.feed('\n'))
      return parser.getTop();
  }
  catch (dovu::DovuException *e)
  {
    // The parser throws by pointer, so the handler takes ownership and deletes the exception when
    // the block ends.
    std::unique_ptr<dovu::DovuException> owned(e);
    if (error)
      *error = e->what();
  }
  // Reached after a caught exception, or when even the closing newline does not complete a
  // message.
  return dovu::rf<dovu::Predicate>();
}

void perceiveUpToWorldModel(std::string const &text)
{
  using namespace dovu;
  std::string error;
  rf<Predicate> root = parseMessage(text, &error);
  if (!root)
    throw std::invalid_argument("message did not parse: " + error);
  Singleton<Cochlea>::getInstance().update(root);
  Singleton<Clock>::getInstance().update();
  Singleton<WorldModel>::getInstance().update();
}

} // namespace testsupport
