#ifndef DOVU_RUNTIME_XMLNODESET_H
#define DOVU_RUNTIME_XMLNODESET_H

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace dovu {

/// One element (or other node) of a configuration document. A thin view: it
/// does not own the node, which lives as long as the document held by `Conf`.
/// Converts to the libxml2 node pointer for direct use of the XML library.
class XMLNode
{
public:
  XMLNode(xmlNodePtr node = nullptr) : d_node(node) {}

  operator xmlNodePtr() const { return d_node; }
  xmlNodePtr get() const { return d_node; }
  bool isNull() const { return d_node == nullptr; }

  /// The element's name; empty for a null node.
  std::string getName() const;

  bool hasAttribute(std::string const &name) const;

  /// An attribute's text; the empty text when the element has no such attribute.
  std::string getAttribute(std::string const &name) const;

  /// The concatenated text of the node and its descendants.
  std::string getContent() const;

  /// The child elements with the given name, in document order.
  std::vector<XMLNode> getChildElements(std::string const &name) const;

private:
  xmlNodePtr d_node;
};

/// The result of one XPath query. Copies share the result; the last copy to
/// go frees it. A query that could not be evaluated (an invalid expression,
/// or no document loaded) gives a set without nodes.
class XMLNodeSet
{
public:
  XMLNodeSet() = default;

  /// Takes ownership of an XPath result (null allowed).
  explicit XMLNodeSet(xmlXPathObjectPtr result);

  /// Whether the evaluation produced a node set at all.
  bool hasNodeSet() const;

  std::size_t size() const;
  bool empty() const { return size() == 0; }

  /// The first node in document order. Only on a set with at least one node;
  /// on an empty set a null node is returned rather than reading outside it.
  XMLNode front() const;

  /// Node i in document order; a null node when i is out of range.
  XMLNode operator[](std::size_t i) const;

  /// All nodes in document order.
  std::vector<XMLNode> nodes() const;

private:
  std::shared_ptr<xmlXPathObject> d_result;
};

} // namespace dovu

#endif
