#include "morse/morse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

struct T {
  double frequency;
  double ticks;
  bool operator==(const T&) const = default;
};

std::ostream& operator<<(std::ostream& os, const T& t) { return os << "(" << t.frequency << "," << t.ticks << ")"; }

std::vector<T> recorded(const TestStation& st) {
  std::vector<T> out;
  for (const auto& tone : st.speaker->tones) out.push_back({tone.frequency, tone.ticks});
  return out;
}

// Builds the expected tones from international Morse notation written
// independently of the sender's table: "." is one unit of 800 Hz, "-" three
// units (each its own tone), elements are parted by one silent unit, and
// every character ends with 3 silent ticks. "w" is a word space.
std::vector<T> expected(const std::vector<std::string>& chars, double unit) {
  std::vector<T> out;
  for (const std::string& c : chars) {
    if (c == "w") {
      for (int i = 0; i < 8; ++i) out.push_back({20000, unit});
    } else {
      for (size_t i = 0; i < c.size(); ++i) {
        if (i > 0) out.push_back({20000, unit});
        int units = c[i] == '-' ? 3 : 1;
        for (int u = 0; u < units; ++u) out.push_back({800, unit});
      }
    }
    out.push_back({20000, 3});
  }
  return out;
}

TEST(MorseSender, SendsTheTableCharactersAtTheGivenSpeed) {
  struct Case {
    std::string text;
    double speed;
    std::vector<std::string> morse;
  } cases[] = {
      {"E", 15, {"."}},
      {"de TEST", 15, {"-..", ".", "w", "-", ".", "...", "-"}},
      {"9", 15, {"----."}},
      {"VE", 18, {"...-", "."}},
      {"FN42", 18, {"..-.", "-.", "....-", "..---"}},
      {".,=/?", 15, {".-.-.-", "--..--", "-...-", "-..-.", "..--.."}},
      {"1234567890", 15, {".----", "..---", "...--", "....-", ".....", "-....", "--...", "---..", "----.", "-----"}},
      {"QZXJ", 15, {"--.-", "--..", "-..-", ".---"}},
  };
  for (const Case& c : cases) {
    TestStation st;
    SendMorse(*st.kivo, c.text, c.speed);
    EXPECT_EQ(recorded(st), expected(c.morse, c.speed / 15)) << "text \"" << c.text << "\"";
    // Every element waits its turn in a full queue rather than being merged away.
    EXPECT_EQ(size_t(st.speaker->inTurn), st.speaker->tones.size()) << c.text;
  }
}

TEST(MorseSender, LowerCaseIsSentAsUpperCaseAndUnknownCharactersAreSkippedWithoutGap) {
  TestStation lower;
  SendMorse(*lower.kivo, "de test", 15);
  TestStation upperCase;
  SendMorse(*upperCase.kivo, "DE TEST", 15);
  EXPECT_EQ(recorded(lower), recorded(upperCase));

  TestStation odd;
  SendMorse(*odd.kivo, "E-!@E\x07\xff", 15);
  EXPECT_EQ(recorded(odd), expected({".", "."}, 1));

  TestStation empty;
  SendMorse(*empty.kivo, "", 15);
  EXPECT_TRUE(empty.speaker->tones.empty());
}

TEST(MorseSender, LeavesOutPositions13To28UnlessTheFourteenthIsAColon) {
  // "de " + an ALL entry: positions 13-28 hold the receive time and the
  // report header; here they are all "T" so any of them would sound.
  const std::string head = "de W1ABC    ";  // positions 1-12
  const std::string middle(16, 'T');        // positions 13-28
  ASSERT_EQ(head.size(), 12u);

  const std::vector<std::string> headMorse = {"-..",  ".",    "w", ".--", ".----", ".-",
                                              "-...", "-.-.", "w", "w",   "w",     "w"};
  TestStation beacon;
  SendMorse(*beacon.kivo, head + middle + "EI", 15);
  std::vector<std::string> beaconMorse = headMorse;
  beaconMorse.push_back(".");
  beaconMorse.push_back("..");
  EXPECT_EQ(recorded(beacon), expected(beaconMorse, 1));

  // A text that ends inside the skipped positions stops after position 12.
  TestStation shortText;
  SendMorse(*shortText.kivo, head + "TTTT", 15);
  TestStation headOnly;
  SendMorse(*headOnly.kivo, head, 15);
  EXPECT_EQ(recorded(shortText), expected(headMorse, 1));
  EXPECT_EQ(recorded(headOnly), expected(headMorse, 1));

  // A message entry has ":" at position 14 and is sent whole.
  const std::string message = "de W1ABC    T:TTTTTTTTTTTTTTEI";
  ASSERT_EQ(message[13], ':');
  TestStation whole;
  SendMorse(*whole.kivo, message, 15);
  std::vector<std::string> morse = headMorse;
  morse.push_back("-");
  for (int i = 0; i < 14; ++i) morse.push_back("-");
  morse.push_back(".");
  morse.push_back("..");
  EXPECT_EQ(recorded(whole), expected(morse, 1));
}

TEST(MorseSender, ShowsThePausedNotice) {
  TestStation st;
  SendMorse(*st.kivo, "E", 15);
  EXPECT_EQ(st.textAt(1, 60, 20), " Paused - Sending CW");
}

}  // namespace
}  // namespace kivo
