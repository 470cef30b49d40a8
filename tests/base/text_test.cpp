/*
 * Pins down the one-based text helpers and the number reading and formatting, with literal inputs
 * and exact expected results. Out-of-range positions, lengths and start points must give empty
 * text, zero or an unchanged buffer. The tests share no state, so they can run in any order.
 */
#include "base/text.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(Text, MidLeftRightStayInsideTheText) {
  const std::string s = "N3XYZ-9  >APRS";
  EXPECT_EQ(mid(s, 1, 5), "N3XYZ");
  // The 14 characters end at column 14, so asking for 100 from column 10 gives just the last five.
  EXPECT_EQ(mid(s, 10, 100), ">APRS");
  EXPECT_EQ(mid(s, 14, 1), "S");
  EXPECT_EQ(mid(s, 15, 1), "");
  EXPECT_EQ(mid(s, 0, 3), "");
  EXPECT_EQ(mid(s, -5, 3), "");
  EXPECT_EQ(mid(s, 3, 0), "");
  EXPECT_EQ(mid(s, 3, -1), "");
  EXPECT_EQ(mid(s, 11), "APRS");
  EXPECT_EQ(mid(s, 99), "");
  EXPECT_EQ(left(s, 2), "N3");
  EXPECT_EQ(left(s, 99), s);
  EXPECT_EQ(left(s, -1), "");
  EXPECT_EQ(right(s, 4), "APRS");
  EXPECT_EQ(right(s, 99), s);
  EXPECT_EQ(right("", 3), "");
}

TEST(Text, SetMidNeverChangesTheWidth) {
  std::string r = padTo("ABC", 10);
  setMid(r, 2, "xy");
  EXPECT_EQ(r, "Axy       ");
  // Only columns 9 and 10 are left, so "12" goes in and "345" is dropped.
  setMid(r, 9, "12345");
  EXPECT_EQ(r, "Axy     12");
  setMid(r, 11, "zz");
  setMid(r, 0, "zz");
  EXPECT_EQ(r, "Axy     12");
  EXPECT_EQ(r.size(), 10u);
  EXPECT_EQ(padTo("ABCDEF", 3), "ABC");
  EXPECT_EQ(padTo("A", 0), "");
}

TEST(Text, InstrIsOneBasedAndZeroWhenMissing) {
  EXPECT_EQ(instr("UNPROTO APRS VIA RELAY", "VIA"), 14);
  EXPECT_EQ(instr(9, "UNPROTO APRS VIA RELAY", "VIA"), 14);
  // VIA starts at column 14; a search from 15 is already past it.
  EXPECT_EQ(instr(15, "UNPROTO APRS VIA RELAY", "VIA"), 0);
  EXPECT_EQ(instr("ABC", "X"), 0);
  EXPECT_EQ(instr(0, "ABC", "A"), 1);
  // An empty needle is found at the start column, but only while that column lies inside the text.
  EXPECT_EQ(instr(4, "ABC", ""), 0);
  EXPECT_EQ(instr(2, "ABC", ""), 2);
}

TEST(Text, ValReadsTheLeadingNumber) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},         {"   ", 0},    {"30", 30}, {" 30 ", 30},    {"-1", -1}, {"38.98333", 38.98333},
      {".125", 0.125}, {"12abc", 12}, {"1 2", 1}, {"abc", 0},      {"-", 0},   {"+7", 7},
      {"3.", 3},       {"1e3", 1000}, {"1e", 1},  {"2E-2x", 0.02}, {"--5", 0}, {"750, Maximum", 750},
      {"1e999", 0},
  };
  // An unfinished exponent is ignored, so "1e" reads as 1, while the overflowing "1e999" gives 0.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(val(c.text), c.value) << '"' << c.text << '"';
}

TEST(Text, NumberTextIsTheStationsShortForm) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {30, " 30 "},           {-1, "-1 "},      {38.98333, " 38.98333 "}, {0.125, " .125 "},
      {-0.5, "-.5 "},         {0, " 0 "},       {750, " 750 "},           {77.28333, " 77.28333 "},
      {1234567, " 1234567 "}, {8192, " 8192 "}, {-76.5, "-76.5 "},        {0.1, " .1 "},
  };
  // A blank stands where a minus sign would go, one blank follows, and 0.125 loses the zero before
  // its point.
  for (const auto& c : cases) EXPECT_EQ(numberText(c.value), c.text) << c.value;
  EXPECT_EQ(numberDigits(-1), "-1");
}

TEST(Text, TrimAndUpper) {
  EXPECT_EQ(rtrim("AB  "), "AB");
  EXPECT_EQ(rtrim("    "), "");
  EXPECT_EQ(trim("  A B  "), "A B");
  EXPECT_EQ(upper("wide1-1 ä"), "WIDE1-1 ä");
  EXPECT_EQ(twoDigits(7), "07");
  EXPECT_EQ(repeat('-', 3), "---");
  EXPECT_EQ(repeat('-', -3), "");
}

}  // namespace
}  // namespace kivo
