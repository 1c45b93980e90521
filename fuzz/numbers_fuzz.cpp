// NumericValue over any text, and NumberText of any integer a double holds exactly.
//
// Invariants: blanks, tabs and line feeds change nothing wherever they stand; a NUL ends the
// number, so nothing after it counts; NumericValue reads NumberText's text back as its number.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz_support.hpp"
#include "settings/numbers.hpp"

namespace {

using zorvia::fuzz::Require;

bool Same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zorvia::fuzz::Text(data, size);
  const double value = zorvia::NumericValue(text);

  std::string solid;
  for (const char c : text) {
    if (c != ' ' && c != '\t' && c != '\n') {
      solid += c;
    }
  }
  Require(Same(zorvia::NumericValue(solid), value), "blanks, tabs and line feeds change nothing");

  const std::size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    Require(Same(zorvia::NumericValue(text.substr(0, nul)), value), "a NUL ends the number");
  }

  if (size >= sizeof(std::int64_t)) {
    std::int64_t number = 0;
    std::memcpy(&number, data, sizeof number);
    number %= std::int64_t{1} << 53;  // every such integer is exact as a double
    const std::string shown = zorvia::NumberText(number);
    Require(shown.front() == (number < 0 ? '-' : ' '), "NumberText leads with its sign character");
    Require(zorvia::NumericValue(shown) == static_cast<double>(number),
            "NumericValue reads NumberText back");
  }
  return 0;
}
