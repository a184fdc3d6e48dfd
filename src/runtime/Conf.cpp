#include "runtime/Conf.h"

#include <libxml/parser.h>
#include <libxml/xinclude.h>
#include <libxml/xmlversion.h>

#include <sys/stat.h>

#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>

#ifndef KRASP_DEFAULT_CONF
#define KRASP_DEFAULT_CONF "/usr/local/share/libdovu/conf.xml"
#endif

namespace dovu {

namespace {

// Entities substituted as the documents expect, but nothing is ever fetched
// from the network, not even through a DTD or an XInclude.
int const parseOptions = XML_PARSE_NOENT | XML_PARSE_NONET;

// Formatted extraction in the C locale, so a global locale with another
// decimal separator cannot change what a setting reads.
template <class T>
bool extract(std::string const &text, T &out)
{
  std::istringstream in(text);
  in.imbue(std::locale::classic());
  T read;
  if (!(in >> read))
    return false;
  out = read;
  return true;
}

} // namespace

Conf::Conf() : d_doc(nullptr), d_context(nullptr)
{
  init(defaultFile(), true);
}

Conf::Conf(std::string const &file) : d_doc(nullptr), d_context(nullptr)
{
  init(file, false);
}

Conf::Conf(std::string const &file, IgnoreFailure) : d_doc(nullptr), d_context(nullptr)
{
  init(file, true);
}

void Conf::init(std::string const &file, bool ignoreFailure)
{
  xmlCheckVersion(20800);
  try
  {
    load(file);
  }
  catch (std::runtime_error const &)
  {
    if (!ignoreFailure)
      throw;
    // A default file that cannot be read leaves queries without a context.
    freeContext();
  }
}

Conf::~Conf()
{
  freeContext();
  if (d_doc)
    xmlFreeDoc(d_doc);
  xmlCleanupParser();
}

std::string Conf::defaultFile()
{
  return KRASP_DEFAULT_CONF;
}

void Conf::load(std::string const &file)
{
  struct stat info;
  if (stat(file.c_str(), &info) != 0)
    throw std::runtime_error("error opening config file: " + file + " not found");

  // The context refers to the document about to go: never keep it dangling.
  freeContext();
  if (d_doc)
  {
    xmlFreeDoc(d_doc);
    d_doc = nullptr;
  }

  d_doc = xmlReadFile(file.c_str(), nullptr, parseOptions);
  if (!d_doc)
    throw std::runtime_error("error reading config file: " + file);

  if (xmlXIncludeProcessFlags(d_doc, parseOptions) < 0)
    throw std::runtime_error("error processing XInclude on config file: " + file);

  renewContext();
}

void Conf::freeContext()
{
  if (d_context)
    xmlXPathFreeContext(d_context);
  d_context = nullptr;
}

void Conf::renewContext()
{
  freeContext();
  if (d_doc)
    d_context = xmlXPathNewContext(d_doc);
}

XMLNodeSet Conf::selectXPath(std::string const &expression) const
{
  if (!d_context)
    return XMLNodeSet();
  return XMLNodeSet(
      xmlXPathEvalExpression(reinterpret_cast<xmlChar const *>(expression.c_str()), d_context));
}

bool Conf::parameterText(std::string const &key, std::string &text) const
{
  XMLNodeSet result = selectXPath("/conf/parameters/" + key);
  if (result.empty())
    return false;
  text = result.front().getContent();
  return true;
}

std::string Conf::xpathLiteral(std::string const &text)
{
  if (text.find('\'') == std::string::npos)
    return "'" + text + "'";
  if (text.find('"') == std::string::npos)
    return "\"" + text + "\"";
  // Both quote kinds: join the apostrophe-free pieces with "'" literals.
  std::string literal = "concat(";
  std::string::size_type start = 0;
  for (;;)
  {
    std::string::size_type quote = text.find('\'', start);
    literal += "'" + text.substr(start, quote == std::string::npos ? std::string::npos : quote - start) + "'";
    if (quote == std::string::npos)
      break;
    literal += ",\"'\",";
    start = quote + 1;
  }
  return literal + ")";
}

bool Conf::readValue(std::string const &text, unsigned &value)
{
  // The stream would wrap "-1" to the largest unsigned value: a sign is no
  // unsigned number.
  std::string::size_type first = text.find_first_not_of(" \t\n\v\f\r");
  if (first != std::string::npos && text[first] == '-')
    return false;
  return extract(text, value);
}

bool Conf::readValue(std::string const &text, int &value)
{
  return extract(text, value);
}

bool Conf::readValue(std::string const &text, double &value)
{
  double read;
  if (!extract(text, read) || !std::isfinite(read))
    return false;
  value = read;
  return true;
}

} // namespace dovu
