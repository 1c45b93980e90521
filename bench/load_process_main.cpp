#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "bench/settings_files.hpp"
#include "core/editor_fields.hpp"
#include "settings/settings_merge.hpp"

extern char** environ;  // NOLINT(*-avoid-non-const-global-variables): the C library's own

// The editor's load as a whole process, beside its floor, a process that reads the file once. Also
// makes the generated settings files they read, and times the two in pairs:
//   zorvia-bench-load-process make BYTES PATH | load PATH | read PATH | pairs RUNS PATH JSON
// `pairs` starts the two modes one after the other RUNS times, which goes first changing every
// pair, so that each pair meets the same state of the machine (a run of one program after the
// other drifts by more than the difference between them), and writes the times as hyperfine's
// JSON does, for the table of scripts/bench.sh.
namespace {

double SecondsOfRun(const char* self, const char* mode, const char* path) {
  std::vector<std::string> words = {self, mode, path};
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) {
    argv.push_back(word.data());
  }
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (::posix_spawn(&child, self, nullptr, nullptr, argv.data(), environ) != 0) {
    zorvia::bench::Fail("cannot start", self);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != EXIT_SUCCESS) {
    zorvia::bench::Fail(std::string("a run failed: ") + mode, path);
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void TimePairs(const char* self, int runs, const char* path, const char* json) {
  constexpr int kWarmUp = 5;
  std::vector<double> reads;
  std::vector<double> loads;
  for (int run = -kWarmUp; run < runs; ++run) {
    const bool readFirst = run % 2 == 0;
    const double first = SecondsOfRun(self, readFirst ? "read" : "load", path);
    const double second = SecondsOfRun(self, readFirst ? "load" : "read", path);
    if (run >= 0) {
      reads.push_back(readFirst ? first : second);
      loads.push_back(readFirst ? second : first);
    }
  }
  std::FILE* out = std::fopen(json, "w");
  if (out == nullptr) {
    zorvia::bench::Fail("cannot write", json);
  }
  const auto times = [&](const std::vector<double>& seconds) {
    std::string text;
    for (const double value : seconds) {
      text += (text.empty() ? "" : ", ") + std::to_string(value);
    }
    return text;
  };
  (void)std::fprintf(out,
                     "{\"results\": [{\"command\": \"read\", \"times\": [%s]},\n"
                     "  {\"command\": \"load\", \"times\": [%s]}]}\n",
                     times(reads).c_str(), times(loads).c_str());
  if (std::fclose(out) != 0) {
    zorvia::bench::Fail("cannot write", json);
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::string_view mode = argc > 1 ? argv[1] : "";
  try {
    if (mode == "make" && argc == 4) {
      const std::string text = zorvia::bench::SettingsFile(std::stoull(argv[2]));
      std::FILE* out = std::fopen(argv[3], "wb");
      if (out == nullptr || std::fwrite(text.data(), 1, text.size(), out) != text.size() ||
          std::fclose(out) != 0) {
        zorvia::bench::Fail("cannot write", argv[3]);
      }
      return EXIT_SUCCESS;
    }
    if (mode == "load" && argc == 3) {
      zorvia::EditorFields fields;
      (void)zorvia::LoadSettingsRemembered(fields, zorvia::bench::Actions(), argv[2]);
      return fields.Text1.empty() ? EXIT_FAILURE : EXIT_SUCCESS;
    }
    if (mode == "read" && argc == 3) {
      return zorvia::bench::ReadOnce(argv[2]).size > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    if (mode == "pairs" && argc == 5) {
      TimePairs(argv[0], std::stoi(argv[2]), argv[3], argv[4]);
      return EXIT_SUCCESS;
    }
  } catch (const std::exception& failure) {
    (void)std::fprintf(stderr, "%s\n", failure.what());
    return EXIT_FAILURE;
  }
  (void)std::fprintf(stderr,
                     "usage: %s make BYTES PATH | load PATH | read PATH | pairs RUNS PATH JSON\n",
                     argv[0]);
  return EXIT_FAILURE;
}
