// The text-to-integer conversion of the edits.
#include <gtest/gtest.h>

#include "TextToInt.h"

// Accepts leading spaces (but not a tab) and at most one sign, before decimal or hex written with
// $, x, X or 0x. Anything after the digits fails, as does a prefix with no digits. The full int32
// range is accepted, including "-$80000000" as INT32_MIN; one beyond either end fails.
TEST(TextToInt, ReadsDecimalAndHexWithBlanksAndSignsBeforeThemAndNothingAfter) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  const Case cases[] = {
      {"5", 5},
      {"05", 5},
      {" 5", 5},
      {"   -17", -17},
      {"+3", 3},
      {"$1F", 31},
      {"x10", 16},
      {"X10", 16},
      {"0x7fffffff", INT32_MAX},
      {"-$80000000", INT32_MIN},
      {"2147483647", INT32_MAX},
      {"-2147483648", INT32_MIN},
      {"0", 0},
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"5 ", std::nullopt},
      {"1 2", std::nullopt},
      {"a", std::nullopt},
      {"3s", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"1F", std::nullopt},
      {"--5", std::nullopt},
      {"\t5", std::nullopt},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"\xd9\xa3", std::nullopt},  // a digit of another script
  };
  // Each text goes through QString::fromUtf8 so that the non-ASCII case is a single character
  // rather than raw bytes.
  for (const Case& c : cases) EXPECT_EQ(TextToInt(QString::fromUtf8(c.text)), c.value) << "'" << c.text << "'";
}
