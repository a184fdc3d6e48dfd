/*
 * Checks Predicate, the tree node the parser builds. The tests cover its wire form from print and
 * toString, its debug form from printDebug, leaves made from numbers, and ownership of children
 * through rf handles. They also cover child access with and without range checks, and name tests.
 * Small builders make nodes of each kind and attach children in order through addChild. The
 * numeric leaf test runs twice, once under a global locale with comma decimals, to show that the
 * text written does not depend on the locale.
 */
#include "parser/Predicate.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <sstream>

using dovu::Predicate;
using dovu::rf;
namespace AST = dovu::AST;

namespace {

rf<Predicate> list(std::string const &name) { return rf<Predicate>(new Predicate(AST::Node::LIST, name)); }
rf<Predicate> leaf(std::string const &text) { return rf<Predicate>(new Predicate(AST::Node::LEAF, text)); }
rf<Predicate> container() { return rf<Predicate>(new Predicate(AST::Node::CONTAINER, "")); }

// Appends the children in the given order and returns the same handle, so whole trees can be
// written as nested expressions.
rf<Predicate> with(rf<Predicate> node, std::initializer_list<rf<Predicate> > children)
{
  for (rf<Predicate> const &child : children)
    node->addChild(child);
  return node;
}

std::string debug(Predicate const &node)
{
  std::ostringstream out;
  Predicate::printDebug(out, node);
  return out.str();
}

// Counts destructions of tree nodes.
struct CountedPredicate : public Predicate
{
  // Each destruction increments a counter owned by the test, so a test can count exactly how many
  // nodes a release freed.
  CountedPredicate(int kind, std::string const &name, int *deaths) : Predicate(kind, name), d_deaths(deaths) {}
  ~CountedPredicate() override { ++*d_deaths; }
  int *d_deaths;
};

TEST(PredicateTest, WireAndDebugForms)
{
  struct Case
  {
    char const *what;
    rf<Predicate> node;
    char const *wire;
    char const *debug;
  };
  // A container writes each child after a blank and adds no parentheses of its own, while a list
  // writes its name and then its blank-separated children. The debug form differs only in spacing:
  // a childless list gets a trailing blank, and kind 0 writes no blank between its name and child.
  Case const cases[] = {
    {"list without children", list("syn"), "(syn)", "(syn )"},
    {"list with leaves", with(list("a"), {leaf("b"), leaf("c")}), "(a b c)", "(a b c)"},
    {"nested lists", with(list("init"), {with(list("unum"), {leaf("11")}), with(list("teamname"), {leaf("NONAME")})}),
     "(init (unum 11) (teamname NONAME))", "(init (unum 11) (teamname NONAME))"},
    {"container with one list", with(container(), {with(list("he1"), {leaf("12.5")})}), " (he1 12.5)", "((he1 12.5))"},
    {"container with two lists", with(container(), {list("a"), with(list("b"), {leaf("c")})}), " (a) (b c)",
     "((a ) (b c))"},
    {"empty container", container(), "", "()"},
    {"leaf", leaf("46.20"), "46.20", "46.20"},
    {"empty leaf", leaf(""), "", ""},
    {"list with an empty name", with(list(""), {with(list("a"), {leaf("b")})}), "( (a b))", "( (a b))"},
    {"kind 0 is written as a list", with(rf<Predicate>(new Predicate(0, "z")), {leaf("1")}), "(z 1)", "(z1)"},
  };
  for (Case const &c : cases)
  {
    SCOPED_TRACE(c.what);
    std::ostringstream wire;
    // print returns the same stream it was given.
    EXPECT_EQ(&wire, &c.node->print(wire));
    EXPECT_EQ(c.wire, wire.str());
    EXPECT_EQ(c.wire, c.node->toString());
    EXPECT_EQ(c.debug, debug(*c.node));
  }
}

// A numeric facet that writes like many European locales do, to show that
// the wire text does not follow the process's locale.
struct CommaNumpunct : std::numpunct<char>
{
  char do_decimal_point() const override { return ','; }
  char do_thousands_sep() const override { return '.'; }
  std::string do_grouping() const override { return "\3"; }
};

class AddLeafTest : public ::testing::TestWithParam<bool>
{
protected:
  void SetUp() override
  {
    // Only the true parameter swaps the global locale, and TearDown puts the saved one back so
    // later tests see the original.
    if (GetParam())
      d_saved = std::locale::global(std::locale(std::locale::classic(), new CommaNumpunct));
  }
  void TearDown() override
  {
    if (GetParam())
      std::locale::global(d_saved);
  }
  std::locale d_saved;
};

TEST_P(AddLeafTest, NumbersAreWrittenInTheCLocale)
{
  struct DoubleCase
  {
    unsigned precision;
    double value;
    char const *text;
  };
  // Precision counts significant digits, as with printf %g. For example, 123456.7 at 5 digits
  // needs exponent form, 1.2346e+05, while 99999 fits as plain digits, and trailing zeros are
  // dropped, so 3.0 gives "3".
  DoubleCase const doubles[] = {
    {5, 0.1, "0.1"},
    {5, 3.0, "3"},
    {5, 123456.7, "1.2346e+05"},
    {5, -0.0, "-0"},
    {5, 100000.0, "1e+05"},
    {5, 99999.0, "99999"},
    {5, 1.23456, "1.2346"},
    {5, -2.5, "-2.5"},
    {5, 0.0001, "0.0001"},
    {5, 0.00001234567, "1.2346e-05"},
    {5, 351.77, "351.77"},
    {5, 1234.5678, "1234.6"},
    {3, 3.14159, "3.14"},
  };
  rf<Predicate> node = list("he1");
  for (DoubleCase const &c : doubles)
    node->addLeaf(c.precision, c.value);

  struct UnsignedCase
  {
    unsigned value;
    char const *text;
  };
  UnsignedCase const unsigneds[] = {{0, "0"}, {11, "11"}, {123456, "123456"}, {4294967295u, "4294967295"}};
  for (UnsignedCase const &c : unsigneds)
    node->addLeaf(c.value);

  // Leaves are appended in call order with the doubles first, so index i below nd maps to
  // doubles[i] and the rest map to unsigneds[i - nd].
  std::size_t const nd = sizeof(doubles) / sizeof(doubles[0]);
  ASSERT_EQ(nd + sizeof(unsigneds) / sizeof(unsigneds[0]), node->size());
  for (unsigned i = 0; i < node->size(); ++i)
  {
    rf<Predicate> child = node->getPredicate(i);
    char const *expected = i < nd ? doubles[i].text : unsigneds[i - nd].text;
    EXPECT_EQ(AST::Node::LEAF, child->getKind()) << i;
    EXPECT_EQ(expected, child->getName()) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(GlobalLocale, AddLeafTest, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const &info) { return info.param ? "Comma" : "Classic"; });

TEST(PredicateTest, ReleasingTheRootDeletesTheWholeTree)
{
  int deaths = 0;
  rf<Predicate> root(new CountedPredicate(AST::Node::CONTAINER, "", &deaths));
  rf<Predicate> a(new CountedPredicate(AST::Node::LIST, "a", &deaths));
  a->addChild(rf<AST::Node>(new CountedPredicate(AST::Node::LEAF, "1", &deaths)));
  rf<Predicate> b(new CountedPredicate(AST::Node::LIST, "b", &deaths));
  b->addChild(rf<AST::Node>(new CountedPredicate(AST::Node::LEAF, "2", &deaths)));
  root->addChild(a);
  root->addChild(b);
  // a is held both by this handle and by root.
  EXPECT_EQ(2, a->getRefCount());

  // Releasing a's handle and then the root frees the root, a and a's leaf, three deaths. b is
  // still held here and keeps its leaf until its own release brings the total to 5.
  a.release();
  root.release();
  // b survives its parent through our handle, and keeps its own child.
  EXPECT_EQ(3, deaths);
  EXPECT_EQ(1, b->getRefCount());
  ASSERT_EQ(1u, b->size());
  EXPECT_EQ("2", b->getPredicate(0)->getName());
  b.release();
  EXPECT_EQ(5, deaths);
}

TEST(PredicateTest, ChildAccess)
{
  rf<Predicate> node = with(list("GS"), {with(list("t"), {leaf("0.00")}), with(list("pm"), {leaf("PlayOn")})});
  ASSERT_EQ(2u, node->size());
  EXPECT_EQ("pm", node->getPredicate(node->size() - 1)->getName());
  // For an index in range, the checked and unchecked getters return the same node.
  EXPECT_EQ(node->getChild(1).get(), node->getChildChecked(1).get());
  EXPECT_EQ("t", node->getPredicateChecked(0)->getName());

  // Untrusted trees: out of range gives an empty handle.
  for (unsigned index : {2u, 3u, 1000u, 4294967295u})
  {
    EXPECT_FALSE(node->getChildChecked(index)) << index;
    EXPECT_FALSE(node->getPredicateChecked(index)) << index;
  }
  EXPECT_FALSE(leaf("x")->getPredicateChecked(0));

  // Children in text order through the vector and the iterators.
  std::string names;
  for (rf<AST::Node> const &child : *node)
    names += dovu::rf_static_cast<Predicate>(child)->getName();
  EXPECT_EQ("tpm", names);
  // d_nodes is the child vector itself, reachable as a public member.
  EXPECT_EQ(2u, node->d_nodes.size());
}

TEST(PredicateDeathTest, GetChildOutOfRangeAborts)
{
  rf<Predicate> node = with(list("a"), {leaf("b")});
  // Unchecked access asserts that the index is in range, so an index past the end aborts the
  // process.
  EXPECT_DEATH(node->getChild(1), "Assertion `index < d_nodes.size\\(\\)' failed");
  EXPECT_DEATH(node->getPredicate(1), "Assertion `index < d_nodes.size\\(\\)' failed");
}

TEST(PredicateTest, NameTests)
{
  // equals compares the whole name exactly, including case and length.
  EXPECT_TRUE(list("see")->equals("see"));
  EXPECT_FALSE(list("see")->equals("See"));
  EXPECT_FALSE(list("see")->equals("seen"));
  EXPECT_FALSE(list("see")->equals(""));
  EXPECT_TRUE(container()->equals(""));
  EXPECT_TRUE(leaf("x")->nonEmpty());
  EXPECT_FALSE(container()->nonEmpty());

  Predicate *raw = new Predicate(AST::Node::LIST, "a");
  // A fresh object starts at count 0, and the first handle to take it raises the count to 1.
  EXPECT_EQ(0, raw->getRefCount());
  rf<Predicate> held(raw);
  EXPECT_EQ(1, raw->getRefCount());
}

} // namespace
