#pragma once
// Runs a player executable as a child process with its standard output and
// standard error captured, and never waits longer than a time-out: a child
// that is still running then is killed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace e2e {

struct AgentRun
{
  bool exited = false;    ///< ended by itself (not by a signal, not killed)
  int status = -1;        ///< exit status when exited
  int signal = 0;         ///< the signal that ended it, if any
  bool timedOut = false;  ///< had to be killed
  std::string out;        ///< standard output
  std::string err;        ///< standard error
};

/// Starts exe with args and waits at most timeoutMs for it to end.
AgentRun runAgent(std::string const &exe, std::vector<std::string> const &args, int timeoutMs);

/// `text` holds `needle`.
inline bool contains(std::string const &text, std::string const &needle)
{
  return text.find(needle) != std::string::npos;
}

/// The name of a case run by one of the two executables: the executable's
/// own name, as a test name may hold it ("krasp3d", "krasp3d_alt").
inline std::string buildName(::testing::TestParamInfo<char const *> const &info)
{
  std::string name(info.param);
  name = name.substr(name.find_last_of('/') + 1);
  for (char &c : name)
    if (c == '-')
      c = '_';
  return name;
}

} // namespace e2e
