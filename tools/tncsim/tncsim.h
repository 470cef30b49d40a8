#pragma once
// A stand-in for a TNC-2-style TNC behind a serial port, for the demo, for
// trying the station without a radio, and for tests.
//
// Device text (what follows "sim:" on the command line):
//   [FILE][,pace=S][,log=FILE][,loop][,tnc=tapr|aea|kam]
// FILE holds monitor lines "SOURCE>DEST,DIGI*:payload" (blank lines and
// lines starting with "#" are skipped) that the TNC hands over one every S
// seconds of the station clock, each ended with CR LF. log=FILE appends
// every transmitted packet as "HH:MM:SS SOURCE>APRS,PATH:text". Paths are
// relative to the current directory.
//
// The TNC answers Ctrl-C with "cmd:", takes the usual commands in command
// mode and turns every converse-mode line into one UNPROTO packet. Nothing
// runs in the background: the clock is looked at whenever the station uses
// the port, so a virtual clock drives it as well as the real one. One
// thread uses a TNC and its channel.
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/serial.h"
#include "platform/tnc_emulation.h"
#include "tncsim/capture_stamps.h"

namespace kivo {

class SimTnc;

// What the device text asks for.
struct SimOptions {
  std::string captureFile;  // empty: no monitored traffic
  double pace = 1.0;        // seconds between played lines
  std::string logFile;      // empty: no log
  bool loop = false;        // play the capture again when it ends
  std::string dialect = "tapr";
};
// Reads a device text (without "sim:"); false with a message in `error`.
bool parseSimOptions(const std::string& text, SimOptions& out, std::string& error);

// One radio channel: what a simulated TNC transmits is monitored by every
// other TNC attached to it.
class SimChannel {
public:
  SimChannel() = default;
  SimChannel(const SimChannel&) = delete;
  SimChannel& operator=(const SimChannel&) = delete;
  // Every packet sent on the channel, in order, as "CALL>APRS,PATH:text".
  const std::vector<std::string>& packets() const { return packets_; }
  // Puts a monitor line on the air from a station that is not simulated;
  // every attached TNC hears it.
  void inject(const std::string& monitorLine);

private:
  friend class SimTnc;
  void join(SimTnc* tnc);
  void leave(SimTnc* tnc);
  void send(SimTnc* from, const std::string& packet);
  std::vector<SimTnc*> members_;
  std::vector<std::string> packets_;
};

class SimTnc final : public SerialPort {
public:
  SimTnc(Clock& clock, SimOptions options);
  ~SimTnc() override;
  SimTnc(const SimTnc&) = delete;
  SimTnc& operator=(const SimTnc&) = delete;

  // Reads the capture file and opens the log; false with a message.
  bool load(std::string& error);
  void attach(std::shared_ptr<SimChannel> channel);

  int open(const SerialParams& params, size_t bufferSize) override;
  void close() override;
  bool isOpen() const override { return open_; }
  size_t waiting() override;
  std::string readAll() override;
  int write(std::string_view bytes) override;
  bool takeOverflow() override;
  int readModemControl() override { return modemControl_; }
  void writeModemControl(int value) override { modemControl_ = value; }
  std::string describe() const override;

  // Hands over what is due by the clock now (called by the port verbs).
  void poll();
  // Seconds until the next played line or beacon is due (a large value
  // when nothing is due), for a caller that sleeps between polls.
  double secondsUntilNextEvent();
  // Puts one monitored frame into the receive buffer, ended with CR LF.
  void hear(const std::string& monitorLine);

  // What a test looks at: the packets transmitted, the last few thousand
  // of them (a long run must not keep them all), and how many older ones
  // were let go: packet n of the run is transmitted()[n - transmittedBefore()].
  const std::vector<std::string>& transmitted() const { return transmitted_; }
  size_t transmittedBefore() const { return transmittedBefore_; }
  static constexpr size_t transmittedKept = 8192;
  bool inCommandMode() const { return tnc_.inCommandMode(); }
  bool echo() const { return tnc_.echo(); }
  bool monitor() const { return tnc_.monitor(); }
  const std::string& myCall() const { return tnc_.myCall(); }
  const std::string& myAlias() const { return tnc_.myAlias(); }
  const std::string& unprotoPath() const { return tnc_.unprotoPath(); }
  const std::string& beaconText() const { return tnc_.beaconText(); }
  int beaconEvery() const { return tnc_.beaconEvery(); }
  const SimOptions& options() const { return options_; }

private:
  void transmit(const std::string& text);
  void output(std::string_view bytes);
  void restartSchedule(int64_t nowMicros);

  Clock& clock_;
  SimOptions options_;
  std::vector<std::string> capture_;
  size_t nextCaptureLine_ = 0;
  CaptureBase captureBase_;      // where the capture's own clock starts
  int64_t passStartMicros_ = 0;  // when the current pass began
  int64_t paceMicros_ = 1000000;
  int64_t nextLineMicros_ = 0;
  int64_t lastPollMicros_ = 0;
  std::ofstream log_;
  std::shared_ptr<SimChannel> channel_;

  RingBuffer rx_{2048};
  bool open_ = false;
  int modemControl_ = mcrDtr | mcrRts;

  // The command dialogue and the TNC's settings, kept across close and
  // open as a TNC keeps them.
  TncEmulator tnc_;
  std::vector<std::string> transmitted_;
  size_t transmittedBefore_ = 0;
};

// Makes a simulated TNC from a device text (what follows "sim:"). Returns
// null with a message in `error` when the text or its files are bad.
std::unique_ptr<SerialPort> makeSimulatorPort(const std::string& options, Clock& clock, std::string& error);
// The same on a shared channel (null channel: a channel of its own).
std::unique_ptr<SerialPort> makeSimulatorPort(const std::string& options, Clock& clock, std::string& error,
                                              std::shared_ptr<SimChannel> channel);

}  // namespace kivo
