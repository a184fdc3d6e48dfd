#ifndef DOVU_PARSER_AST_H
#define DOVU_PARSER_AST_H

#include "parser/rf.h"

#include <string>
#include <vector>

namespace dovu {
namespace AST {

/// One node of a message tree. Its only concrete class is Predicate (which
/// this header also brings in), so a handle taken from a tree may be turned
/// into an rf<Predicate> with rf_static_cast.
class Node : public RefAble
{
public:
  /// The kinds of node.
  enum Kind
  {
    LIST = 1,      ///< "(" name children ")"
    LEAF = 2,      ///< a bare word or number: its text is the name
    CONTAINER = 3  ///< unnamed group of children: the root of every message
  };

  explicit Node(int kind) : d_kind(kind) {}
  /// Releases every child in order; children held nowhere else go with it.
  virtual ~Node();

  virtual bool nonEmpty() const { return d_kind != 0; }
  virtual bool equals(std::string const &) const { return false; }

  int getKind() const { return d_kind; }

  /// Appends a child; the node holds its own reference.
  void addChild(rf<Node> const &child) { d_nodes.push_back(child); }

  /// Number of children.
  unsigned size() const { return static_cast<unsigned>(d_nodes.size()); }

  /// Child number index (0 is the first). Aborts when index >= size():
  /// callers check the size first.
  rf<Node> const getChild(unsigned index) const;

  /// For untrusted trees: child number index, or an empty rf when there is none.
  rf<Node> getChildChecked(unsigned index) const;

  typedef std::vector<rf<Node> >::const_iterator const_iterator;
  const_iterator begin() const { return d_nodes.begin(); }
  const_iterator end() const { return d_nodes.end(); }

  /// The children in text order.
  std::vector<rf<Node> > d_nodes;

protected:
  int d_kind;
};

} // namespace AST
} // namespace dovu

#include "parser/Predicate.h"

#endif
