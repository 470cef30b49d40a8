#pragma once
// Station plotting's own state: the fields of the station being plotted,
// where the last symbol and course vector went, the hook marker, and the
// track replay.
#include <string>

#include "base/colours.h"
#include "platform/files.h"

namespace kivo {

// What LoadStationFields derives from one 80-character P-list record.
struct StationFields {
  int index = -1;                  // P-list index, -1 for a record from elsewhere (replay)
  std::string record;              // the record, exactly 80 characters
  std::string call;                // columns 1-9 without trailing blanks
  char symbol = ' ';               // column 44 (blank for a killed object)
  int colour = colours::lightRed;  // StationColour
  double age = 0;                  // report age in hours, 0..48
  double lat = 0, lon = 0;         // degrees, north and west positive
  double course = 0, speed = 0;
  std::string dfBearing, dfQuality;  // columns 53-55 and 57-59
  std::string comment;               // columns 52-80
};

enum class ReplaySource { Memory, File };

struct PlotState {
  StationFields fields;

  // Where PlotStation drew last: the symbol point and the course-vector end
  // (the replay erases that vector before the next entry).
  double symbolX = 0, symbolY = 0;
  double vectorEndX = 0, vectorEndY = 0;

  // The circle around the current station, where it was last drawn.
  double markerX = 0, markerY = 0;
  bool markerShown = false;
  // Stations the last full redraw plotted (those off the map are passed
  // over with today's list sizes).
  int stationsPlotted = 0;

  // Track replay.
  ReplaySource replaySource = ReplaySource::Memory;
  TextReader replayFile;     // open while a file is replayed
  std::string replayFilter;  // call prefix, upper case; empty = all
  double replayDelay = 0.4;  // seconds between shown entries
  bool replayPaused = false;
  bool replayRunning = false;
  // The replay holds dead reckoning off while it runs, whatever the
  // operator's switch says: the tracks show where the reports were.
  bool deadReckoningHeld = false;
  int replayNext = 0;  // memory index last fetched
};

}  // namespace kivo
