/*
 * Pins Options::scan, the command-line reader. The scan helper prepends the program name, builds
 * an argv of pointers into its own strings, and runs scan with string streams so the test can see
 * the outcome, the options and the text printed to each stream. The cases cover the defaults, how
 * a value is cut from its argument, which of repeated options wins, the host echo, help stopping
 * the scan, and malformed arguments that print their reason and the usage.
 */
#include "runtime/Options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using dovu::Options;

namespace {

std::string const usage =
    "\nusage: krasp3d [options]\n"
    "\noptions:\n"
    " --help      prints this message.\n"
    " --host=IP   IP of the server.\n"
    " --team=NAME NAME of the team.\n"
    " --unum=NUM NUM of the my number.\n"
    " --conf=CONFFILE CONFFILE use conf file name.\n"
    "\n";

struct Scan
{
  Options::Outcome outcome;
  Options opts;
  std::string out;
  std::string err;
};

// args is taken by value, so inserting the program name leaves the caller's vector alone. The
// c_str pointers stay valid while args lives in this call.
Scan scan(std::vector<std::string> args)
{
  args.insert(args.begin(), "krasp3d");
  std::vector<char const *> argv;
  for (auto const &a : args)
    argv.push_back(a.c_str());
  Scan s;
  std::ostringstream out, err;
  // Options::scan takes an int count, like main.
  s.outcome = Options::scan(static_cast<int>(argv.size()), argv.data(), s.opts, out, err);
  s.out = out.str();
  s.err = err.str();
  return s;
}

}  // namespace

TEST(Options, NoArgumentsGiveTheDefaults)
{
  Scan s = scan({});
  EXPECT_EQ(Options::PLAY, s.outcome);
  EXPECT_EQ("NONAME", s.opts.teamName);
  EXPECT_EQ("localhost", s.opts.host);
  EXPECT_EQ(3100, s.opts.port);
  EXPECT_EQ(11, s.opts.unum);
  EXPECT_EQ("", s.opts.confFile);
  EXPECT_EQ("", s.out);
  EXPECT_EQ("", s.err);
}

TEST(Options, UsageTextWordForWord)
{
  std::ostringstream out;
  Options::printUsage(out);
  EXPECT_EQ(usage, out.str());
}

TEST(Options, ValuesAreTakenAfterTheSeparator)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string team, host, conf;
    int unum, port;
  } const cases[] = {
      {{"--team=KRASP"}, "KRASP", "localhost", "", 11, 3100},
      {{"--unum=7"}, "NONAME", "localhost", "", 7, 3100},
      {{"--mynum=7"}, "NONAME", "localhost", "", 7, 3100},
      {{"--unum=7", "--mynum=3"}, "NONAME", "localhost", "", 3, 3100},
      {{"--mynum=3", "--unum=7"}, "NONAME", "localhost", "", 7, 3100},
      {{"--unum="}, "NONAME", "localhost", "", 0, 3100},  // the server chooses
      {{"--unum= +5"}, "NONAME", "localhost", "", 5, 3100},
      {{"--unum=4x"}, "NONAME", "localhost", "", 4, 3100},
      {{"--conf=a/b.xml"}, "NONAME", "localhost", "a/b.xml", 11, 3100},
      {{"--port=3200"}, "NONAME", "localhost", "", 11, 3200},
      {{"--port:65535"}, "NONAME", "localhost", "", 11, 65535},
      {{"--host:x"}, "NONAME", "x", "", 11, 3100},
      {{"--hostname=x"}, "NONAME", "ame=x", "", 11, 3100},
      {{"--help=1", "--verbose", "plain"}, "NONAME", "localhost", "", 11, 3100},
      {{"--team=A", "--team=B"}, "B", "localhost", "", 11, 3100},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.args.front());
    Scan s = scan(c.args);
    EXPECT_EQ(Options::PLAY, s.outcome);
    EXPECT_EQ(c.team, s.opts.teamName);
    EXPECT_EQ(c.host, s.opts.host);
    EXPECT_EQ(c.conf, s.opts.confFile);
    EXPECT_EQ(c.unum, s.opts.unum);
    EXPECT_EQ(c.port, s.opts.port);
  }
}

TEST(Options, HostPrintsThePreviousHost)
{
  // Each --host prints the host held before it and then replaces it. The first line is therefore
  // the default "localhost".
  Scan s = scan({"--host=10.0.0.5", "--host=10.0.0.6"});
  EXPECT_EQ(Options::PLAY, s.outcome);
  EXPECT_EQ("localhost\n10.0.0.5\n", s.out);
  EXPECT_EQ("10.0.0.6", s.opts.host);
}

TEST(Options, HelpPrintsUsageAndStops)
{
  // --help prints the usage, returns HELP, and reads nothing after it, so the team stays "A".
  Scan s = scan({"--team=A", "--help", "--team=B"});
  EXPECT_EQ(Options::HELP, s.outcome);
  EXPECT_EQ(usage, s.out);
  EXPECT_EQ("A", s.opts.teamName);
}

TEST(Options, MalformedOptionsNameTheArgumentAndPrintUsage)
{
  std::string const noValue = "the option needs a value after its name and a separator";
  std::string const port = "the port must lie in 1..65535";
  std::string const unum = "the player number must lie in 0..11";
  struct Case
  {
    std::string arg, why;
  } const cases[] = {
      {"--host=", noValue}, {"--host", noValue}, {"--team=", noValue}, {"--team", noValue},
      {"--conf=", noValue}, {"--conf", noValue}, {"--port=", noValue}, {"--port", noValue},
      {"--unum", noValue},  {"--mynum", noValue},  // no value at all
      {"--port=0", port}, {"--port=abc", port}, {"--port=65536", port}, {"--port=70000", port},
      {"--port=-1", port}, {"--port=99999999999999999999", port},
      {"--unum=12", unum}, {"--unum=-1", unum}, {"--mynum=12", unum}, {"--unum=99999999999999999999", unum},
  };
  for (auto const &c : cases)
  {
    SCOPED_TRACE(c.arg);
    // Options on both sides show that a malformed argument ends the scan. The earlier option is
    // kept and the later one is never read.
    Scan s = scan({"--team=before", c.arg, "--team=after"});
    EXPECT_EQ(Options::MALFORMED, s.outcome);
    EXPECT_EQ(usage, s.out);
    EXPECT_EQ(c.arg + ": " + c.why + "\n", s.err);
    EXPECT_EQ("before", s.opts.teamName);  // nothing after it was read
  }
}

TEST(Options, NumberBoundsAreAccepted)
{
  // Both ends of each range are inclusive: port 1, and player numbers 0 and 11.
  EXPECT_EQ(1, scan({"--port=1"}).opts.port);
  EXPECT_EQ(0, scan({"--unum=0"}).opts.unum);
  EXPECT_EQ(11, scan({"--unum=11"}).opts.unum);
  EXPECT_EQ(Options::PLAY, scan({"--port=1", "--unum=0"}).outcome);
}
