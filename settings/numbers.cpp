#include "settings/numbers.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

namespace zorvia {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int DigitValue(char c) {
  if (IsDigit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return 99;
}

// Digits of `base` from the start of `text`, as a plain non-negative number.
double RadixValue(std::string_view text, int base) {
  double value = 0;
  for (const char c : text) {
    const int digit = DigitValue(c);
    if (digit >= base) {
      break;
    }
    value = value * base + digit;
  }
  return value;
}

// The longest decimal number at the start of `text`: sign, digits, fraction, exponent.
double DecimalValue(std::string_view text) {
  std::size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t start = pos;
  while (pos < text.size() && IsDigit(text[pos])) {
    ++pos;
  }
  std::size_t digits = pos - start;
  // A whole number of up to 15 digits, the usual value, is exact as a double: no parse needed.
  if (digits > 0 && digits <= 15 &&
      (pos == text.size() || (text[pos] != '.' && text[pos] != 'e' && text[pos] != 'E'))) {
    std::int64_t whole = 0;
    for (std::size_t i = start; i < pos; ++i) {
      whole = whole * 10 + (text[i] - '0');
    }
    const auto value = static_cast<double>(whole);
    return negative ? -value : value;
  }
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t point = pos++;
    while (pos < text.size() && IsDigit(text[pos])) {
      ++pos;
    }
    digits += pos - point - 1;
  }
  if (digits == 0) {
    return 0;
  }
  // An exponent counts only when at least one digit follows its letter and sign.
  bool negativeExponent = false;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    std::size_t exponentEnd = pos + 1;
    if (exponentEnd < text.size() && (text[exponentEnd] == '+' || text[exponentEnd] == '-')) {
      negativeExponent = text[exponentEnd] == '-';
      ++exponentEnd;
    }
    const std::size_t exponentDigits = exponentEnd;
    while (exponentEnd < text.size() && IsDigit(text[exponentEnd])) {
      ++exponentEnd;
    }
    if (exponentEnd > exponentDigits) {
      pos = exponentEnd;
    } else {
      negativeExponent = false;
    }
  }
  // from_chars, unlike strtod, ignores the C locale, which a GUI program may have changed.
  double value = 0;
  const char* last = text.data() + pos;
  const auto [end, error] =
      std::from_chars(text.data() + start, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    value = negativeExponent ? 0.0 : std::numeric_limits<double>::infinity();
  } else if (error != std::errc{} || end != last) {
    value = 0;
  }
  return negative ? -value : value;
}

}  // namespace

double NumericValue(std::string_view text) {
  auto ignored = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && ignored(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && ignored(text.back())) {
    text.remove_suffix(1);
  }
  // Blanks inside the number are rare: only then is a compact copy made.
  std::string compact;
  std::string_view number = text;
  if (std::any_of(text.begin(), text.end(), ignored)) {
    std::copy_if(text.begin(), text.end(), std::back_inserter(compact),
                 [&](char c) { return !ignored(c); });
    number = compact;
  }
  if (number.size() >= 2 && number[0] == '&') {
    if (number[1] == 'h' || number[1] == 'H') {
      return RadixValue(number.substr(2), 16);
    }
    if (number[1] == 'o' || number[1] == 'O') {
      return RadixValue(number.substr(2), 8);
    }
  }
  return DecimalValue(number);
}

std::string NumberText(long long value) {
  const std::string digits = std::to_string(value);
  return value < 0 ? digits : " " + digits;
}

}  // namespace zorvia
