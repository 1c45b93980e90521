// Runs a fuzz target's entry once on every file of its corpus, so that the test run keeps every
// committed input (seeds and the reproducers of faults found) passing. Built with the normal
// compiler; the libFuzzer build of the same target explores new inputs instead.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path given = argv[i];  // NOLINT(*-pointer-arithmetic)
    if (std::filesystem::is_directory(given)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(given)) {
        if (entry.is_regular_file()) {
          inputs.push_back(entry.path());
        }
      }
    } else {
      inputs.push_back(given);
    }
  }
  std::sort(inputs.begin(), inputs.end());
  if (inputs.empty()) {
    (void)std::fprintf(stderr, "no inputs: give corpus folders or files\n");
    return 1;
  }
  for (const auto& input : inputs) {
    // Named first, so that the input an invariant failed on stands right above the message.
    (void)std::fprintf(stderr, "%s\n", input.string().c_str());
    std::ifstream in(input, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    // NOLINTNEXTLINE(*-reinterpret-cast)
    (void)LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  (void)std::printf("%zu inputs replayed\n", inputs.size());
  return 0;
}
