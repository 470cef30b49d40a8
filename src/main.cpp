// kivo: the station program. Reads the command line, builds the devices
// (window or headless, real or virtual clock, serial links, station
// directory), starts the station and runs it until the operator quits.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/export_command.h"
#include "app/keys.h"
#include "app/station_file.h"
#include "base/kivo.h"
#include "base/status.h"
#include "app/station.h"
#include "base/text.h"
#include "platform/aprsis.h"
#include "platform/device_checks.h"
#include "platform/shipped_files.h"
#include "platform/station_lock.h"
#include "platform/signals.h"
#include "stations/lists.h"
#include "tncsim/tncsim.h"
#include "base/position_text.h"

#ifndef KIVO_SOURCE_DATA_DIR
#define KIVO_SOURCE_DATA_DIR "data"
#endif
#ifndef KIVO_INSTALL_DATA_DIR
#define KIVO_INSTALL_DATA_DIR "/usr/local/share/kivo/station"
#endif
#ifndef KIVO_BUILD_BIN_DIR
#define KIVO_BUILD_BIN_DIR "."
#endif
#ifndef KIVO_TEMPLATE_FROM_BIN
#define KIVO_TEMPLATE_FROM_BIN "../share/kivo/station"
#endif

namespace {

const char* const usage = R"USAGE(Usage: kivo [/XXX] [options]

  /XXX                 use the configuration file \CFIG506.XXX (default KVO)
  --dir DIR            station directory; it holds the configuration
                       file, the station file, the folders BAKS, LOGS and
                       HSTS, and any maps of your own. Default: the current directory when it
                       holds a station (CFIG506.* or MAPLIST.kvo), else
                       $XDG_DATA_HOME/kivo (~/.local/share/kivo). The one in
                       use is printed on standard error at start
  --com1 DEV           what COM1: is for this run (default: what the
                       station file KIVO-KVO.CONF saved, else /dev/ttyS0)
  --com2 DEV           what COM2: is (default: saved, else /dev/ttyS1)
                       DEV is a serial device path (/dev/ttyUSB0), "pty" (a
                       pseudo-terminal; its path is printed), "tcp:HOST:PORT"
                       (a TNC behind a TCP link), or "sim:[FILE][,OPTIONS]",
                       the built-in TNC simulator:
                         sim:            a TNC with no traffic
                         sim:FILE        plays FILE, TNC-2 monitor lines
                                         SOURCE>DEST,DIGI*:payload
                         options after commas:
                           pace=S        seconds between played lines (1)
                           log=FILE      append every transmitted packet as
                                         "HH:MM:SS SOURCE>APRS,PATH:text"
                           loop          play FILE again when it ends
                           tnc=tapr|aea|kam  command dialect (tapr)
                       e.g. --com1 sim:data/demo.txt,pace=2,log=TX.LOG
                       Today's links, each speaking to the station as its
                       usual TNC or GPS would:
                         kiss-tcp:HOST:PORT   a KISS TNC over TCP (Dire Wolf)
                         kiss:DEVICE[@BAUD]   a serial KISS TNC
                         aprsis:HOST:PORT[,pass=N][,filter=F]
                                              the APRS-IS network (passcode
                                              also from KIVO_APRSIS_PASSCODE
                                              or the station file; without
                                              one, receive only)
                         gpsd[:HOST:PORT]     NMEA from gpsd (COM2)
  --headless           open no window
  --scale N            the window is N times 640x480 (1 to 8; default: as
                       large as fits the screen); kept for the next start
  --full-screen        start in full screen; Alt+Enter switches it in the
                       window, and the choice is kept for the next start
  --keys SCRIPT        type keys from a script (or @FILE): characters as
                       typed; {Enter} {Esc} {Tab} {Bksp} {F1}..{F12} {Up}
                       {Down} {Left} {Right} {PgUp} {PgDn} {Home} {End} {Ins}
                       {Del} {Ctrl-PgUp} {Ctrl-PgDn} {Ctrl-A}..{Ctrl-Z}
                       {Alt-A}..{Alt-Z}; {wait N} waits N station seconds;
                       {snapshot FILE.png} writes the screen
  --virtual-clock "YYYY-MM-DD HH:MM:SS"
                       run on a virtual clock from that time: every wait
                       passes at once, so hours of station time take seconds
  --snapshot FILE.png  write the screen to FILE.png when the program ends
  --demo               run the station on the TNC simulator with the demo
                       traffic and the shipped maps, in a demo station
                       directory (kivo-demo in the current directory unless
                       --dir is given)
  --modern-formats     also decode today's position formats (Mic-E, "="
                       and alternate-table positions, zulu time stamps,
                       ";" objects, ")" items, compressed positions), and
                       send and message in today's standard formats; the
                       same as CONTROLS M, saved with SETUP SAVE
  --no-local-maps      with today's formats on, do not make the maps of the
                       station's own area (full-resolution shores, lakes,
                       rivers and borders from GMT's shore data, packages
                       gmt and gmt-gshhg-full, kept in MAPS as LC*.MAP)
  --export-tracks FILE write every station's track (the track histories and
                       the last backup's positions) to FILE.gpx (GPX 1.1)
                       or FILE.kml (KML 2.2) and end
  --list-capacity N    with today's formats on, the LATEST list, the P-list
                       and the heard counts hold N stations (100-1000000;
                       default 5000, or list-capacity in the station file)
  --help, -h           this text
  --version            the version

The station directory holds CFIG506.KVO (the configuration; without one the
first-run dialogue asks for it), MAPLIST.kvo and MAPS (the maps), dxcalls.dat
(callsign prefixes), RESTORE.TNC (your TNC commands, sent at quit after its
first line), BAKS (backups; BAKS/BACKUP.BK is written at every quit, window
close, SIGINT, SIGTERM and SIGHUP), LOGS (beacon logs) and HSTS (track histories).
The shipped maps, map list, prefix table and RESTORE.TNC are read from the
share folder (../share/kivo/station beside the program); a file of the same
name in the station directory overrides the shipped one.
Environment: KIVO_APRSIS_PASSCODE (APRS-IS passcode), XDG_DATA_HOME and
HOME (default station directory), DISPLAY or WAYLAND_DISPLAY (the window),
SHELL (the DOS-shell key). See man kivo.
)USAGE";

struct Options {
  std::string configSwitch;
  std::string dir;
  std::string com1, com2;
  bool headless = false;
  int scale = 0;  // 0: as saved, else chosen from the screen
  bool fullScreen = false;
  std::string keys;
  std::string virtualClock;
  std::string snapshot;
  bool demo = false;
  bool modernFormats = false;
  bool noLocalMaps = false;
  int listCapacity = 0;  // 0: the station file's
  std::string exportTracks;
};

bool parseOptions(int argc, char** argv, Options& o, int& exitCode) {
  std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        std::cerr << "kivo: " << a << " needs a value\n";
        return false;
      }
      out = args[++i];
      return true;
    };
    if (a == "--help" || a == "-h") {
      std::cout << usage;
      exitCode = 0;
      return false;
    }
    if (a == "--version") {
      std::cout << "KIVO 5.06a\n";
      exitCode = 0;
      return false;
    }
    bool ok = true;
    if (!a.empty() && a[0] == '/') o.configSwitch = a;
    else if (a == "--dir") ok = value(o.dir);
    else if (a == "--com1") ok = value(o.com1);
    else if (a == "--com2") ok = value(o.com2);
    else if (a == "--headless") o.headless = true;
    else if (a == "--full-screen") o.fullScreen = true;
    else if (a == "--scale") {
      std::string n;
      ok = value(n);
      if (ok && (n.size() != 1 || n[0] < '1' || n[0] > '8')) {
        std::cerr << "kivo: --scale wants a whole number from 1 to 8, not \"" << n << "\"\n";
        ok = false;
      }
      if (ok) o.scale = n[0] - '0';
    } else if (a == "--keys") ok = value(o.keys);
    else if (a == "--virtual-clock") ok = value(o.virtualClock);
    else if (a == "--snapshot") ok = value(o.snapshot);
    else if (a == "--demo") o.demo = true;
    else if (a == "--modern-formats") o.modernFormats = true;
    else if (a == "--no-local-maps") o.noLocalMaps = true;
    else if (a == "--list-capacity") {
      std::string n;
      ok = value(n);
      char* end = nullptr;
      const long v = ok ? std::strtol(n.c_str(), &end, 10) : 0;
      if (ok && (n.empty() || *end != '\0' || v < 100 || v > 1000000)) {
        std::cerr << "kivo: --list-capacity takes a number of stations from 100 to 1000000\n";
        ok = false;
      }
      o.listCapacity = static_cast<int>(v);
    } else if (a == "--export-tracks") ok = value(o.exportTracks);
    else {
      std::cerr << "kivo: unknown option " << a << "\n(kivo --help lists the options)\n";
      ok = false;
    }
    if (!ok) {
      exitCode = 2;
      return false;
    }
  }
  return true;
}

// The shipped station files: beside an installed program (wherever its
// prefix was moved to), the installed copy; the program in its build tree
// uses the source tree's data folder. An installed program never falls
// back on the source tree, which may be gone or changed. The path looked
// for is returned even when it is missing, so an error can name it.
std::filesystem::path stationTemplate() {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return KIVO_INSTALL_DATA_DIR;
  fs::path installed = (self.parent_path() / KIVO_TEMPLATE_FROM_BIN).lexically_normal();
  if (fs::is_directory(installed, ec)) return installed;
  if (fs::equivalent(self.parent_path(), KIVO_BUILD_BIN_DIR, ec) && fs::is_directory(KIVO_SOURCE_DATA_DIR, ec))
    return KIVO_SOURCE_DATA_DIR;
  return installed;
}

bool holdsStation(const std::filesystem::path& dir) {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    std::string name = kivo::upper(e.path().filename().string());
    if (name == "MAPLIST.KVO" || name.rfind("CFIG506.", 0) == 0) return true;
  }
  return false;
}

// Without --dir: the current directory when it already is a station,
// otherwise the user's data folder, so a start in the home directory does
// not fill it with the station's folders.
bool defaultStationDir(std::filesystem::path& out, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path here = fs::current_path(ec);
  if (!ec && holdsStation(here)) {
    out = here;
    return true;
  }
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && fs::path(xdg).is_absolute()) {
    out = fs::path(xdg) / "kivo";
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home && fs::path(home).is_absolute()) {
    out = fs::path(home) / ".local" / "share" / "kivo";
    return true;
  }
  error = "no station directory: give one with --dir (neither XDG_DATA_HOME nor HOME is set)";
  return false;
}

// The station directory holds only what the operator adds or changes: the
// shipped maps, map list and prefix table are read from the share folder
// (a file of the same name in the station directory wins). A station
// directory with its own copies (older stations) keeps them.
bool prepareStationDir(const std::filesystem::path& dir, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec || !fs::is_directory(dir)) {
    error = "cannot make the station directory " + dir.string() + (ec ? ": " + ec.message() : "");
    return false;
  }
  bool hasList = false;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (kivo::upper(e.path().filename().string()) == "MAPLIST.KVO") hasList = true;
  fs::path data = stationTemplate();
  if (!hasList && !fs::exists(data / "MAPLIST.kvo", ec)) {
    error = "the shipped station files are missing: no " + (data / "MAPLIST.kvo").string() +
            " (reinstall kivo, or give a station directory that has its maps with --dir)";
    return false;
  }
  return true;
}

// The demo runs in a station directory of its own, laid out from the
// shipped one, so it never touches an operator's real station files.
bool prepareDemo(Options& o, std::string& error) {
  namespace fs = std::filesystem;
  if (o.dir.empty()) o.dir = "kivo-demo";
  if (!prepareStationDir(o.dir, error)) return false;
  fs::path data = stationTemplate();
  std::error_code ec;
  fs::path config = fs::path(o.dir) / "CFIG506.KVO";
  if (!fs::exists(config)) fs::copy_file(data / "demo" / "CFIG506.KVO", config, ec);
  if (ec) {
    error = "cannot write the demo configuration: " + ec.message();
    return false;
  }
  if (o.com1.empty()) o.com1 = "sim:" + (data / "demo.txt").string() + ",loop";
  return true;
}

using namespace kivo;

void tellShell(const std::string& text) { std::cerr << "kivo: " << text << "\n"; }

// The station clock: the system's, or a virtual one from --virtual-clock.
bool openClock(const Options& opt, Devices& dev) {
  if (opt.virtualClock.empty()) {
    dev.clock = std::make_unique<SystemClock>();
    return true;
  }
  int y, mo, d, h, mi;
  double s;
  if (!VirtualClock::parse(opt.virtualClock, y, mo, d, h, mi, s)) {
    std::cerr << "kivo: --virtual-clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" << opt.virtualClock << "\"\n";
    return false;
  }
  dev.clock = std::make_unique<VirtualClock>(y, mo, d, h, mi, s);
  return true;
}

// The station directory laid out and locked, and the devices kept there.
bool openStationDir(Options& opt, const std::filesystem::path& root, StationLock& lock, Devices& dev) {
  std::string error;
  if (!prepareStationDir(root, error) || !lock.take(root.string(), error)) {
    std::cerr << "kivo: " << error << "\n";
    return false;
  }
  std::cerr << "kivo: station directory " << std::filesystem::absolute(root).lexically_normal().string() << "\n";
  dev.report = tellShell;
  dev.files = std::make_unique<Files>(root);
  dev.files->setShared(stationTemplate());
  dev.files->ensureLayout();
  dropCutShippedCopies(root, stationTemplate(), dev.report);
  for (auto [name, given] : {std::pair{"COM1", &opt.com1}, std::pair{"COM2", &opt.com2}}) {
    if (given->empty()) continue;
    dev.comDevice[name] = *given;
    dev.comGiven.insert(name);
  }
  dev.simulator = makeSimulatorPort;
  dev.listSerialPorts = [] { return serialPortsById(); };
  return true;
}

// The window opens before the station starts, at the size saved in the
// station file; without one the station runs headless.
WindowOptions openWindow(Options& opt, Devices& dev, SdlKeyboard* windowKeys, const std::filesystem::path& root) {
  const std::string configName =
      "\\CFIG506." + (opt.configSwitch.size() > 1 ? opt.configSwitch.substr(1, 3) : std::string("KVO"));
  WindowOptions window;
  peekWindowSettings(*dev.files, configName, window.scale, window.fullScreen);
  if (opt.scale) window.scale = opt.scale;
  if (opt.fullScreen) window.fullScreen = true;
  if (!opt.headless) {
    std::string error;
    dev.display = openSdlDisplay(windowKeys, root.string(), error, 1.0 / 30, window);
    if (!dev.display) {
      std::cerr << "kivo: no window (" << error << "); running headless\n";
      if (opt.demo)
        std::cerr << "kivo: the demo runs headless, nothing is shown. For a window, start it in a "
                     "desktop session (DISPLAY or WAYLAND_DISPLAY set; over ssh use ssh -X); or add "
                     "--snapshot FILE.png to get the screen as a picture when it ends (Ctrl-C ends "
                     "it)\n";
      opt.headless = true;
    }
  }
  if (!dev.display) dev.display = std::make_unique<HeadlessDisplay>();
  return window;
}

// The keyboard: the window's keys and those of a --keys script.
bool openKeyboards(const Options& opt, Devices& dev, std::unique_ptr<MultiKeyboard> keys,
                   std::unique_ptr<SdlKeyboard> windowKeys) {
  keys->add(windowKeys.get());
  if (!opt.keys.empty()) {
    std::string script, error;
    std::vector<KeyStep> steps;
    if (!loadKeyScript(opt.keys, script, error) || !parseKeyScript(script, steps, error)) {
      std::cerr << "kivo: --keys: " << error << "\n";
      return false;
    }
    auto scripted = std::make_unique<ScriptKeyboard>(*dev.clock, std::move(steps));
    scripted->onSnapshot = [&dev](const std::string& file) {
      if (!writePng(dev.screen, file)) std::cerr << "kivo: cannot write " << file << "\n";
    };
    keys->add(scripted.get());
    dev.ownedKeyboards.push_back(std::move(scripted));
  }
  dev.keyboard = keys.get();
  dev.ownedKeyboards.push_back(std::move(windowKeys));
  dev.ownedKeyboards.push_back(std::move(keys));
  return true;
}

// The speaker and the shell.
void openSoundAndShell(const Options& opt, Devices& dev) {
  // On a virtual clock tones would either take real time or none at all;
  // the silent speaker keeps their timing on the station clock.
  std::string error;
  if (!opt.headless && opt.virtualClock.empty()) dev.speaker = openSdlSpeaker(*dev.clock, error);
  if (!dev.speaker) dev.speaker = std::make_unique<SilentSpeaker>(*dev.clock);
  dev.shell = std::make_unique<TerminalShell>();
}

// GMT's shore data for the local maps (made only in today's mode).
void openCoast(const Options& opt, Devices& dev) {
  if (!opt.noLocalMaps) dev.coast = std::make_unique<GmtCoast>();
}

// An APRS-IS link asks the server for the traffic around the own
// position, as far as the map shows; until the position is set, for
// 100 km around the map's centre.
void watchStationView(Kivo& kivo, Devices& dev) {
  for (auto& [name, port] : dev.ports)
    if (port)
      setStationViewSource(*port, [&kivo](StationView& v) {
        std::string call;
        double lat = 0, lon = 0;
        PositionFromRecord(ownStationRecord(kivo), call, lat, lon);
        // (the station's longitudes are west-positive)
        if (lat != 0 || lon != 0) v = {lat, -lon, kivo.map.range};
        else if (kivo.map.centerLat != 0 || kivo.map.centerLon != 0)
          v = {kivo.map.centerLat, -kivo.map.centerLon, 62.137};
        else return false;
        return true;
      });
}

// After the run: the station stopped and saved, the window's state kept,
// the snapshot written and the ports closed.
void finishRun(Kivo& kivo, Devices& dev, const Options& opt, const WindowOptions& window) {
  // Closing the window or a stop signal ends the run without the quit
  // dialogue, but the TNC is restored and everything is saved all the same.
  // A start that never finished has nothing to save and no TNC to restore.
  if (kivo.core.running && (!kivo.core.quitRequested || kivo.core.fatalError)) stopStation(kivo);
  // The window as the operator left it is the next start's.
  if (kivo.core.running && !opt.headless && dev.display) {
    WindowOptions left = dev.display->windowState();
    if (left.scale == 0) left.scale = window.scale;
    saveWindowSettings(*dev.files, kivo.core.configFileName, left.scale, left.fullScreen);
  }
  if (!opt.snapshot.empty() && !writePng(dev.screen, opt.snapshot))
    std::cerr << "kivo: cannot write " << opt.snapshot << "\n";
  for (auto& [name, port] : dev.ports)
    if (port) port->close();
  // For measuring runs: how much of a feed the station really took.
  if (std::getenv("KIVO_STATS")) std::cerr << runStatistics(kivo);
}

// The program's exit status. Without its map list or first map the station
// stops at once; the screen notice is gone with the window, so the shell
// hears why.
int exitStatus(Kivo& kivo, Devices& dev) {
  const std::string& missing = kivo.map.fatalText;
  if (!missing.empty()) {
    const std::string where = dev.files ? dev.files->root().string() : std::string(".");
    if (missing == "MAPLIST")
      std::cerr << "kivo: cannot run without the map list " << kivo.core.mapListName << " in " << where << "\n";
    else
      std::cerr << "kivo: cannot find the map file MAPS/"
                << kivo::rtrim(kivo.map.list[std::clamp(kivo.map.currentMapIndex, 1, kivo::mapListCapacity)].name)
                << " named in " << kivo.core.mapListName << " in " << where << "\n";
    return 1;
  }
  return kivo.core.fatalError || kivo.datafiles.quitSaveFailed ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kivo;
  Options opt;
  int exitCode = 0;
  if (!parseOptions(argc, argv, opt, exitCode)) return exitCode;
  std::string error;
  // A device text that does not read ends the start, as any bad option.
  for (const auto& [flag, device] : {std::pair{"--com1", opt.com1}, std::pair{"--com2", opt.com2}})
    if (!device.empty() && !checkDeviceText(device, error, makeSimulatorPort)) {
      std::cerr << "kivo: " << flag << " " << device << ": " << error << "\n";
      return 2;
    }
  if (opt.demo && !prepareDemo(opt, error)) {
    std::cerr << "kivo: " << error << "\n";
    return 1;
  }

  Devices dev;
  if (!openClock(opt, dev)) return 2;
  std::filesystem::path root = opt.dir;
  if (opt.dir.empty() && !defaultStationDir(root, error)) {
    std::cerr << "kivo: " << error << "\n";
    return 1;
  }
  if (!opt.exportTracks.empty()) {
    dev.report = tellShell;
    return exportTracksCommand(dev, root, opt.exportTracks);
  }
  StationLock lock;
  if (!openStationDir(opt, root, lock, dev)) return 1;
  auto keys = std::make_unique<MultiKeyboard>();
  auto windowKeys = std::make_unique<SdlKeyboard>();
  const WindowOptions window = openWindow(opt, dev, windowKeys.get(), root);
  if (!openKeyboards(opt, dev, std::move(keys), std::move(windowKeys))) return 2;
  openSoundAndShell(opt, dev);
  openCoast(opt, dev);

  installStopSignals();
  Kivo kivo(dev);
  // Only the switch counts: paths given to other options may hold "/" too.
  takeCommandLine(kivo, opt.configSwitch, opt.modernFormats);

  if (startUp(kivo)) {
    // After the station file, which may hold its own.
    if (opt.listCapacity > 0) takeListCapacity(kivo, opt.listCapacity);
    watchStationView(kivo, dev);
    mainLoop(kivo);
  }
  finishRun(kivo, dev, opt, window);
  return exitStatus(kivo, dev);
}
