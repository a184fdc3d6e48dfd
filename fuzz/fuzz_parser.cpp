// Feeds arbitrary bytes to the message parser, as the receiver does with a
// frame's payload, then walks and prints whatever tree it left. A message that
// parsed must print back to text that parses to the same tree.
#include "parser/PortableParser.h"
#include "runtime/DovuException.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <streambuf>

using dovu::DovuException;
using dovu::PortableParser;
using dovu::Predicate;
using dovu::rf;

namespace {

// Swallows the parser's diagnostics but counts them, so a flood shows up.
class CountingBuf : public std::streambuf
{
public:
  std::size_t count = 0;

protected:
  int overflow(int c) override
  {
    ++count;
    return c == traits_type::eof() ? 0 : c;
  }
  std::streamsize xsputn(char const *, std::streamsize n) override
  {
    count += static_cast<std::size_t>(n);
    return n;
  }
};

CountingBuf s_diagnostics;

// Visits every node through the checked accessors; returns the node count.
std::size_t walk(rf<Predicate> const &node, unsigned depth)
{
  if (depth > PortableParser::maxDepth + 1)
    std::abort();
  std::size_t n = 1;
  for (unsigned i = 0;; ++i)
  {
    rf<Predicate> child = node->getPredicateChecked(i);
    if (!child)
    {
      if (i != node->size())
        std::abort();
      break;
    }
    if (child->getKind() == dovu::AST::Node::LEAF && child->size() != 0)
      std::abort();
    n += walk(child, depth + 1);
  }
  return n;
}

// Feeds the bytes and then a newline, stopping at completion or the first
// error; true when the message completed.
bool parse(PortableParser &parser, uint8_t const *data, std::size_t size)
{
  parser.reset();
  try
  {
    for (std::size_t i = 0; i < size; ++i)
      if (parser.feed(static_cast<char>(data[i])))
        return true;
    return parser.feed('\n');
  }
  catch (DovuException *e)
  {
    delete e;
    return false;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, std::size_t size)
{
  static bool const ready = [] {
    std::cerr.rdbuf(&s_diagnostics);
    dovu::initParserTable();
    return true;
  }();
  (void)ready;
  static PortableParser parser;
  static PortableParser again;

  s_diagnostics.count = 0;
  bool const complete = parse(parser, data, size);

  // A finished parser rejects more input until reset.
  try
  {
    parser.feed('(');
    std::abort();
  }
  catch (DovuException *e)
  {
    delete e;
  }

  rf<Predicate> top = parser.getTop();
  if (complete && (!top || parser.getStackSize() != 1 || top->getKind() != dovu::AST::Node::CONTAINER))
    std::abort();
  if (top)
  {
    walk(top, 0);
    std::ostringstream text;
    Predicate::printDebug(text, *top);
    top->print(text);
  }

  if (complete)
  {
    std::string const wire = top->toString();
    if (!parse(again, reinterpret_cast<uint8_t const *>(wire.data()), wire.size()))
      std::abort();
    if (again.getTop()->toString() != wire)
      std::abort();
  }

  // The diagnostics of one message stay small, whatever the input.
  if (s_diagnostics.count > 512 * 1024)
    std::abort();
  return 0;
}
