#pragma once

// Runs a piece of a test in a forked child process (POSIX only): so that a call that hangs fails
// the test after a time limit instead of hanging the run, a call that aborts fails it instead of
// ending the test program, and a child can give up root's rights without the test program.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace zorvia::testing {

struct ChildOutcome {
  bool finished = false;  // false: still running at the time limit, and killed
  bool exited = false;    // ended by _exit rather than by a signal (an abort, say)
  int status = 0;         // the exit status, or the signal that ended it
  std::string report;     // what the child wrote: empty when all its checks held
};

// Runs `body` in a child and returns what it reported; `body` returns the failures it saw, one
// per line, or nothing. The child ends with _exit, so none of the parent's state is torn down
// twice.
inline ChildOutcome RunInChild(const std::function<std::string()>& body,
                               std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  ChildOutcome outcome;
  int channel[2];
  if (::pipe(channel) != 0) {
    outcome.report = "no pipe";
    return outcome;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const std::string report = body();
    std::size_t done = 0;
    while (done < report.size()) {
      const ssize_t wrote = ::write(channel[1], report.data() + done, report.size() - done);
      if (wrote <= 0) {
        break;
      }
      done += static_cast<std::size_t>(wrote);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    // The report is drained while waiting, so a long one cannot block the child.
    pollfd readable{channel[0], POLLIN, 0};
    if (::poll(&readable, 1, 10) > 0) {
      char buffer[4096];
      const ssize_t got = ::read(channel[0], buffer, sizeof buffer);
      if (got > 0) {
        outcome.report.append(buffer, static_cast<std::size_t>(got));
        continue;
      }
    }
    if (::waitpid(child, &status, WNOHANG) == child) {
      outcome.finished = true;
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      break;
    }
  }
  char buffer[4096];
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    outcome.report.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return outcome;
}

// Whether the child ran to its end within the time limit and reported no failure.
inline bool RanClean(const ChildOutcome& outcome) {
  return outcome.finished && outcome.exited && outcome.status == 0 && outcome.report.empty();
}

}  // namespace zorvia::testing
