// A link's problem in words on the map, the state indicator, and what
// clears them.
#include "app/link_status.h"

#include <deque>

#include <gtest/gtest.h>

#include "app/keys.h"
#include "app/station.h"
#include "faults/faults_fixture.h"

namespace kivo {
namespace {

using test::FaultStation;

// A device whose state the test sets.
class ScriptedLink final : public SerialPort {
public:
  ScriptedLink(std::string describe, std::string why) : describe_(std::move(describe)), why_(std::move(why)) {}
  // As with a device that keeps retrying, the port is open from here on even if the link is down;
  // linkError then reports the fault until the test sets up to true.
  int open(const SerialParams&, size_t) override {
    open_ = true;
    return up ? 0 : errDeviceIo;
  }
  void close() override { open_ = false; }
  bool isOpen() const override { return open_; }
  size_t waiting() override { return 0; }
  std::string readAll() override { return {}; }
  int write(std::string_view) override { return up ? 0 : errDeviceIo; }
  bool takeOverflow() override { return false; }
  int readModemControl() override { return 0; }
  void writeModemControl(int) override {}
  std::string describe() const override { return describe_; }
  // A closed port reports no fault, whatever the state of the link.
  int linkError() override { return open_ && !up ? errDeviceIo : 0; }
  std::string errorText() const override { return up ? "" : why_; }
  std::string takeNotice() override {
    if (notices.empty()) return {};
    std::string n = notices.front();
    notices.pop_front();
    return n;
  }
  // The prefix "kiss" covers both the network and the serial form; a plain device path such as
  // /dev/ttyUSB0 is not a TNC by itself.
  bool playsTnc() const override { return describe_.rfind("kiss", 0) == 0 || describe_.rfind("aprsis", 0) == 0; }
  bool receiveOnly() const override { return rxOnly; }

  bool up = true;
  // Separate from up, because a link can be connected and still be barred from transmitting.
  bool rxOnly = false;
  std::deque<std::string> notices;

private:
  std::string describe_, why_;
  bool open_ = false;
};

// A station whose COM1 is a scripted link and whose reports are collected. Both are put in place
// by the constructor, so they are ready before a test calls startUp.
struct LinkStation : FaultStation {
  ScriptedLink* link = nullptr;
  std::vector<std::string> told;
  explicit LinkStation(const std::string& describe, const std::string& why = "") {
    auto port = std::make_unique<ScriptedLink>(describe, why);
    link = port.get();
    dev.ports["COM1"] = std::move(port);
    // The assignment above replaces the port that stood under COM1 and destroys it, so the
    // fixture's pointer must not be used any more.
    com1 = nullptr;
    dev.report = [this](const std::string& text) { told.push_back(text); };
  }
  // Matches the start of a line only, since the advice that follows the reason is not part of what
  // the callers compare.
  bool toldLine(const std::string& start) const {
    for (const auto& t : told)
      if (t.rfind(start, 0) == 0) return true;
    return false;
  }
};

TEST(LinkStatus, TheSystemsReasonInWords) {
  struct Case {
    const char* why;
    const char* words;
    const char* hint;  // part of it
  } cases[] = {
      {"COM1: kiss-tcp:localhost:8001 (localhost:8001: Connection refused), retrying",
       "nothing listening on localhost:8001", "Dire Wolf"},
      {"nosuch.invalid: Name or service not known", "unknown host nosuch.invalid", "host name"},
      {"/dev/ttyUSB0: Permission denied", "no permission to open /dev/ttyUSB0", "sudo adduser $USER dialout"},
      {"COM2: /dev/ttyUSB1 (/dev/ttyUSB1: No such file or directory), retrying", "no device /dev/ttyUSB1",
       "plugged in"},
      {"/dev/ttyUSB0: in use by another program (another KIVO?); end that one first",
       "/dev/ttyUSB0 is in use by another program", "end that program"},
      {"10.0.0.9:14580: Connection timed out", "no answer from 10.0.0.9:14580", "server runs"},
      {"kiss-tcp:dw:8001: closed by the far end", "kiss-tcp:dw:8001 closed the connection", "keeps trying"},
      {"something new", "something new", ""},
  };
  // The reason is picked out of its wrapping: the port name, the device in front of the brackets
  // and the word "retrying" all go. A text that fits no known pattern comes back unchanged, as the
  // last case shows, and its empty hint matches anything.
  for (const Case& c : cases) {
    std::string hint;
    EXPECT_EQ(reasonInWords(c.why, hint), c.words) << c.why;
    EXPECT_NE(hint.find(c.hint), std::string::npos) << hint;
  }
}

TEST(LinkStatus, EachProblemIsOnTheMapInWordsAndOnStandardError) {
  struct Case {
    const char* device;
    const char* why;     // the device's reason while down ("" up)
    const char* notice;  // a notice of the device ("" none)
    // Compared with the start of screen row 4, and without its leading blank with the lines sent
    // to the report.
    const char* row2;    // the start of row 2
    const char* picture;
  } cases[] = {
      {"kiss-tcp:localhost:8001", "localhost:8001: Connection refused", "",
       " COM1 down: nothing listening on localhost:8001", "link-kiss-refused"},
      {"aprsis:nosuch.invalid:14580", "nosuch.invalid: Name or service not known", "",
       " COM1 down: unknown host nosuch.invalid", "link-aprsis-unknown-host"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0: Permission denied", "", " COM1 down: no permission to open /dev/ttyUSB0",
       "link-serial-no-permission"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0: No such file or directory", "", " COM1 down: no device /dev/ttyUSB0",
       "link-serial-missing"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0: in use by another program (another KIVO?); end that one first", "",
       " COM1 down: /dev/ttyUSB0 is in use by another program", "link-serial-in-use"},
      {"aprsis:rotate.aprs2.net:14580", "", "server full: rotate.aprs2.net:14580 takes no more stations; trying again",
       " COM1 down: server full: rotate.aprs2.net:14580", "link-aprsis-server-full"},
      {"aprsis:rotate.aprs2.net:14580", "",
       "receive-only: APRS-IS did not verify the login of K1ABC (check the passcode); nothing is transmitted",
       " COM1: passcode refused: receive-only", "link-aprsis-passcode-refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    LinkStation st(c.device, c.why);
    // An empty reason means the link starts up. This has to be set before startUp, which opens the
    // port; a link that is down must not keep the station from starting.
    st.link->up = *c.why == 0;
    ASSERT_TRUE(startUp(*st.kivo));
    if (*c.notice) {
      // Queued after startUp, so the notice reaches a station that is already running and the next
      // housekeeping picks it up.
      st.link->notices.push_back(c.notice);
      // A refused login leaves the connection standing, so only the receive-only flag is set and
      // the link stays up.
      st.link->rxOnly = std::string(c.notice).rfind("receive-only", 0) == 0;
      if (!st.link->rxOnly) st.link->up = false;  // a full server closes the connection
    }
    housekeeping(*st.kivo);
    EXPECT_EQ(st.row(4).rfind(c.row2, 0), 0u) << st.row(4);
    EXPECT_NE(st.row(5), std::string(80, ' '));  // what to do
    EXPECT_TRUE(st.toldLine(std::string(c.row2).substr(1))) << "not on standard error";
    st.snapshot(c.picture);
    // It stays: a minute later it is still there.
    for (int i = 0; i < 60; ++i) {
      // Goes forward second by second, with a housekeeping pass each time, so any of the 60 passes
      // that cleared or overwrote the text would show up below.
      st.clock->advance(1);
      housekeeping(*st.kivo);
    }
    EXPECT_EQ(st.row(4).rfind(c.row2, 0), 0u) << st.row(4);
  }
}

TEST(LinkStatus, AKeyClearsTheProblemTheIndicatorStaysAndTheLinksReturnEndsIt) {
  LinkStation st("kiss-tcp:localhost:8001", "localhost:8001: Connection refused");
  // The link starts out up by default, so it must be lowered before startUp for the problem to be
  // there from the first pass.
  st.link->up = false;
  ASSERT_TRUE(startUp(*st.kivo));
  housekeeping(*st.kivo);
  ASSERT_EQ(st.row(4).rfind(" COM1 down: nothing listening", 0), 0u) << st.row(4);
  st.type("{Left}");
  // The key is taken in the main loop step; the housekeeping after it then shows that the text is
  // not drawn again although the link is still down.
  ASSERT_TRUE(mainLoopStep(*st.kivo));
  housekeeping(*st.kivo);
  EXPECT_EQ(st.textAt(4, 1, 40), std::string(40, ' ')) << st.row(4);
  // The indicator follows the state of the link and not the message, so the key that removed the
  // text leaves it alone.
  EXPECT_EQ(st.textAt(2, 60, 21), " COM1 DOWN           ");
  st.snapshot("link-indicator-down");

  st.link->up = true;
  housekeeping(*st.kivo);
  EXPECT_EQ(st.textAt(2, 60, 21), " COM1 up             ");
  st.snapshot("link-indicator-up");
  // Down again: the new problem is shown again, and the link's return ends it unasked.
  st.link->up = false;
  // The key dismissed the first outage only. A new drop after the link was up counts as a new
  // problem and is shown in full.
  housekeeping(*st.kivo);
  EXPECT_EQ(st.row(4).rfind(" COM1 down: nothing listening", 0), 0u) << st.row(4);
  st.link->up = true;
  housekeeping(*st.kivo);
  EXPECT_EQ(st.textAt(4, 1, 40), std::string(40, ' '));
  EXPECT_EQ(st.textAt(2, 60, 21), " COM1 up             ");
}

TEST(LinkStatus, AStationFileLineThatDoesNotReadIsShownUntilAKey) {
  FaultStation st;
  st.dir.write("KIVO-KVO.CONF", "window-scale = 2\nlist-capacity = lots\n");
  ASSERT_TRUE(startUp(*st.kivo));
  housekeeping(*st.kivo);
  EXPECT_EQ(st.row(4).rfind(" KIVO-KVO.CONF line 2: list-capacity wants a whole number", 0), 0u) << st.row(4);
  EXPECT_EQ(st.row(5).rfind(" the default is used", 0), 0u) << st.row(5);
  st.snapshot("station-file-damaged");
  // Two minutes pass in one jump to show that no time limit takes the message away; only the key
  // below does.
  st.clock->advance(120);
  housekeeping(*st.kivo);
  EXPECT_EQ(st.row(4).rfind(" KIVO-KVO.CONF line 2", 0), 0u);
  st.type("{Left}");
  ASSERT_TRUE(mainLoopStep(*st.kivo));
  housekeeping(*st.kivo);
  EXPECT_EQ(st.textAt(4, 1, 40), std::string(40, ' '));
}

TEST(LinkStatus, AClassicSerialTncThatWorksAddsNothingToTheScreen) {
  FaultStation st;
  ASSERT_TRUE(startUp(*st.kivo));
  // Taken after startUp so that what the start-up itself draws is not counted. These are the rows
  // used by the indicator, the problem and its advice.
  const std::string before = st.row(2) + st.row(4) + st.row(5);
  housekeeping(*st.kivo);
  EXPECT_EQ(st.row(2) + st.row(4) + st.row(5), before);
  EXPECT_EQ(linkStateOf(*st.kivo, 1), LinkState::up);
}

}  // namespace
}  // namespace kivo
