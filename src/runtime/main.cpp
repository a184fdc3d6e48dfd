// The program entry of krasp3d and krasp3d-alt: read the options, build the
// one agent, and hand it the process.

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>

#include "runtime/DovuException.h"
#include "runtime/Options.h"
#include "skills/KraspAgent.h"

int main(int argc, char **argv)
{
  dovu::Options options;
  switch (dovu::Options::scan(argc, argv, options, std::cout, std::cerr))
  {
  case dovu::Options::HELP:
    return EXIT_SUCCESS;
  case dovu::Options::MALFORMED:
    return 2;
  case dovu::Options::PLAY:
    break;
  }

  // A write to a server that has gone must fail with an error, not end the
  // process by a signal.
  std::signal(SIGPIPE, SIG_IGN);

  try
  {
    KraspAgent agent(options.teamName, options.confFile, options.host, options.port, options.unum);
    agent.run();
  }
  catch (dovu::DovuException *e)
  {
    std::unique_ptr<dovu::DovuException> owned(e);
    std::cerr << e->what() << std::flush;
    return EXIT_FAILURE;
  }
  catch (std::exception const &e)
  {
    std::cerr << e.what() << std::endl;
    return EXIT_FAILURE;
  }
  catch (...)
  {
    std::cerr << "(main) unknown exception" << std::endl;
    return EXIT_FAILURE;
  }
  return EXIT_SUCCESS;
}
