#include "runtime/Options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace dovu {

namespace {

bool startsWith(std::string const &arg, char const *prefix)
{
  return arg.compare(0, std::strlen(prefix), prefix) == 0;
}

// strtol in base 10: leading blanks and a sign are accepted, conversion stops
// at the first non-digit, text without digits gives 0. The value is kept as a
// long so that a range check sees what was written, not a truncated int.
long toNumber(std::string const &text)
{
  errno = 0;
  long value = std::strtol(text.c_str(), nullptr, 10);
  if (errno == ERANGE)
    return value < 0 ? -1 : 100000;  // far outside every accepted range
  return value;
}

}  // namespace

void Options::printUsage(std::ostream &out)
{
  out << "\nusage: krasp3d [options]" << std::endl
      << "\noptions:" << std::endl
      << " --help      prints this message." << std::endl
      << " --host=IP   IP of the server." << std::endl
      << " --team=NAME NAME of the team." << std::endl
      << " --unum=NUM NUM of the my number." << std::endl
      << " --conf=CONFFILE CONFFILE use conf file name." << std::endl
      << std::endl;
}

Options::Outcome Options::scan(int argc, char const *const *argv, Options &opts, std::ostream &out,
                               std::ostream &err)
{
  // A value option needs at least one character after its name and the
  // separator; a number must also lie in its range. A player number of 0
  // asks the server to choose one.
  std::string arg;
  auto malformed = [&](char const *why) {
    err << arg << ": " << why << std::endl;
    printUsage(out);
    return MALFORMED;
  };
  char const *const noValue = "the option needs a value after its name and a separator";

  for (int i = 0; i < argc; ++i)
  {
    if (argv[i] == nullptr)
      continue;
    arg = argv[i];

    if (arg == "--help")
    {
      printUsage(out);
      return HELP;
    }
    if (startsWith(arg, "--host"))
    {
      if (arg.size() <= 7)
        return malformed(noValue);
      out << opts.host << std::endl;
      opts.host = arg.substr(7);
    }
    else if (startsWith(arg, "--team"))
    {
      if (arg.size() <= 7)
        return malformed(noValue);
      opts.teamName = arg.substr(7);
    }
    else if (startsWith(arg, "--unum") || startsWith(arg, "--mynum"))
    {
      std::size_t const nameLength = arg[2] == 'u' ? 6 : 7;
      if (arg.size() == nameLength)  // bare name: no value at all
        return malformed(noValue);
      long const value = toNumber(arg.substr(nameLength + 1));
      if (value < 0 || value > 11)
        return malformed("the player number must lie in 0..11");
      opts.unum = static_cast<int>(value);
    }
    else if (startsWith(arg, "--conf"))
    {
      if (arg.size() <= 7)
        return malformed(noValue);
      opts.confFile = arg.substr(7);
    }
    else if (startsWith(arg, "--port"))
    {
      if (arg.size() <= 7)
        return malformed(noValue);
      long const value = toNumber(arg.substr(7));
      if (value < 1 || value > 65535)
        return malformed("the port must lie in 1..65535");
      opts.port = static_cast<int>(value);
    }
  }
  return PLAY;
}

}  // namespace dovu
