#include "app/config.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/colours.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "app/station.h"
#include "app/station_file.h"
#include "app/station_links.h"
#include "base/core_fields.h"
#include "base/record_layout.h"
#include "base/status.h"
#include "base/text.h"
#include "map/projection.h"
#include "stations/lists.h"
#include "tnc/scheduler.h"
#include "base/position_text.h"
#include "map/view.h"
#include "base/settings_fields.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

constexpr int configLines = 38;
// A configuration file is under 2 KB (hand-edited, a line may run long);
// one past this is not one, and is neither read into memory nor copied.
constexpr long long configReadLimit = 1 << 20;

// True when the field starts (after blanks) with a number val() can read.
bool hasNumber(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  if (i < s.size() && s[i] == '.') ++i;
  return i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]));
}

// A number line. Text with no number in it leaves the setting at its
// default rather than zero, so that a mangled line 13 cannot turn the
// maximum transmit period into "transmit every pass".
double numberOr(std::string_view field, double otherwise) { return hasNumber(field) ? val(field) : otherwise; }

void readNumber(std::string_view field, double& target) { target = numberOr(field, target); }

void readNumber(std::string_view field, int& target) {
  if (!hasNumber(field)) return;
  double v = std::clamp(val(field), -1e9, 1e9);
  target = static_cast<int>(std::trunc(v));
}

// A switch line: -1 on, 0 off; any number that is not 0 counts as on.
void readNumber(std::string_view field, bool& target) {
  int n = target ? -1 : 0;
  readNumber(field, n);
  target = n != 0;
}

// A text field: up to the first comma, surrounding blanks removed.
std::string textField(std::string_view line) {
  size_t comma = line.find(',');
  return trim(line.substr(0, comma == std::string_view::npos ? line.size() : comma));
}

// The station's number text for prompts and the settings line: a blank
// before a non-negative value, nothing after (" 30", "-1").
std::string shortNumber(double x) { return rtrim(numberText(x)); }

// The trap ends the program on error numbers it has no notice for; a
// configuration file that cannot be opened or created is not worth that.
// Reading treats it as missing (the first-run dialogue follows), saving as
// a name that cannot be created.
int continuingFileError(int code, bool reading) {
  switch (code) {
    case errFileNotFound:
    case errPastEnd:
    case errBadName:
    case errPathNotFound:
    case errBadFileNumber:
      return code;
    default:
      return reading ? errFileNotFound : errBadName;
  }
}

void applyLine(Kivo& kivo, int n, const std::string& line) {
  Settings& st = kivo.settings;
  const MapView& map = kivo.map;
  switch (n) {
    case 1: {
      std::string own = padTo(line, 80);
      setField(own, plist::received, kivo.core.dtg);
      st.myCallPadded = field(own, plist::call);
      setPositionRecord(kivo.lists, 0, std::move(own));
      break;
    }
    case 2:
      setLatestRecord(kivo.lists, 0, padTo(line, 120));
      break;
    case 3:
      st.tncPort = textField(line);
      break;
    case 4:
      st.linkType = textField(line);
      break;
    case 5:
      readNumber(line, st.tncIsAea);
      break;
    case 6:
      readNumber(line, st.tncIsKam);
      break;
    case 7:
      readNumber(line, st.tncEnabled);
      break;
    case 8:
      st.tncBaud = textField(line);
      break;
    case 9:
      readNumber(line, st.port2At600Baud);
      break;
    case 10:
      centreOn(kivo.map, numberOr(line, map.centerLat), map.centerLon);
      break;
    case 11:
      centreOn(kivo.map, map.centerLat, numberOr(line, map.centerLon));
      break;
    case 12:
      setView(kivo.map, map.centerLat, map.centerLon, numberOr(line, map.range));
      break;
    case 13:
      readNumber(line, st.maxTxPeriod);  // the text after the comma is a note
      // The station's own floor: a shorter longest period floods the channel.
      if (!(st.maxTxPeriod >= 300)) st.maxTxPeriod = 750;
      break;
    case 14:
      setUnprotoPath(st, trim(line));
      break;  // the path itself has commas
    case 15:
      break;  // spare
    case 16:
      readNumber(line, st.hfBand);
      break;
    case 17:
      readNumber(line, st.gpsAttached);
      break;
    case 18:
      st.port2Name = textField(line);
      break;
    case 19:
      readNumber(line, st.spmMode);
      break;
    case 20:
      readNumber(line, st.hspMode);
      break;
    case 21:
      st.port2Baud = textField(line);
      break;
    case 22:
      readNumber(line, st.wxAttached);
      break;
    case 23:
      readNumber(line, st.rainGaugeUnits);
      break;
    case 24:
      readNumber(line, st.dfAttached);
      break;
    case 25:
      readNumber(line, st.streetsOutput);
      break;
    case 26:
      readNumber(line, st.sensorPeriod);
      break;
    case 27:
      readNumber(line, st.sensorTxPeriod);
      break;
    case 28:
      readNumber(line, st.dgpsEnabled);
      break;
    case 29:
      readNumber(line, st.modernFormats);
      break;  // 0 in older files: off
    case 30:
      readNumber(line, st.utcOffset);
      break;
    case 31:
      readNumber(line, st.beaconsOnly);
      break;
    case 32:
      readNumber(line, st.quiet);
      break;
    case 33:
      readNumber(line, st.screenSaverEnabled);
      break;
    case 34:
      readNumber(line, st.dxClusterMode);
      break;
    default: {
      // 35-38: numbered views 3, 5, 7 and 9 as "lat,lon,range".
      if (n < 35 || n > configLines) break;
      MapViewSlot& v = st.savedViews[static_cast<size_t>(n - 35)];
      std::string_view rest = line;
      double* fields[3] = {&v.lat, &v.lon, &v.range};
      for (double* f : fields) {
        size_t comma = rest.find(',');
        readNumber(rest.substr(0, comma), *f);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      break;
    }
  }
}

// The lines a station needs to run its TNC (call, beacon, port, link,
// TNC type, enabled, baud rate): a file cut after them starts without the
// first-run dialogue.
constexpr int essentialConfigLines = 8;

bool isNumberLine(int n) {
  return (n >= 5 && n <= 7) || (n >= 9 && n <= 13) || n == 16 || n == 17 || n == 19 || n == 20 || (n >= 22 && n <= 34);
}

// What is wrong with line n, or "" when it reads as what it should hold.
std::string lineDamage(int n, const std::string& line) {
  if (n == 8 || n == 21) {
    std::string baud = textField(line);
    if ((n == 8 || !baud.empty()) &&
        (baud.empty() || baud.size() > 7 || baud.find_first_not_of("0123456789") != std::string::npos))
      return "the baud rate \"" + left(baud, 20) + "\" is not a number";
    return "";
  }
  if (isNumberLine(n) && !rtrim(line).empty() && !hasNumber(line)) return "no number in it";
  return "";
}

// Tells the operator (screen and terminal) which line of the configuration
// file is damaged, and keeps a copy of the file as it was.
void reportConfigDamage(Kivo& kivo, int line, const std::string& why, bool keepCopy) {
  CoreState& c = kivo.core;
  std::string name = c.configFileName;
  if (!name.empty() && name[0] == '\\') name.erase(0, 1);
  std::string text = line > 0 ? name + " line " + intText(line) + " is damaged: " + why : name + ": " + why;
  if (keepCopy) {
    const std::string copy = c.configFileName + ".DAMAGED";
    text += kivo.dev.files->copy(c.configFileName, copy) == 0 ? "; kept as " + name + ".DAMAGED"
                                                              : "; no copy could be kept";
  }
  c.configDamaged = true;
  Screen& s = kivo.dev.screen;
  s.locate(22, 3);
  s.print(left(text, 77), false);
  if (kivo.dev.report) kivo.dev.report(text);
}

std::string configLine(Kivo& kivo, int n) {
  const Settings& st = kivo.settings;
  const MapView& map = kivo.map;
  auto num = [](double x) { return numberText(x); };
  auto flag = [](bool on) { return numberText(on ? -1 : 0); };
  switch (n) {
    case 1:
      return rtrim(ownStationRecord(kivo));
    case 2:
      return rtrim(ownBeaconRecord(kivo));
    case 3:
      return st.tncPort;
    case 4:
      return st.linkType;
    case 5:
      return flag(st.tncIsAea);
    case 6:
      return flag(st.tncIsKam);
    case 7:
      return flag(st.tncEnabled);
    case 8:
      return st.tncBaud;
    case 9:
      return flag(st.port2At600Baud);
    case 10:
      return num(map.centerLat);
    case 11:
      return num(map.centerLon);
    case 12:
      return num(map.range);
    case 13:
      return num(st.maxTxPeriod) + ", Maximum time period between packets";
    case 14:
      return st.unprotoPath;
    case 15:
      return "";
    case 16:
      return flag(st.hfBand);
    case 17:
      return flag(st.gpsAttached);
    case 18:
      return st.port2Name;
    case 19:
      return flag(st.spmMode);
    case 20:
      return flag(st.hspMode);
    case 21:
      return st.port2Baud;
    case 22:
      return flag(st.wxAttached);
    case 23:
      return num(st.rainGaugeUnits);
    case 24:
      return num(st.dfAttached);
    case 25:
      return flag(st.streetsOutput);
    case 26:
      return num(st.sensorPeriod);
    case 27:
      return num(st.sensorTxPeriod);
    case 28:
      return flag(st.dgpsEnabled);
    case 29:
      return flag(st.modernFormats);
    case 30:
      return num(st.utcOffset);
    case 31:
      return flag(st.beaconsOnly);
    case 32:
      return flag(st.quiet);
    case 33:
      return flag(st.screenSaverEnabled);
    case 34:
      return flag(st.dxClusterMode);
    default: {
      const MapViewSlot& v = st.savedViews[static_cast<size_t>(n - 35)];
      return numberDigits(v.lat) + "," + numberDigits(v.lon) + "," + numberDigits(v.range);
    }
  }
}

// One question on the prompt line; the answer is also in lineText.
std::string ask(Kivo& kivo, const std::string& question, int maxLen = 60) {
  openPrompt(kivo);
  return inputLine(kivo, question, maxLen);
}

// A question whose answer is typed at a fixed column of the prompt line.
std::string askAt(Kivo& kivo, const std::string& question, int col) {
  openPrompt(kivo);
  kivo.dev.screen.print(question, false);
  kivo.dev.screen.locate(23, col);
  return inputLine(kivo, "", 80 - col);
}

// A line on the prompt row that is not a question.
void promptNote(Kivo& kivo, const std::string& text) {
  openPrompt(kivo);
  kivo.dev.screen.print(text, false);
}

}  // namespace

int writeConfigFile(Kivo& kivo) {
  TextWriter out;
  int err = kivo.dev.files->openWrite(kivo.core.configFileName, out);
  if (err == 0) {
    // Number lines keep the blank after the number, as the station always
    // wrote them; the records lose their trailing blanks.
    for (int n = 1; n <= configLines; ++n) out.print(configLine(kivo, n) + "\r\n", false);
    err = out.close();  // the old file stays whole unless this succeeds
  }
  return err;
}

void transmitOnlyWithTnc(Settings& st) {
  if (!st.tncEnabled) st.txEnabled = false;
}

void readConfig(Kivo& kivo) {
  CoreState& c = kivo.core;
  setCurrentFile(c, c.configFileName);
  c.configLinesRead = 0;
  c.configDamaged = false;
  TextReader in;
  if (int err = kivo.dev.files->openRead(c.configFileName, in, configReadLimit)) {
    if (err == errPathFileAccess) reportConfigDamage(kivo, 0, "it is not a regular file", false);
    if (err == errFileTooLarge) reportConfigDamage(kivo, 0, "it is far larger than any configuration file", false);
    trapError(kivo, continuingFileError(err, true));
    return;
  }
  std::string line;
  int damagedLine = 0;
  std::string damage;
  for (int n = 1; n <= configLines; ++n) {
    if (!in.lineInput(line)) {
      if (!damagedLine) {
        damagedLine = n;
        damage = "the file ends before it";
      }
      trapError(kivo, errPastEnd);
      break;
    }
    std::string why = lineDamage(n, line);
    if (!why.empty() && !damagedLine) {
      damagedLine = n;
      damage = why;
    }
    if (why.empty() || (n != 8 && n != 21)) applyLine(kivo, n, line);
    else if (n == 8) kivo.settings.tncBaud = "9600";  // the dialogue's default, so the TNC still opens
    c.configLinesRead = n;
  }
  in.close();
  if (damagedLine) {
    int code = c.lastErrorCode;
    reportConfigDamage(kivo, damagedLine, damage, true);
    setLastError(c, code);
  }
}

bool configNeedsFirstRun(const Kivo& kivo) {
  return kivo.core.lastErrorCode != 0 && kivo.core.configLinesRead < essentialConfigLines;
}

void askConfigExtension(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.locate(24, 1);
  s.print(" You may specify a 3 char extension to your CFIG filename so that when you", false);
  s.locate(25, 1);
  s.print(" invoke KIVO from DOS, you can use a /XXX switch to choose your CFIG file.", false);
  int h = s.cellHeight();
  s.box(0, 23 * h, 639, 25 * h - 1, colours::yellow);
  std::string answer = ask(kivo, "Enter an alternate CFIGfile extension (ie, GPS,WX,HF,MOB, etc) (KVO)", 20);
  if (answer.empty()) answer = "KVO";
  if (answer[0] == '/') answer.erase(0, 1);
  kivo.core.configFileName = "\\CFIG506." + padTo(left(answer, 3), 3);
  closePrompt(kivo);
}

void saveConfig(Kivo& kivo) {
  CoreState& c = kivo.core;
  Screen& s = kivo.dev.screen;
  std::string name;
  double lat = kivo.map.cursorLat, lon = kivo.map.cursorLon;  // kept when the record has no hemisphere
  PositionFromRecord(ownStationRecord(kivo), name, lat, lon);
  placeCursor(kivo.map, lat, lon);
  setScreenName(c, screenMap);
  askConfigExtension(kivo);

  setCurrentFile(c, c.configFileName);
  s.locate(23, 1);
  s.print(" Saving Config to " + c.configFileName + "...", false);

  int err = writeConfigFile(kivo);
  // The station file goes with it, under the same extension.
  if (err == 0) err = saveStationFile(kivo);
  if (err != 0) trapError(kivo, continuingFileError(err, false));
  drawStatusLine(kivo);
}

namespace {

// Returns the call the operator gives, or NOCALL after five refusals.
std::string askCallsign(Kivo& kivo) {
  // A call the network cannot carry is refused with the reason, not cut
  // to nine characters that never log in.
  std::string call;
  for (int tries = 0;; ++tries) {
    call = upper(trim(ask(kivo, "Enter your  CALLSIGN or USERID ?  ", 20)));
    if (call.size() < 3) call = "NOCALL";
    std::string why = callsignProblem(call);
    if (why.empty()) break;
    if (tries >= 4) {
      call = "NOCALL";
      break;
    }
    promptNote(kivo, left(" " + call + ": " + why, 78));
    waitKey(kivo);
  }
  return call;
}

void startFromDefaults(Kivo& kivo) {
  Settings& st = kivo.settings;
  CoreState& c = kivo.core;
  // What a damaged file still gave is kept; the rest starts from the
  // dialogue's defaults. A new station talks today's APRS: the modern
  // formats both ways and the path today's digipeaters act on (CONTROLS M
  // gives the old behaviour).
  const int read = c.configLinesRead;
  if (read < 8) st.tncBaud = "9600";
  if (read < 4) st.linkType = "TNC";
  if (read < 3) st.tncPort = "COM1:";
  if (read < 18) st.port2Name = "COM2:";
  if (read < 14) setUnprotoPath(st, "WIDE1-1,WIDE2-1");
  if (read < 29) st.modernFormats = true;
}

void askTncLink(Kivo& kivo) {
  Settings& st = kivo.settings;
  std::string tnc = upper(trim(ask(kivo, "COM(1), COM(2), or (N)one for TNC (1)", 10)));
  if (left(tnc, 1) != "N") {
    st.tncEnabled = true;
    if (tnc == "2") st.tncPort = "COM2:";
    const std::string portName = left(st.tncPort, 4);
    askLinkDevice(kivo, portName, true, false);
    // A KISS TNC or APRS-IS plays the TNC itself: no baud rate or TNC type.
    const std::string device = kivo.dev.comDevice.count(portName) ? kivo.dev.comDevice[portName] : "";
    const bool emulated = isEmulatedTnc(device);
    if (!emulated) {
      std::string baud = trim(ask(kivo, "TNC baud rate (9600)", 10));
      if (!baud.empty()) st.tncBaud = baud;
    }
    if (upper(left(device, 7)) != "APRSIS:") {
      std::string band = upper(trim(ask(kivo, "Band HF or VHF (VHF)", 10)));
      if (left(band, 1) == "H") {
        st.hfBand = true;
        setUnprotoPath(st, "NONE");
      }
    }
    if (!emulated) {
      std::string type = upper(trim(ask(kivo, "Type of TNC (AEA, KAM or TAPR)", 10)));
      if (left(type, 1) == "A") st.tncIsAea = true;
      if (left(type, 1) == "K") st.tncIsKam = true;
    }
  } else {
    st.tncEnabled = false;
    st.tncPort = "NONE";
    st.txEnabled = false;
  }
}

void askUtcOffset(Kivo& kivo) {
  Settings& st = kivo.settings;
  st.utcOffset = -5;
  double offset = val(ask(kivo, "Enter UTC offset (0 if UTC, -5 if EST, -8 if PST etc)", 10));
  if (offset > -12 && offset < 12) st.utcOffset = offset;
}

void askSensorLink(Kivo& kivo) {
  Settings& st = kivo.settings;
  std::string sensor = upper(trim(ask(kivo, "COM(1), COM(2), or (N)one for GPS/LORAN/WX/DF (N)", 10)));
  if (sensor == "1" || sensor == "2") {
    st.port2Name = sensor == "1" ? "COM1:" : "COM2:";
    if (st.port2Name == st.tncPort) {
      promptNote(kivo, "*** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!");
    } else {
      std::string kind =
          upper(trim(ask(kivo, "(W)eather station, (D)opplerDF or (G)PS/LORAN connected to " + st.port2Name, 10)));
      if (left(kind, 1) == "W" || left(kind, 1) == "D") askLinkDevice(kivo, left(st.port2Name, 4), false, false);
      if (left(kind, 1) == "W") {
        setWxAttached(st, true);
        st.port2Baud = "2400";
        st.sensorPeriod = 20;
        std::string rain = trim(ask(kivo, "RainGuage in 100ths, 10ths or none (100,10, or 0)", 10));
        st.rainGaugeUnits = rain == "100" ? 100 : rain == "10" ? 10 : 0;
      } else if (left(kind, 1) == "D") {
        st.dfAttached = -1;
        st.port2Baud = "2400";
        st.sensorPeriod = 10;
        std::string design = upper(trim(ask(kivo, "(D)oppler Systems or X9DFU design", 10)));
        if (left(design, 1) == "D") {
          st.port2Baud = "300";
          st.dfAttached = 99;
        }
      } else {
        st.gpsAttached = true;
        st.sensorTxPeriod = 300;
        const std::string device = askLinkDevice(kivo, left(st.port2Name, 4), false, true);
        if (upper(left(device, 4)) == "GPSD") {
          st.port2Baud = "4800";
        } else {
          std::string baud = trim(ask(kivo, " NMEA-0183 baudrate (4800)", 10));
          st.port2Baud = baud.empty() ? "4800" : baud;
        }
      }
      posRateDialogue(kivo);
    }
  } else {
    st.port2Name = "NONE";
    if (sensor == "S") st.streetsOutput = true;
  }
}

// Shows the map and keeps the answers with a first own position record.
void keepFirstAnswers(Kivo& kivo) {
  Settings& st = kivo.settings;
  CoreState& c = kivo.core;
  Screen& s = kivo.dev.screen;
  setScreenName(c, screenMap);
  DrawCursor(kivo);

  // The stamp follows the UTC offset just given.
  updateClock(kivo);
  setPositionRecord(kivo.lists, 0,
                    padTo(st.myCallPadded + " " + c.dtgPadded + c.entryStamp + "/0000.00N/00000.00W/NewUser", 80));
  setNewUser(c, true);
  // The answers are kept at once: a station stopped before SETUP SAVE
  // does not ask them all again.
  int err = writeConfigFile(kivo);
  if (err == 0) err = saveStationFile(kivo);
  if (err != 0) trapError(kivo, continuingFileError(err, false));
  s.locate(25, 1);
}

}  // namespace

void firstRunDialogue(Kivo& kivo) {
  Settings& st = kivo.settings;

  showNotice(kivo, repeat(' ', 21), colours::yellow);

  st.myCallPadded = padTo(upper(askCallsign(kivo)), 9);
  startFromDefaults(kivo);
  askTncLink(kivo);
  askUtcOffset(kivo);
  askSensorLink(kivo);
  keepFirstAnswers(kivo);
}

void posRateDialogue(Kivo& kivo) {
  Settings& st = kivo.settings;
  if (!(st.spmMode && !st.hspMode)) {
    std::string answer = trim(askAt(
        kivo, "Enter desired GPS/LORAN/WX/DF screen refresh period in secs (" + shortNumber(st.sensorPeriod) + ") ",
        68));
    if (!answer.empty()) st.sensorPeriod = val(answer);
    if (st.dfAttached && st.sensorPeriod < 1) st.sensorPeriod = 1;
    if (st.wxAttached && st.sensorPeriod < 5) st.sensorPeriod = 5;
    if ((st.gpsAttached || st.streetsOutput) && st.sensorPeriod < 5) st.sensorPeriod = 5;
  }
  std::string answer = trim(askAt(
      kivo, "Enter transmit period for your GPS/WX/DF packet in secs (" + shortNumber(st.sensorTxPeriod) + ") ", 65));
  if (!answer.empty()) {
    st.sensorTxPeriod = val(answer);
    restartPositionReports(kivo.schedule, std::trunc(st.sensorTxPeriod / 2), now(kivo));
  }
  if (st.sensorTxPeriod < 10) st.sensorTxPeriod = 10;
  closePrompt(kivo);
}

}  // namespace kivo
