#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "settings/numbers.hpp"

namespace zorvia {
namespace {

struct NumericCase {
  std::string text;
  double expected;
};

// Shows a case by its text, with control characters escaped, in test names and failures.
void PrintTo(const NumericCase& c, std::ostream* os) {
  *os << '[';
  for (const char ch : c.text) {
    if (ch == '\0') {
      *os << "\\0";
    } else if (ch == '\t') {
      *os << "\\t";
    } else if (ch == '\n') {
      *os << "\\n";
    } else if (ch == '\r') {
      *os << "\\r";
    } else {
      *os << ch;
    }
  }
  *os << ']';
}

class NumericValueTest : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTest, ReadsTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(NumericValue(GetParam().text), GetParam().expected)
      << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Forms, NumericValueTest,
    ::testing::Values(
        // Plain numbers and signs.
        NumericCase{"7", 7}, NumericCase{"1025", 1025}, NumericCase{"-3", -3},
        NumericCase{"+12", 12}, NumericCase{"007", 7},
        // Blanks, tabs and line feeds are ignored wherever they stand; a CR is not.
        NumericCase{" 7", 7}, NumericCase{"10 25", 1025}, NumericCase{"\t1\n2 ", 12},
        NumericCase{"- 5", -5}, NumericCase{"1\r2", 1},
        // Fractions and exponents.
        NumericCase{"2.5", 2.5}, NumericCase{".5", 0.5}, NumericCase{"5.", 5},
        NumericCase{"1e3", 1000}, NumericCase{"1E+2", 100}, NumericCase{"25e-1", 2.5},
        NumericCase{"3e", 3}, NumericCase{"3e+", 3}, NumericCase{"1.5.5", 1.5},
        // Reading stops at the first character that cannot continue the number.
        NumericCase{"12abc", 12}, NumericCase{"1-2", 1}, NumericCase{"4,5", 4},
        NumericCase{std::string("3\0"
                                "9",
                                3),
                    3},
        NumericCase{std::string("\0"
                                "9",
                                2),
                    0},
        // Hexadecimal and octal, read as plain non-negative numbers.
        NumericCase{"&H1F", 31}, NumericCase{"&hff", 255}, NumericCase{"&HFFFF", 65535},
        NumericCase{"&H401", 1025}, NumericCase{"&O17", 15}, NumericCase{"&o8", 0},
        NumericCase{"& H 1 0", 16}, NumericCase{"&HG", 0}, NumericCase{"-&H10", 0},
        // No number at all.
        NumericCase{"", 0}, NumericCase{"strange", 0}, NumericCase{"+", 0}, NumericCase{".", 0},
        NumericCase{"&", 0}, NumericCase{"e5", 0}));

TEST(NumericValue, OutOfRangeExponents) {
  EXPECT_TRUE(std::isinf(NumericValue("9e999")));
  EXPECT_LT(NumericValue("-9e999"), 0);
  EXPECT_EQ(NumericValue("1e-999"), 0);
}

TEST(NumberText, SignCharacterThenDigits) {
  EXPECT_EQ(NumberText(7), " 7");
  EXPECT_EQ(NumberText(0), " 0");
  EXPECT_EQ(NumberText(1025), " 1025");
  EXPECT_EQ(NumberText(-12), "-12");
}

}  // namespace
}  // namespace zorvia
