#ifndef DOVU_RUNTIME_CONF_H
#define DOVU_RUNTIME_CONF_H

#include "runtime/XMLNodeSet.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

#include <string>
#include <type_traits>

namespace dovu {

/// The XML configuration: one parsed document (XInclude processed) and its
/// XPath context. A singleton (`Singleton<Conf>`) that start-up re-creates.
///
/// Numeric settings live under /conf/parameters; `getParameter` finds a key
/// at any depth below it and falls back to the caller's default when the key
/// is absent or its text is not a (finite, in-range) number of the type.
///
/// XPath expressions built from names read in the document must quote those
/// names with `xpathLiteral`, so a quote inside a name cannot change the
/// expression:
///
///   conf.selectXPath("/conf/agentmodel/joint[@part1=" + Conf::xpathLiteral(name) + "]");
class Conf
{
public:
  /// Loads the library's default file (`defaultFile()`); any failure to
  /// read it is ignored and leaves the configuration without a context, so
  /// every query is empty and every parameter takes its default.
  Conf();

  /// Loads the given file; a failure throws std::runtime_error (see `load`).
  explicit Conf(std::string const &file);

  /// Loads the given file like the default constructor does with the
  /// default file: a failure leaves no context instead of throwing.
  struct IgnoreFailure
  {
  };
  Conf(std::string const &file, IgnoreFailure);

  Conf(Conf const &) = delete;
  Conf &operator=(Conf const &) = delete;
  ~Conf();

  /// The library's default configuration file.
  static std::string defaultFile();

  /// Reads a file in place of the current document (nothing is merged) and
  /// makes a fresh XPath context for it. Throws std::runtime_error with
  /// "error opening config file: <file> not found" (the current document
  /// stays), "error reading config file: <file>" (no document remains) or
  /// "error processing XInclude on config file: <file>" (the document stays,
  /// without a context). The parse never reaches the network.
  void load(std::string const &file);

  /// Replaces the XPath context by a new one for the current document (null
  /// without a document). `load` already does this; calling it again is harmless.
  void renewContext();

  bool hasDocument() const { return d_doc != nullptr; }
  bool hasContext() const { return d_context != nullptr; }

  /// Evaluates an XPath expression; an invalid expression or a missing
  /// context gives a result without nodes.
  XMLNodeSet selectXPath(std::string const &expression) const;

  /// The value of /conf/parameters/<key> (keys start with a slash, so
  /// "/fieldlength" is found at any depth), or `defaultValue`. The first
  /// match in document order counts; leading blanks are skipped and text
  /// after the number ignored. For unsigned int, int and double only.
  template <class T>
  T getParameter(std::string const &key, T defaultValue) const
  {
    static_assert(std::is_same<T, unsigned>::value || std::is_same<T, int>::value ||
                      std::is_same<T, double>::value,
                  "parameters are read as unsigned int, int or double");
    T value = defaultValue;
    std::string text;
    if (parameterText(key, text))
      readValue(text, value);
    return value;
  }

  /// `text` as an XPath string literal that matches exactly that text,
  /// whatever quotes it holds.
  static std::string xpathLiteral(std::string const &text);

  /// Reads a number the way `getParameter` does: true and `value` set when
  /// the text holds a valid number of the type, false and `value` untouched
  /// otherwise.
  static bool readValue(std::string const &text, unsigned &value);
  static bool readValue(std::string const &text, int &value);
  static bool readValue(std::string const &text, double &value);

private:
  void init(std::string const &file, bool ignoreFailure);
  void freeContext();
  bool parameterText(std::string const &key, std::string &text) const;

  xmlDocPtr d_doc;
  xmlXPathContextPtr d_context;
};

} // namespace dovu

#endif
