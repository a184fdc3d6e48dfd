#include "support/MessageText.h"

#include "parser/PortableParser.h"
#include "runtime/DovuException.h"

#include <memory>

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
    std::unique_ptr<dovu::DovuException> owned(e);
    if (error)
      *error = e->what();
  }
  return dovu::rf<dovu::Predicate>();
}

} // namespace testsupport
