// A receiver that says it has no fix never moves the own position, and
// course and speed are whole degrees and knots in three digits.
#include "sensors/nmea.h"

#include "sensors_fixture.h"

namespace kivo::test {
namespace {

struct NmeaFixRules : SensorsFixture {
  std::string sensor(const std::string& sentence) { return ParseNmeaSentence(k, "\n" + sentence, 1, own); }
  // Commits a pending GGA/GLL fix the way the main loop does.
  void settle() {
    advance(1.5);
    mainLoopStep(k);
  }
};

TEST_F(NmeaFixRules, SentencesWithoutAFixLeaveTheOwnPositionInBothModes) {
  const char* noFix[] = {
      "$GPRMC,123519,V,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W",
      "$GPGGA,123519,4807.038,N,01131.000,E,0,08,0.9,545.4,M,46.9,M,,",
      "$GPGLL,4807.038,N,01131.000,E,123519,V,N",
  };
  for (int modern : {0, -1}) {
    k.settings.modernFormats = modern;
    for (const char* s : noFix) {
      std::string before = ownRecord();
      sensor(s);
      settle();
      EXPECT_EQ(ownRecord(), before) << s << " modern " << modern;
      EXPECT_EQ(k.sensors.pendingFixTime, 0) << s;
    }
  }
  // The same sentences with a fix do move it.
  sensor("$GPGLL,4807.038,N,01131.000,E,123519,A,A");
  settle();
  EXPECT_EQ(mid(ownRecord(), 26, 18), "4807.03N/01131.00E");
}

TEST_F(NmeaFixRules, CourseAndSpeedAreRoundedToThreeDigits) {
  struct Case {
    const char* speed;
    const char* course;
    const char* expected;  // columns 45-51
  } cases[] = {
      {"5.2", "077.3", "077/005"},   {"0.4", "359.6", "360/000"},   {"12.5", "7", "007/013"},
      {"000.0", "000.0", "000/000"}, {"1234.0", "45.0", "045/999"},
  };
  for (const auto& c : cases) {
    sensor(std::string("$GPRMC,123519,A,4807.038,N,01131.000,E,") + c.speed + "," + c.course + ",230394,003.1,W");
    EXPECT_EQ(mid(ownRecord(), 45, 7), c.expected) << c.speed << " " << c.course;
  }
  // A VTG after a GGA: the same rule.
  sensor("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,");
  sensor("$GPVTG,077.3,T,034.4,M,5.2,N,010.2,K");
  EXPECT_EQ(mid(ownRecord(), 45, 7), "077/005");
}

}  // namespace
}  // namespace kivo::test
