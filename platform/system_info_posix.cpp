#include "platform/system_info.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>

#include "platform/files.hpp"
#include "platform/system_info_shared.hpp"

extern char** environ;  // NOLINT(readability-redundant-declaration): not every libc declares it

// The file test and the program starter on POSIX systems.

namespace zorvia::sysinfo {
namespace {

using detail::HoldsNul;
using detail::kStartWhat;

class PosixFileProbe final : public FileProbe {
 public:
  bool IsOrdinaryFile(const std::string& path) override {
    struct stat info {};
    return !HoldsNul(path) && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
};

class PosixProgramStarter final : public ProgramStarter {
 public:
  Status Start(const std::string& path) override {
    if (HoldsNul(path)) {
      return Error{kStartWhat, path, "The path holds a NUL character"};
    }
    std::string program = path;
    std::array<char*, 2> argv{program.data(), nullptr};

    // The program starts with no blocked signals and with SIGPIPE at its default, whatever this
    // process has set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigaddset(&signals, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int code =
        ::posix_spawn(&child, program.c_str(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (code != 0) {
      return Error{kStartWhat, path, os::SystemReason(code)};
    }
    // The program runs on by itself. A thread collects its exit status when it ends so that it
    // leaves no zombie process behind; nothing else waits for it.
    std::thread([child] {
      int status = 0;
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
    return std::nullopt;
  }
};

}  // namespace

FileProbe& SystemFileProbe() {
  static PosixFileProbe probe;
  return probe;
}

ProgramStarter& SystemProgramStarter() {
  static PosixProgramStarter starter;
  return starter;
}

}  // namespace zorvia::sysinfo
