#include "parser/PortableParser.h"

#include "runtime/DovuException.h"

#include <iostream>

namespace dovu {

namespace {

typedef PortableParser::Entry Entry;

Entry s_table[PortableParser::nStates][256];
bool s_tableBuilt = false;

// Every message begins here: its link names state 0.
Entry const s_start = {PortableParser::ERROR, 0};

// The five classes of characters, in the column order of the table below.
enum CharClass
{
  OTHER,
  OPEN_PAREN,
  CLOSE_PAREN,
  BLANK,
  END,
  NCLASSES
};

// Shorthands for the table: action and link.
constexpr Entry append(int s) { return {PortableParser::APPEND, s}; }
constexpr Entry skip(int s) { return {PortableParser::SKIP, s}; }
constexpr Entry openList(int s) { return {PortableParser::OPEN, s}; }
constexpr Entry leaf(int s) { return {PortableParser::LEAF, s}; }
constexpr Entry closeList(int s) { return {PortableParser::CLOSE, s}; }
constexpr Entry error(int n) { return {PortableParser::ERROR, n}; }
constexpr Entry warning(int s) { return {PortableParser::WARNING, s}; }
constexpr Entry finish() { return {PortableParser::FINISH, -1}; }
constexpr Entry closeFinish() { return {PortableParser::CLOSE_FINISH, -1}; }

// States 0-3: after a blank (0 also at the start); 4-7: after "("; 8-11:
// after ")"; 12-15: inside a word. Modulo 4: 0 nothing opened yet, 1 the
// next word names a new list, 2 inside a named list, 3 after a list closed.
Entry const s_classes[PortableParser::nStates][NCLASSES] = {
  //  other        "("           ")"            blank         end
  {append(12), skip(4),      skip(8),       skip(0),      finish()},      // 0
  {append(13), skip(5),      skip(9),       skip(1),      error(13)},     // 1
  {append(14), skip(6),      skip(10),      skip(2),      error(14)},     // 2
  {append(15), skip(7),      skip(11),      skip(3),      error(15)},     // 3
  {append(13), openList(5),  openList(9),   openList(1),  error(16)},     // 4
  {append(13), openList(5),  openList(9),   openList(1),  error(17)},     // 5
  {append(13), openList(5),  openList(9),   openList(1),  error(18)},     // 6
  {append(13), openList(5),  openList(9),   openList(1),  warning(7)},    // 7
  {error(10),  error(1),     error(4),      error(7),     error(20)},     // 8
  {error(11),  error(2),     error(5),      error(8),     error(21)},     // 9
  {error(23),  closeList(7), closeList(11), closeList(3), closeFinish()}, // 10
  {error(24),  closeList(7), closeList(11), closeList(3), closeFinish()}, // 11
  {append(12), error(3),     error(6),      error(9),     error(22)},     // 12
  {append(13), openList(6),  openList(10),  openList(2),  warning(13)},   // 13
  {append(14), leaf(6),      leaf(10),      leaf(2),      warning(14)},   // 14
  {append(15), leaf(6),      leaf(10),      leaf(2),      error(27)},     // 15
};

// Appends the debug form of node to out, stopping as soon as out is longer
// than limit. False when it stopped early.
bool appendDebug(std::string &out, Predicate const &node, std::size_t limit)
{
  if (node.getKind() == AST::Node::LEAF)
  {
    out += node.getName();
    return out.size() <= limit;
  }
  out += '(';
  out += node.getName();
  if (node.getKind() == AST::Node::LIST)
    out += ' ';
  bool first = true;
  for (rf<AST::Node> const &child : node.d_nodes)
  {
    if (!first)
      out += ' ';
    first = false;
    if (out.size() > limit || !appendDebug(out, static_cast<Predicate const &>(*child), limit))
      return false;
  }
  out += ')';
  return out.size() <= limit;
}

std::string charText(char c)
{
  return std::string("(current char: '") + c + "')";
}

} // namespace

void initParserTable()
{
  for (int s = 0; s < PortableParser::nStates; ++s)
    for (int c = 0; c < 256; ++c)
      s_table[s][c] = error(0);

  for (int s = 0; s < PortableParser::nStates; ++s)
  {
    for (int c = 0; c < 256; ++c)
      s_table[s][c] = s_classes[s][OTHER];
    s_table[s][40] = s_classes[s][OPEN_PAREN];  // (
    s_table[s][41] = s_classes[s][CLOSE_PAREN]; // )
    s_table[s][32] = s_classes[s][BLANK];       // space
    s_table[s][9] = s_classes[s][BLANK];        // TAB
    s_table[s][10] = s_classes[s][END];         // newline
    s_table[s][0] = s_classes[s][END];          // NUL
  }
  s_tableBuilt = true;
}

PortableParser::Entry const &PortableParser::tableEntry(int state, unsigned char c)
{
  DOVU_ASSERT(state >= 0 && state < nStates);
  return s_table[state][c];
}

PortableParser::PortableParser()
  : d_current(&s_start), d_done(false)
{
  if (!s_tableBuilt)
    initParserTable();
  reset();
}

void PortableParser::reset()
{
  d_current = &s_start;
  // A failed message may leave a word behind; dropping it keeps a run of
  // failing frames from growing it without bound.
  d_token.clear();
  d_stack.clear();
  d_stack.push_back(rf<Predicate>(new Predicate(AST::Node::CONTAINER, "")));
  d_done = false;
}

rf<Predicate> PortableParser::getTop() const
{
  if (d_stack.empty())
    return rf<Predicate>();
  return d_stack.back();
}

void PortableParser::fail(std::string const &message)
{
  d_done = true;
  throw new DovuException(message);
}

bool PortableParser::feed(char c)
{
  // A finished message leads to no state: reject until the next reset.
  if (d_done)
    fail("parse error, character after the end of the message " + charText(c));

  unsigned char const code = static_cast<unsigned char>(c);
  d_current = &s_table[d_current->link][code];

  switch (d_current->action)
  {
  case APPEND:
    d_token += c;
    return false;

  case SKIP:
    d_token.clear();
    return false;

  case OPEN:
  {
    DOVU_ASSERT(!d_stack.empty());
    // The stack holds the root and the open lists.
    if (d_stack.size() > maxDepth)
      fail("parse error, lists nested too deeply " + charText(c));
    rf<Predicate> list(new Predicate(AST::Node::LIST, d_token));
    d_stack.back()->addChild(list);
    d_stack.push_back(list);
    d_token.clear();
    return false;
  }

  case LEAF:
    DOVU_ASSERT(!d_stack.empty());
    d_stack.back()->addChild(rf<AST::Node>(new Predicate(AST::Node::LEAF, d_token)));
    d_token.clear();
    return false;

  case CLOSE:
    d_stack.pop_back();
    if (d_stack.empty())
      fail("parse error, to many right parentises");
    d_token.clear();
    return false;

  case CLOSE_FINISH:
    d_stack.pop_back();
    return finish();

  case FINISH:
    return finish();

  case WARNING:
    std::cerr << "Warning: " << d_current->link << " with char code: "
              << static_cast<int>(code) << "." << std::endl;
    fail("parler warning " + charText(c));

  case ERROR:
  default:
    std::cerr << "Error: " << d_current->link << " with char code: "
              << static_cast<int>(code) << "." << std::endl;
    fail("unknown parser or lexer error " + charText(c));
  }
}

bool PortableParser::finish()
{
  if (d_stack.empty())
    fail("parse error, to many right parentises");
  if (d_stack.size() == 1)
  {
    d_done = true;
    return true;
  }
  printStackTrace();
  fail("parse error, predicate is not closed");
}

void PortableParser::printStackTrace()
{
  std::cerr << "Stacksize: " << d_stack.size() << "\n"
            << "StackTrace:\n";
  std::string text;
  for (std::size_t n = d_stack.size(); n >= 1; --n)
  {
    text.clear();
    if (!appendDebug(text, *d_stack.back(), maxTraceLine))
    {
      text.resize(maxTraceLine);
      text += "...";
    }
    std::cerr << "(" << n << ") " << 1 << " {" << text << "}.\n";
    d_stack.pop_back();
  }
  std::cerr << std::flush;
}

} // namespace dovu
