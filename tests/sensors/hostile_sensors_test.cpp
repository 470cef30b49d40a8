// Sensor bytes that are damaged or forged: NMEA sentences whose checksum
// fails or whose fields are not numbers and hemispheres, and Doppler
// bearings outside the compass. None of it may become a position or a
// bearing.
#include "reception/classifier.h"
#include "sensors/direction_finding.h"
#include "sensors/gps.h"
#include "sensors/nmea.h"
#include "sensors_fixture.h"

namespace kivo::test {
namespace {

using Garbled = SensorsFixture;

TEST_F(Garbled, SentencesThatAreNotWellFormedLeaveTheOwnRecordAlone) {
  openTncPort();
  k.settings.spmMode = true;  // NMEA shares the TNC port
  const std::string before = ownStationRecord(k);
  const char* bad[] = {
      "$GPRMC,,3,.,3,3,.",                                                     // the noise heard
      "$GPRMC,123520,A,4808.000,N,01131.000,E,022.4,084.4,230394,003.1,W*6A",  // checksum 64
      "$GPRMC,123520,A,4808.000,N,01131.000,E,022.4,084.4,230394,003.1,W*",    // cut checksum
      "$GPRMC,123520,A,48O8.000,N,01131.000,E,022.4,084.4,230394",             // letter O
      "$GPRMC,123520,A,4808.000,X,01131.000,E,022.4,084.4,230394",             // hemisphere
      "$GPRMC,123520,A,4808.000,N,1131.000,E,022.4,084.4,230394",              // short longitude
      "$GPRMC,123520,A,9508.000,N,01131.000,E,022.4,084.4,230394",             // past the pole
      "$GPRMC,123520,A,4808.000,N,01131.000,E,2-2.4,084.4,230394",             // speed
      "$GPRMC,12:520,A,4808.000,N,01131.000,E,022.4,084.4,230394",             // time
      "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,5x5.4,M,46.9,M,,",        // altitude
      "$GPGLL,4916.45,N,12311.12,Q,225444,A",                                  // hemisphere
  };
  for (const char* sentence : bad) {
    st.com1->receive(std::string(sentence) + "\r");
    ProcessTncInput(k);
    if (k.sensors.pendingFixTime != 0) CommitPendingFix(k);
    EXPECT_EQ(ownStationRecord(k), before) << sentence;
  }
  // A sound sentence, with its checksum or without one, is taken.
  st.com1->receive("$GPRMC,123520,A,4808.000,N,01131.000,E,022.4,084.4,230394,003.1,W*64\r");
  ProcessTncInput(k);
  EXPECT_EQ(mid(ownStationRecord(k), 26, 18), "4808.00N/01131.00E");
  st.com1->receive("$GPRMC,123521,A,4809.000,S,01132.000,W,022.4,084.4,230394\r");
  ProcessTncInput(k);
  EXPECT_EQ(mid(ownStationRecord(k), 26, 18), "4809.00S/01132.00W");
}

using Bearings = SensorsFixture;

TEST_F(Bearings, BearingsOutsideTheCompassAreNoise) {
  k.settings.dfAttached = 99;
  k.settings.sensorPeriod = 10;
  struct Case {
    const char* data;
    const char* result;
  } cases[] = {
      {"-1e39,-1e39,", "none"},  // once -2147483648
      {"1e39,1e39,", "none"},    {"-0.5,-0.5,", "none"}, {"360.5,360.5,", "none"}, {"-1e39,90,90,90,361,", "090/108"},
      {"0,0,0,0,0,", "000/108"},
  };
  for (const Case& c : cases) EXPECT_EQ(DfResult(k, c.data), c.result) << c.data;
}

}  // namespace
}  // namespace kivo::test
