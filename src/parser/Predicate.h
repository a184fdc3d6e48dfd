#ifndef DOVU_PARSER_PREDICATE_H
#define DOVU_PARSER_PREDICATE_H

#include "parser/AST.h"

#include <ostream>
#include <string>

namespace dovu {

/// The message tree's node: a list (name and children), a leaf (its text in
/// the name) or a container (no name, only children).
class Predicate : public AST::Node
{
public:
  explicit Predicate(int kind, std::string const &name = std::string())
    : AST::Node(kind), d_name(name)
  {
  }
  virtual ~Predicate();

  /// Name is not empty.
  virtual bool nonEmpty() const override;
  /// Name equals text.
  virtual bool equals(std::string const &text) const override;

  /// List name, leaf text, or empty for a container.
  std::string const &getName() const { return d_name; }

  /// Child number index as a Predicate; aborts when there is none.
  rf<Predicate> getPredicate(unsigned index) const;

  /// For untrusted trees: child number index as a Predicate, or an empty rf when there is none.
  rf<Predicate> getPredicateChecked(unsigned index) const;

  /// Appends a leaf holding the decimal text of value.
  void addLeaf(unsigned value);

  /// Appends a leaf holding value with `precision` significant digits in
  /// the shortest of fixed and scientific notation, like C's %g (precision 5:
  /// 0.1, 3, -0, 1e+05, 1.2346). Independent of the process's locale.
  void addLeaf(unsigned precision, double value);

  /// Writes the S-expression text sent to the server.
  std::ostream &print(std::ostream &out) const;

  /// The text print writes.
  std::string toString() const;

  /// Writes the debug form of node: leaves bare, lists as
  /// "(" name " " children ")", containers as "(" children ")".
  static std::ostream &printDebug(std::ostream &out, Predicate const &node);

private:
  std::string d_name;
};

} // namespace dovu

#endif
