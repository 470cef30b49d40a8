#pragma once
// A test station whose COM1 is the simulated TNC, set up as a station
// that has been through its first run with the call K1ABC.
#include <gtest/gtest.h>

#include <string>

#include "base/kivo.h"
#include "support/station.h"
#include "tncsim/tncsim.h"

namespace kivo::test {

// Null (with a test failure) when the simulated TNC could not be opened.
inline SimTnc* attachSimulatedTnc(TestStation& st) {
  st.dev.ports.erase("COM1");
  st.dev.comDevice["COM1"] = "sim:";
  std::string error;
  EXPECT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
  SimTnc* tnc = dynamic_cast<SimTnc*>(st.dev.channel[1]);
  EXPECT_NE(tnc, nullptr);
  Settings& s = st.kivo->settings;
  s.tncEnabled = true;
  s.tncPort = "COM1:";
  s.tncBaud = "9600";
  s.myCallPadded = "K1ABC    ";
  st.kivo->tnc.myCall = "K1ABC";
  return tnc;
}

}  // namespace kivo::test
