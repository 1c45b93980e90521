#pragma once

// What the fuzz targets share: a scratch folder of their own for the files they write, and the
// check that stops a run when an invariant fails.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

namespace zorvia::fuzz {

// A folder for this process's files, removed at exit. It lies under TMPDIR when that is set
// (scripts/fuzz.sh points it at a folder it removes itself, since a crash skips the clean-up
// here), else on a memory file system where there is one: every save flushes to disk, and a
// fuzzer saves thousands of times a second.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code error;
    std::filesystem::path base = "/dev/shm";
    if (std::getenv("TMPDIR") != nullptr || !std::filesystem::is_directory(base, error)) {
      base = std::filesystem::temp_directory_path();
    }
    std::random_device random;
    path_ = base / ("zorvia-fuzz-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(path_);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ScratchFolder(ScratchFolder&&) = delete;
  ScratchFolder& operator=(ScratchFolder&&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[nodiscard]] const std::filesystem::path& path() const { return path_; }

  // A fresh path in the folder: whatever an earlier input left there is removed.
  [[nodiscard]] std::string Fresh(std::string_view name) const {
    const std::filesystem::path file = path_ / name;
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

inline const ScratchFolder& Scratch() {
  static const ScratchFolder folder;
  return folder;
}

inline void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Stops the run with a message when an invariant does not hold, so that the fuzzer keeps the
// input and the replay fails on it.
inline void Require(bool holds, const char* invariant) {
  if (!holds) {
    (void)std::fprintf(stderr, "invariant broken: %s\n", invariant);
    std::abort();
  }
}

// The text of an input, as the targets read it.
inline std::string_view Text(const unsigned char* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};  // NOLINT(*-reinterpret-cast)
}

}  // namespace zorvia::fuzz
