/*
 * Replays stored station reports on the map, one entry at a time, from the track memory or from an
 * opened file. Each pass takes an entry, skips it unless it begins with the filter, plots it,
 * handles at most one key and waits. The source, position, delay and pause flag live in kivo.plot,
 * so a key pressed in one pass steers the next. A file replay sets its source and delay before
 * ReplayTracks runs, and ReplayTracks returns to the memory source when it ends.
 */
#include "map/tracks.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/text.h"
#include "map/map_list.h"
#include "map/navigation.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "map/station_fields.h"
#include "base/screen_draw.h"

namespace kivo {

namespace {

void replayBanner(Kivo& kivo) {
  const double rh = rowHeight(kivo);
  mapText(kivo, 1, 51, " **** REPLAYING TRACKS *** ");
  mapBox(kivo, 404, 0, 639, rh, colours::lightCyan);
  mapText(kivo, 24, 1, " *** REPLAY COMMANDS: PgUp/Dn, HOME, Calls, Slow, Fast, Pause(SPACE), Quit *** ");
  // Frames text row 24: with a row height of 14 that is y 322 to 335.
  mapBox(kivo, 0, 23 * rh, 639, 24 * rh - 1, colours::yellow);
}

// The next entry of the replay; false when there is none.
bool nextEntry(Kivo& kivo, std::string& entry) {
  PlotState& p = kivo.plot;
  if (p.replaySource == ReplaySource::Memory) {
    const int count = std::clamp(kivo.lists.historyCount, 0, historyLastIndex);
    // Steps before reading, so a replay starting at 0 reads slot 1 first; with a count of 3 the
    // fourth call returns false.
    p.replayNext += 1;
    if (p.replayNext > count) return false;
    entry = rtrim(kivo.lists.history[static_cast<size_t>(p.replayNext)]);
    return true;
  }
  if (!p.replayFile.isOpen()) return false;
  return p.replayFile.lineInput(entry);
}

bool matchesFilter(const std::string& entry, const std::string& filter) {
  // Only the start of the entry is compared: an empty filter matches everything, and "AB1" also
  // lets "AB12" through. The filter must already be upper case.
  return upper(left(entry, static_cast<int>(filter.size()))) == filter;
}

// The keys the replay understands; returns false for Q.
bool replayKey(Kivo& kivo, const StationFields& fields) {
  std::string key = pollKey(kivo);
  if (key.empty()) return true;
  MapView& m = kivo.map;
  PlotState& p = kivo.plot;
  // A report at exactly 0,0 counts as having no position and leaves the cursor where it was.
  if (fields.lat != 0 || fields.lon != 0) {
    m.cursorLat = fields.lat;
    m.cursorLon = fields.lon;
    DrawCursor(kivo);
  }
  if (key.size() == 2 && key[0] == '\0') {
    switch (static_cast<unsigned char>(key[1])) {
      case scan::PgUp:
        zoomMap(kivo, 2);
        break;
      case scan::PgDn:
        zoomMap(kivo, 0.5);
        break;
      case scan::CtrlPgUp:
        zoomMap(kivo, 8);
        break;
      case scan::CtrlPgDn:
        zoomMap(kivo, 0.125);
        break;
      case scan::Home:
        zoomMap(kivo, 1);
        break;
      default:
        break;
    }
  } else {
    key = upper(key);
    if (key == "Q") return false;
    if (key == "C") m.showCalls = !m.showCalls;
    if (key == "F") p.replayDelay = 0.1;
    if (key == "S") p.replayDelay = 0.4;
    if (key == "P" || key == " ") p.replayPaused = !p.replayPaused;
  }
  replayBanner(kivo);
  return true;
}

}  // namespace

void ReplayTracks(Kivo& kivo) {
  PlotState& p = kivo.plot;

  openPrompt(kivo);
  p.replayFilter = upper(inputLine(kivo, "Enter one unit callsign, or RETURN to see all"));
  if (kivo.core.screenName != screenMap) SelectMapForView(kivo);
  else closePrompt(kivo);

  p.replayRunning = true;
  p.replayPaused = false;
  p.replayNext = 0;
  // A file replay keeps the delay its caller set.
  if (p.replaySource == ReplaySource::Memory) p.replayDelay = 0.4;
  p.deadReckoningHeld = true;
  replayBanner(kivo);

  std::string entry;
  bool havePrevious = false;
  double prevX = 0, prevY = 0, prevEndX = 0, prevEndY = 0;
  while (p.replayRunning && !stopRequested(kivo)) {
    if (kivo.core.lastErrorCode == errFileNotFound) mapText(kivo, 15, 40, "MAP not FOUND!");
    // A pause takes no new entry: the same one is plotted again each pass, which keeps the keys
    // polled so that P can resume.
    if (p.replayPaused) {
      mapText(kivo, 1, 51, " PAUSE!  Hit (P) to continue ");
    } else if (!nextEntry(kivo, entry)) {
      p.replayRunning = false;
      break;
    }
    if (matchesFilter(entry, p.replayFilter)) {
      mapText(kivo, 25, 1, padTo(entry, 79));
      if (havePrevious) mapLine(kivo, prevX, prevY, prevEndX, prevEndY, colours::black);
      const StationFields fields = stationFieldsOf(kivo, entry);
      const PlotResult r = PlotStation(kivo, fields, colours::lightCyan);
      // If nothing was drawn, the next pass has no old line to paint over in black.
      havePrevious = r.drawn;
      prevX = r.x, prevY = r.y, prevEndX = r.endX, prevEndY = r.endY;
      if (!replayKey(kivo, fields)) break;
      waitSecondsListening(kivo, p.replayDelay);  // a long replay must not stop the station
    }
    // Not tested during a pause, so a pause on the file's last line holds until it is lifted.
    if (p.replaySource == ReplaySource::File && !p.replayPaused)
      p.replayRunning = p.replayFile.isOpen() && !p.replayFile.eof();
  }

  p.replayRunning = false;
  p.replayPaused = false;
  p.replayFile.close();
  p.replaySource = ReplaySource::Memory;
  mapText(kivo, 24, 1, repeat(' ', 80));
  const double rh = rowHeight(kivo);
  mapBox(kivo, 0, 23 * rh, 639, 24 * rh - 1, colours::black);
  MapView& m = kivo.map;
  m.cursorLat = m.centerLat;
  m.cursorLon = m.centerLon;
  DrawCursor(kivo);
  // Quitting with Q breaks out of the loop instead of returning, so this hold is released on that
  // path too.
  p.deadReckoningHeld = false;
}

void replayTrackFile(Kivo& kivo, TextReader file) {
  PlotState& p = kivo.plot;
  p.replaySource = ReplaySource::File;
  // The reader is moved into kivo.plot and stays there until ReplayTracks closes it.
  p.replayFile = std::move(file);
  p.replayDelay = 0.15;
  ReplayTracks(kivo);
}

}  // namespace kivo
