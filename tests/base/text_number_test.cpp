#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/text.h"

namespace kivo {
namespace {

// val reads plain decimal numbers itself; every one must come out bit for
// bit as the C library reads it, or positions and courses would shift.
TEST(TextNumber, ValMatchesStrtodBitForBit) {
  const char* cases[] = {"0",
                         "-0",
                         "+0",
                         "7",
                         "-7",
                         "42.5",
                         "-.5",
                         ".1",
                         "0.3",
                         "3.1415926535",
                         "4903.50",
                         "-07201.75",
                         "123456789012345",
                         "1234567890123456",
                         "99999.99999",
                         "0.000000000000001",
                         "1e3",
                         "2.5E-2",
                         "1e",
                         "  360",
                         "\t-12.34xyz",
                         "073",
                         "5.",
                         "00000000000000000001",
                         "8.9999999999999"};
  for (const char* text : cases) {
    double want = std::strtod(text, nullptr);
    double got = val(text);
    EXPECT_EQ(std::memcmp(&want, &got, sizeof want), 0) << '"' << text << "\" " << got << " vs " << want;
  }
  // Every two-decimal value a position or speed field can carry.
  for (int n = -20000; n <= 20000; n += 7) {
    std::string text =
        std::to_string(n / 100) + "." + std::to_string(std::abs(n % 100) / 10) + std::to_string(std::abs(n % 10));
    if (n < 0 && n > -100) text = "-" + text;
    double want = std::strtod(text.c_str(), nullptr);
    double got = val(text);
    ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << text;
  }
}

TEST(TextNumber, RtrimViewDropsOnlyTrailingBlanks) {
  // Padding of every length around the eight-at-a-time skip.
  for (int blanks = 0; blanks <= 20; ++blanks)
    for (const std::string& body : std::vector<std::string>{"", "A", "AB C", " X  Y", std::string(9, 'Z')}) {
      std::string text = body + std::string(static_cast<size_t>(blanks), ' ');
      std::string want = body;
      while (!want.empty() && want.back() == ' ') want.pop_back();
      EXPECT_EQ(rtrimView(text), want) << '"' << text << '"';
      EXPECT_EQ(rtrim(text), want);
    }
  EXPECT_EQ(rtrimView("AB\t  "), "AB\t");  // only blanks are padding
}

TEST(TextNumber, TrimCutsBothEnds) {
  EXPECT_EQ(trim("  AB C  "), "AB C");
  EXPECT_EQ(trim("    "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("X"), "X");
}

}  // namespace
}  // namespace kivo
