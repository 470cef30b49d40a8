/*
 * Exercises DX spot handling end to end: the prefix table lookup, the filing and placing of spots,
 * the mail directory, talk lines, user locations and the filter prompt. Helpers build column-exact
 * input, a test station hands it to the parser, and the checks read the station's lists, screen
 * rows and recorded tones by fixed column. Places are drawn with a spread around the table's
 * position, so they are compared within a tolerance rather than exactly. State carries over
 * between calls on one station (loaded table, earlier spots, remembered user), which is why many
 * tests build a new station for each case.
 */
#include "reception/dx_spots.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "morse/morse.h"
#include "screens/list_screens.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::TestStation;

// A small table that shows the lookup rule: sub-prefixes with their parent
// restored after them, the call-area blocks closed by zero records, and a
// record with a zero coordinate.
const char* smallTable =
    "#0,41,98\r\n#1,43,72\r\n#3,40,77\r\n#6,37,120\r\n#9,41,88\r\n#:,0,0\r\n"
    "*0,0,0\r\n*1,45,63\r\n*3,45,79\r\n*:,0,0\r\n"
    "DL,51,-10\r\nEA,40,4\r\nEA6,40,-3\r\nEA7,40,4\r\nEA8,28,16\r\nEB,40,4\r\n"
    "G,53,2\r\nGM,57,4\r\nGN,53,2\r\nJA,36,-138\r\nZZ,10,0\r\nEND,0,0\r\n";

// A decoded position. A separate flag marks absence, so that a missing position is not mistaken
// for one at 0, 0.
struct Place {
  bool found = false;
  int lat = 0, lon = 0;  // whole degrees, north and west positive
};

// Reads "/DDMM   N/DDDMM   W" back; the minutes must be whole and the
// point and decimals blank.
Place parsePlace(const std::string& p) {
  Place out;
  // An empty string is the lookup's answer for "no position", so it returns before the layout
  // checks, which would otherwise report failures.
  if (p.empty()) return out;
  EXPECT_EQ(p.size(), 19u) << p;
  EXPECT_EQ(mid(p, 1, 1), "/");
  EXPECT_EQ(mid(p, 10, 1), "/");
  EXPECT_EQ(mid(p, 4, 2), "00") << p;
  EXPECT_EQ(mid(p, 14, 2), "00") << p;
  EXPECT_EQ(mid(p, 6, 3), "   ") << p;
  EXPECT_EQ(mid(p, 16, 3), "   ") << p;
  out.found = true;
  // The sign comes from the hemisphere letter alone: "/3600   N/13800   E" gives 36 and -138. A
  // letter other than S or E counts as positive.
  out.lat = static_cast<int>(val(mid(p, 2, 2))) * (mid(p, 9, 1) == "S" ? -1 : 1);
  out.lon = static_cast<int>(val(mid(p, 11, 3))) * (mid(p, 19, 1) == "E" ? -1 : 1);
  return out;
}

// The tolerances equal the widest spread the lookup adds, 2 degrees of latitude and 3 of
// longitude. The ASSERT leaves only this helper, so the calling test goes on after a missing
// position.
void expectNear(const std::string& what, const std::string& p, int lat, int lon) {
  Place got = parsePlace(p);
  ASSERT_TRUE(got.found) << what << ": no position";
  EXPECT_LE(std::abs(got.lat - lat), 2) << what << ": " << p;
  EXPECT_LE(std::abs(got.lon - lon), 3) << what << ": " << p;
}

// A spot as a cluster sends it: the frequency right-aligned to column 24,
// the call from column 27, the comment from column 40 with the time last.
std::string spotLine(const std::string& spotter, const std::string& freq, const std::string& call,
                     const std::string& comment, const std::string& time = "1234Z") {
  std::string s = "DX de " + padTo(spotter + ":", 10);                 // columns 1-16
  // The min keeps the unsigned subtraction from wrapping for a frequency longer than 8 characters.
  // "14025.0" has 7, so one blank goes in front and the "14" falls in columns 18-19.
  s += std::string(8 - std::min<size_t>(freq.size(), 8), ' ') + freq;  // 17-24
  // Two blanks, the call in 27-36, three blanks, the comment in 40-70 and the time in 71-75. The
  // parser reads by column, so a change of any width here shifts all that follows.
  s += "  " + padTo(call, 10) + "   " + padTo(comment, 31) + time;     // 25-75
  return s;
}

// A station set up for cluster traffic with its own prefix table. A null table leaves the file
// out, for the missing-file case.
struct DxStation : TestStation {
  DxStation(const char* table = smallTable) {
    // The table is loaded at the first lookup, so writing it in the constructor is early enough.
    // It is written as a C string, so table text must not contain a zero byte.
    if (table) dir.write("dxcalls.dat", table);
    kivo->settings.dxClusterMode = true;
    kivo->core.screenName = "MAP";
  }
  // Hands a monitored frame to the spot parser as the classifier does.
  void frame(const std::string& source, const std::string& path, const std::string& payload) {
    ReceivedLine line;
    line.text = source + ">" + path + ":" + payload;
    // The colon's column counted from 1: the source, ">", the path, then ":". For "K1TTT-5" and
    // "DX" that is 7 + 2 + 2 = 11.
    line.colonPosition = static_cast<int>(source.size() + path.size()) + 2;
    line.pathText = path;
    line.payload = payload;
    line.sourceCall = source;
    line.paddedCall = padTo(source, 9) + " ";
    ParseDxSpot(*kivo, line);
  }
  void spot(const std::string& payload) { frame("K1TTT-5", "DX", payload); }
  // Looks the name up in the first nine columns, padded, so that "JA1" does not match "JA1XYZ".
  // Entries count from 1, and -1 means not listed.
  int pIndex(const std::string& name) {
    for (int i = 1; i <= kivo->lists.pCount; ++i)
      if (left(kivo->lists.pList[i], 9) == padTo(name, 9)) return i;
    return -1;
  }
  // Gives an empty string for a name not listed, so tests assert that the record is not empty
  // before they read columns from it.
  std::string record(const std::string& name) {
    int i = pIndex(name);
    return i < 0 ? "" : kivo->lists.pList[i];
  }
};

// ---------------------------------------------------------------- prefixes

TEST(DxPrefix, TheLastPrefixNotGreaterThanTheCallWins) {
  DxStation st;
  // Traced through the small table: "EC3X" sorts after EB and before G, so EB answers; "GW0AAA"
  // falls to GN, which repeats G's place after GM; "#2" falls to "#1". "#A" sorts after "#:" and
  // "0AB" after "*:", so the zero records that close those blocks answer with no position. "# "
  // and "!!" sort before the first record. ZZ has a latitude, but its zero longitude also means no
  // position.
  struct Case {
    const char* key;
    int lat, lon;  // 0, 0: no position
  } cases[] = {
      {"EA8ABC", 28, 16},  {"ea8abc", 28, 16},   {"EA5XYZ", 40, 4},    {"EA6AA", 40, -3}, {"EA7AA", 40, 4},
      {"EB1ZZ", 40, 4},    {"EC3X", 40, 4},      {"G4ABC    ", 53, 2}, {"GM3ZZZ", 57, 4}, {"GW0AAA", 53, 2},
      {"DL1ABC", 51, -10}, {"JA1XYZ", 36, -138}, {"#3", 40, 77},       {"#6", 37, 120},   {"#2", 43, 72},
      {"#9", 41, 88},      {"*3", 45, 79},       {"*2", 45, 63},       {"*0", 0, 0},      {"#A", 0, 0},
      {"# ", 0, 0},        {"ZZ9ZZ", 0, 0},      {"0AB", 0, 0},        {"", 0, 0},        {"!!", 0, 0},
      {"AAA", 0, 0},
  };
  for (const Case& c : cases) {
    const std::string p = LookupDxPrefix(*st.kivo, c.key);
    // Testing the latitude alone is enough, because each case that expects a position has a
    // latitude other than zero.
    if (c.lat == 0) {
      EXPECT_EQ(p, "") << "key \"" << c.key << "\"";
    } else {
      expectNear(std::string("key \"") + c.key + "\"", p, c.lat, c.lon);
    }
  }
}

TEST(DxPrefix, SpreadsPositionsOverTwoDegreesOfLatitudeAndThreeOfLongitude) {
  DxStation st;
  st.kivo->settings.quiet = true;
  std::set<int> latOffsets, lonOffsets;
  std::set<std::string> places;
  for (int i = 0; i < 300; ++i) {
    // The clock moves on before each lookup, so that no two of them run at the same time.
    st.clock->advance(1.37);
    const std::string p = LookupDxPrefix(*st.kivo, "JA1XYZ");
    Place got = parsePlace(p);
    ASSERT_TRUE(got.found);
    latOffsets.insert(got.lat - 36);
    // East is negative, so adding 138 to the result leaves the offset from the table's -138: a
    // result of -140 is an offset of -2.
    lonOffsets.insert(got.lon + 138);
    places.insert(p);
  }
  // Comparing whole sets checks both directions: no offset falls outside the range, and each one
  // inside it turns up at least once in 300 lookups.
  EXPECT_EQ(latOffsets, (std::set<int>{-2, -1, 0, 1, 2}));
  EXPECT_EQ(lonOffsets, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
  // Five latitudes times seven longitudes make 35 places. If one offset fixed the other, there
  // could be at most seven, so more than ten shows that they vary separately.
  EXPECT_GT(places.size(), 10u);
}

TEST(DxPrefix, SpreadAcrossTheDateLineStaysOnTheGlobe) {
  // With a spread of up to 3 degrees, 179 east could come out as 182, which is no longitude.
  DxStation st("FJ,-18,-179\r\nEND,0,0\r\n");  // 179 degrees east
  st.kivo->settings.quiet = true;
  for (int i = 0; i < 100; ++i) {
    st.clock->advance(0.73);
    const std::string p = LookupDxPrefix(*st.kivo, "FJ1AA");
    ASSERT_FALSE(p.empty());
    // Only the three degree digits are read, so the check holds whichever hemisphere letter
    // follows.
    const int lonDegrees = static_cast<int>(val(mid(p, 11, 3)));
    EXPECT_LE(lonDegrees, 180) << p;
  }
}

TEST(DxPrefix, SoundsTheFirstTwoCharactersOfACallUnlessQuiet) {
  DxStation st;
  ASSERT_FALSE(LookupDxPrefix(*st.kivo, "JA1XYZ").empty());
  // "JA" at speed 18: J = .--- and A = .-, units of 1.2 ticks.
  const auto& tones = st.speaker->tones;
  ASSERT_FALSE(tones.empty());
  EXPECT_DOUBLE_EQ(tones.front().frequency, 800);
  EXPECT_DOUBLE_EQ(tones.front().ticks, 1.2);
  int toneUnits = 0;
  // Counts the tone entries at 800, not their lengths. A dash is recorded as three entries of one
  // unit, so J gives 1 + 9 and A gives 1 + 3, 14 in all.
  for (const auto& t : tones) toneUnits += t.frequency == 800;
  EXPECT_EQ(toneUnits, (1 + 3 * 3) + (1 + 3));

  // Needs a station of its own, because the tones of the first one are already recorded. An area
  // key makes no sound in the lookup itself; a spot placed through such a key is still sounded, as
  // a later test checks.
  DxStation area;
  ASSERT_FALSE(LookupDxPrefix(*area.kivo, "#3").empty());
  ASSERT_FALSE(LookupDxPrefix(*area.kivo, "*3").empty());
  EXPECT_TRUE(area.speaker->tones.empty());

  DxStation quiet;
  quiet.kivo->settings.quiet = true;
  ASSERT_FALSE(LookupDxPrefix(*quiet.kivo, "JA1XYZ").empty());
  EXPECT_TRUE(quiet.speaker->tones.empty());
}

TEST(DxPrefix, AMissingTableGivesNoPositionAndIsReadOnlyOnce) {
  DxStation st(nullptr);
  EXPECT_EQ(LookupDxPrefix(*st.kivo, "JA1XYZ"), "");
  EXPECT_EQ(st.kivo->core.lastErrorCode, 53);
  // Put there later, the table is not read: it is loaded on first use.
  st.dir.write("dxcalls.dat", smallTable);
  // The failed attempt counts as the load, so the table stays empty for the life of this station.
  EXPECT_EQ(LookupDxPrefix(*st.kivo, "JA1XYZ"), "");
}

TEST(DxPrefix, MalformedRecordsGiveNoPositionAndNeverBreakTheLookup) {
  const std::string table = std::string("DL 51 -10\r\n") +  // blank-separated
                            "EA\t40\t4\r\n" +               // tabs
                            "EAX,abc,4\r\n" +               // unreadable latitude
                            "F,99999,5\r\n" +               // out of range
                            "G,53\r\n" +                    // no longitude
                            "\r\n,,,\r\n" +                 // nothing
                            "JA,36,-138,extra,fields\r\n" + std::string("K\xff\x01,1,1\r\n", 9) +  // garbage bytes
                            "ZL0123456789,-41,-174\r\n" +  // long prefix is cut to 3
                            "END,0,0\r\nZS,-29,-24\r\n";   // after END: not read
  // The readable records are in ascending order, as the lookup needs, and the text holds no zero
  // byte that would cut it short here.
  DxStation st(table.c_str());
  st.kivo->settings.quiet = true;
  expectNear("DL", LookupDxPrefix(*st.kivo, "DL1ABC"), 51, -10);
  expectNear("EA", LookupDxPrefix(*st.kivo, "EA1ABC"), 40, 4);
  // A damaged record stays in the table as one without a position. If it were dropped, "EAX1",
  // "F5XYZ" and "G4ABC" would all fall back to EA and be given its place.
  EXPECT_EQ(LookupDxPrefix(*st.kivo, "EAX1"), "");
  EXPECT_EQ(LookupDxPrefix(*st.kivo, "F5XYZ"), "");
  EXPECT_EQ(LookupDxPrefix(*st.kivo, "G4ABC"), "");
  expectNear("JA", LookupDxPrefix(*st.kivo, "JA1XYZ"), 36, -138);
  expectNear("ZL0", LookupDxPrefix(*st.kivo, "ZL0AAA"), -41, -174);
  // With ZS unread, the last record not greater than "ZS6AAA" is ZL0, so its place is the expected
  // answer.
  expectNear("ZS after END", LookupDxPrefix(*st.kivo, "ZS6AAA"), -41, -174);
}

TEST(DxPrefix, HoldsAtMost350Records) {
  // 400 records B00..E99, each at a latitude of its own; the ones after
  // the 350th are not read, so their calls take the 350th record's place.
  std::string table;
  for (int i = 0; i < 400; ++i) {
    // Two fixed digits keep the records in ascending order ("B05" before "B10"). Latitudes run
    // from 10 to 69 and longitudes from 1 to 90, so none of them is a zero record.
    table += std::string(1, char('B' + i / 100)) + twoDigits(i % 100) + "," + intText(10 + (i % 60)) + "," +
             intText(1 + i % 90) + "\r\n";
  }
  table += "END,0,0\r\n";
  // "E60" is index 360, past the limit. Its own place would be 10, 1, while index 349 gives 10 +
  // 49 = 59 and 1 + 79 = 80, too far apart for the tolerance to confuse them.
  DxStation st(table.c_str());
  st.kivo->settings.quiet = true;
  // Record 350 (index 349) is "D49": latitude 10 + 349 % 60, longitude 1 + 349 % 90.
  expectNear("E60", LookupDxPrefix(*st.kivo, "E60"), 10 + 349 % 60, 1 + 349 % 90);
  // Index 5, well inside the limit: the surplus records have not pushed out the early ones.
  expectNear("B05", LookupDxPrefix(*st.kivo, "B05"), 15, 6);
}

TEST(DxPrefix, TheShippedTableIsWellFormedAndPlacesCommonCalls) {
  const char* source = std::getenv("KIVO_SOURCE_DIR");
  const std::string root = source ? source : ".";
  // Opened as binary so that the line ends reach the station's copy of the table unchanged.
  std::ifstream in(root + "/data/dxcalls.dat", std::ios::binary);
  ASSERT_TRUE(in) << "data/dxcalls.dat";
  std::stringstream ss;
  ss << in.rdbuf();
  const std::string text = ss.str();

  std::vector<std::string> prefixes;
  // The carriage return left at the end of each line does no harm, since only the text before the
  // first comma is kept.
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) prefixes.push_back(left(line, instr(line, ",") - 1));
  ASSERT_FALSE(prefixes.empty());
  EXPECT_LE(prefixes.size(), 350u);
  EXPECT_EQ(prefixes.back(), "END");
  // The end mark is taken off because it does not sort last: "END" comes before "G".
  prefixes.pop_back();
  // The lookup takes the last prefix not greater than the call, which works only on ascending
  // records. The strict comparison rejects duplicates too.
  for (size_t i = 1; i < prefixes.size(); ++i) EXPECT_LT(prefixes[i - 1], prefixes[i]) << prefixes[i];
  std::set<std::string> have(prefixes.begin(), prefixes.end());
  for (char d = '0'; d <= '9'; ++d) EXPECT_TRUE(have.count(std::string("#") + d)) << "#" << d;
  // Starts at 1 because "*0" has no place, as the last check of this test confirms.
  for (char d = '1'; d <= '9'; ++d) EXPECT_TRUE(have.count(std::string("*") + d)) << "*" << d;

  DxStation st(text.c_str());
  st.kivo->settings.quiet = true;
  expectNear("G4ABC", LookupDxPrefix(*st.kivo, "G4ABC"), 53, 2);
  expectNear("GM4", LookupDxPrefix(*st.kivo, "GM4XYZ"), 57, 4);
  expectNear("DL1", LookupDxPrefix(*st.kivo, "DL1ABC"), 51, -10);
  expectNear("EA8", LookupDxPrefix(*st.kivo, "EA8BH"), 28, 16);
  expectNear("JA1", LookupDxPrefix(*st.kivo, "JA1XYZ"), 36, -138);
  expectNear("VK2", LookupDxPrefix(*st.kivo, "VK2ABC"), -25, -134);
  expectNear("ZL1", LookupDxPrefix(*st.kivo, "ZL1ABC"), -41, -174);
  expectNear("PY2", LookupDxPrefix(*st.kivo, "PY2AA"), -10, 53);
  expectNear("#6", LookupDxPrefix(*st.kivo, "#6"), 37, 120);
  expectNear("*7", LookupDxPrefix(*st.kivo, "*7"), 50, 123);
  EXPECT_EQ(LookupDxPrefix(*st.kivo, "*0"), "");
}

// ------------------------------------------------------------------- spots

TEST(DxSpot, FiltersByTheMegahertzInColumns18And19) {
  // Columns 18-19 read "14" for 14025.0, " 3" for 3502.0 and "44" for 144300.0, whose leading 1 is
  // in column 17. The values 27 and 28 pass both filters, so the HF and VHF ranges overlap.
  struct Case {
    const char* freq;
    bool hf, vhf;
  } cases[] = {
      {"14025.0", true, false}, {"28495.0", true, true},  {"144300.0", false, true},
      {"3502.0", true, false},  {"50110.0", false, true}, {"27025.0", true, true},
  };
  for (const Case& c : cases) {
    for (int filter : {0, 1, 2}) {
      // A new station for each pair, because the same spot a second time would be dropped as a
      // repeat.
      DxStation st;
      st.kivo->settings.quiet = true;
      st.kivo->dx.spotFilter = filter;
      const std::string s = spotLine("W3LPL", c.freq, "JA1XYZ", "CQ DX");
      st.spot(s);
      const bool passes = filter == 0 || (filter == 1 ? c.hf : c.vhf);
      const std::string what = std::string(c.freq) + " filter " + std::to_string(filter);
      // Filed either way; shown and placed only when it passes.
      EXPECT_EQ(st.kivo->lists.allCount, 1) << what;
      EXPECT_EQ(rtrim(st.kivo->lists.all[1]), rtrim(s)) << what;
      EXPECT_EQ(st.pIndex("JA1XYZ") > 0, passes) << what;
      // Compares two truth values: a spot that is filtered out must leave row 23 without its text,
      // not just be missing from the P-list.
      EXPECT_EQ(st.row(23) == padTo(s, 80), passes) << what;
    }
  }
}

TEST(DxSpot, PlacesTheCallByItsPrefixWithSymbolC) {
  DxStation st;
  const std::string s = spotLine("W3LPL", "14025.0", "EA8BH", "UP 2 loud");
  st.spot(s);
  const std::string rec = st.record("EA8BH");
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(mid(rec, 11, 7), st.kivo->core.dtgPadded);
  EXPECT_EQ(mid(rec, 18, 8), "*ByCall/");
  // The slash before the position is column 25 of the record, the end of "*ByCall/". It is put
  // back because parsePlace expects 19 characters and the record's position has 18.
  expectNear("EA8BH", "/" + mid(rec, 26, 18), 28, 16);
  EXPECT_EQ(mid(rec, 44, 1), "c");
  // Columns 40-75 of the spot, the comment and the time, fill columns 45-80 of the record exactly.
  EXPECT_EQ(mid(rec, 45, 36), mid(s, 40, 36));
  // The spot is shown on row 23 in a red box.
  EXPECT_EQ(st.row(23), padTo(s, 80));
  // Text rows count from 1, so row 23 starts 22 cell heights down the screen.
  const int h = st.dev.screen.cellHeight();
  EXPECT_EQ(st.dev.screen.point(0, 22 * h), 12);
}

TEST(DxSpot, AGridSquareCommentWinsOverThePrefix) {
  DxStation st;
  const std::string s = spotLine("W3LPL", "50110.0", "DL1ABC", "FN42 tnx QSO");
  st.spot(s);
  const std::string rec = st.record("DL1ABC");
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(mid(rec, 18, 8), "[FN42] /");
  EXPECT_EQ(mid(rec, 44, 1), "q");
  EXPECT_EQ(mid(rec, 26, 2), "42");  // FN42: 42 north, 70-72 west, not Germany
  EXPECT_EQ(mid(rec, 33, 1), "N");
  // In the grid system F stands for 5 * 20 - 180 = -80 degrees, and the digit 4 adds 4 * 2 to give
  // -72. The square is 2 degrees wide, so it ends at 70 west.
  const int lonDegrees = static_cast<int>(val(mid(rec, 35, 3)));
  EXPECT_GE(lonDegrees, 70);
  EXPECT_LE(lonDegrees, 72);
  EXPECT_EQ(mid(rec, 43, 1), "W");
  EXPECT_EQ(mid(rec, 45, 36), mid(s, 40, 36));

  // A 4-character word that is not a square falls back to the prefix.
  DxStation word;
  word.kivo->settings.quiet = true;
  word.spot(spotLine("W3LPL", "14025.0", "DL1ABC", "TEST contest"));
  const std::string byCall = word.record("DL1ABC");
  ASSERT_FALSE(byCall.empty());
  EXPECT_EQ(mid(byCall, 18, 8), "*ByCall/");
  expectNear("DL1ABC", "/" + mid(byCall, 26, 18), 51, -10);
}

TEST(DxSpot, UnitedStatesAndCanadianCallsGoByTheirAreaDigit) {
  // The digit picks the area record: "WA1XYZ" goes by "#1" and "VE3ABC" by "*3". The small table
  // has no record for W, K, N or VE, so an ordinary prefix lookup would put these calls at JA.
  struct Case {
    const char* call;
    int lat, lon;
    const char* morse;  // what is sounded: the call's first two characters or "VE"
  } cases[] = {
      {"WA1XYZ", 43, 72, "WA"}, {"K6ABC", 37, 120, "K6"}, {"N3AAA", 40, 77, "N3"},
      {"AA9ZZ", 41, 88, "AA"},  {"VE3ABC", 45, 79, "VE"}, {"VE1XX", 45, 63, "VE"},
  };
  for (const Case& c : cases) {
    DxStation st;
    st.spot(spotLine("W3LPL", "14025.0", c.call, "CQ"));
    const std::string rec = st.record(c.call);
    ASSERT_FALSE(rec.empty()) << c.call;
    EXPECT_EQ(mid(rec, 18, 8), "*ByCall/") << c.call;
    expectNear(c.call, "/" + mid(rec, 26, 18), c.lat, c.lon);

    DxStation reference;
    SendMorse(*reference.kivo, c.morse, 18);
    // More tones may follow the first two characters, so only the start is compared. The check
    // also keeps the loop's index within the spot's tones.
    ASSERT_GE(st.speaker->tones.size(), reference.speaker->tones.size());
    for (size_t i = 0; i < reference.speaker->tones.size(); ++i) {
      EXPECT_EQ(st.speaker->tones[i].frequency, reference.speaker->tones[i].frequency) << c.call;
      EXPECT_EQ(st.speaker->tones[i].ticks, reference.speaker->tones[i].ticks) << c.call;
    }
  }
  // A VE0 call (maritime mobile) has no area to place it by.
  DxStation ve0;
  ve0.spot(spotLine("W3LPL", "14025.0", "VE0MM", "CQ"));
  // The area key for this call is "*0", a zero record. The spot is still filed, only not placed.
  EXPECT_EQ(ve0.pIndex("VE0MM"), -1);
  EXPECT_EQ(ve0.kivo->lists.allCount, 1);
}

TEST(DxSpot, TheSameSpotFromTwoNodesIsFiledOnce) {
  DxStation st;
  st.kivo->settings.quiet = true;
  const std::string s = spotLine("W3LPL", "14025.0", "JA1XYZ", "CQ DX");
  st.frame("K1TTT-5", "DX", s);
  const int pCount = st.kivo->lists.pCount;
  // Neither another sending node nor blanks at the end make it a new spot.
  st.frame("W3LPL-2", "DX", s + "     ");
  EXPECT_EQ(st.kivo->lists.allCount, 1);
  EXPECT_EQ(st.kivo->lists.pCount, pCount);
  // A different spot is filed.
  st.frame("W3LPL-2", "DX", spotLine("W3LPL", "14025.0", "JA1XYZ", "CQ DX", "1240Z"));
  EXPECT_EQ(st.kivo->lists.allCount, 2);
}

TEST(DxSpot, TheClusterShowsOnceInTheLatestList) {
  DxStation st;
  st.kivo->settings.quiet = true;
  st.spot(spotLine("W3LPL", "14025.0", "JA1XYZ", "CQ"));
  st.spot(spotLine("W3LPL", "14026.0", "JA2XYZ", "CQ"));
  st.spot(spotLine("W3LPL", "14027.0", "JA3XYZ", "CQ"));
  // The entry is kept under "DX", not under the sending node or the spotted calls, so three
  // different spots share one.
  EXPECT_EQ(st.kivo->lists.latestCount, 1);
  EXPECT_EQ(left(st.kivo->lists.latest[1], 9), "DX       ");
  EXPECT_EQ(rtrim(mid(st.kivo->lists.latest[1], 18)), "DXcluster user");
}

TEST(DxSpot, TwoSpotsOfOneCountryLandAtDifferentPlaces) {
  DxStation st;
  st.kivo->settings.quiet = true;
  st.spot(spotLine("W3LPL", "14025.0", "JA1XYZ", "CQ"));
  st.clock->advance(7.3);
  // The later time makes this a different spot from the first, so it is not dropped as a repeat.
  st.spot(spotLine("W3LPL", "14025.0", "JA1XYZ", "CQ", "1235Z"));
  st.clock->advance(4.1);
  st.spot(spotLine("W3LPL", "21025.0", "JA2AAA", "CQ"));
  const std::string a = mid(st.record("JA1XYZ"), 26, 18), b = mid(st.record("JA2AAA"), 26, 18);
  expectNear("first", "/" + a, 36, -138);
  expectNear("second", "/" + b, 36, -138);
  // Both calls take the JA record, so only the spread can tell them apart. Two lookups may also
  // land on the same one of the 35 places, so this holds for the clock steps used here and not for
  // any two spots.
  EXPECT_NE(a, b);
}

TEST(DxSpot, AnnouncementsAndBulletinsAreFiledWithoutAPosition) {
  DxStation st;
  for (const char* payload :
       {"To ALL de K1ABC: the band is wide open to europe today",
        "WWV de W0MU <18>:   SFI=69, A=4, K=1, No Storms -> No Storms",
        "WX de K1TTT: cold and windy, snow expected here later", "To LOCAL de W1AW: meeting tonight at eight"}) {
    st.spot(payload);
  }
  EXPECT_EQ(st.kivo->lists.allCount, 4);
  EXPECT_EQ(st.kivo->lists.pCount, 0);
  // The station is not set to quiet, so the silence shows that no call was looked up and sounded.
  EXPECT_TRUE(st.speaker->tones.empty());
}

TEST(DxSpot, CutShortOverlongAndGarbageLinesNeverBreakIt) {
  DxStation st;
  st.kivo->settings.quiet = true;
  const std::string full = spotLine("W3LPL", "14025.0", "JA1XYZ", "FN42 tnx QSO");
  // From the bare "DX de " of 6 characters up to the complete line of 75, so that each field is
  // cut at each possible column.
  for (int n = 6; n <= 75; ++n) {
    const std::string cut = left(full, n);
    st.spot(cut);
    // When a cut adds only a blank, the line may count as a repeat and not be filed again. The
    // newest entry still matches, since both sides are trimmed.
    EXPECT_EQ(rtrim(st.kivo->lists.all[st.kivo->lists.allCount]), rtrim(cut)) << n;
  }
  // Calls of odd lengths: one character, and ten filling the whole field.
  st.spot(spotLine("W3LPL", "14025.0", "K", "CQ"));
  st.spot(spotLine("W3LPL", "14025.0", "VE", "CQ"));
  st.spot(spotLine("W3LPL", "14025.0", "JA1ABCDEFG", "CQ"));
  // A line longer than a record is cut to 75 characters.
  const std::string other = spotLine("W3LPL", "7025.0", "JA2XYZ", "CQ");
  st.spot(other + std::string(300, 'X'));
  EXPECT_EQ(st.kivo->lists.all[st.kivo->lists.allCount], padTo(other, 120));
  std::string garbage = "DX de ";
  // Because 37 is odd, the 120 values are all different and spread over the whole byte range, with
  // control bytes and bytes above 127 among them.
  for (int i = 0; i < 120; ++i) garbage += static_cast<char>((i * 37 + 11) % 256);
  st.spot(garbage);
  // The length of 11 is given because the text holds zero bytes, at which the string would
  // otherwise end.
  st.spot(std::string("DX de \0\0\0\xff\xfe", 11));
  EXPECT_LE(st.kivo->lists.allCount, 46);
  EXPECT_LE(st.kivo->lists.pCount, 79);
}

TEST(DxSpot, RedrawsTheAllScreenWhenItIsUp) {
  DxStation st;
  st.kivo->settings.quiet = true;
  st.kivo->core.screenName = "ALL";
  // Entries filed before the screen was last drawn come back with the body.
  StationLists& l = st.kivo->lists;
  // Written straight into the list, so nothing has drawn these entries yet. Finding them on rows 6
  // and 8 shows that the whole body is redrawn, not just the new line added.
  for (int i = 1; i <= 3; ++i) l.all[i] = padTo("W1AW-" + intText(i) + "  211200 earlier beacon", 120);
  l.allCount = 3;
  const std::string s = spotLine("W3LPL", "14025.0", "JA1XYZ", "CQ");
  st.spot(s);
  EXPECT_EQ(st.row(6), padTo(l.all[1], 80));
  EXPECT_EQ(st.row(8), padTo(l.all[3], 80));
  EXPECT_EQ(st.row(9), padTo(s, 80));
}

// -------------------------------------------------------- mail directory

// A directory line: number right-aligned in columns 1-5, "-" of the date in
// column 37, columns 23-24 blank and "Z " in 46-47.
std::string mailLine(int number, const std::string& subject) {
  // Starts as 60 blanks that the fields overwrite in place, so the columns left out, such as
  // 23-24, stay blank as the parser requires.
  std::string s(60, ' ');
  const std::string n = intText(number);
  // The number ends in column 5 whatever its length: "7" goes to column 5 and "1000" to columns
  // 2-5.
  setMid(s, 6 - static_cast<int>(n.size()), n);
  setMid(s, 9, "1234");
  setMid(s, 15, "ALL");
  setMid(s, 25, "K1ABC");
  setMid(s, 35, "21-Dec");
  setMid(s, 42, "1234Z");
  setMid(s, 48, subject);
  return rtrim(s);
}

void mail(TestStation& st, const std::string& line, int offset = 0) { ParseDxMailLine(*st.kivo, line, offset); }

TEST(DxMail, AddsNewDirectoryLinesOnceAndDropsTheOldestAtTheSixtieth) {
  TestStation st;
  const std::string first = mailLine(1, "first");
  // Checks the helper's own layout first, so that a slip in its columns is not taken for a parser
  // failure.
  ASSERT_EQ(mid(first, 37, 1), "-");
  ASSERT_EQ(mid(first, 46, 2), "Z ");
  mail(st, first);
  mail(st, first);
  EXPECT_EQ(st.kivo->dx.mailCount, 1);
  EXPECT_EQ(st.kivo->lists.rawHeaders[1], padTo(first, 80));
  for (int i = 2; i <= 59; ++i) mail(st, mailLine(i, "subject " + intText(i)));
  EXPECT_EQ(st.kivo->dx.mailCount, 59);
  // The list holds 59 entries. The next one pushes out number 1, moves the others down by one and
  // takes place 59.
  mail(st, mailLine(60, "sixtieth"));
  EXPECT_EQ(st.kivo->dx.mailCount, 59);
  EXPECT_EQ(st.kivo->lists.rawHeaders[1], padTo(mailLine(2, "subject 2"), 80));
  EXPECT_EQ(st.kivo->lists.rawHeaders[59], padTo(mailLine(60, "sixtieth"), 80));
  EXPECT_EQ(dxMailCount(*st.kivo), 59);
}

TEST(DxMail, ReadsTheFieldsAfterTheOffsetAndRejectsOtherLines) {
  TestStation st;
  const std::string header = "K1TTT-5>DX:";
  // The offset is the number of characters before the directory line, 11 here, and the fixed
  // columns are counted from after it.
  mail(st, header + mailLine(7, "with header"), static_cast<int>(header.size()));
  EXPECT_EQ(st.kivo->dx.mailCount, 1);
  EXPECT_EQ(st.kivo->lists.rawHeaders[1], padTo(mailLine(7, "with header"), 80));

  std::string noDash = mailLine(8, "x");
  // Index 36 is column 37, where the dash of the date must be. Index 22 below is column 23, which
  // must be blank.
  noDash[36] = '/';
  std::string filled = mailLine(9, "x");
  filled[22] = 'X';
  const std::string longLine = mailLine(10, "S") + std::string(200, 'S');
  // The last of these is cut at 36 characters, one short of the dash. Each line must be refused
  // without a change to the count.
  for (const std::string& bad : {noDash, filled, std::string(""), std::string("  12"), left(mailLine(11, ""), 36)})
    mail(st, bad);
  EXPECT_EQ(st.kivo->dx.mailCount, 1);
  mail(st, longLine);
  EXPECT_EQ(st.kivo->dx.mailCount, 2);
  EXPECT_EQ(st.kivo->lists.rawHeaders[2], left(longLine, 80));
}

TEST(DxMail, SortsNewestFirst) {
  TestStation st;
  // The mix of one to four digits would show a sort that compared unpadded text, where "99" comes
  // after "105".
  for (int n : {12, 105, 7, 99, 1000}) mail(st, mailLine(n, "s"));
  SortDxMail(*st.kivo);
  std::vector<int> order;
  for (int i = 1; i <= st.kivo->dx.mailCount; ++i) order.push_back(static_cast<int>(val(st.kivo->lists.rawHeaders[i])));
  EXPECT_EQ(order, (std::vector<int>{1000, 105, 99, 12, 7}));
  // Entries beyond the count are not touched.
  EXPECT_EQ(st.kivo->lists.rawHeaders[6], std::string(80, ' '));
}

// ----------------------------------------------------- talk and user info

// The sender as the talk line leaves it: its TO call.
std::string talk(TestStation& st, const std::string& text) {
  ReceivedLine line;
  line.text = text;
  line.colonPosition = instr(text, ":");
  line.sourceCall = left(text, instr(text, ">") - 1);
  ParseClusterTalk(*st.kivo, line);
  return line.sourceCall;
}

TEST(DxTalk, TalkLinesGoIntoTheMailLogAsToAndFrom) {
  TestStation st;
  EXPECT_EQ(talk(st, "K1TTT-5>DX:W1AW de KA1ABC: see you on 20m\a\a"), "W1AW");
  ASSERT_EQ(st.kivo->messages.mailCursor, 1);
  // The FROM call appears without its first two characters, and the bells at the end are gone. The
  // repeat below comes without bells and is still recognised.
  EXPECT_EQ(rtrim(st.kivo->messages.mailLog[1]), "W1AW>1ABC: see you on 20m");
  // The same text again is a repeat.
  talk(st, "K1TTT-5>DX:W1AW de KA1ABC: see you on 20m");
  EXPECT_EQ(st.kivo->messages.mailCursor, 1);

  // No ": " where the FROM call should end: not a talk line.
  talk(st, "K1TTT-5>DX:W1AW de KA1ABC hello there, this is long");
  // This one has a ": ", but only after a call of 19 characters. The two below end before there is
  // a FROM call at all.
  talk(st, "K1TTT-5>DX:W1AW de KA1ABCDEFGHIJKLMNOP: far away");
  talk(st, "K1TTT-5>DX:W1AW de");
  talk(st, "K1TTT-5>DX:");
  EXPECT_EQ(st.kivo->messages.mailCursor, 1);
}

// The position string stored for the user, empty when none.
std::string userInfo(TestStation& st, const std::string& payload, int kind) {
  ReceivedLine line;
  line.text = "K1TTT-5>DX:" + payload;
  // The colon's column in the fixed header "K1TTT-5>DX:", counted from 1. It must be changed
  // together with that text.
  line.colonPosition = 11;
  return ParseClusterUserInfo(*st.kivo, line, kind);
}

TEST(DxUserInfo, AUserReplyThenALocationReplyPlacesTheUser) {
  TestStation st;
  EXPECT_EQ(userInfo(st, padTo("User", 15) + "K1ABC John Smith", 0), "");
  // The user's call arrives in one reply and the location in the next, so the station keeps the
  // call in between. "xxxx" stands for no user waiting.
  EXPECT_EQ(st.kivo->dx.userCall, "K1ABC");
  EXPECT_EQ(userInfo(st, padTo("Location", 15) + "42 21 N 071 03 W", 1), "/4221.  N/07103.  W");
  EXPECT_EQ(st.kivo->dx.userCall, "xxxx");
  ASSERT_EQ(st.kivo->lists.pCount, 1);
  const std::string& rec = st.kivo->lists.pList[1];
  EXPECT_EQ(left(rec, 10), "K1ABC     ");
  // The same columns as a spot's record: the source in 18-25, the position in 26-43 and the symbol
  // in 44.
  EXPECT_EQ(mid(rec, 18, 8), "*DXbase/");
  EXPECT_EQ(mid(rec, 26, 18), "4221.  N/07103.  W");
  EXPECT_EQ(rtrim(mid(rec, 44)), "? From Cluster Database");

  // A second location without a new user reply is ignored.
  EXPECT_EQ(userInfo(st, padTo("Location", 15) + "10 00 S 020 00 E", 1), "");
  EXPECT_EQ(st.kivo->lists.pCount, 1);
}

TEST(DxUserInfo, ALocationWithoutUserOrWithoutHemispheresIsIgnored) {
  TestStation st;
  userInfo(st, padTo("Location", 15) + "42 21 N 071 03 W", 1);
  EXPECT_EQ(st.kivo->lists.pCount, 0);

  // The user call runs to the end of a line without a blank after it.
  userInfo(st, padTo("User", 15) + "W1AW", 0);
  EXPECT_EQ(st.kivo->dx.userCall, "W1AW");
  userInfo(st, padTo("Location", 15) + "42 21 X 071 03 Q", 1);
  EXPECT_EQ(st.kivo->lists.pCount, 0);
  // A location that cannot be used still clears the waiting user, so a later reply is not credited
  // to the wrong call.
  EXPECT_EQ(st.kivo->dx.userCall, "xxxx");

  for (const std::string& cut : {std::string("Locati"), padTo("Location", 15), padTo("Location", 15) + "42",
                                 padTo("Location", 15) + "42 21 N", padTo("Location", 15) + "42 21 N 071 03"}) {
    // The user reply is sent again in each round, so that the location is refused for its own cut
    // text and not for want of a user.
    userInfo(st, padTo("User", 15) + "W1AW", 0);
    userInfo(st, cut, 1);
    EXPECT_EQ(st.kivo->lists.pCount, 0) << cut;
  }
  // Nothing is checked after these two; they have only to return normally on replies too short to
  // hold a call.
  userInfo(st, "User", 0);
  userInfo(st, "", 0);
}

// ------------------------------------------------------------------ filter

TEST(DxFilter, AltFChoosesHfVhfOrAll) {
  // The first letter decides, in either case: "v" and "VHF" both choose 2. An empty or unknown
  // answer selects all spots rather than keeping the old filter.
  struct Case {
    const char* keys;
    int filter;
  } cases[] = {{"H{Enter}", 1}, {"v{Enter}", 2}, {"VHF{Enter}", 2}, {"ALL{Enter}", 0}, {"{Enter}", 0}, {"x{Enter}", 0}};
  for (const Case& c : cases) {
    TestStation st;
    // Starting from 1 shows that the answers expected to give 0 really reset the filter.
    st.kivo->dx.spotFilter = 1;
    // The keys are queued before the call, because the prompt reads its answer while
    // SelectDxFilter runs.
    st.type(c.keys);
    SelectDxFilter(*st.kivo);
    EXPECT_EQ(st.kivo->dx.spotFilter, c.filter) << c.keys;
    EXPECT_EQ(dxSpotFilter(*st.kivo), c.filter);
  }
}

}  // namespace
}  // namespace kivo
