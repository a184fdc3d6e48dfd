#ifndef DOVU_RUNTIME_OPTIONS_H
#define DOVU_RUNTIME_OPTIONS_H

#include <ostream>
#include <string>

namespace dovu {

/// The command line of one player: where the server is, who we are, and an
/// extra configuration file that replaces the library's default one.
///
/// The scan keeps the league's habits: every argument (the program name
/// included) is tried against "--help" and then the prefixes --host, --team,
/// --unum, --mynum, --conf and --port; the one character after a name is a
/// separator that is not looked at; anything else is ignored silently.
///
///   Options opts;
///   switch (Options::scan(argc, argv, opts, std::cout, std::cerr)) { ... }
struct Options
{
  /// What the program does after the scan.
  enum Outcome
  {
    PLAY,      ///< the values are usable: build the agent and run it
    HELP,      ///< --help: the usage text was printed; end with status 0
    MALFORMED  ///< an option without a usable value: usage printed; end non-zero
  };

  std::string teamName = "NONAME";
  std::string host = "localhost";
  std::string confFile;  ///< empty: no extra file
  int unum = 11;         ///< 0 lets the server choose
  int port = 3100;

  /// Scans the arguments into opts. Writes the previous host for every --host
  /// and the usage text (on --help or a malformed option) to out, and which
  /// argument was rejected and why to err. Stops at the first --help or
  /// malformed option; opts then holds what was read before it.
  static Outcome scan(int argc, char const *const *argv, Options &opts, std::ostream &out, std::ostream &err);

  /// The usage text, word for word the same in both builds.
  static void printUsage(std::ostream &out);
};

} // namespace dovu

#endif
