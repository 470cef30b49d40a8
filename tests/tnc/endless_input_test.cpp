// A TNC port that never stops sending (a wrong baud rate, a TNC left in
// KISS), and what is heard after a burst that overran the receive buffer.
#include <gtest/gtest.h>

#include "../reception/reception_fixture.h"
#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "tnc/tnc_link.h"

namespace kivo {
namespace {

// Bytes without a line end at `rate` bytes a second, for `seconds` of
// station time: every read brings what came meanwhile.
class EndlessPort final : public SerialPort {
public:
  EndlessPort(VirtualClock& clock, double rate, double seconds) : clock_(clock), rate_(rate), left_(rate * seconds) {}
  int open(const SerialParams&, size_t) override { return 0; }
  void close() override {}
  bool isOpen() const override { return true; }
  size_t waiting() override { return left_ > 0 ? 64 : 0; }
  std::string readAll() override {
    if (left_ <= 0) return {};
    left_ -= 64;
    clock_.advance(64 / rate_);
    return std::string(64, '\xAA');
  }
  int write(std::string_view) override { return 0; }
  bool takeOverflow() override { return false; }
  int readModemControl() override { return mcrDtr | mcrRts; }
  void writeModemControl(int) override {}
  std::string describe() const override { return "endless"; }

private:
  VirtualClock& clock_;
  double rate_, left_;
};

using EndlessInput = test::ReceptionFixture;

TEST_F(EndlessInput, APassEndsAndTheNoiseIsNotKept) {
  for (double rate : {480.0, 200000.0}) {
    SCOPED_TRACE(rate);
    EndlessPort port(*st.clock, rate, 600);
    st.dev.channel[1] = &port;
    const double start = st.clock->now();
    ProcessTncInput(k);
    // The pass gives the loop back within a couple of seconds, not when
    // the stream stops ten minutes later.
    EXPECT_LT(st.clock->now() - start, 3);
    // Noise longer than any line is dropped, not kept or handed on whole.
    EXPECT_LE(k.tnc.lineBuffer.size() + k.tnc.lineText.size(), 4096u);
    EXPECT_GT(port.waiting(), 0u);
    k.tnc.lineBuffer.clear();
    k.tnc.skipToLineEnd = false;
  }
}

// More lines at once than a pass takes: the next pass of the main loop
// takes the rest, though no more bytes come.
TEST_F(EndlessInput, LinesLeftByAPassAreTakenByTheNextOne) {
  k.settings.linkType = "TNC";
  std::string lines;
  for (int i = 10; i < 50; ++i) lines += "W3L" + std::to_string(i) + ">APRS:>line\r";
  st.com1->receive(lines);
  for (int pass = 0; pass < 3; ++pass) mainLoopStep(k);
  EXPECT_GT(LookupLatest(k, "W3L49     "), 0);
}

// A burst larger than the receive buffer while the loop is held; the TNC
// then hears one more station. Either the bytes were lost in the middle of
// a line (what comes first is the rest of it, a comment that reads like a
// packet) or the lost tail of the burst ended with a line end and the next
// bytes are a whole line of their own.
TEST_F(EndlessInput, TheStationHeardAfterAnOverrunIsKept) {
  struct Case {
    const char* end;
    bool lostMidLine;
  };
  int n = 0;
  for (Case c : {Case{"\r", true}, Case{"\r", false}, Case{"\r\n", true}, Case{"\r\n", false}}) {
    // (a call of its own for every case: the lists are not emptied between them)
    const std::string heard = "N3OK" + std::to_string(++n), cut = "W1CUT" + std::to_string(n);
    SCOPED_TRACE(std::string(c.end == std::string("\r") ? "CR" : "CR LF") +
                 (c.lostMidLine ? " mid-line" : " at a line end"));
    k.tnc.lineBuffer.clear();
    k.tnc.skipToLineEnd = false;
    std::string burst;
    for (int i = 10; burst.size() < 3000; ++i)
      burst += "W3B" + std::to_string(i) + ">APRS:!3900.00N/07630.00W-burst" + c.end;
    st.com1->receive(burst);
    if (c.lostMidLine) st.com1->receive("W3ZZ>APRS:>talking about ");
    takeTncOverflow(k);
    ProcessTncInput(k);
    std::string after = heard + std::string(">APRS:!3901.00N/07631.00W-after the burst") + c.end;
    if (c.lostMidLine) after = cut + std::string(">APRS:!3902.00N/07632.00W-the rest") + c.end + after;
    st.com1->receive(after);
    ProcessTncInput(k);
    EXPECT_GT(LookupLatest(k, "W3B10     "), 0);
    EXPECT_GT(LookupLatest(k, padTo(heard, 10)), 0);
    EXPECT_LT(LookupLatest(k, padTo(cut, 10)), 1);
  }
}

}  // namespace
}  // namespace kivo
