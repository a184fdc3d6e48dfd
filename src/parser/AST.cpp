#include "parser/AST.h"

namespace dovu {
namespace AST {

Node::~Node()
{
  // Release in text order (the vector's own destructor gives no order).
  for (rf<Node> &child : d_nodes)
    child.release();
}

rf<Node> const Node::getChild(unsigned index) const
{
  DOVU_ASSERT(index < d_nodes.size());
  return d_nodes[index];
}

rf<Node> Node::getChildChecked(unsigned index) const
{
  if (index < d_nodes.size())
    return d_nodes[index];
  return rf<Node>();
}

} // namespace AST
} // namespace dovu
