/*
 * Drives PortableParser one character at a time and checks the tree, stack, standard-error text
 * and exception it leaves. Each test goes through parse, which resets the parser and then calls
 * feedAll. feedAll stops at the first character for which feed returns true or throws, records
 * that character's index, and takes ownership of the thrown DovuException pointer. Well-formed
 * texts must complete on their last character and leave a single CONTAINER on the stack. Malformed
 * texts are checked against exact what() and stderr text. Later tests cover maxDepth,
 * maxTraceLine, the character table for bytes above 127, and round trips of recorded server
 * messages.
 */
#include "parser/PortableParser.h"
#include "runtime/DovuException.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

using dovu::DovuException;
using dovu::PortableParser;
using dovu::Predicate;
using dovu::rf;

namespace {

// Renders a node in printDebug form, which differs in spacing from the toString wire form; for
// example, a childless list prints as "(a )" rather than "(a)".
std::string debug(Predicate const &node)
{
  std::ostringstream out;
  Predicate::printDebug(out, node);
  return out.str();
}

// What feeding a text produced.
struct Outcome
{
  bool complete = false;     // feed returned true
  std::size_t at = 0;        // index of the character that completed or threw
  bool threw = false;
  std::string error;         // the exception's what()
  std::string stderrText;    // what the parser wrote to standard error
};

// Feeds text until feed returns true or throws; frees any exception.
Outcome feedAll(PortableParser &parser, std::string const &text)
{
  Outcome out;
  // Standard error is captured over the whole feed, so anything the parser prints before throwing
  // lands in stderrText. Every CaptureStderr must be matched by the GetCapturedStderr below, which
  // is why no early return sits between them.
  testing::internal::CaptureStderr();
  for (std::size_t i = 0; i < text.size(); ++i)
  {
    // Set before feeding, so after a completion or a throw it holds the index of the deciding
    // character; if neither happens it is left at the last index.
    out.at = i;
    try
    {
      if (parser.feed(text[i]))
      {
        out.complete = true;
        break;
      }
    }
    catch (DovuException *e)
    {
      // feed throws by pointer; the unique_ptr deletes the exception after what() has been copied,
      // even though the loop breaks right away.
      std::unique_ptr<DovuException> owned(e);
      out.threw = true;
      out.error = e->what();
      break;
    }
  }
  out.stderrText = testing::internal::GetCapturedStderr();
  return out;
}

Outcome parse(PortableParser &parser, std::string const &text)
{
  // The reset is needed because a parser that has completed or failed rejects every further
  // character until reset, as CharactersAfterTheEndAreRejectedUntilReset shows.
  parser.reset();
  return feedAll(parser, text);
}

TEST(PortableParserTest, WellFormedMessages)
{
  struct Case
  {
    std::string text;
    std::string tree; // debug form of the root
  };
  // Each text ends with the character that completes the message, either a newline or a NUL byte.
  // The root is an unnamed container, so its debug form wraps the top-level lists in one more pair
  // of parentheses, and a text with no list gives "()".
  Case const cases[] = {
    {"(a)(b)\n", "((a ) (b ))"},
    {"(a (b c) d)\n", "((a (b c) d))"},
    {"(time (now 46.20))(GS (t 0.00) (pm BeforeKickOff))\n",
     "((time (now 46.20)) (GS (t 0.00) (pm BeforeKickOff)))"},
    {"\n", "()"},
    {"   \t \n", "()"},
    {std::string(1, '\0'), "()"},
    {"(a)\n", "((a ))"},
    {"  (a) (b)\t(c)\n", "((a ) (b ) (c ))"},
    {"(a\tb  c)\n", "((a b c))"},
    {"(a (b) c d (e) (f) g)\n", "((a (b ) c d (e ) (f ) g))"},
    {"(a (b) c )\n", "((a (b ) c))"},
    {"(a)" + std::string(1, '\0'), "((a ))"},
    // Two "(" in a row: the outer list has an empty name.
    {"((a b))\n", "(( (a b)))"},
    {"((a) b)\n", "(( (a ) b))"},
    // A blank after "(" opens an unnamed list; the next word opens another inside it.
    {"( a b))\n", "(( (a b)))"},
    // Carriage return and bytes above 127 are word characters.
    {"(a b\r)\n", "((a b\r))"},
    {"(n \xc3\xa9t\xff \x80)\n", "((n \xc3\xa9t\xff \x80))"},
    {"(say ~!@#$%^&*+=-_.,;:'\"<>?/|\\)\n", "((say ~!@#$%^&*+=-_.,;:'\"<>?/|\\))"},
  };
  // One parser serves every case, so each case also checks that reset clears whatever the previous
  // case left behind.
  PortableParser parser;
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.text);
    Outcome out = parse(parser, c.text);
    ASSERT_TRUE(out.complete) << out.error;
    // For example, "(a)\n" has size 4, so completion must happen at index 3, the newline, and not
    // earlier.
    EXPECT_EQ(c.text.size() - 1, out.at) << "completes at the end character";
    EXPECT_EQ("", out.stderrText);
    // After a complete message only the root container remains on the stack.
    EXPECT_EQ(1u, parser.getStackSize());
    ASSERT_TRUE(parser.getTop());
    EXPECT_EQ(dovu::AST::Node::CONTAINER, parser.getTop()->getKind());
    EXPECT_EQ(c.tree, debug(*parser.getTop()));
    EXPECT_TRUE(parser.isDone());
  }
}

TEST(PortableParserTest, TreeShape)
{
  PortableParser parser;
  ASSERT_TRUE(parse(parser, "(time (now 46.20))(GS (t 0.00) (pm BeforeKickOff))\n").complete);
  // Named groups become LIST nodes, and bare words inside them become LEAF nodes with no children.
  // The word text, such as 46.20, is kept verbatim as the leaf's name.
  rf<Predicate> root = parser.getTop();
  ASSERT_EQ(2u, root->size());
  rf<Predicate> time = root->getPredicate(0);
  EXPECT_EQ(dovu::AST::Node::LIST, time->getKind());
  EXPECT_EQ("time", time->getName());
  ASSERT_EQ(1u, time->size());
  rf<Predicate> now = time->getPredicate(0);
  EXPECT_EQ("now", now->getName());
  ASSERT_EQ(1u, now->size());
  EXPECT_EQ(dovu::AST::Node::LEAF, now->getPredicate(0)->getKind());
  EXPECT_EQ("46.20", now->getPredicate(0)->getName());
  EXPECT_EQ(0u, now->getPredicate(0)->size());
  rf<Predicate> gs = root->getPredicate(1);
  EXPECT_EQ("GS", gs->getName());
  EXPECT_EQ(2u, gs->size());
  EXPECT_EQ("BeforeKickOff", gs->getPredicate(1)->getPredicate(0)->getName());
}

// One malformed text, cut at the character where feed should throw, together with the exact stderr
// and what() text expected.
struct FailCase
{
  std::string text;     // fed up to the failing character
  std::size_t at;       // index of the failing character
  std::string stderrLine;
  std::string error;    // what(), without its line end
};

// Runs every case on one shared parser. Each must throw rather than complete, at the given index,
// and leave the parser done so that it refuses further input until reset.
void expectFailures(FailCase const *begin, FailCase const *end)
{
  PortableParser parser;
  for (FailCase const *c = begin; c != end; ++c)
  {
    SCOPED_TRACE(c->text);
    Outcome out = parse(parser, c->text);
    EXPECT_FALSE(out.complete);
    ASSERT_TRUE(out.threw);
    EXPECT_EQ(c->at, out.at);
    // what() is a C string: a NUL in the text ends it there.
    EXPECT_EQ(std::string((c->error + "\n").c_str()), out.error);
    EXPECT_EQ(c->stderrLine, out.stderrText);
    EXPECT_TRUE(parser.isDone());
  }
}

// The what() text the parser gives for a table error, quoting the offending character.
std::string lexError(char c) { return std::string("unknown parser or lexer error (current char: '") + c + "')"; }
// The what() text for cases that stderr reports as a warning; these still throw, as expectFailures
// requires.
std::string warning(char c) { return std::string("parler warning (current char: '") + c + "')"; }

TEST(PortableParserTest, EveryErrorAndWarning)
{
  // Cases are grouped by where the parser stands when the failing character arrives. The stderr
  // line gives a numeric code and the character's decimal value; for example, ")(" fails at index
  // 1 on '(' with char code 40. The same character in different positions yields different codes,
  // as ')' (41) shows.
  FailCase const cases[] = {
    // After a ")" before any "(".
    {")(", 1, "Error: 1 with char code: 40.\n", lexError('(')},
    {"))", 1, "Error: 4 with char code: 41.\n", lexError(')')},
    {") ", 1, "Error: 7 with char code: 32.\n", lexError(' ')},
    {")a", 1, "Error: 10 with char code: 97.\n", lexError('a')},
    {")\n", 1, "Error: 20 with char code: 10.\n", lexError('\n')},
    // A ")" directly after "(".
    {"()(", 2, "Error: 2 with char code: 40.\n", lexError('(')},
    {"())", 2, "Error: 5 with char code: 41.\n", lexError(')')},
    {"() ", 2, "Error: 8 with char code: 32.\n", lexError(' ')},
    {"()a", 2, "Error: 11 with char code: 97.\n", lexError('a')},
    {"()\n", 2, "Error: 21 with char code: 10.\n", lexError('\n')},
    {"( )x", 3, "Error: 11 with char code: 120.\n", lexError('x')},
    // A word at top level before the first list.
    {"x(", 1, "Error: 3 with char code: 40.\n", lexError('(')},
    {"x)", 1, "Error: 6 with char code: 41.\n", lexError(')')},
    {"x ", 1, "Error: 9 with char code: 32.\n", lexError(' ')},
    {"x\n", 1, "Error: 22 with char code: 10.\n", lexError('\n')},
    // The end inside an open list.
    {"( \n", 2, "Error: 13 with char code: 10.\n", lexError('\n')},
    {"(a \n", 3, "Error: 14 with char code: 10.\n", lexError('\n')},
    {"(a) \n", 4, "Error: 15 with char code: 10.\n", lexError('\n')},
    {"(\n", 1, "Error: 16 with char code: 10.\n", lexError('\n')},
    {"((\n", 2, "Error: 17 with char code: 10.\n", lexError('\n')},
    {"(a(\n", 3, "Error: 18 with char code: 10.\n", lexError('\n')},
    {"(a)(\n", 4, "Warning: 7 with char code: 10.\n", warning('\n')},
    {"(a\n", 2, "Warning: 13 with char code: 10.\n", warning('\n')},
    {"(a b\n", 4, "Warning: 14 with char code: 10.\n", warning('\n')},
    {"(a (b) c\n", 8, "Error: 27 with char code: 10.\n", lexError('\n')},
    {"(a (b) c d\n", 10, "Warning: 14 with char code: 10.\n", warning('\n')},
    {"(a (b) c )x", 10, "Error: 23 with char code: 120.\n", lexError('x')},
    {"(a (b) c (\n", 10, "Error: 18 with char code: 10.\n", lexError('\n')},
    {"(a (b) c" + std::string(1, '\0'), 8, "Error: 27 with char code: 0.\n", lexError('\0')},
    // A word directly after ")".
    {"(a)b", 3, "Error: 23 with char code: 98.\n", lexError('b')},
    {"((a))b", 5, "Error: 24 with char code: 98.\n", lexError('b')},
    // Codes above 127 are reported unsigned.
    {")\xe9", 1, "Error: 10 with char code: 233.\n", lexError('\xe9')},
  };
  expectFailures(std::begin(cases), std::end(cases));
}

TEST(PortableParserTest, TooManyRightParentheses)
{
  // The extra ")" at index 3 is still accepted, and the failure comes at index 4 whatever
  // character follows. Nothing is written to stderr.
  FailCase const cases[] = {
    {"(a))\n", 4, "", "parse error, to many right parentises"},
    {"(a))(", 4, "", "parse error, to many right parentises"},
    {"(a)) ", 4, "", "parse error, to many right parentises"},
    {"(a)))", 4, "", "parse error, to many right parentises"},
  };
  expectFailures(std::begin(cases), std::end(cases));
  // After this failure the stack is empty and getTop gives an empty handle, unlike the failures
  // that keep the open lists.
  PortableParser parser;
  parse(parser, "(a))\n");
  EXPECT_EQ(0u, parser.getStackSize());
  EXPECT_FALSE(parser.getTop());
}

TEST(PortableParserTest, UnclosedListPrintsTheStackTrace)
{
  // When the end character arrives inside an open list, the parser first writes the stack size,
  // then one line per stack entry, innermost first. Each line holds that entry's debug form in
  // braces: here the unnamed outer list, then the root.
  FailCase const cases[] = {
    {"((a b)\n", 6,
     "Stacksize: 2\nStackTrace:\n(2) 1 {( (a b))}.\n(1) 1 {(( (a b)))}.\n",
     "parse error, predicate is not closed"},
    {"(x (y (z 1) 2)\n", 14,
     "Stacksize: 2\nStackTrace:\n(2) 1 {(x (y (z 1) 2))}.\n(1) 1 {((x (y (z 1) 2)))}.\n",
     "parse error, predicate is not closed"},
  };
  expectFailures(std::begin(cases), std::end(cases));
  // As with too many ")", this failure leaves an empty stack and no top.
  PortableParser parser;
  parse(parser, "((a b)\n");
  EXPECT_EQ(0u, parser.getStackSize());
  EXPECT_FALSE(parser.getTop());
}

TEST(PortableParserTest, FailedMessageKeepsTheOpenLists)
{
  PortableParser parser;
  // The failure at the newline leaves the root, (a and (b on the stack, three entries.
  Outcome out = parse(parser, "(a (b c\n");
  ASSERT_TRUE(out.threw);
  ASSERT_EQ(3u, parser.getStackSize());
  EXPECT_EQ("(b )", debug(*parser.getTop()));
  // The unfinished word never became a leaf.
  EXPECT_EQ(0u, parser.getTop()->size());
}

TEST(PortableParserTest, CharactersAfterTheEndAreRejectedUntilReset)
{
  struct Case
  {
    std::string first;  // completes or fails
    char next;
  };
  // Each first text ends the message, some by completing and some by throwing. Any further
  // character must then throw without touching the stack, and only the reset inside parse restores
  // normal parsing.
  Case const cases[] = {
    {"(a)\n", '('}, {"(a)\n", '\n'}, {"\n", 'x'}, {"x\n", '('}, {"(a))\n", '\n'}, {"((a)\n", ')'},
  };
  PortableParser parser;
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.first);
    parse(parser, c.first);
    ASSERT_TRUE(parser.isDone());
    // Saved so the check below can show that the rejected character left the tree at whatever size
    // the first text produced.
    std::size_t const stack = parser.getStackSize();
    Outcome out = feedAll(parser, std::string(1, c.next));
    ASSERT_TRUE(out.threw);
    EXPECT_EQ(std::string("parse error, character after the end of the message (current char: '") + c.next + "')\n",
              out.error);
    EXPECT_EQ(stack, parser.getStackSize()) << "the tree is left as it was";
    // A reset makes the parser usable again.
    EXPECT_TRUE(parse(parser, "(b)\n").complete);
  }
}

TEST(PortableParserTest, ResetDropsTheWordOfAFailedMessage)
{
  PortableParser parser;
  std::string const word(1000, 'x');
  // Each round goes through parse and so resets first. The token therefore equals exactly one
  // 1000-character word rather than growing by 1000 per round, and the top-level word fails at the
  // newline.
  for (int i = 0; i < 3; ++i)
  {
    Outcome out = parse(parser, word + "\n");
    ASSERT_TRUE(out.threw);
    EXPECT_EQ(word, parser.getToken()) << "kept after the failure";
  }
  // A reset with no feeding afterwards leaves the token empty.
  parser.reset();
  EXPECT_EQ("", parser.getToken());
}

TEST(PortableParserTest, ResetReleasesThePreviousTree)
{
  PortableParser parser;
  ASSERT_TRUE(parse(parser, "(a (b c))\n").complete);
  // The test's handle plus the parser's make a count of 2. Reset builds a fresh root instead of
  // clearing the old one, so the count drops to 1 and the old tree stays whole.
  rf<Predicate> old = parser.getTop();
  rf<Predicate> a = old->getPredicate(0);
  EXPECT_EQ(2, old->getRefCount());
  parser.reset();
  EXPECT_EQ(1, old->getRefCount());
  EXPECT_EQ(1u, parser.getStackSize());
  EXPECT_EQ(0u, parser.getTop()->size());
  EXPECT_NE(old.get(), parser.getTop().get());
  EXPECT_EQ("(a (b c))", debug(*a));
}

// Builds depth nested lists, each named a, then closes them all; for example, depth 2 gives
// "(a(a))\n".
std::string nested(unsigned depth)
{
  std::string text;
  for (unsigned i = 0; i < depth; ++i)
    text += "(a";
  return text + std::string(depth, ')') + "\n";
}

TEST(PortableParserTest, NestingDepthIsLimited)
{
  PortableParser parser;
  ASSERT_EQ(256u, PortableParser::maxDepth);
  // maxDepth lists inside the root container are allowed.
  Outcome ok = parse(parser, nested(256));
  EXPECT_TRUE(ok.complete) << ok.error;

  Outcome deep = parse(parser, nested(PortableParser::maxDepth + 1));
  ASSERT_TRUE(deep.threw);
  EXPECT_EQ("parse error, lists nested too deeply (current char: ')')\n", deep.error);
  // For nested(257), the 257 "(a" pairs take indices 0 to 513, so the throw comes at 514, the
  // first ")". The stack is left at maxDepth + 1 entries.
  EXPECT_EQ(2 * (PortableParser::maxDepth + 1), deep.at);
  EXPECT_EQ(PortableParser::maxDepth + 1, parser.getStackSize());

  // A whole frame of "(" fails early and writes nothing.
  std::string const flood(65534, '(');
  // A text of only "(" characters fails at index maxDepth + 1 = 257, long before its end and
  // before any trace is written.
  Outcome f = parse(parser, flood + "\n");
  ASSERT_TRUE(f.threw);
  EXPECT_EQ(PortableParser::maxDepth + 1, f.at);
  EXPECT_EQ("", f.stderrText);
}

TEST(PortableParserTest, StackTraceOfAHugeUnclosedMessageIsBounded)
{
  // The deepest nesting, each list with a long word, left unclosed by one.
  std::string const word(PortableParser::maxTraceLine, 'w');
  // The text opens maxDepth lists, each holding a word of maxTraceLine characters, and closes one
  // fewer, so the root and the outermost list stay open.
  std::string text;
  for (std::size_t i = 0; i < PortableParser::maxDepth; ++i)
    text += "(a " + word + " ";
  text += std::string(PortableParser::maxDepth - 1, ')') + "\n";

  PortableParser parser;
  Outcome out = parse(parser, text);
  ASSERT_TRUE(out.threw);
  EXPECT_EQ("parse error, predicate is not closed\n", out.error);
  EXPECT_EQ(0u, out.stderrText.find("Stacksize: 2\nStackTrace:\n(2) 1 {(a " + word.substr(0, 100)));
  EXPECT_NE(std::string::npos, out.stderrText.find("...}.\n(1) 1 {((a "));
  // Each trace line is cut near maxTraceLine and ended with "...". Two lines therefore stay under
  // three times the limit, although the full debug form is hundreds of times longer.
  EXPECT_LT(out.stderrText.size(), 3 * PortableParser::maxTraceLine);
}

TEST(PortableParserTest, TraceLineIsCutJustPastTheLimit)
{
  std::size_t const limit = PortableParser::maxTraceLine;
  // "( (a " adds 5 characters and "))" adds 2, so a word of limit - 7 characters makes inner
  // exactly the limit. The root's line is two longer and is cut to its first limit characters
  // followed by "...".
  std::string const word(limit - 7, 'w');
  std::string const inner = "( (a " + word + "))"; // exactly the limit
  ASSERT_EQ(limit, inner.size());
  std::string const root = "(" + inner + ")";      // two more
  PortableParser parser;
  Outcome out = parse(parser, "((a " + word + ")\n");
  ASSERT_TRUE(out.threw);
  EXPECT_EQ("Stacksize: 2\nStackTrace:\n(2) 1 {" + inner + "}.\n(1) 1 {" + root.substr(0, limit) + "...}.\n",
            out.stderrText);
}

TEST(PortableParserTest, TraceLinesBelowTheLimitMatchTheDebugForm)
{
  PortableParser parser;
  std::string const body = "(a (b c) (d (e f g)) h)";
  // Trace lines shorter than the limit are the full printDebug text of each stack entry.
  Outcome out = parse(parser, "(" + body + "\n");
  ASSERT_TRUE(out.threw);
  EXPECT_EQ("Stacksize: 2\nStackTrace:\n(2) 1 {( " + body + ")}.\n(1) 1 {(( " + body + "))}.\n",
            out.stderrText);
}

TEST(PortableParserTest, TableIsIndexedByUnsignedCode)
{
  dovu::initParserTable();
  dovu::initParserTable(); // building it twice gives the same table
  // Every byte from 128 to 255, looked up as an unsigned char, must have the same action and link
  // as 'a' in every state. This matches the well-formed cases, where such bytes are word
  // characters.
  for (int state = 0; state < PortableParser::nStates; ++state)
    for (int code = 128; code < 256; ++code)
    {
      PortableParser::Entry const &e = PortableParser::tableEntry(state, static_cast<unsigned char>(code));
      PortableParser::Entry const &letter = PortableParser::tableEntry(state, 'a');
      EXPECT_EQ(letter.action, e.action) << state << " " << code;
      EXPECT_EQ(letter.link, e.link) << state << " " << code;
    }
}

// Every real server message parses, and its wire form is the message itself
// with one blank before each top-level list.
TEST(PortableParserTest, RealServerMessagesRoundTrip)
{
  std::ifstream in(testpaths::data("server-messages.txt"));
  // The data file holds one recorded message per line, and blank lines are skipped.
  ASSERT_TRUE(in) << "missing server-messages.txt";
  PortableParser parser;
  std::string line;
  int count = 0;
  while (std::getline(in, line))
  {
    if (line.empty())
      continue;
    ++count;
    SCOPED_TRACE(count);
    Outcome out = parse(parser, line + "\n");
    ASSERT_TRUE(out.complete) << out.error;
    // The root's toString puts one blank before each top-level list. The expected text is
    // therefore the line with a leading blank and a blank inserted inside every ")(" junction; for
    // example, "(a)(b)" becomes " (a) (b)".
    std::string expected = " " + line;
    for (std::size_t p = 0; (p = expected.find(")(", p)) != std::string::npos; p += 2)
      expected.insert(p + 1, " ");
    EXPECT_EQ(expected, parser.getTop()->toString());
  }
  // Requires at least 100 messages, so an almost empty data file cannot pass.
  EXPECT_GE(count, 100);
}

} // namespace
