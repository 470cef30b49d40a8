// How the station cuts what its TNC sends into lines: any of CR, LF and
// CR LF ends a line, and bytes lost in a receive-buffer overrun take the
// line they cut with them instead of gluing its two ends together.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../map/map_fixture.h"
#include "../reception/reception_fixture.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo {
namespace {

using test::ReceptionFixture;

using LineEnds = ReceptionFixture;

TEST_F(LineEnds, CrLfOrCrLfEndALine) {
  feed("W3LF>APRS:!3900.00N/07630.00W-lf only\nW3CR>APRS:>cr only\rW3CRLF>APRS:>both\r\n");
  feed("W3LAST>APRS:>split\r");
  feed("\nW3NEXT>APRS:>after a split CR LF\n");
  for (const char* call : {"W3LF", "W3CR", "W3CRLF", "W3LAST", "W3NEXT"}) EXPECT_GT(latest(call), 0) << call;
  EXPECT_EQ(latestText("W3CR"), ">cr only");
  EXPECT_EQ(latestText("W3NEXT"), ">after a split CR LF");
  EXPECT_NE(tag(), "Long");
  EXPECT_EQ(k.tnc.lineBuffer, "");
}

std::string demoConfig() {
  std::ifstream in(std::string(KIVO_TEST_SOURCE_DIR) + "/data/demo/CFIG506.KVO", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Overrun, TheCutLineIsDroppedNotGluedToTheNextAndTheNoticeIsShown) {
  test::TestStation st;
  st.dir.write("MAPLIST.kvo", test::mapListText(39, 76.5, 64, {"TEST.MAP,39,76.5,900"}));
  st.dir.write("MAPS/TEST.MAP", test::mapFileText(39, 76.5, 60, {{2, 10, 10, 50, 50}}));
  st.dir.write("CFIG506.KVO", demoConfig());
  Kivo& k = *st.kivo;
  ASSERT_TRUE(startUp(k));
  // While a prompt holds the loop the TNC sends more than the 2048-byte
  // buffer takes; the rest of that burst is lost.
  const size_t kept = 2048;
  std::string burst;
  size_t cutStart = 0;
  // (a longer first comment until the buffer's end falls inside a line)
  for (std::string pad; cutStart == 0 || cutStart + 10 > kept; pad += "x") {
    burst.clear();
    for (int i = 10; burst.size() < 3000; ++i)
      burst += "W3A" + std::to_string(i) + ">APRS:!3900.00N/07630.00W-burst " + (i == 10 ? pad : "") + "\r\n";
    cutStart = burst.rfind("\r\n", kept - 1) + 2;
  }
  const std::string cutCall = burst.substr(cutStart, burst.find('>', cutStart) - cutStart);
  const std::string lastWhole = burst.substr(burst.rfind("\r\n", cutStart - 3) + 2, 5);
  st.com1->receive(burst);
  ASSERT_TRUE(mainLoopStep(k));
  // When the loop reads again, the TNC is in the middle of another line.
  st.com1->receive("0W-line 0400\r\nN3OK>APRS:!3901.00N/07631.00W-after the burst\r\n");
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(mainLoopStep(k));
  EXPECT_EQ(st.textAt(1, 60, 21), " Comm-buffer-overflow");
  EXPECT_GT(LookupLatest(k, padTo(lastWhole, 10)), 0) << lastWhole;
  EXPECT_LT(LookupLatest(k, padTo(cutCall, 10)), 1) << cutCall;
  EXPECT_LT(LookupPosition(k, padTo(cutCall, 10)), 1) << cutCall;
  EXPECT_GT(LookupLatest(k, "N3OK      "), 0);
  for (int i = 1; i <= k.lists.latestCount; ++i)
    EXPECT_EQ(k.lists.latest[static_cast<size_t>(i)].find("line 0400"), std::string::npos) << k.lists.latest[i];
}

}  // namespace
}  // namespace kivo
