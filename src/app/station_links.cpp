/*
 * Settles which device stands behind COM1 and COM2, and swaps it while the station runs. A
 * dialogue turns the operator's answer into one device text and stores it twice: in the running
 * devices, which the ports open from, and in the settings, which a save keeps. At start-up the two
 * are merged, with the command line taking precedence. Changing the TNC's link later runs the same
 * dialogue and then replaces the port on channel 1. The text checks share one convention: an empty
 * string means accepted, anything else is the reason in words.
 */
#include "app/station_links.h"

#include <cctype>

#include "app/link_notices.h"
#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "platform/device_checks.h"
#include "tnc/tnc_link.h"

namespace kivo {

namespace {

// Returns a reference so that callers can assign through it. Any name other than COM2 lands on the
// COM1 setting, so check the name first.
std::string& settingFor(Kivo& kivo, const std::string& portName) {
  return portName == "COM2" ? kivo.settings.com2Device : kivo.settings.com1Device;
}

// The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can be.
std::string lowerText(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Trimming makes an answer of blanks count as plain Enter, which the callers take as the default.
std::string askLine(Kivo& kivo, const std::string& question, int maxLen, bool secret = false) {
  openPrompt(kivo);
  return trim(inputLine(kivo, question, maxLen, secret));
}

// The reason an answer was refused, on the prompt row until the next key.
void refuse(Kivo& kivo, const std::string& why) {
  openPrompt(kivo);
  kivo.dev.screen.print(left(" " + why + " (a key goes on)", 78), false);
  waitKey(kivo);
}

// Rows 14-21 list the choices while the device is asked for.
constexpr int firstListRow = 14, lastListRow = 21;

void clearList(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  for (int r = firstListRow; r <= lastListRow; ++r) {
    s.locate(r, 1);
    s.print(repeat(' ', 80), false);
  }
}

// "host:port" with a port number, as the device texts take it.
std::string hostPortProblem(const std::string& text) {
  // The last colon splits host from port, and both sides must be non-empty: "localhost:" and
  // ":8001" are refused.
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size())
    return "give it as HOST:PORT, for example localhost:8001";
  const std::string port = text.substr(colon + 1);
  // The length and digit tests come first so that std::stoi sees one to five digits and cannot
  // throw. "65536" passes those two and fails the range test.
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) < 1 ||
      std::stoi(port) > 65535)
    return "the port after the colon must be a number from 1 to 65535";
  return "";
}

// Enter, or five refused answers, gives the fallback, which is returned unchecked and so must be
// well formed already.
std::string askHostPort(Kivo& kivo, const std::string& question, const std::string& fallback) {
  for (int tries = 0; tries < 5; ++tries) {
    std::string answer = askLine(kivo, question + " (" + fallback + ") ", 60);
    if (answer.empty()) return fallback;
    std::string why = hostPortProblem(answer);
    if (why.empty()) return answer;
    refuse(kivo, why);
  }
  return fallback;
}

std::string askAprsIs(Kivo& kivo) {
  std::string server = askHostPort(kivo, "APRS-IS server", "rotate.aprs2.net:14580");
  const std::string call = rtrim(kivo.settings.myCallPadded);
  for (int tries = 0; tries < 5; ++tries) {
    std::string pass = askLine(kivo, "APRS-IS passcode of " + call + " (Enter: receive only) ", 6, true);
    std::string why = passcodeProblem(pass);
    if (why.empty()) {
      // The running devices need the passcode now and the settings need it for the next save.
      // After five refusals neither is touched and the earlier passcode stays.
      kivo.settings.aprsisPasscode = pass;
      kivo.dev.aprsisPasscode = pass;
      break;
    }
    refuse(kivo, why);
  }
  std::string filter = askLine(kivo, "APRS-IS filter (Enter: the map's range) ", 60);
  // The filter is appended as typed, giving for example "aprsis:HOST:PORT,filter=m/50".
  std::string device = "aprsis:" + server;
  if (!filter.empty()) device += ",filter=" + filter;
  return device;
}

}  // namespace

bool isEmulatedTnc(const std::string& device) {
  // Nine characters are enough because the longest prefix tested, "kiss-tcp:", has nine.
  const std::string d = lowerText(left(device, 9));
  return d.rfind("kiss-tcp:", 0) == 0 || d.rfind("kiss:", 0) == 0 || d.rfind("aprsis:", 0) == 0;
}

std::string savedDevice(const Kivo& kivo, const std::string& portName) {
  return portName == "COM2" ? kivo.settings.com2Device : kivo.settings.com1Device;
}

void applySavedLinks(Kivo& kivo) {
  Devices& dev = kivo.dev;
  for (const char* name : {"COM1", "COM2"}) {
    std::string& saved = settingFor(kivo, name);
    // A device from the command line overwrites the saved text; otherwise a non-empty saved text
    // becomes the running device. With neither, the device map is left alone.
    if (dev.comGiven.count(name)) saved = dev.comDevice[name];
    else if (!saved.empty()) dev.comDevice[name] = saved;
  }
  // A passcode already present wins for this run, but unlike a device it is not copied into the
  // settings.
  if (dev.aprsisPasscode.empty()) dev.aprsisPasscode = kivo.settings.aprsisPasscode;
}

std::string callsignProblem(const std::string& call) {
  for (char c : call)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
      return c == ' ' ? std::string("letters, digits and one -SSID only; no blank")
                      : std::string("letters, digits and one -SSID only; no \"") + c + "\"";
  if (call.size() > 9) return "a callsign has at most 9 characters (with its -SSID)";
  // From here the text holds only letters, digits and dashes, at most nine in all. Without a dash,
  // find gives npos and the base is the whole text, so an empty call is refused as an empty base.
  size_t dash = call.find('-');
  std::string base = call.substr(0, dash);
  if (base.empty()) return "the callsign comes before the -SSID";
  if (dash != std::string::npos) {
    std::string ssid = call.substr(dash + 1);
    if (ssid.empty() || ssid.size() > 2 || ssid.find('-') != std::string::npos)
      return "the -SSID is a number from 0 to 15 or up to two letters";
    // Only an all-digit SSID has a range: "ABCDEF-15" passes, "ABCDEF-16" does not, and
    // "ABCDEF-1A" passes as text. With two characters at most, std::stoi cannot overflow.
    bool digits = ssid.find_first_not_of("0123456789") == std::string::npos;
    if (digits && std::stoi(ssid) > 15) return "the -SSID is a number from 0 to 15 or up to two letters";
    // The total length alone would let "ABCDEFG-1" through, which has nine characters but seven
    // before the dash.
    if (base.size() > 6) return "a callsign with an -SSID has at most 6 characters before it";
  }
  return "";
}

// Checks the form only, not whether the number belongs to the callsign. Both an empty text and
// "-1" are accepted.
std::string passcodeProblem(const std::string& passcode) {
  if (passcode.empty() || passcode == "-1") return "";
  if (passcode.size() > 5 || passcode.find_first_not_of("0123456789") != std::string::npos)
    return "the passcode is a number (up to 5 digits) the APRS-IS gives for your callsign";
  return "";
}

std::string askLinkDevice(Kivo& kivo, const std::string& portName, bool network, bool gpsd, bool evenIfFixed) {
  Devices& dev = kivo.dev;
  if (!evenIfFixed) {
    if (dev.comGiven.count(portName)) return "";
    auto made = dev.ports.find(portName);
    // An entry holding a null pointer does not count as a port already made, so the question is
    // still asked.
    if (made != dev.ports.end() && made->second) return "";
  }

  std::vector<std::string> serial;
  if (dev.listSerialPorts) serial = dev.listSerialPorts();
  if (serial.size() > 5) serial.resize(5);
  // Looking with count first keeps operator[] from adding an empty entry for a port without a
  // device.
  std::string current = dev.comDevice.count(portName) ? dev.comDevice[portName] : "";

  Screen& s = kivo.dev.screen;
  clearList(kivo);
  int row = firstListRow;
  auto line = [&](const std::string& text) {
    s.locate(row++, 3);
    s.print(left(text, 76), false);
  };
  line("What is on " + portName + ":?");
  for (size_t i = 0; i < serial.size(); ++i) line("  " + std::to_string(i + 1) + "  " + serial[i]);
  if (network) {
    line("  K  KISS TNC over TCP (Dire Wolf, a soundcard TNC)");
    line("  A  APRS-IS (the internet, no radio)");
  }
  if (gpsd) line("  G  gpsd (the GPS daemon)");
  line("     or type a device: /dev/ttyUSB0, kiss:/dev/ttyACM0, tcp:HOST:PORT");
  // Enter takes the first detected serial port; the device in use is offered only when none was
  // detected.
  const std::string fallback = serial.empty() ? current : serial.front();

  std::string device;
  // An empty device keeps the loop going, so Enter with nothing to fall back on simply asks again,
  // up to five times.
  for (int tries = 0; tries < 5 && device.empty(); ++tries) {
    std::string answer = askLine(kivo, "Device for " + portName + ": (" + fallback + ") ", 60);
    const std::string key = upper(answer);
    // A digit counts only up to the number of ports listed: with two, "2" picks serial[1], while
    // "3" is checked as a typed device. Letters not on offer go the same way.
    if (answer.empty()) device = fallback;
    else if (key.size() == 1 && key[0] >= '1' && key[0] <= '9' && static_cast<size_t>(key[0] - '0') <= serial.size())
      device = serial[static_cast<size_t>(key[0] - '1')];
    else if (network && key == "K") device = "kiss-tcp:" + askHostPort(kivo, "KISS TNC host:port", "localhost:8001");
    else if (network && key == "A") device = askAprsIs(kivo);
    else if (gpsd && key == "G") device = "gpsd";
    else {
      std::string why;
      if (checkDeviceText(answer, why)) device = answer;
      else refuse(kivo, why);
    }
  }
  clearList(kivo);
  // Returning before the two writes below leaves the port's device and its setting as they were.
  if (device.empty()) return "";
  dev.comDevice[portName] = device;
  settingFor(kivo, portName) = device;
  return device;
}

void setupLinks(Kivo& kivo) {
  Settings& st = kivo.settings;
  Devices& dev = kivo.dev;
  const std::string portName = left(st.tncPort, 4);
  if (!st.tncEnabled || (portName != "COM1" && portName != "COM2")) {
    refuse(kivo, "no TNC port is in use (the first-run questions choose one)");
    return;
  }
  const std::string before = dev.comDevice.count(portName) ? dev.comDevice[portName] : "";
  const std::string device = askLinkDevice(kivo, portName, true, false, true);
  // The prompt is closed before the comparison so that an unchanged answer also leaves the screen
  // without it. An unchanged device keeps its open port.
  closePrompt(kivo);
  if (device.empty() || device == before) return;
  // The old device goes; the new one opens on the same channel.
  auto old = dev.ports.find(portName);
  if (old != dev.ports.end() && old->second) {
    // The channels hold plain pointers to a port that the map owns. Each one must be cleared
    // before the erase destroys the port, or it would dangle.
    for (SerialPort*& ch : dev.channel)
      if (ch == old->second.get()) ch = nullptr;
    old->second->close();
    dev.ports.erase(old);
  }
  // The operator's answer replaces the command line's, so the port no longer counts as fixed
  // there.
  dev.comGiven.erase(portName);
  CoreState& c = kivo.core;
  // The old device's error and link state must not be shown against the new one; 0 means not seen
  // yet.
  c.portError[1].clear();
  c.linkState[1] = 0;
  std::string error;
  if (openSerialChannel(dev, 1, st.tncPort + st.tncBaud + ",N,8,1,CS0,DS0,CD0", 2048, error) != 0) {
    c.portError[1] = error;
    reportPortError(kivo, 1);
  }
  // If the open failed the channel is still null, and there is nothing to set up.
  if (dev.channel[1]) initTnc(kivo);
}

}  // namespace kivo
