/*
 * Gathers station positions from the track history files, the history in memory and the P-list,
 * and writes them as one GPX or KML document. ExportTracks runs the whole job: it settles the file
 * name and format, takes the calls now in the P-list, has collectTracks build a sorted track for
 * each, and passes the result to tracksDocument. Records carry only day, hour and minute, so
 * monthFor must supply a year and month before addRecord can turn one into a UTC time.
 */
#include "datafiles/track_export.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "base/core_fields.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "datafiles/backup.h"
#include "datafiles/log_folders.h"
#include "base/position_text.h"

namespace kivo {

namespace {

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long y, unsigned m, unsigned d) {
  // Years are counted from March, so that a leap day falls at the very end of a year; January and
  // February belong to the year before. 1970-01-01 becomes year 1969, day 306, and comes out as 0.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// The inverse of daysFromCivil, with the same March-based year; the last line gives January and
// February their calendar year back.
void civilFromDays(long long z, int& y, int& m, int& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

// The month must be 1 to 12, since it indexes the table directly.
int daysIn(int y, int m) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : days[m - 1];
}

// False for an empty string, so a caller that checks here first never hands std::stoi nothing to
// convert.
bool digits(const std::string& s) {
  return !s.empty() &&
         std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The month a file's records were heard in: its folder's, or for a file
// kept flat, this month (last month when its day is still to come).
struct MonthOf {
  int year = 1970, month = 1;
  int writtenDay = 31;  // records with a later day are from the month before
};

// The day is read from characters 3 and 4 of the file name. With 2027-01 as the present month and
// today the 5th, a flat file TK281230.HST is put in 2026-12, because the 28th is still to come. A
// file in a month folder keeps that folder's month whatever its day.
MonthOf monthFor(const Kivo& kivo, const std::string& folderMonth, const std::string& fileName) {
  MonthOf m;
  const std::string& ym = isMonthFolder(folderMonth) ? folderMonth : kivo.core.monthNow;
  if (isMonthFolder(ym)) {
    m.year = std::stoi(ym.substr(0, 4));
    m.month = std::stoi(ym.substr(5, 2));
  }
  const std::string day = mid(fileName, 3, 2);
  int written = digits(day) ? std::stoi(day) : 0;
  if (!isMonthFolder(folderMonth)) {
    // A name without a usable day counts as written today, which keeps it in the present month.
    if (written < 1 || written > 31) written = kivo.core.dayNow;
    if (written > kivo.core.dayNow && --m.month < 1) m.month = 12, --m.year;
  }
  if (written >= 1 && written <= 31) m.writtenDay = written;
  return m;
}

// Records that fail a check are dropped silently, so one bad line does not stop the export. A null
// `only` lets every call through.
void addRecord(const Kivo& kivo, const std::string& record, const MonthOf& m, Tracks& tracks,
               const std::set<std::string>* only) {
  const std::string call = rtrim(field(record, track::call));
  const std::string dtg = field(record, track::received);
  if (call.empty() || !digits(dtg) || dtg.size() != 6) return;
  if (only && !only->count(call)) return;
  const int day = std::stoi(dtg.substr(0, 2)), hour = std::stoi(dtg.substr(2, 2)), minute = std::stoi(dtg.substr(4, 2));
  int year = m.year, month = m.month;
  // A file written on 2 March can still hold a record of the 28th, which then belongs to February.
  // The day is checked against the month's length only after this step.
  if (day > m.writtenDay && --month < 1) month = 12, --year;
  if (day < 1 || day > daysIn(year, month) || hour > 23 || minute > 59) return;
  std::string name;
  double lat = 0, lon = 0;
  PositionFromRecord(padTo(record, positionRecordWidth), name, lat, lon);
  // Both coordinates start at 0 and a pair still at 0 is taken as no position, so a station at
  // exactly 0, 0 is left out too.
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90 || std::fabs(lon) > 180 ||
      (lat == 0 && lon == 0))
    return;
  const long long local =
      daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 + minute * 60;
  // The offset is in hours and may be a fraction: 5.5 takes off 19800 seconds. Working in seconds
  // lets the result cross a day, month or year end.
  const long long utc = local - std::llround(kivo.settings.utcOffset * 3600);
  // The station keeps west longitudes positive; mapping programs want east,
  // and GPX takes 180 only as -180.
  double east = -lon;
  if (east >= 180) east -= 360;
  // The track is created with its first accepted point, so no station appears with an empty one.
  tracks[call].push_back({utc, lat, east});
}

// A file that cannot be opened is passed over and the export goes on with the rest.
void addFile(Kivo& kivo, const std::string& path, const MonthOf& m, Tracks& tracks, const std::set<std::string>* only) {
  TextReader in;
  if (kivo.dev.files->openRead(path, in) != 0) return;
  std::string line;
  while (in.lineInput(line)) addRecord(kivo, line, m, tracks, only);
}

// Text for XML: the markup characters escaped; control characters (not
// allowed in XML) and bytes beyond ASCII (not known to be UTF-8) as ".".
std::string xmlText(const std::string& s) {
  std::string out;
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else if (c == '\'') out += "&apos;";
    else if (u < 0x20 || u >= 0x7F) out += '.';
    else out += c;
  }
  return out;
}

std::string isoTime(long long utc) {
  long long days = utc / 86400, secs = utc % 86400;
  // Division rounds toward zero, so times before 1970 need a day borrowed: -60 becomes day -1 and
  // second 86340, which is 23:59:00 on 1969-12-31.
  if (secs < 0) secs += 86400, --days;
  int y, m, d;
  civilFromDays(days, y, m, d);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02dZ", y, m, d, static_cast<int>(secs / 3600),
                static_cast<int>(secs / 60 % 60), static_cast<int>(secs % 60));
  return buf;
}

std::string degrees(double x) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.6f", x);
  return buf;
}

}  // namespace

// Case does not matter. `format` is left unset on false, so it may be read only after true.
bool trackFormatOf(const std::string& fileName, TrackFormat& format) {
  const std::string ext = upper(fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : fileName);
  if (ext == ".GPX") format = TrackFormat::Gpx;
  else if (ext == ".KML") format = TrackFormat::Kml;
  else return false;
  return true;
}

Tracks collectTracks(Kivo& kivo, const std::set<std::string>* only) {
  Tracks tracks;
  const Files& f = *kivo.dev.files;
  for (const std::string& name : f.list("HSTS\\*.HST"))
    addFile(kivo, "HSTS\\" + name, monthFor(kivo, "", name), tracks, only);
  for (const std::string& month : monthFolders(kivo, "HSTS"))
    for (const std::string& name : f.list("HSTS\\" + month + "\\*.HST"))
      addFile(kivo, "HSTS\\" + month + "\\" + name, monthFor(kivo, month, name), tracks, only);
  // The lists in memory are treated like a file written now: records with a day later than today's
  // go to last month.
  const MonthOf now = monthFor(kivo, kivo.core.monthNow, "TK" + kivo.core.dtg);
  const int count = std::clamp(kivo.lists.historyCount, 0, historyLastIndex);
  for (int i = 1; i <= count; ++i) addRecord(kivo, kivo.lists.history[i], now, tracks, only);
  // The latest position of each station ends its track.
  const int pCount = std::clamp(kivo.lists.pCount, 0, pListLastIndex);
  for (int i = 1; i <= pCount; ++i) addRecord(kivo, kivo.lists.pList[i], now, tracks, only);
  for (auto& [call, points] : tracks) {
    // std::unique removes only neighbouring equals, so the sort must come first. The same point
    // can come from both a file and the lists.
    std::stable_sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
  }
  return tracks;
}

std::string tracksDocument(const Tracks& tracks, TrackFormat format) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  if (format == TrackFormat::Gpx) {
    out += "<gpx version=\"1.1\" creator=\"KIVO\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n";
    for (const auto& [call, points] : tracks) {
      out += " <trk>\n  <name>" + xmlText(call) + "</name>\n  <trkseg>\n";
      for (const TrackPoint& p : points)
        out += "   <trkpt lat=\"" + degrees(p.lat) + "\" lon=\"" + degrees(p.lon) + "\"><time>" + isoTime(p.utc) +
               "</time></trkpt>\n";
      out += "  </trkseg>\n </trk>\n";
    }
    out += "</gpx>\n";
    return out;
  }
  out += "<kml xmlns=\"http://www.opengis.net/kml/2.2\" xmlns:gx=\"http://www.google.com/kml/ext/2.2\">\n";
  out += "<Document>\n <name>KIVO tracks</name>\n";
  for (const auto& [call, points] : tracks) {
    out += " <Placemark>\n  <name>" + xmlText(call) + "</name>\n  <gx:Track>\n";
    // A gx:Track pairs its times and coordinates by position, so both loops must run over the same
    // points in the same order. KML puts longitude before latitude.
    for (const TrackPoint& p : points) out += "   <when>" + isoTime(p.utc) + "</when>\n";
    for (const TrackPoint& p : points)
      out += "   <gx:coord>" + degrees(p.lon) + " " + degrees(p.lat) + " 0</gx:coord>\n";
    out += "  </gx:Track>\n </Placemark>\n";
  }
  out += "</Document>\n</kml>\n";
  return out;
}

void ExportTracks(Kivo& kivo) {
  std::string name = trim(askOnPromptRow(kivo, "Export tracks to file (name.GPX or name.KML)"));
  if (name.empty()) return;
  // The search starts at the second character, so a leading point does not count as an extension.
  // TRIP becomes TRIP.GPX, while TRIP.TXT stays as typed and is refused below.
  if (instr(2, name, ".") == 0) name += ".GPX";
  TrackFormat format;
  Screen& s = kivo.dev.screen;
  if (!trackFormatOf(name, format)) {
    s.locate(23, 1);
    s.print(padTo("Export wants a name ending .GPX or .KML", 79), false);
    return;
  }
  // With an empty P-list this set is empty but its address is not null, so no station passes and
  // the document is written without tracks.
  std::set<std::string> onScreen;
  const int pCount = std::clamp(kivo.lists.pCount, 0, pListLastIndex);
  for (int i = 1; i <= pCount; ++i) {
    const std::string call = rtrim(field(kivo.lists.pList[i], plist::call));
    if (!call.empty()) onScreen.insert(call);
  }
  const Tracks tracks = collectTracks(kivo, &onScreen);
  setCurrentFile(kivo.core, name);
  TextWriter out;
  int e = kivo.dev.files->openWrite(name, out);
  if (e == 0) {
    out.print(tracksDocument(tracks, format), false);
    // The result of the close decides the outcome, so the success message waits for it.
    e = out.close();
  }
  s.locate(23, 1);
  if (e) {
    trapError(kivo, e);
    return;
  }
  // Counts the stations that gave at least one usable point, which can be fewer than the P-list
  // holds.
  const std::string stations = tracks.size() == 1 ? " STATION" : " STATIONS";
  s.print(padTo("TRACKS OF " + std::to_string(tracks.size()) + stations + " WRITTEN TO " + upper(name), 79), false);
}

}  // namespace kivo
