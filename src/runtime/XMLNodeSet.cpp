/*
 * Wraps libxml2 nodes and XPath results for reading configuration: XMLNode reads a node it does
 * not own, and XMLNodeSet shares one XPath result among its copies and hands out its nodes as
 * XMLNode views. A null node or missing result gives an empty string, zero size or null node
 * instead of reaching libxml2.
 */
#include "runtime/XMLNodeSet.h"

namespace dovu {

namespace {

// Copies a string that libxml2 allocated and frees the original, so callers never free it; a null
// result gives the empty string.
std::string takeXmlString(xmlChar *text)
{
  if (!text)
    return std::string();
  std::string copy(reinterpret_cast<char const *>(text));
  xmlFree(text);
  return copy;
}

xmlChar const *xmlText(std::string const &s)
{
  return reinterpret_cast<xmlChar const *>(s.c_str());
}

} // namespace

std::string XMLNode::getName() const
{
  if (!d_node || !d_node->name)
    return std::string();
  return reinterpret_cast<char const *>(d_node->name);
}

bool XMLNode::hasAttribute(std::string const &name) const
{
  return d_node && xmlHasProp(d_node, xmlText(name)) != nullptr;
}

std::string XMLNode::getAttribute(std::string const &name) const
{
  if (!d_node)
    return std::string();
  return takeXmlString(xmlGetProp(d_node, xmlText(name)));
}

std::string XMLNode::getContent() const
{
  if (!d_node)
    return std::string();
  return takeXmlString(xmlNodeGetContent(d_node));
}

std::vector<XMLNode> XMLNode::getChildElements(std::string const &name) const
{
  std::vector<XMLNode> found;
  if (!d_node)
    return found;
  for (xmlNodePtr child = d_node->children; child; child = child->next)
    if (child->type == XML_ELEMENT_NODE && XMLNode(child).getName() == name)
      found.push_back(XMLNode(child));
  return found;
}

XMLNodeSet::XMLNodeSet(xmlXPathObjectPtr result)
{
  // A null result leaves d_result empty, so the deleter is never bound to a null pointer.
  if (result)
    d_result.reset(result, xmlXPathFreeObject);
}

bool XMLNodeSet::hasNodeSet() const
{
  return d_result && d_result->type == XPATH_NODESET && d_result->nodesetval;
}

std::size_t XMLNodeSet::size() const
{
  if (!hasNodeSet() || d_result->nodesetval->nodeNr < 0)
    return 0;
  return static_cast<std::size_t>(d_result->nodesetval->nodeNr);
}

XMLNode XMLNodeSet::front() const
{
  return (*this)[0];
}

XMLNode XMLNodeSet::operator[](std::size_t i) const
{
  // The bounds check also covers an empty or non-node-set result, where size() is 0.
  if (i >= size())
    return XMLNode();
  return XMLNode(d_result->nodesetval->nodeTab[i]);
}

std::vector<XMLNode> XMLNodeSet::nodes() const
{
  std::vector<XMLNode> all;
  for (std::size_t i = 0; i < size(); ++i)
    all.push_back((*this)[i]);
  return all;
}

} // namespace dovu
