#pragma once
// A station on fake devices with its clock fields set, the own record of a
// mobile (SSID 9, symbol ">") and, when asked, the sensor port open on COM2.
#include <gtest/gtest.h>

#include <string>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo::test {

struct SensorsFixture : ::testing::Test {
  TestStation st{"2026-12-21 12:00:00"};
  Kivo& k = *st.kivo;
  const std::string own = "N0CALL-9  ";

  SensorsFixture() {
    updateClock(k);
    now(k);
    initStationLists(k);
    k.lists.pList[0] = padTo(own + "211200 z211200/3858.00N/07630.00W>Home", 80);
    k.lists.latest[0] = padTo(own + "211200 z211200/KIVO 5.06a on line.", 120);
  }
  void openSensorPort() {
    std::string error;
    if (openSerialChannel(st.dev, 2, "COM2:4800,N,8,1,CS0,DS0,CD0", 1024, error) != 0) ADD_FAILURE() << error;
  }
  void openTncPort() {
    std::string error;
    k.settings.tncEnabled = true;
    if (openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error) != 0) ADD_FAILURE() << error;
  }
  void advance(double seconds) {
    st.clock->advance(seconds);
    now(k);
    updateClock(k);
  }
  const std::string& ownRecord() { return k.lists.pList[0]; }
  // No record of any list holds a byte a TNC or a file could take for a
  // control character, and every record keeps its width.
  void expectCleanLists() {
    for (int i = 0; i <= pListLastIndex; ++i) {
      const std::string& r = k.lists.pList[static_cast<size_t>(i)];
      ASSERT_EQ(r.size(), 80u) << "P-list " << i;
      for (unsigned char ch : r) ASSERT_TRUE(ch >= 32 && ch < 127) << "P-list " << i << ": " << r;
    }
    for (int i = 0; i <= historyLastIndex; ++i) ASSERT_EQ(k.lists.history[static_cast<size_t>(i)].size(), 80u);
    for (const std::string& r : k.lists.latest) ASSERT_EQ(r.size(), 120u);
    ASSERT_GE(k.lists.pCount, 0);
    ASSERT_LT(k.lists.pCount, pListCapacity);
    ASSERT_LT(k.lists.latestCount, latestCapacity);
  }
};

}  // namespace kivo::test
