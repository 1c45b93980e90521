#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

// What the benchmarks share: a scratch folder, and timing an operation beside its floor.
namespace zorvia::bench {

// A folder of its own under the system's temporary folder, removed when the run ends.
class ScratchDir {
 public:
  ScratchDir() {
    std::random_device random;
    path_ = std::filesystem::temp_directory_path() /
            ("zorvia-bench-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ScratchDir(ScratchDir&&) = delete;
  ScratchDir& operator=(ScratchDir&&) = delete;
  ~ScratchDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Which of an operation and its floor goes first next. It changes with every iteration and is kept
// from one repetition to the next: a large file's benchmark runs one iteration a repetition, and
// the one that goes second meets the disk still busy with the first one's writes.
inline bool& FloorGoesFirst() {
  static bool first = false;
  return first;
}

// Times the operation and its floor one after the other in every iteration, which of the two goes
// first changing each time, so that each pair meets the same state of the machine (the disk's
// flush queue above all). The benchmark's time is the operation's; the counter floor_ms is the
// floor's mean over the same iterations.
template <typename Operation, typename Floor>
void Paired(benchmark::State& state, const Operation& operation, const Floor& floor) {
  using Clock = std::chrono::steady_clock;
  const auto secondsOf = [](const auto& work) {
    const Clock::time_point start = Clock::now();
    work();
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  double floorSeconds = 0;
  for (auto _ : state) {
    bool& floorFirst = FloorGoesFirst();
    floorFirst = !floorFirst;
    double seconds = 0;
    if (floorFirst) {
      floorSeconds += secondsOf(floor);
      seconds = secondsOf(operation);
    } else {
      seconds = secondsOf(operation);
      floorSeconds += secondsOf(floor);
    }
    state.SetIterationTime(seconds);
  }
  const auto iterations = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = benchmark::Counter(floorSeconds * 1e3 / iterations);
}

// The main of a benchmark program once its benchmarks are registered: runs those the command
// line asks for, and reports a failure a benchmark throws as the program's.
inline int RunBenchmarks(int argc, char** argv, const char* program) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  int status = 0;
  try {
    benchmark::RunSpecifiedBenchmarks();
  } catch (const std::exception& error) {
    (void)std::fprintf(stderr, "%s: %s\n", program, error.what());
    status = 1;
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace zorvia::bench
