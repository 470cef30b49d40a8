#pragma once
// The APRS internet service behind COM1. The device speaks the text-mode
// TNC dialogue to the station, logs in to an APRS-IS server once it knows
// the station's call, delivers every line the server sends as a monitor
// line (server comments starting with "#" are skipped), and sends every
// converse-mode line as CALL>APRS,TCPIP*:text when it has a passcode.
//
// Device text: aprsis:HOST:PORT[,pass=N][,filter=TEXT]. The passcode may
// come from the environment variable KIVO_APRSIS_PASSCODE instead; it is
// never shown, logged or written anywhere but to the server. Without one
// the device logs in receive-only (pass -1) and transmits nothing.
//
// The login's range filter "r/LAT/LON/KM" is built from the own position
// and the map range given by a view source (set from the program's start),
// or else from the own position reports the station transmits, with a
// range of 100 km. A filter= option replaces it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/byte_link.h"
#include "platform/tnc_emulation.h"

namespace kivo {

constexpr const char* kivoVersionText = "KIVO 5.06a";

struct AprsIsOptions {
  std::string host, port;
  std::string passcode;  // digits; empty = receive-only
  std::string filter;    // empty: the range filter
};
// Reads the text after "aprsis:"; the passcode falls back on `envPasscode`.
// Messages never contain the passcode.
bool parseAprsIsOptions(const std::string& text, const char* envPasscode, AprsIsOptions& out, std::string& error);

// Where the station is and how far its map reaches: latitude north and
// longitude EAST positive, range in statute miles.
struct StationView {
  double lat = 0, lonEast = 0, rangeMiles = 0;
};

class AprsIsPort final : public EmulatedTncPort {
public:
  AprsIsPort(Clock& clock, std::unique_ptr<ByteLink> link, AprsIsOptions options);
  std::string describe() const override;

  // Called on the station's thread when the login is made; returns false
  // while it knows no position.
  std::function<bool(StationView&)> viewSource;
  // Told once that the device is receive-only, and when the server did not
  // verify the login (default: kept for the station, see takeNotice).
  std::function<void(const std::string&)> notice;
  std::string takeNotice() override;
  // Seconds after MYCALL to wait for a position before logging in without
  // a range filter.
  double positionWaitSeconds = 10;

  bool loggedIn() const { return loginSent_; }
  // No passcode, or the server answered the login "unverified".
  bool receiveOnly() const override { return options_.passcode.empty() || unverified_; }
  // The server answered the login ("# logresp") on this connection. Until
  // then what the station sends is held (a few lines), so nothing reaches
  // a server that may yet refuse the passcode.
  bool loginAnswered() const { return answered_; }
  // The filter the server was last given (login or "#filter"), if any.
  const std::string& filterInUse() const { return filterSent_; }
  // The login line as it would be sent now with the passcode blanked out,
  // for tests and notices.
  std::string loginLineForDisplay() const;
  uint64_t droppedLines() const { return dropped_; }
  // Servers send a comment line at least every 20 s: this much time
  // without a whole line means the connection is dead.
  double silenceSeconds = 60;
  // The real time the silence is counted in, in microseconds (a monotonic
  // clock): the station's clock may be virtual or set by hand, the
  // server's pace is not.
  std::function<int64_t()> linkMicros;

protected:
  void received(std::string_view bytes, bool fresh) override;
  int transmitText(const std::string& text) override;
  void afterPoll() override;

private:
  std::string loginLine(const std::string& pass) const;
  bool positionKnown(StationView& view) const;
  void loginAnswer(const std::string& line);
  void watchSilence();

  AprsIsOptions options_;
  std::string line_;
  bool lineTooLong_ = false;
  uint64_t dropped_ = 0;
  bool loginSent_ = false;
  std::string loginCall_;
  int64_t callSeenMicros_ = 0;
  int64_t greetingMicros_ = 0;  // when the greeting was last brought up to date
  bool callSeen_ = false;
  bool ownPositionKnown_ = false;
  StationView ownPosition_;
  bool toldReceiveOnly_ = false;
  bool unverified_ = false;
  bool answered_ = false;
  std::vector<std::string> held_;
  std::vector<std::string> notices_;
  std::string filterSent_;
  StationView viewSent_;
  bool viewSentKnown_ = false;
  int64_t quietSince_ = -1;  // linkMicros of the last whole line heard; -1 while down
};

// True when the view moved or zoomed enough for a new range filter: the
// centre by a tenth of the range, or the range by a tenth.
bool viewChangedEnough(const StationView& sent, const StationView& now);

// The filter text "r/LAT/LON/KM" for a view.
std::string rangeFilter(const StationView& view);
// Reads the own position from a position report the station sends
// ("!DDMM.mmN/DDDMM.mmW...", "=", "/" and "@" with a time stamp); false for
// any other text.
bool positionFromReport(const std::string& text, double& lat, double& lonEast);

// Without pass= or KIVO_APRSIS_PASSCODE the passcode is `savedPasscode`
// (the station file's).
std::unique_ptr<SerialPort> makeAprsIsPort(const std::string& device, Clock& clock, std::string& error,
                                           const std::string& savedPasscode = {});

// Gives an APRS-IS port its view source; false for any other port.
bool setStationViewSource(SerialPort& port, std::function<bool(StationView&)> source);

}  // namespace kivo
