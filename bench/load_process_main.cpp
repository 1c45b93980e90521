#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "bench/settings_files.hpp"
#include "core/editor_fields.hpp"
#include "settings/settings_io.hpp"

// A load as a whole process, beside its floor, a process that reads the file once; hyperfine
// times the pair (scripts/bench.sh). Also makes the generated settings files they read.
//   zorvia-bench-load-process make BYTES PATH | load PATH | read PATH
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
      zorvia::LoadSettings(fields, zorvia::bench::Actions(), argv[2]);
      return fields.Text1.empty() ? EXIT_FAILURE : EXIT_SUCCESS;
    }
    if (mode == "read" && argc == 3) {
      return zorvia::bench::ReadOnce(argv[2]).size > 0 ? EXIT_SUCCESS : EXIT_FAILURE;
    }
  } catch (const std::exception& failure) {
    (void)std::fprintf(stderr, "%s\n", failure.what());
    return EXIT_FAILURE;
  }
  (void)std::fprintf(stderr, "usage: %s make BYTES PATH | load PATH | read PATH\n", argv[0]);
  return EXIT_FAILURE;
}
