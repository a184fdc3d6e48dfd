/*
 * Runs a program with a deadline: runAgent forks a child whose standard output and error go to
 * fresh files under /tmp and whose input is /dev/null. The parent polls every 5 ms until the child
 * ends or the deadline passes, when it kills it. Then both files are read into the result and
 * removed.
 */
#include "AgentProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace e2e {

namespace {

std::string slurp(std::string const &path)
{
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string tempFile(char const *tag)
{
  std::string pattern = std::string("/tmp/krasp-e2e-") + tag + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // mkstemp creates the file and fills in the XXXXXX in place. The descriptor is closed because
  // the child reopens the file by name.
  int fd = ::mkstemp(name.data());
  if (fd >= 0)
    ::close(fd);
  return std::string(name.data());
}

} // namespace

AgentRun runAgent(std::string const &exe, std::vector<std::string> const &args, int timeoutMs)
{
  AgentRun run;
  std::string const outPath = tempFile("out");
  std::string const errPath = tempFile("err");

  std::vector<std::string> all;
  all.push_back(exe);
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char *> argv;
  // These pointers point into `all`, which must outlive the execv call.
  for (auto &a : all)
    argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);

  pid_t pid = ::fork();
  if (pid == 0)
  {
    int out = ::open(outPath.c_str(), O_WRONLY | O_TRUNC);
    int err = ::open(errPath.c_str(), O_WRONLY | O_TRUNC);
    int in = ::open("/dev/null", O_RDONLY);
    ::dup2(out, 1);
    ::dup2(err, 2);
    ::dup2(in, 0);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  // If fork fails, the run keeps its defaults: not exited, status -1.
  if (pid < 0)
    return run;

  auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  int status = 0;
  for (;;)
  {
    pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid)
      break;
    if (std::chrono::steady_clock::now() >= deadline)
    {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.timedOut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // A killed child never counts as exited; its SIGKILL is stored in `signal` instead.
  if (!run.timedOut && WIFEXITED(status))
  {
    run.exited = true;
    run.status = WEXITSTATUS(status);
  }
  else if (WIFSIGNALED(status))
    run.signal = WTERMSIG(status);

  run.out = slurp(outPath);
  run.err = slurp(errPath);
  std::remove(outPath.c_str());
  std::remove(errPath.c_str());
  return run;
}

} // namespace e2e
