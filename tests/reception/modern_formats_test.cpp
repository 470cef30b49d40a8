// Today's position formats (switch modernFormats): the rewrite into the
// station's own layouts, worked out by hand from the format definitions,
// the records the classifier then builds, damaged input, and a capture of
// modern traffic with the switch off and on.
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>

#include "reception/modern_formats.h"
#include "reception_fixture.h"
#include "base/position_text.h"

namespace kivo {
namespace {

struct Case {
  const char* name;
  std::string payload;
  std::string destination;
  std::string expected;  // the station-layout payload, empty: no position
};

// The clock of these cases: local DDHHMM 211200, five hours behind UTC
// (UTC is 21 17:00).
const ModernClock eastern{"211200", -5};

TEST(ModernTranslate, UncompressedTimeStampedObjectsAndItems) {
  const Case cases[] = {
      // "=" reads as "!"; the alternate table "\" stays in the position text.
      {"equals, alternate table", "=4903.50N\\07201.75W#PHG5132 digi", "APRS", "!4903.50N\\07201.75W#PHG5132 digi"},
      // An overlay letter or digit is the table character.
      {"overlay letter", "!4903.50NR07201.75W&iGate", "APRS", "!4903.50NR07201.75W&iGate"},
      {"overlay digit", "=3330.00S315000.00E#", "APRS", "!3330.00S315000.00E#"},
      // Ambiguity: the blanked digits stay blanks.
      {"ambiguity", "!4903.  N/07201.  W-Home", "APRS", "!4903.  N/07201.  W-Home"},
      {"ambiguity, minutes", "=49  .  N/072  .  W-", "APRS", "!49  .  N/072  .  W-"},
      // A "!" after text: the text stays in front (the station's comment is
      // then the whole payload).
      {"bang after text", "Home station !4903.50N\\07201.75W-", "APRS", "Home station !4903.50N\\07201.75W-"},
      // Zulu 09 23:45 with local = UTC - 5 h: 09 18:45. The speed is followed
      // straight by the comment, so a blank goes in as the separator.
      {"zulu time", "@092345z4903.50N/07201.75W>088/036Test", "APRS", "@091845/4903.50N/07201.75W>088/036 Test"},
      // Zulu 01 02:30 - 5 h = day 0 21:30, the 31st of the month before.
      {"zulu before midnight", "/010230z4903.50N\\07201.75W>", "APRS", "/312130/4903.50N\\07201.75W>"},
      // A local stamp is kept as it is, and so is everything after it.
      {"local time", "@092345/4903.50N\\07201.75W>088/036/comment", "APRS",
       "@092345/4903.50N\\07201.75W>088/036/comment"},
      // HHMMSS 16:45:12 UTC is 15 minutes before now (17:00 UTC on the
      // 21st): 21 16:45 UTC, 21 11:45 local.
      {"hhmmss", "@164512h4903.50N/07201.75W-", "APRS", "@211145/4903.50N/07201.75W-"},
      // 23:50:00 UTC is more than an hour ahead of 17:00: yesterday's,
      // 20 23:50 UTC = 20 18:50 local.
      {"hhmmss yesterday", "@235000h4903.50N/07201.75W-", "APRS", "@201850/4903.50N/07201.75W-"},
      // Object: the name padded to 9, "*" live, the time made local.
      {"object", ";LEADER   *092345z4903.50N/07201.75W>088/036Lead", "APRS",
       "LEADER   *091845/4903.50N/07201.75W>088/036 Lead"},
      // "_" kills it: the station's killed state "-".
      {"killed object", ";LEADER   _092345z4903.50N/07201.75W>", "APRS", "LEADER   -091845/4903.50N/07201.75W>"},
      // Items carry no time: "******".
      {"item", ")AID #2!4903.50N/07201.75WAFirst aid", "APRS", "AID #2   *******/4903.50N/07201.75WAFirst aid"},
      {"killed item", ")AID_4903.50N/07201.75WA", "APRS", "AID      -******/4903.50N/07201.75WA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translateModernPayload(c.payload, c.destination, eastern), c.expected);
  }
}

TEST(ModernTranslate, CompressedPositions) {
  // Latitude 49.5 N: 90 - 49.5 = 40.5; 40.5 * 380926 = 15427503
  //   = 20*91^3 (15071420) + 43*91^2 (356083) + 0 + 0 -> "5" "L" "!" "!".
  // Longitude 72 W: -72 + 180 = 108; 108 * 190463 = 20570004
  //   = 27*91^3 (20346417) + 27*91^2 (223587) + 0 + 0 -> "<" "<" "!" "!".
  // Course "7" (55): (55-33)*4 = 88. Speed "E" (69): 1.08^36 - 1
  //   = 15.968 - 1 = 14.97 -> 015 knots. Type "G" (71): 38 AND 0x18 = 0,
  //   not an altitude.
  const std::string pos = "4930.00N/07200.00W>";
  // Latitude 33.5 S: 90 + 33.5 = 123.5; * 380926 = 47044361
  //   = 62*91^3 (46721402) + 39*91^2 (322959) -> "_" "H" "!" "!".
  // Longitude 150 E: 330 * 190463 = 62852790
  //   = 83*91^3 (62546393) + 37*91^2 (306397) -> "t" "F" "!" "!".
  const Case cases[] = {
      {"course and speed", "!/5L!!<<!!>7EGMoving", "APRS", "!" + pos + "088/015 Moving"},
      {"no course byte", "=/5L!!<<!!>   Fixed", "APRS", "!" + pos + "Fixed"},
      // Type "1" (49): 16 AND 0x18 = 0x10: c and s are an altitude.
      {"altitude", "!/5L!!<<!!>S]1Up", "APRS", "!" + pos + "Up"},
      // c "{": a range, not a course.
      {"range", "!/5L!!<<!!>{?G", "APRS", "!" + pos},
      // Overlay digits are written "a"-"j": "c" is overlay 2.
      {"overlay digit", "!c_H!!tF!!#   ", "APRS", "!3330.00S215000.00E#"},
      {"alternate table, time stamp", "@092345z\\5L!!<<!!k7EG", "APRS", "@091845/4930.00N\\07200.00Wk088/015 "},
      {"object", ";BALLOON  *092345z/5L!!<<!!O   Up", "APRS", "BALLOON  *091845/4930.00N/07200.00WOUp"},
      {"item", ")WATER!\\5L!!<<!!w   Water", "APRS", "WATER    *******/4930.00N\\07200.00WwWater"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translateModernPayload(c.payload, c.destination, eastern), c.expected);
  }
}

TEST(ModernTranslate, MicE) {
  // Destination S32U6T: S=3, 3, 2, U=5, 6, T=4 -> 33 25.64; U (D4) in P-Z:
  // north; 6 (D5) not: no +100; T (D6) in P-Z: west.
  // Info: "d" (100) - 28 = 72 degrees; "#" (35) - 28 = 7 minutes; "f" (102)
  // - 28 = 74 hundredths -> 07207.74W.
  // "n" (110) - 28 = SP 82; '"' (34) - 28 = DC 6; "O" (79) - 28 = SE 51:
  // speed 82*10 + 6 div 10 = 820, minus 800 = 20 knots; course
  // (6 mod 10)*100 + 51 = 651, minus 400 = 251.
  // Status '"3r}' is an altitude (three base-91 characters and "}"), then
  // the text.
  const std::string info = "`d#fn\"O>/";
  // Destination 3321PJ: 3, 3, 2, 1, P=0, J=9 -> 33 21.09; D4 "1": south;
  // D5 "P": +100; D6 "J" (A-J): east.
  // "O" (79) - 28 = 51, + 100 = 151 degrees; "(" (40) - 28 = 12; "N" (78) -
  // 28 = 50 -> 15112.50E. "l" (108) - 28 = 80 -> 800 - 800 = 0 knots;
  // " " (32) - 28 = 4 -> course 400 + SE 0 (0x1c - 28) - 400 = 0: no
  // course/speed text.
  // Destination S32UPT: D5 "P" (0, +100) -> 3325.04N; "v" (118) - 28 = 90,
  // + 100 = 190 -> minus 190 = 0 degrees; "v" again for minutes: 90 - 60 =
  // 30; "!" (33) - 28 = 5 -> 00030.05W.
  // Destination S3KZLZ: S=3, 3, K=blank, Z=blank -> "33  .  "; Z (D4) is
  // north; L (D5): no +100; Z (D6): west.
  const Case cases[] = {
      {"moving", info + "\"3r}Mobile", "S32U6T", "!3325.64N/07207.74W>251/020 Mobile"},
      {"ssid ignored, old type byte",
       "\x1c"
       "d#fn\"O>/",
       "S32U6T-2", "!3325.64N/07207.74W>251/020 "},
      {"south, east, +100, parked", "'O(Nl \x1c>\\Parked", "3321PJ", "!3321.09S\\15112.50E>Parked"},
      {"190-199 degrees", "`vv!l \x1c-/", "S32UPT", "!3325.04N/00030.05W-"},
      {"ambiguity", "`d#fl \x1c-/", "S3KZLZ", "!33  .  N/07207.74W-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translateModernPayload(c.payload, c.destination, eastern), c.expected);
  }
}

TEST(ModernTranslate, DamagedInputGivesNoPosition) {
  const std::string info = "`d#fn\"O>/";
  const Case cases[] = {
      {"mic-e digit M", info, "S32M6T", ""},
      {"mic-e digit lower case", info, "s32u6t", ""},
      {"mic-e destination short", info, "S32U6", ""},
      {"mic-e blank before a digit", info, "S3K56T", ""},
      {"mic-e info truncated", "`d#fn\"O", "S32U6T", ""},
      {"mic-e byte below 28", "`\x05#fn\"O>/", "S32U6T", ""},
      {"mic-e bad table", "`d#fn\"O>x", "S32U6T", ""},
      {"mic-e minutes 60", info, "S36U6T", ""},
      {"base-91 out of range", "!/5L|!<<!!>7EG", "APRS", ""},
      {"base-91 off the globe", "!/{{{{<<!!>7EG", "APRS", ""},
      {"compressed bad table", "!x5L!!<<!!>7EG", "APRS", ""},
      {"compressed truncated", "!/5L!!<<!", "APRS", ""},
      {"uncompressed truncated", "!4903.50N/0720", "APRS", ""},
      {"minutes 60", "!4960.00N/07201.75W-", "APRS", ""},
      {"latitude 91", "!9100.00N/07201.75W-", "APRS", ""},
      {"digit after a blank", "!490 .50N/07201.75W-", "APRS", ""},
      {"bad hemisphere", "=4903.50X/07201.75W-", "APRS", ""},
      {"bad table", "=4903.50N*07201.75W-", "APRS", ""},
      {"time truncated", "@0923", "APRS", ""},
      {"time bad suffix", "@092345x4903.50N/07201.75W-", "APRS", ""},
      {"time day 32", "@322345z4903.50N/07201.75W-", "APRS", ""},
      {"object truncated", ";LEADER   *0923", "APRS", ""},
      {"object no state", ";LEADER   #092345z4903.50N/07201.75W>", "APRS", ""},
      {"item name too short", ")AB!4903.50N/07201.75WA", "APRS", ""},
      {"item name too long", ")ABCDEFGHIJ!4903.50N/07201.75WA", "APRS", ""},
      {"binary bytes", std::string("!\x01\x02\x7f\x80\0garbage", 13), "APRS", ""},
      {"bang too far", std::string(41, 'x') + "!4903.50N/07201.75W-", "APRS", ""},
      {"message with a position", ":W1ABC    :at !4903.50N\\07201.75W-", "APRS", ""},
      {"empty", "", "APRS", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(translateModernPayload(c.payload, c.destination, eastern), c.expected);
  }
  // Control bytes in a comment become blanks.
  EXPECT_EQ(translateModernPayload("=4903.50N\\07201.75W-a\x01"
                                   "b",
                                   "APRS", eastern),
            "!4903.50N\\07201.75W-a b");
}

// Random payloads of every kind: whatever the rewrite gives is either
// nothing or a payload the station's decoders read at fixed places.
TEST(ModernTranslate, RandomBytesNeverGiveAMalformedPosition) {
  std::mt19937 rng(14);
  const std::string starts = "!=/@;)`'\x1c\x1d";
  int decoded = 0;
  for (int i = 0; i < 20000; ++i) {
    std::string p(1, starts[rng() % starts.size()]);
    int n = static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) p += static_cast<char>(rng() % 2 ? 33 + rng() % 91 : rng() % 256);
    std::string dest;
    for (int k = 0; k < 6; ++k) dest += "0123456789ABCJKLPQRSTUVWXYZM"[rng() % 28];
    std::string t = translateModernPayload(p, dest, eastern);
    if (t.empty()) continue;
    ++decoded;
    size_t at = t.find('!');
    if (t[0] == '@' || t[0] == '/') at = 7;
    if (p[0] == ';' || p[0] == ')') at = 16;
    ASSERT_NE(at, std::string::npos) << p;
    ASSERT_GE(t.size(), at + 20) << p;
    EXPECT_EQ(t[at + 5], '.') << p;
    EXPECT_TRUE(isSymbolTable(t[at + 9])) << p;
  }
  EXPECT_GT(decoded, 0);
}

using ModernClassifier = test::ReceptionFixture;
// A second station beside the test's own.
struct Rig : test::ReceptionFixture {
  void TestBody() override {}
};

TEST_F(ModernClassifier, RecordsInTheStationsOwnColumns) {
  k.settings.modernFormats = true;
  // Mic-E to its latitude destination passes the destination filter.
  hear("KC3ABC-9>S32U6T,WIDE1-1:`d#fn\"O>/\"3r}Mobile");
  std::string r = record("KC3ABC-9");
  ASSERT_FALSE(r.empty()) << tag();
  EXPECT_EQ(mid(r, 1, 17), "KC3ABC-9  211200 ");
  EXPECT_EQ(mid(r, 18, 8), "!******/");
  EXPECT_EQ(mid(r, 26, 18), "3325.64N/07207.74W");
  EXPECT_EQ(mid(r, 44, 8), ">251/020");
  EXPECT_EQ(rtrim(mid(r, 52)), " Mobile");  // column 52: the separator
  // Its first packet files the comment (from the symbol on, as for "!").
  EXPECT_EQ(latestText("KC3ABC-9"), "251/020 Mobile");

  // Alternate table: column 34 keeps it.
  hear("W3DIG>APRS:=3901.80N\\07635.60W#Digi");
  EXPECT_EQ(mid(record("W3DIG"), 18, 27), "!******/3901.80N\\07635.60W#");

  // Zulu with course and speed: the time-stamped layout (UTC offset 0 here).
  hear("N3MOB-7>APRS:@211145z3904.89N/07633.46Wj162/043Jeep");
  r = record("N3MOB-7");
  EXPECT_EQ(mid(r, 18, 35), "@211145/3904.89N/07633.46Wj162/043 ");
  EXPECT_EQ(latestText("N3MOB-7"), "@211145/Jeep");

  // An object: named after itself, the sender's suffix at its fixed place.
  hear("W3ABC>APRS:;HAMFEST  *211140z3900.10N\\07636.90WEFairgrounds");
  r = record("HAMFEST");
  EXPECT_EQ(mid(r, 1, 44), "HAMFEST   211200 *211140/3900.10N\\07636.90WE");
  EXPECT_EQ(mid(r, 76, 5), "<ABC>");
  hear("W3ABC>APRS:;HAMFEST  _211150z3900.10N\\07636.90WE");
  EXPECT_EQ(mid(record("HAMFEST"), 18, 7), "-211150");
  // A kill for an object never heard changes nothing.
  int before = k.lists.pCount;
  hear("W3ABC>APRS:;GHOST    _211150z3900.10N\\07636.90WE");
  EXPECT_EQ(tag(), "Kll:");
  EXPECT_EQ(k.lists.pCount, before);

  // Compressed with course and speed into columns 45-51; item.
  hear("KD3CMP>APOT21:!/5L!!<<!!>7EGTracker");
  EXPECT_EQ(mid(record("KD3CMP"), 26, 26), "4930.00N/07200.00W>088/015");
  hear("W3ABC>APRS:)AID #2!3900.10N207636.90WaFirst aid");
  EXPECT_EQ(mid(record("AID #2"), 18, 27), "*******/3900.10N207636.90Wa");

  // The records read back as positions.
  std::string name;
  double lat = 0, lon = 0;
  PositionFromRecord(record("KD3CMP"), name, lat, lon);
  EXPECT_DOUBLE_EQ(lat, 49.5);
  EXPECT_DOUBLE_EQ(lon, 72);
}

TEST_F(ModernClassifier, SwitchOffKeepsTheOldFilterAndDecoders) {
  const std::string mic = "KC3ABC-9>S32U6T,WIDE1-1:`d#fn\"O>/Mobile";
  hear(mic);
  EXPECT_EQ(tag(), "To?:");
  EXPECT_EQ(latest("KC3ABC-9"), -1);
  hear("W3DIG>APRS:=3901.80N\\07635.60W#Digi");
  EXPECT_EQ(position("W3DIG"), -1);
  EXPECT_EQ(latestText("W3DIG"), "=3901.80N\\07635.60W#Digi");

  // A frame that is no position is filtered as before with the switch on.
  k.settings.modernFormats = true;
  hear("W3XYZ>XYZ123:not for this station");
  EXPECT_EQ(tag(), "To?:");
  hear(mic);
  EXPECT_NE(position("KC3ABC-9"), -1);
  // Switching off again: the next alternate-table report is no position.
  k.settings.modernFormats = false;
  hear("W3ALT>APRS:@211145/3904.89N\\07633.46Wj162/043 Jeep");
  EXPECT_EQ(position("W3ALT"), -1);
}

TEST_F(ModernClassifier, DamagedFramesGoOnAsBeacons) {
  k.settings.modernFormats = true;
  const std::string bad[] = {
      "KC3BAD>S32M6T:`d#fn\"O>/Mobile",  // invalid Mic-E digit
      "KC3BAE>S32U6T:`d#f",              // truncated Mic-E
      "KD3BAF>APRS:=/5L|!<<!!>7EG",      // "|" is outside base 91
      "KD3BAG>APRS:!/5L!!<<!",           // truncated compressed
      std::string("N3BAH>APRS:=\x01\x02\x7f\x80\x1b[2J bytes"),
  };
  for (const std::string& line : bad) {
    SCOPED_TRACE(line);
    std::string call = left(line, static_cast<int>(line.find('>')));
    hear(line);
    EXPECT_EQ(position(call), -1);
    EXPECT_EQ(latestText(call), rtrim(line.substr(line.find(':') + 1)));
  }
}

TEST_F(ModernClassifier, OldLayoutsGiveTheSameListsWithTheSwitchOn) {
  // Every line the station's own decoders read is rewritten into itself.
  const char* root = std::getenv("KIVO_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/data/demo.txt");
  // Lines over the classic 128 characters are taken with the switch on
  // only: they are left out here.
  std::vector<std::string> lines;
  size_t longLines = 0;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#') continue;
    if (l.size() > static_cast<size_t>(classicLineLimit)) ++longLines;
    else lines.push_back(l);
  }
  ASSERT_GT(lines.size(), 250u);
  EXPECT_GT(longLines, 0u);
  for (const std::string& l : lines) hear(l);
  StationLists off = k.lists;

  Rig on;
  on.k.settings.modernFormats = true;
  for (const std::string& l : lines) on.hear(l);
  for (int i = 0; i <= off.pCount; ++i) EXPECT_EQ(on.k.lists.pList[i], off.pList[i]);
  EXPECT_EQ(on.k.lists.pCount, off.pCount);
  EXPECT_EQ(on.k.lists.latestCount, off.latestCount);
  for (int i = 0; i <= off.latestCount; ++i) EXPECT_EQ(on.k.lists.latest[i], off.latest[i]);
}

// The capture of modern traffic: the share of position-sending stations
// that get a position in the P-list.
struct CaptureCount {
  int senders = 0, placed = 0;
  std::set<std::string> placedNames;
  std::set<std::string> listed;  // every name in the P-list
};

std::vector<std::string> modernCapture() {
  const char* root = std::getenv("KIVO_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/data/modern-demo.txt", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);)
    if (!l.empty() && l[0] != '#') lines.push_back(l);
  return lines;
}

// The station (or object or item) a position-format line is about, empty
// when its payload is no position format.
std::string positionSender(const std::string& line) {
  size_t colon = line.find(':');
  std::string payload = line.substr(colon + 1);
  if (payload.empty()) return "";
  char t = payload[0];
  if (t == ';') return rtrim(payload.substr(1, 9));
  if (t == ')') return payload.substr(1, payload.find_first_of("!_") - 1);
  if (std::string("!=/@`'\x1c\x1d").find(t) == std::string::npos) return "";
  return line.substr(0, line.find('>'));
}

std::string printableLine(std::string l) {
  for (char& ch : l)
    if (static_cast<unsigned char>(ch) < 32 || static_cast<unsigned char>(ch) > 126) ch = '.';
  return l;
}

CaptureCount countPlaced(test::ReceptionFixture& f, const std::vector<std::string>& lines) {
  std::set<std::string> senders;
  for (const std::string& l : lines) {
    std::string s = positionSender(l);
    if (!s.empty()) senders.insert(s);
    f.hear(l);
  }
  CaptureCount c;
  c.senders = static_cast<int>(senders.size());
  for (const std::string& s : senders) {
    std::string r = f.record(s);
    if (r.empty()) continue;
    std::string name;
    double lat = 0, lon = 0;
    PositionFromRecord(r, name, lat, lon);
    if (lat == 0 && lon == 0) continue;
    ++c.placed;
    c.placedNames.insert(s);
  }
  for (int i = 1; i <= f.k.lists.pCount; ++i) c.listed.insert(rtrim(mid(f.k.lists.pList[i], 1, 9)));
  return c;
}

TEST_F(ModernClassifier, CaptureOfModernTrafficIsPlacedWithTheSwitchOn) {
  std::vector<std::string> lines = modernCapture();
  ASSERT_GT(lines.size(), 150u);

  CaptureCount off = countPlaced(*this, lines);
  // Off: exactly the senders of the station's own layouts (a "!" position
  // with the primary table anywhere in the payload, "/DDHHMM/" reports)
  // are placed.
  std::set<std::string> oldLayouts;
  for (const std::string& l : lines) {
    std::string p = l.substr(l.find(':') + 1);
    int b = instr(p, "!");  // the first "!" anywhere, as the station looks for it
    if ((b > 0 && mid(p, b + 9, 1) == "/" && mid(p, b + 5, 1) == ".") ||
        (p[0] == '/' && mid(p, 8, 1) == "/" && mid(p, 17, 1) == "/"))
      oldLayouts.insert(l.substr(0, l.find('>')));
  }
  EXPECT_EQ(off.listed, oldLayouts);

  Rig on;
  on.k.settings.modernFormats = true;
  CaptureCount c = countPlaced(on, lines);
  double share = 100.0 * c.placed / c.senders;
  double shareOff = 100.0 * off.placed / off.senders;
  std::printf(
      "modern-demo: %d position-sending stations; placed %d (%.1f %%) with the switch on, "
      "%d (%.1f %%) off\n",
      c.senders, c.placed, share, off.placed, shareOff);
  RecordProperty("placed_on_percent", std::to_string(share));
  RecordProperty("placed_off_percent", std::to_string(shareOff));
  EXPECT_GE(share, 95.0);
  // Left off the map: only the two stations heard in damaged frames alone
  // (binary noise, a compressed position with "|").
  EXPECT_EQ(c.senders - c.placed, 2);
  for (const std::string& l : lines) {
    std::string s = positionSender(l);
    if (!s.empty() && !c.placedNames.count(s)) std::printf("not placed: %s\n", printableLine(l).c_str());
  }
  EXPECT_LT(shareOff, 20.0);
  for (const auto& rec : on.k.lists.pList) ASSERT_EQ(rec.size(), 80u);
}

}  // namespace
}  // namespace kivo
