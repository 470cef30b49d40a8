// The demo capture played on another day: its report stamps are moved to
// the time each line is played, so its stations are not two days old.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "base/kivo.h"
#include "app/station.h"
#include "map/station_fields.h"
#include "platform/clock.h"
#include "support/station.h"
#include "tncsim/capture_stamps.h"
#include "tncsim/tncsim.h"

namespace kivo {
namespace {

int64_t localMicros(int y, int mo, int d, int h, int mi) { return VirtualClock(y, mo, d, h, mi, 0).localMicros(); }

TEST(CaptureStamps, MovedByTheirOffsetFromThePassStartAndNeverAhead) {
  const CaptureBase base{21 * 1440 + 14 * 60, 19 * 3600};  // reports from 21st 14:00, fixes from 19:00:00
  const int64_t start = localMicros(2027, 1, 3, 9, 30);
  const int64_t later = localMicros(2027, 1, 3, 10, 0);
  struct Case {
    std::string line, want;
    int64_t now;
  } cases[] = {
      {"K3VXQ>APRS,RELAY*:/211400/3857.30N/07644.15W-Bowie", "K3VXQ>APRS,RELAY*:/030930/3857.30N/07644.15W-Bowie",
       later},
      {"W3JQZ-7>APRS:@211402/3904.89N/07633.46Wj162/043/jeep", "W3JQZ-7>APRS:@030932/3904.89N/07633.46Wj162/043/jeep",
       later},
      {"N3QJX>APRS:HAMFEST  *211405/3900.10N/07636.90WEHamfest",
       "N3QJX>APRS:HAMFEST  *030935/3900.10N/07636.90WEHamfest", later},
      {"N3YQX-11>APRS:z211401/3857.83N/07626.48WY029/001/S/V", "N3YQX-11>APRS:z030931/3857.83N/07626.48WY029/001/S/V",
       later},
      {"W3MGF-9>APRS:/211410z3833.39N307629.84Wa", "W3MGF-9>APRS:/030940z3833.39N307629.84Wa", later},
      // Played faster than recorded: the stamp stops at the present.
      {"K3ZQJ>APRS:/211405/3846.20N/07604.40W-Easton", "K3ZQJ>APRS:/030932/3846.20N/07604.40W-Easton",
       localMicros(2027, 1, 3, 9, 32)},
      // A GPS fix: time and date moved to the second, the checksum made again.
      {"K3XVB-9>GPSMV,WIDE*:$GPRMC,190015,A,3912.33,N,07632.75,W,049.6,279.8,211226,011.0,W*7A",
       "K3XVB-9>GPSMV,WIDE*:$GPRMC,093015,A,3912.33,N,07632.75,W,049.6,279.8,030127,011.0,W*7B", later},
      // Not stamps: HHMMSS, a position without time, a header, a message.
      {"N3ABC>APRS:@115021h3904.89N/07633.46Wj", "N3ABC>APRS:@115021h3904.89N/07633.46Wj", later},
      {"N3XYZ-9>APRS:!3858.92N/07618.95W>294/054 Tom", "N3XYZ-9>APRS:!3858.92N/07618.95W>294/054 Tom", later},
      {"N3XYZ-9>APRS,/211400/:W3QXV    :hi", "N3XYZ-9>APRS,/211400/:W3QXV    :hi", later},
      {"N3XYZ-9>APRS:W3QXV    :at /219900/ ok", "N3XYZ-9>APRS:W3QXV    :at /219900/ ok", later},
  };
  for (const auto& c : cases) EXPECT_EQ(restampLine(c.line, base, start, c.now), c.want) << c.line;
  // Across the end of a month and a year.
  EXPECT_EQ(restampLine("A>B:/211403/x", base, localMicros(2026, 12, 31, 23, 58), localMicros(2027, 1, 1, 1, 0)),
            "A>B:/010001/x");
  // The base is the capture's earliest stamp and fix; without any, lines stay as they are.
  const CaptureBase found =
      captureBase({"A>B:/211403/x", "A>B:@211402/x", "C>D:$GPRMC,190030,A,1,N,2,W,0,0,211226,0,W*00",
                   "C>D:$GPRMC,190015,A,1,N,2,W,0,0,211226,0,W*00"});
  EXPECT_EQ(found.stampMinutes, 21 * 1440 + 14 * 60 + 2);
  EXPECT_EQ(found.rmcSeconds, 19 * 3600 + 15);
  const CaptureBase none = captureBase({"A>B:!3858.92N/07618.95W>", "C>D:hello"});
  EXPECT_EQ(none.stampMinutes, -1);
  EXPECT_EQ(none.rmcSeconds, -1);
  EXPECT_EQ(restampLine("A>B:/211403/x", none, start, later), "A>B:/211403/x");
}

TEST(CaptureStamps, TheLoopingDemoOnAnotherDayIsStampedThatDay) {
  const char* root = std::getenv("KIVO_SOURCE_DIR");
  VirtualClock clock{2026, 12, 23, 10, 0, 0};
  std::string error;
  auto port = makeSimulatorPort(std::string(root ? root : ".") + "/data/demo.txt,loop", clock, error);
  ASSERT_TRUE(port) << error;
  SerialParams params;
  ASSERT_TRUE(parseSerialParams("COM1:9600,N,8,1,CS0,DS0,CD0", params));
  ASSERT_EQ(port->open(params, 1 << 20), 0);

  test::TestStation st("2026-12-23 10:00:00");
  Kivo& k = *st.kivo;
  const std::regex stamp("[:/@*z ]([/@*z])([0-9]{6})([/z])");
  const std::regex fix("\\$GPRMC,([0-9]{6}),[^\r]*,([0-9]{6}),[^,]*,[^,*]*\\*");
  int stamps = 0, fixes = 0;
  // Two passes of the capture, looking every few seconds as the station does.
  for (int t = 0; t < 700; t += 5) {
    clock.advance(5);
    st.clock->advance(5);
    updateClock(k);
    std::string text = port->readAll();
    for (std::sregex_iterator it(text.begin(), text.end(), stamp), end; it != end; ++it) {
      const std::string ddhhmm = (*it)[2];
      ++stamps;
      EXPECT_EQ(ddhhmm.substr(0, 2), "23") << it->str();
      EXPECT_LE(ddhhmm, k.core.dtg) << it->str();
      EXPECT_LT(AgeHours(k, (*it)[1].str() + ddhhmm), 0.2) << it->str();
    }
    for (std::sregex_iterator it(text.begin(), text.end(), fix), end; it != end; ++it) {
      ++fixes;
      EXPECT_EQ((*it)[2].str(), "231226") << it->str();
      EXPECT_LE((*it)[1].str().substr(0, 4), k.core.dtg.substr(2)) << it->str();
    }
  }
  EXPECT_GT(stamps, 80);
  EXPECT_GT(fixes, 10);
}

}  // namespace
}  // namespace kivo
