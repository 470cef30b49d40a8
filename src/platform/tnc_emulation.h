#pragma once
// The command dialogue of a TNC-2-style TNC, for the devices that stand in
// for one: the TNC simulator, and the KISS and APRS-IS links that put a
// modern TNC or the internet behind the station's text-mode TNC port.
//
// Bytes the station writes go to take(); what a TNC would say back (echo,
// answers, "cmd:") goes to the output hook, and every converse-mode line
// (and the TNC's own beacon when it is due) to the transmit hook.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/serial.h"

namespace kivo {

// A callsign as a TNC takes it: 1-6 letters and digits, optionally "-" and
// an SSID 0-15. Returned upper-cased without "-0", or empty when it is not one.
std::string tncCallsign(std::string_view text);

class TncEmulator {
public:
  // dialect: "tapr", "aea" or "kam" (the command names each family knows).
  TncEmulator(Clock& clock, std::string dialect = "tapr");

  std::function<void(std::string_view)> output;           // what the TNC says
  std::function<void(const std::string& text)> transmit;  // one packet's text

  // Takes what the station writes, one character at a time.
  void take(char c);
  void take(std::string_view bytes) {
    for (char c : bytes) take(c);
  }
  // Forgets a half-typed line (the port was closed or reopened).
  void dropTypedLine() { typed_.clear(); }

  // The TNC's own beacon ("B E n", "BT text"): restart its period from now,
  // and send it when due.
  void restartBeacon(int64_t nowMicros);
  void pollBeacon(int64_t nowMicros);
  int64_t nextBeaconMicros() const { return nextBeaconMicros_; }

  bool inCommandMode() const { return commandMode_; }
  bool echo() const { return echo_; }
  bool monitor() const { return monitor_; }
  const std::string& myCall() const { return myCall_; }
  // True once the station has set MYCALL (a TNC starts as "NOCALL").
  bool myCallSet() const { return myCallSet_; }
  const std::string& myAlias() const { return myAlias_; }
  const std::string& destination() const { return destination_; }
  // Digipeaters separated by commas, without "VIA".
  const std::string& unprotoPath() const { return path_; }
  const std::string& beaconText() const { return beaconText_; }
  int beaconEvery() const { return beaconEvery_; }
  const std::string& dialect() const { return dialect_; }
  // "MYCALL>DEST,PATH": the header a converse-mode packet goes out with.
  std::string header() const;

private:
  void endCommandLine();
  void endConverseLine();
  void runCommand(const std::string& line, std::vector<std::string>& answers);
  // One kind of command: the whole line, the words after the command, the
  // command's full name; answers collect what the TNC says back.
  using CommandHandler = void (TncEmulator::*)(const std::string& line, const std::string& rest,
                                               const std::string& name, std::vector<std::string>& answers);
  void converse(const std::string& line, const std::string& rest, const std::string& name,
                std::vector<std::string>& answers);
  void disconnect(const std::string& line, const std::string& rest, const std::string& name,
                  std::vector<std::string>& answers);
  void setMyCall(const std::string& line, const std::string& rest, const std::string& name,
                 std::vector<std::string>& answers);
  void setMyAlias(const std::string& line, const std::string& rest, const std::string& name,
                  std::vector<std::string>& answers);
  void setUnproto(const std::string& line, const std::string& rest, const std::string& name,
                  std::vector<std::string>& answers);
  void setBeacon(const std::string& line, const std::string& rest, const std::string& name,
                 std::vector<std::string>& answers);
  void setBeaconText(const std::string& line, const std::string& rest, const std::string& name,
                     std::vector<std::string>& answers);
  void setEcho(const std::string& line, const std::string& rest, const std::string& name,
               std::vector<std::string>& answers);
  void setMonitor(const std::string& line, const std::string& rest, const std::string& name,
                  std::vector<std::string>& answers);
  void setPacketLength(const std::string& line, const std::string& rest, const std::string& name,
                       std::vector<std::string>& answers);
  void setFlag(const std::string& line, const std::string& rest, const std::string& name,
               std::vector<std::string>& answers);
  void setNumber(const std::string& line, const std::string& rest, const std::string& name,
                 std::vector<std::string>& answers);
  void say(std::string_view bytes) {
    if (output) output(bytes);
  }
  void send(const std::string& text) {
    if (transmit) transmit(text);
  }

  Clock& clock_;
  std::string dialect_;
  bool commandMode_ = false;
  std::string typed_;  // the line being typed

  // Settings, kept as long as the device lives, as a TNC keeps them.
  std::string myCall_ = "NOCALL";
  bool myCallSet_ = false;
  std::string myAlias_;
  std::string destination_ = "APRS";
  std::string path_;
  std::string beaconText_;
  int beaconEvery_ = 0;  // in tens of seconds; 0 = off
  int64_t nextBeaconMicros_ = 0;
  bool echo_ = true;
  bool monitor_ = true;
  size_t packetLength_ = 128;
  std::string port_;                             // KAM port chosen with "~" or "|"
  std::map<std::string, std::string> settings_;  // other parameters, by full name
};

}  // namespace kivo

#include <deque>
#include <memory>

#include "platform/byte_link.h"

namespace kivo {

// A serial port that is a TNC in front of a byte link: the station's bytes
// go to the command dialogue, converse-mode lines go out on the link in the
// link's own form, and what comes in is turned into monitor lines ended with
// CR LF. The link is looked at whenever the station uses the port, so
// everything happens on the station's thread. What the TNC has to say is
// handed to the receive buffer only as far as it fits, whole lines at a
// time; the rest waits in the device, and while anything waits no more is
// taken from the link, so a busy station slows the link down instead of
// losing lines. While the link is down the
// dialogue still answers (the TNC is there; its radio side is not), writes
// report the I/O error and nothing is transmitted.
class EmulatedTncPort : public SerialPort {
public:
  EmulatedTncPort(Clock& clock, std::unique_ptr<ByteLink> link, std::string dialect = "tapr");
  ~EmulatedTncPort() override;

  int open(const SerialParams& params, size_t bufferSize) override;
  bool playsTnc() const override { return true; }
  void close() override;
  bool isOpen() const override { return open_; }
  size_t waiting() override;
  std::string readAll() override;
  int write(std::string_view bytes) override;
  bool takeOverflow() override;
  bool losesWholeLines() const override { return true; }
  int readModemControl() override { return modemControl_; }
  void writeModemControl(int value) override { modemControl_ = value; }
  int linkError() override { return open_ && !link_->up() ? errDeviceIo : 0; }
  std::string errorText() const override { return link_->errorText(); }
  uint64_t connections() const override { return link_->connections(); }

  // Takes what the link has received (called by the port verbs).
  void poll();
  const TncEmulator& tnc() const { return tnc_; }
  ByteLink& link() { return *link_; }
  // How long open() waits for the first connection before going on.
  double firstConnectSeconds = 3.0;

protected:
  // Bytes of one connection, in order; `fresh` when a new connection begins.
  virtual void received(std::string_view bytes, bool fresh) = 0;
  // One converse-mode line (or the TNC's beacon) to send; returns 0 or an
  // error number.
  virtual int transmitText(const std::string& text) = 0;
  // Called after every look at the link and every write.
  virtual void afterPoll() {}
  // Hands one monitor line to the station (when monitoring is on).
  void deliver(std::string_view line);
  // Queues bytes for the receive buffer behind what already waits.
  void say(std::string bytes);

  Clock& clock_;
  TncEmulator tnc_;
  std::unique_ptr<ByteLink> link_;

private:
  // Moves waiting pieces into the receive buffer while they fit whole.
  void handOver();

  RingBuffer rx_{2048};
  std::deque<std::string> waiting_;
  size_t waitingBytes_ = 0;
  bool open_ = false;
  bool overflow_ = false;
  int modemControl_ = mcrDtr | mcrRts;
  uint64_t connection_ = 0;
  int transmitError_ = 0;
};

}  // namespace kivo
