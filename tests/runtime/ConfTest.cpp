/*
 * Exercises Conf, which loads an XML configuration file with XInclude, reads typed parameters
 * below /conf/parameters with a fallback default, parses single values with readValue and answers
 * XPath queries as XMLNodeSet results. The data files come from testpaths, and each test builds
 * its own Conf, except the Singleton test, which destroys what it creates. The load tests pin the
 * error text of each failure and what queries see afterwards, both for the throwing constructor
 * and for the IgnoreFailure one that swallows failures. A loopback listener counts connections to
 * show that no document makes Conf fetch anything over the network.
 */
#include "runtime/Conf.h"
#include "runtime/Singleton.h"
#include "support/ErrorText.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <thread>

namespace {

using dovu::Conf;
using dovu::XMLNode;
using dovu::XMLNodeSet;

// One parameter read: its key, the default given and the value expected.
template <class T>
struct ParameterCase
{
  // Path below /conf/parameters, as getParameter takes it.
  char const *key;
  T defaultValue;
  T expected;
};

// The array reference lets N be deduced, and each failure names its key.
template <class T, std::size_t N>
void expectParameters(Conf const &conf, ParameterCase<T> const (&cases)[N])
{
  for (auto const &c : cases)
    EXPECT_EQ(c.expected, conf.getParameter<T>(c.key, c.defaultValue)) << c.key;
}

TEST(ConfParameters, ReadsEachTypeOrKeepsTheDefault)
{
  Conf conf(testpaths::data("conf-params.xml"));
  ASSERT_TRUE(conf.hasContext());

  // An int takes the leading number and ignores what follows it, so /decimal, which reads as 2.75
  // as a double, gives 2; text with no number, or a number out of range, returns the default.
  ParameterCase<int> const ints[] = {
      {"/numberofplayers", 11, 7},    // nested inside a group
      {"/twice", 0, 1},               // first in document order
      {"/mixed", 0, 12},              // leading blank skipped, trailing text ignored
      {"/empty", 4, 4},               // no text keeps the default
      {"/blank", 4, 4},
      {"/letters", 4, 4},             // not a number keeps the default
      {"/negative", 4, -1},
      {"/plus", 4, 5},
      {"/decimal", 4, 2},             // the fraction is trailing text
      {"/overflowint", 4, 4},         // out of range keeps the default
      {"/split", 0, 18},              // text of the element and its descendants
      {"/absent", 11, 11},
      {"/outside", 3, 3},             // only below /conf/parameters
  };
  expectParameters(conf, ints);

  // Unsigneds refuse a minus sign instead of wrapping, while the largest value, 4294967295, still
  // fits.
  ParameterCase<unsigned> const unsigneds[] = {
      {"/fieldlength", 0, 9},
      {"/negative", 20, 20},          // must not wrap to 4294967295
      {"/negativeblank", 20, 20},
      {"/hugeunsigned", 20, 20},
      {"/maxunsigned", 20, 4294967295u},
      {"/plus", 20, 5},
      {"/letters", 20, 20},
      {"/empty", 20, 20},
  };
  expectParameters(conf, unsigneds);

  // Doubles accept fractions and exponents but refuse non-finite values, including an exponent too
  // big to fit, and return the default instead.
  ParameterCase<double> const doubles[] = {
      {"/fieldlength", 30, 9},
      {"/goalheight", 0.8, 0.5},      // two levels deep
      {"/decimal", 1, 2.75},
      {"/exponent", 1, 150},
      {"/negative", 1, -1},
      {"/comma", 1, 2},               // C locale: the comma ends the number
      {"/nan", 1.5, 1.5},             // non-finite values keep the default
      {"/inf", 1.5, 1.5},
      {"/neginf", 1.5, 1.5},
      {"/bigexp", 1.5, 1.5},
      {"/letters", 1.5, 1.5},
      {"/absent", 2.1, 2.1},
  };
  expectParameters(conf, doubles);
}

TEST(ConfParameters, ReadValueReportsWhetherTheTextWasANumber)
{
  struct Case
  {
    char const *text;
    bool asInt;
    bool asUnsigned;
    bool asDouble;
  };
  // The text 1e400 shows the types differ: int and unsigned accept it because trailing text is
  // ignored, while as a double it overflows and is refused. The text -0 is a valid int but not a
  // valid unsigned.
  Case const cases[] = {
      {"3", true, true, true},     {" 3x", true, true, true}, {"-3", true, false, true},
      {"", false, false, false},   {"x3", false, false, false}, {"nan", false, false, false},
      {"1e400", true, true, false}, {"-0", true, false, true},
  };
  for (auto const &c : cases)
  {
    int i = 42;
    unsigned u = 42;
    double d = 42;
    EXPECT_EQ(c.asInt, Conf::readValue(c.text, i)) << c.text;
    EXPECT_EQ(c.asUnsigned, Conf::readValue(c.text, u)) << c.text;
    EXPECT_EQ(c.asDouble, Conf::readValue(c.text, d)) << c.text;
    // On a failed read the target keeps its prior value, 42.
    if (!c.asInt)
    {
      EXPECT_EQ(42, i) << c.text;
    }
    if (!c.asUnsigned)
    {
      EXPECT_EQ(42u, u) << c.text;
    }
    if (!c.asDouble)
    {
      EXPECT_EQ(42, d) << c.text;
    }
  }
}

TEST(ConfLoad, XIncludeIsProcessed)
{
  Conf conf(testpaths::data("conf-xinclude.xml"));
  // These values come from the included file.
  EXPECT_EQ(3.5, conf.getParameter("/goalwidth", 2.1));
  EXPECT_EQ(2500u, conf.getParameter("/minthinktime", 0u));
}

TEST(ConfLoad, ASecondFileReplacesTheFirstAsAWhole)
{
  Conf conf(testpaths::data("conf-params.xml"), Conf::IgnoreFailure());
  // The first file sets fieldlength to 9, and loading the second must leave none of it behind.
  ASSERT_EQ(9, conf.getParameter("/fieldlength", 30.0));
  conf.load(testpaths::data("conf-no-params.xml"));
  ASSERT_TRUE(conf.hasContext());
  // The second file has no parameters, so the defaults come back, though it does have an
  // agentmodel element.
  EXPECT_EQ(30, conf.getParameter("/fieldlength", 30.0));
  EXPECT_EQ(11, conf.getParameter("/numberofplayers", 11));
  EXPECT_EQ(1u, conf.selectXPath("/conf/agentmodel").size());
  conf.renewContext(); // what start-up does after a load: harmless
  EXPECT_EQ(1u, conf.selectXPath("/conf/agentmodel").size());
}

TEST(ConfLoad, FailuresGiveTheirTextsAndLeaveAUsableState)
{
  struct Case
  {
    std::string file;
    std::string message;
    bool documentRemains;   // what queries see afterwards
    double fieldLength;     // with default 30
  };
  std::string const missing = testpaths::data("conf-no-such-file.xml");
  std::string const malformed = testpaths::data("conf-malformed.xml");
  std::string const xinclude = testpaths::data("conf-xinclude-missing.xml");
  // A missing file keeps the previous document and its context, so 9 is still read. A malformed
  // file or a directory drops the document. A failed XInclude keeps the document but not its
  // context, so parameter queries give the default 30.
  Case const cases[] = {
      // Nothing was read: the previous document and its context stay.
      {missing, "error opening config file: " + missing + " not found", true, 9},
      {malformed, "error reading config file: " + malformed, false, 30},
      // The document stays loaded but without a context.
      {xinclude, "error processing XInclude on config file: " + xinclude, true, 30},
      // A directory can be stat'ed but not parsed.
      {testpaths::data(""), "error reading config file: " + testpaths::data(""), false, 30},
  };
  for (auto const &c : cases)
  {
    // Each case gets a fresh, successfully loaded Conf, so every failure is seen against the same
    // prior state.
    Conf conf(testpaths::data("conf-params.xml"));
    EXPECT_EQ(c.message, testsupport::errorText([&] { conf.load(c.file); }));
    EXPECT_EQ(c.documentRemains, conf.hasDocument()) << c.file;
    EXPECT_EQ(c.fieldLength, conf.getParameter("/fieldlength", 30.0)) << c.file;
  }
}

TEST(ConfLoad, FileConstructorThrowsAndIgnoringConstructorDoesNot)
{
  std::string const missing = testpaths::data("conf-no-such-file.xml");
  // The plain constructor throws the same text that load gives.
  EXPECT_EQ("error opening config file: " + missing + " not found",
            testsupport::errorText([&] { Conf conf(missing); }));
  for (auto const &file : {missing, testpaths::data("conf-malformed.xml"),
                           testpaths::data("conf-xinclude-missing.xml")})
  {
    // With IgnoreFailure, each of these failures leaves no context: queries come back empty and
    // defaults are returned.
    Conf conf(file, Conf::IgnoreFailure());
    EXPECT_FALSE(conf.hasContext()) << file;
    EXPECT_TRUE(conf.selectXPath("/conf").empty()) << file;
    EXPECT_EQ(11, conf.getParameter("/numberofplayers", 11)) << file;
  }
}

TEST(ConfLoad, AnAbsentDefaultFileIsIgnored)
{
  // Skipped where the default file exists, since Conf() would then load it.
  if (std::filesystem::exists(Conf::defaultFile()))
    GTEST_SKIP() << Conf::defaultFile() << " exists on this machine";
  Conf conf;
  EXPECT_FALSE(conf.hasContext());
  EXPECT_EQ(0u, conf.getParameter("/minthinktime", 0u));
  conf.load(testpaths::data("conf-params.xml")); // what --conf does
  EXPECT_EQ(9, conf.getParameter("/fieldlength", 30.0));
}

TEST(ConfLoad, TheSingletonCanBeRecreatedFromAFile)
{
  dovu::Singleton<Conf>::initialize(testpaths::data("conf-params.xml"));
  EXPECT_EQ(9, dovu::Singleton<Conf>::getInstance().getParameter("/fieldlength", 30.0));
  // Initialising again replaces the instance, and this file's context yields the default for
  // fieldlength.
  dovu::Singleton<Conf>::initialize(testpaths::data("conf-xinclude.xml"));
  EXPECT_EQ(30, dovu::Singleton<Conf>::getInstance().getParameter("/fieldlength", 30.0));
  // Destroyed so that no later test finds this instance.
  dovu::Singleton<Conf>::destroy();
}

// Accepts connections on 127.0.0.1 and counts them, closing each at once.
class CountingListener
{
public:
  CountingListener()
  {
    // Port 0 in the zeroed address lets the system choose a free port, which getsockname then
    // reads back.
    d_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (d_fd < 0 || bind(d_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
        listen(d_fd, 4) != 0 || getsockname(d_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
      throw std::runtime_error("listener set-up failed");
    d_port = ntohs(addr.sin_port);
    // Polling with a 20 ms timeout lets the loop see d_stop soon after the destructor sets it;
    // every accepted connection is counted and closed at once.
    d_thread = std::thread([this] {
      while (!d_stop)
      {
        pollfd p{d_fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0)
        {
          int client = accept(d_fd, nullptr, nullptr);
          if (client >= 0)
          {
            ++d_connections;
            close(client);
          }
        }
      }
    });
  }
  ~CountingListener()
  {
    // The thread is joined before the socket is closed, so it never polls a closed descriptor.
    d_stop = true;
    d_thread.join();
    close(d_fd);
  }
  int port() const { return d_port; }
  int connections() const { return d_connections; }

private:
  int d_fd = -1;
  int d_port = 0;
  // Both are shared with the accept thread, hence atomic.
  std::atomic<bool> d_stop{false};
  std::atomic<int> d_connections{0};
  std::thread d_thread;
};

TEST(ConfLoad, NeverReachesTheNetwork)
{
  CountingListener listener;
  std::string const url = "http://127.0.0.1:" + std::to_string(listener.port()) + "/more.xml";
  // Three ways a document can point at a URL: an XInclude, an external entity used inside
  // fieldlength, and an external DTD.
  std::string const documents[] = {
      "<conf xmlns:xi=\"http://www.w3.org/2001/XInclude\"><xi:include href=\"" + url + "\"/></conf>",
      "<!DOCTYPE conf [<!ENTITY more SYSTEM \"" + url + "\">]>"
      "<conf><parameters><fieldlength>&more;</fieldlength></parameters></conf>",
      "<!DOCTYPE conf SYSTEM \"" + url + "\"><conf/>",
  };
  std::filesystem::path const file =
      std::filesystem::temp_directory_path() / ("krasp-conf-net-" + std::to_string(getpid()) + ".xml");
  for (auto const &text : documents)
  {
    {
      // Closing the stream at the end of this block flushes the file before Conf reads it.
      std::ofstream out(file);
      out << "<?xml version=\"1.0\"?>\n" << text << "\n";
    }
    Conf conf(file.string(), Conf::IgnoreFailure());
    // If nothing was fetched, fieldlength stays at its default.
    EXPECT_EQ(30, conf.getParameter("/fieldlength", 30.0)) << text;
  }
  std::filesystem::remove(file);
  // Checked after all three loads, since the listener counts any connection made to it.
  EXPECT_EQ(0, listener.connections());
}

TEST(ConfXPath, InvalidExpressionsAndMissingNodesGiveEmptySets)
{
  Conf conf(testpaths::data("conf-names.xml"));
  // Syntax errors, an empty expression, a missing node, an expression whose value is a number, and
  // an unterminated quote.
  std::string const expressions[] = {"/conf/[", "", "/conf/nothing", "count(/conf)", "/conf/agentmodel/bodypart[@name='"};
  for (auto const &e : expressions)
  {
    XMLNodeSet set = conf.selectXPath(e);
    EXPECT_TRUE(set.empty()) << e;
    // front() on an empty set gives a null node rather than failing.
    EXPECT_TRUE(set.front().isNull()) << e;
  }
  EXPECT_TRUE(conf.selectXPath("count(/conf)").size() == 0);
  // hasNodeSet tells a number result apart from an empty node set.
  EXPECT_FALSE(conf.selectXPath("count(/conf)").hasNodeSet());
}

TEST(ConfXPath, QuotedNamesMatchExactlyThatName)
{
  Conf conf(testpaths::data("conf-names.xml"));
  struct Case
  {
    std::string name;
    std::string weight; // empty: no element has that name
  };
  Case const cases[] = {
      {"torso", "1"},
      {"it's", "2"},
      {"say \"hi\"", "3"},
      {"both 'and\"", "4"},
      {"x' or '1'='1", ""},
      {"x\" or \"1\"=\"1", ""},
      {"'", ""},
      {"", ""},
  };
  for (auto const &c : cases)
  {
    // xpathLiteral quotes a name so that it matches only itself, even with one or both quote
    // kinds; texts that would change the expression if pasted unquoted match nothing.
    XMLNodeSet set =
        conf.selectXPath("/conf/agentmodel/*[@name=" + Conf::xpathLiteral(c.name) + "]");
    if (c.weight.empty())
      EXPECT_TRUE(set.empty()) << c.name;
    else
    {
      ASSERT_EQ(1u, set.size()) << c.name;
      EXPECT_EQ(c.weight, set.front().getAttribute("weight")) << c.name;
    }
  }
}

TEST(ConfXPath, NodeAccess)
{
  Conf conf(testpaths::data("conf-names.xml"));
  XMLNodeSet parts = conf.selectXPath("/conf/agentmodel/bodypart");
  ASSERT_EQ(5u, parts.size());
  EXPECT_EQ("torso", parts.front().getAttribute("name"));
  EXPECT_EQ("x", parts[4].getAttribute("name"));
  // Indexing past the end, like front() on an empty set, gives a null node.
  EXPECT_TRUE(parts[5].isNull());
  EXPECT_EQ(5u, parts.nodes().size());

  XMLNode joint = conf.selectXPath("/conf/agentmodel/joint").front();
  EXPECT_EQ("joint", joint.getName());
  EXPECT_TRUE(joint.hasAttribute("part2"));
  EXPECT_FALSE(joint.hasAttribute("rsg"));
  // A missing attribute reads as the empty string.
  EXPECT_EQ("", joint.getAttribute("rsg"));
  auto anchors = joint.getChildElements("anchor");
  ASSERT_EQ(2u, anchors.size());
  EXPECT_EQ("1", anchors[0].getAttribute("x"));
  EXPECT_EQ("2", anchors[1].getAttribute("x"));

  // A default XMLNode is null and answers every query with an empty result.
  XMLNode none;
  EXPECT_EQ("", none.getName());
  EXPECT_EQ("", none.getAttribute("name"));
  EXPECT_TRUE(none.getChildElements("anchor").empty());
}

TEST(ConfXPath, CopiesOfAResultShareItAndOutliveTheOriginal)
{
  Conf conf(testpaths::data("conf-names.xml"));
  XMLNodeSet kept;
  {
    XMLNodeSet original = conf.selectXPath("/conf/agentmodel/bodypart[@name='x']");
    XMLNodeSet copy = original;
    // kept still shares the result after both original and copy go out of scope.
    kept = copy;
  }
  ASSERT_EQ(1u, kept.size());
  EXPECT_EQ("5", kept.front().getAttribute("weight"));
}

} // namespace
