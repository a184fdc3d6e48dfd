#ifndef DOVU_PARSER_PORTABLEPARSER_H
#define DOVU_PARSER_PORTABLEPARSER_H

#include "parser/Predicate.h"

#include <cstddef>
#include <deque>
#include <string>

namespace dovu {

/// Fills the parser's shared transition table. Building it again gives the
/// same table. A parser's constructor builds it too if nobody has yet.
void initParserTable();

/// Turns the text of one server message into a tree of Predicates, one
/// character at a time, driven by a fixed table of 16 states by 256
/// character codes.
///
/// Use: reset(), then feed() every byte of the message and finally one
/// newline; feed() returns true when the message is complete, and getTop()
/// is then the root container whose children are the message's lists.
/// Every error and warning throws a DovuException made with new (the
/// catcher deletes it). After feed() has returned true or thrown, further
/// characters are rejected until the next reset().
class PortableParser
{
public:
  /// Deepest nesting of lists accepted; far above what the server sends.
  static constexpr std::size_t maxDepth = 256;

  /// Most characters of one node's debug form in the stack trace of an
  /// unclosed message, so a hostile frame cannot flood standard error.
  static constexpr std::size_t maxTraceLine = 512;

  /// One table entry: what a character does and where it leads.
  struct Entry
  {
    int action; ///< one of the Action values
    int link;   ///< next state (actions 1 to 5), error number (0), state reached (7)
  };

  enum Action
  {
    ERROR = 0,
    APPEND = 1,
    SKIP = 2,
    OPEN = 3,
    LEAF = 4,
    CLOSE = 5,
    CLOSE_FINISH = 6,
    WARNING = 7,
    FINISH = 8
  };

  static constexpr int nStates = 16;

  PortableParser();

  /// Starts a new message: drops the previous tree and any word left by a
  /// failed message, and pushes an empty root.
  void reset();

  /// Consumes one character. True when it completed the message.
  bool feed(char c);

  /// The node on top of the stack: the root after a complete message, the
  /// innermost open list after a failed one, or an empty rf when the stack
  /// emptied (too many ")" or an unclosed list at the end).
  rf<Predicate> getTop() const;

  /// Number of nodes on the stack.
  std::size_t getStackSize() const { return d_stack.size(); }

  /// The word being read (kept after a failure until the next reset()).
  std::string const &getToken() const { return d_token; }

  /// True once feed() returned true or threw, until the next reset().
  bool isDone() const { return d_done; }

  /// The entry for character code c in state s (for inspection).
  static Entry const &tableEntry(int state, unsigned char c);

private:
  [[noreturn]] void fail(std::string const &message);
  bool finish();
  void printStackTrace();

  Entry const *d_current;
  std::deque<rf<Predicate> > d_stack;
  std::string d_token;
  bool d_done;
};

} // namespace dovu

#endif
