// Monitored traffic through the whole path: fake serial port, line reader,
// classifier, decoders, lists.
#include <cstdlib>
#include <fstream>
#include <random>

#include "reception_fixture.h"

namespace kivo {
namespace {

using Capture = test::ReceptionFixture;

std::vector<std::string> demoLines() {
  const char* root = std::getenv("KIVO_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/data/demo.txt");
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(in, l))
    if (l.empty() || l[0] != '#') lines.push_back(l);
  return lines;
}

// Every list record keeps its width and its fixed columns whatever arrived.
void expectListsSound(Kivo& k, const std::string& ownRecord) {
  const StationLists& l = k.lists;
  ASSERT_GE(l.pCount, 0);
  ASSERT_LE(l.pCount, 79);
  ASSERT_GE(l.latestCount, 0);
  ASSERT_LE(l.latestCount, 59);
  ASSERT_GE(l.allCount, 0);
  ASSERT_LE(l.allCount, 46);
  ASSERT_LE(l.historyCount, historyLastIndex);
  EXPECT_EQ(l.pList[0], ownRecord);
  for (const auto& r : l.pList) ASSERT_EQ(r.size(), 80u);
  for (const auto& r : l.latest) ASSERT_EQ(r.size(), 120u);
  for (const auto& r : l.all) ASSERT_EQ(r.size(), 120u);
  for (const auto& r : l.rawHeaders) ASSERT_EQ(r.size(), 80u);
  for (const auto& r : l.history) ASSERT_EQ(r.size(), 80u);
  for (int i = 1; i <= l.pCount; ++i) {
    SCOPED_TRACE(l.pList[i]);
    EXPECT_EQ(mid(l.pList[i], 10, 1), " ");
    EXPECT_EQ(mid(l.pList[i], 11, 7), k.core.dtgPadded);
  }
  for (int i = 1; i <= l.latestCount; ++i) EXPECT_EQ(mid(l.latest[i], 10, 1), " ");
}

TEST_F(Capture, DemoTrafficFillsTheListsColumnByColumn) {
  std::vector<std::string> lines = demoLines();
  ASSERT_GT(lines.size(), 250u);
  std::string own = ownStationRecord(k);
  for (const std::string& l : lines) hear(l);
  expectListsSound(k, own);

  // A moving station: its last report in the P-list, its first comment in LATEST.
  std::string r = record("KC3QVX-9");
  EXPECT_EQ(mid(r, 1, 17), "KC3QVX-9  211200 ");
  EXPECT_EQ(mid(r, 18, 7), "/211405");
  EXPECT_EQ(mid(r, 25, 1), "/");
  EXPECT_EQ(mid(r, 26, 8), "3904.97N");
  EXPECT_EQ(mid(r, 34, 1), "/");
  EXPECT_EQ(mid(r, 35, 9), "07636.72W");
  EXPECT_EQ(mid(r, 44, 1), "k");
  EXPECT_EQ(mid(r, 45, 7), "345/057");
  EXPECT_EQ(mid(r, 52, 29), padTo("/Mike in the pickup", 29));
  int li = latest("KC3QVX-9");
  EXPECT_EQ(mid(k.lists.latest[li], 1, 17), "KC3QVX-9  211200 ");
  EXPECT_EQ(latestText("KC3QVX-9"), "/211400/Mike in the pickup");
  EXPECT_EQ(rtrim(k.lists.rawHeaders[li]), "KC3QVX-9>APRS,RELAY*:");
  EXPECT_EQ(k.lists.heard[0][li], 17);

  // An object, filed under its name with its originator's suffix.
  r = record("HAMFEST");
  EXPECT_EQ(mid(r, 1, 25), "HAMFEST   211200 *211405/");
  EXPECT_EQ(mid(r, 26, 19), "3900.10N/07636.90WE");
  EXPECT_EQ(mid(r, 45, 29), "Hamfest Sat 0800 fairgrounds ");
  EXPECT_EQ(mid(r, 76, 5), "<QJX>");
  EXPECT_EQ(mid(record("N3QJX"), 18, 45), "!******/3858.72N/07629.48W-Annapolis - Eastpo");

  // A "!" position after beacon text keeps the whole text as its comment.
  EXPECT_EQ(latestText("W3JXQ"), "KIVO 5.06 !3908.20N/07626.10W- Gibson Island");
  EXPECT_EQ(mid(record("W3JXQ"), 26, 19), "3908.20N/07626.10W-");

  // Lines without a usable header reach no list.
  EXPECT_EQ(latest("K3"), -1);
  EXPECT_EQ(latest("GARBLED"), -1);
  EXPECT_EQ(rtrim(k.lists.rawHeaders[latest("K3XVB-9")]), "K3XVB-9>GPSMV,K3DGJ-2*:");  // NMEA packets

  // The ALL list ran full and kept the newest texts, each once.
  EXPECT_EQ(k.lists.allCount, 46);
  for (int i = 1; i <= k.lists.allCount; ++i) {
    const std::string& a = k.lists.all[i];
    EXPECT_EQ(mid(a, 10, 8), " 211200 ");
    for (int j = 1; j < i; ++j) EXPECT_NE(k.lists.all[j], a);
  }
}

TEST_F(Capture, FirstAllEntriesAreTheFirstNewTexts) {
  std::vector<std::string> lines = demoLines();
  int heard = 0;
  for (size_t i = 0; heard < 4 && i < lines.size(); ++i)
    if (!lines[i].empty()) hear(lines[i]), ++heard;
  EXPECT_EQ(k.lists.allCount, 4);
  EXPECT_EQ(rtrim(k.lists.all[1]), "N3XYZ-9   211200 294/054 Tom - on the road, 146.52");
  EXPECT_EQ(rtrim(k.lists.all[4]), "KC3QVX-9  211200 /211400/Mike in the pickup");
  EXPECT_EQ(k.lists.latest[4], k.lists.all[4]);
}

// Every line cut short at every position, and lines of hostile bytes,
// leave the lists sound and the other stations' records untouched.
TEST_F(Capture, CutShortAndHostileLinesCorruptNothing) {
  hear("W1AW>APRS:!4140.00N/07240.00W-Newington");
  std::string own = ownStationRecord(k);
  std::string w1aw = record("W1AW");
  const std::string samples[] = {
      "K1ABC>APRS,WIDE*:@211400/3904.89N/07633.46Wj162/043/Handheld in the jeep",
      "K1ABC>APRS:OBJECT   *211400/4140.00N/07240.00W-Field day",
      "K1ABC>APRS:OBJECT   _211400/4140.00N/07240.00W-Field day",
      "K1ABC>APRS:[FN31pr]Grid",
      "K1ABC>APRS:text !3910.05N/07637.42W-Glen Burnie",
      "K1ABC>GPS:190015.00,4140.00,N,07240.00,W,1,05",
      "K1ABC>APRS:N0CALL   :hello{1",
      "K1ABC>DGPS:1234567890123456789.5",
      "K1ABC>APRS:#0123456789ABC",
  };
  for (const std::string& s : samples)
    for (size_t n = 0; n <= s.size(); ++n) {
      SCOPED_TRACE(s.substr(0, n));
      hear(s.substr(0, n));
      ASSERT_EQ(ownStationRecord(k), own);
    }
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string junk;
    int len = static_cast<int>(rng() % 200);
    for (int j = 0; j < len; ++j) {
      static const char alphabet[] = ">:!/*-_[]@z$#.,NSEW0123456789 \x00\xff\x07\n";
      junk += alphabet[rng() % (sizeof alphabet - 1)];
    }
    feed(junk + "\r");
  }
  expectListsSound(k, own);
  EXPECT_EQ(record("W1AW"), w1aw);
}

}  // namespace
}  // namespace kivo
