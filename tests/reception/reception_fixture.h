#pragma once
// A station with its TNC port open on the fake serial port and the clock
// fields set, for feeding monitor lines through the classifier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo::test {

struct ReceptionFixture : ::testing::Test {
  TestStation st;
  Kivo& k = *st.kivo;

  ReceptionFixture() {
    k.settings.tncEnabled = true;
    std::string error;
    if (openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error) != 0) ADD_FAILURE() << error;
    k.tnc.myCall = "N0CALL";
    updateClock(k);
    initStationLists(k);
    k.lists.pList[0] = padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home QTH", 80);
    k.lists.latest[0] = padTo("N0CALL    211200 z211200/KIVO 5.06a on line.", 120);
  }
  // One monitor line, ended by a carriage return, through the serial port.
  void hear(const std::string& line) { feed(line + "\r"); }
  void feed(const std::string& bytes) {
    st.com1->receive(bytes);
    ProcessTncInput(k);
  }
  const std::string& tag() const { return k.reception.receiveTag; }
  int latest(const std::string& call) { return LookupLatest(k, padTo(call, 10)); }
  int position(const std::string& call) { return LookupPosition(k, padTo(call, 10)); }
  std::string latestText(const std::string& call) {
    int i = latest(call);
    return i < 0 ? std::string("<absent>") : rtrim(mid(k.lists.latest[i], 18));
  }
  std::string record(const std::string& call) {
    int i = position(call);
    return i < 0 ? std::string() : k.lists.pList[i];
  }
  void advanceMinutes(int m) {
    st.clock->advance(60.0 * m);
    updateClock(k);
  }
};

}  // namespace kivo::test
