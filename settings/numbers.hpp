#pragma once

#include <string>
#include <string_view>

namespace zorvia {

// The number at the start of a text, read the way the game reads its numbers. Blanks, tabs and
// line feeds are ignored wherever they stand; then an optional sign, decimal digits, an optional
// fraction and an optional exponent (E or e), or instead &H with hexadecimal or &O with octal
// digits. &H and &O numbers are read as plain non-negative numbers (&HFFFF is 65535). Reading
// stops at the first character that cannot continue the number, a NUL included; no number gives 0.
[[nodiscard]] double NumericValue(std::string_view text);

// The decimal text of an integer with a leading sign character: a blank for zero and positive
// values, "-" for negative ones (7 gives " 7").
[[nodiscard]] std::string NumberText(long long value);

}  // namespace zorvia
