#pragma once
// A station with its TNC port on the fake serial port, the clock fields set
// and the own records in place, for filling the lists the way the station
// does and writing and reading its data files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "datafiles/backup.h"
#include "datafiles/logs.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "support/station.h"

namespace kivo::test {

// A display that remembers every text row it was shown, so a test can read
// a dialogue that is gone by the time the call returns; it can also report
// the window as closed.
class RecordingDisplay final : public Display {
public:
  void pump(const Screen& screen) override {
    for (int r = 1; r <= 25; ++r) {
      std::string row = rtrim(screen.textAt(r, 1, 80));
      if (!row.empty() && std::find(shown.begin(), shown.end(), row) == shown.end()) shown.push_back(row);
    }
  }
  void waitEvent(double) override {}
  bool closeRequested() const override { return closed; }
  bool sawText(const std::string& text) const {
    for (const auto& r : shown)
      if (r.find(text) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> shown;
  bool closed = false;
};

struct StationRig {
  TestStation st;
  Kivo& k = *st.kivo;

  RecordingDisplay* display = nullptr;

  explicit StationRig(const std::string& start = "2026-12-21 12:00:00") : st(start) {
    auto d = std::make_unique<RecordingDisplay>();
    display = d.get();
    st.dev.display = std::move(d);
    k.settings.tncEnabled = true;
    std::string error;
    if (openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error) != 0) ADD_FAILURE() << error;
    k.tnc.myCall = "N0CALL";
    k.settings.myCallPadded = "N0CALL   ";
    updateClock(k);
    k.core.lastHousekeeping = now(k);
    initStationLists(k);
    k.lists.pList[0] = padTo("N0CALL    211200 z211200/3858.00N/07630.00W-Home QTH", 80);
    k.lists.latest[0] = padTo("N0CALL    211200 z211200/KIVO 5.06a on line.", 120);
  }
  // One monitor line through the serial port and the classifier.
  void hear(const std::string& line) {
    st.com1->receive(line + "\r");
    ProcessTncInput(k);
  }
  void advanceMinutes(double m) {
    st.clock->advance(60.0 * m);
    updateClock(k);
  }
  // A file of the station directory as lines (CR LF ends checked apart).
  std::string file(const std::string& relative) const { return st.dir.read(relative); }
  bool exists(const std::string& relative) const { return std::filesystem::exists(st.dir.path() / relative); }
};

// Splits a file on CR LF; a line end of any other kind fails the test.
inline std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "text after the last CR LF: " << text.substr(at);
      break;
    }
    std::string line = text.substr(at, end - at);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << "stray line end in " << line;
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

inline std::string joinCrlf(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

}  // namespace kivo::test
