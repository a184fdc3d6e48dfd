/*
 * Gives the message tree's node its comparisons, builds leaves from numbers and writes the tree as
 * text. Leaves get their text from a stream in the classic locale. print and printDebug recurse
 * over the children and treat every child as a Predicate.
 */
#include "parser/Predicate.h"

#include <locale>
#include <sstream>

namespace dovu {

Predicate::~Predicate() = default;

bool Predicate::nonEmpty() const
{
  return !d_name.empty();
}

bool Predicate::equals(std::string const &text) const
{
  return d_name.size() == text.size() && d_name.compare(text) == 0;
}

rf<Predicate> Predicate::getPredicate(unsigned index) const
{
  return rf_static_cast<Predicate>(getChild(index));
}

rf<Predicate> Predicate::getPredicateChecked(unsigned index) const
{
  return rf_static_cast<Predicate>(getChildChecked(index));
}

void Predicate::addLeaf(unsigned value)
{
  std::ostringstream text;
  // The wire speaks the C locale whatever the process's locale is.
  text.imbue(std::locale::classic());
  text << value;
  addChild(rf<Node>(new Predicate(LEAF, text.str())));
}

void Predicate::addLeaf(unsigned precision, double value)
{
  std::ostringstream text;
  text.imbue(std::locale::classic());
  // With the stream's default float format, the precision counts significant digits, so precision
  // 3 writes 1234.5 as 1.23e+03.
  text.precision(precision);
  text << value;
  addChild(rf<Node>(new Predicate(LEAF, text.str())));
}

std::ostream &Predicate::print(std::ostream &out) const
{
  switch (d_kind)
  {
  case LEAF:
    out << d_name;
    break;
  case CONTAINER:
    // A container writes no brackets, only a space before each child, so a container holding the
    // list (see 1) prints as " (see 1)" with a leading space.
    for (rf<Node> const &child : d_nodes)
    {
      out << ' ';
      static_cast<Predicate const &>(*child).print(out);
    }
    break;
  default:
    out << '(' << d_name;
    for (rf<Node> const &child : d_nodes)
    {
      out << ' ';
      static_cast<Predicate const &>(*child).print(out);
    }
    out << ')';
    break;
  }
  return out;
}

std::string Predicate::toString() const
{
  std::ostringstream text;
  print(text);
  return text.str();
}

std::ostream &Predicate::printDebug(std::ostream &out, Predicate const &node)
{
  if (node.d_kind == LEAF)
    return out << node.d_name;

  out << '(' << node.d_name;
  // Only lists put a space after the name. A container's empty name leaves "(" right before its
  // first child, so the same container reads "((see 1))" here.
  if (node.d_kind == LIST)
    out << ' ';
  bool first = true;
  for (rf<Node> const &child : node.d_nodes)
  {
    if (!first)
      out << ' ';
    first = false;
    printDebug(out, static_cast<Predicate const &>(*child));
  }
  return out << ')';
}

} // namespace dovu
