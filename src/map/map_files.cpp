/*
 * Turns map list names into paths, parses map files into a small cache of slots, and draws from
 * it. EnsureMapLoaded looks for a slot already bearing the padded name, or else picks one, has
 * readMapFile fill it, and leaves the result in displayedSlot. DrawMapLines and DrawMapLabels then
 * draw a slot at the current range and scale, while DrawMapMarks works from the map list alone.
 * Points and labels are stored from index 1, and a point record whose x is 0 carries a colour
 * instead of a position.
 */
#include "map/map_files.h"

#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/clock_fields.h"
#include "base/core_fields.h"
#include "base/text.h"
#include "map/map_values.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "base/screen_draw.h"

namespace kivo {

std::string mapFilePath(std::string_view listName) {
  std::string name = rtrim(listName);
  if ((name.size() >= 2 && name[1] == ':') || (!name.empty() && (name[0] == '\\' || name[0] == '.'))) return name;
  return "MAPS\\" + name;
}

namespace {

constexpr int headerLines = 8;

void note(std::string& problem, const std::string& text) {
  if (problem.empty()) problem = text;
}

// The station keeps whole numbers as 16-bit integers; anything beyond is
// not a coordinate this format can hold.
bool toInt16(double v, int16_t& out) {
  // Rounding comes before the range test, so 32767.4 is stored as 32767 and 32767.6 is refused.
  // The negated comparison also refuses NaN.
  double r = std::nearbyint(v);
  if (!(r >= -32768 && r <= 32767)) return false;
  out = static_cast<int16_t>(r);
  return true;
}

void readLabels(const std::vector<std::string>& lines, size_t from, MapSlot& slot, std::string& problem) {
  for (size_t i = from; i < lines.size(); ++i) {
    std::vector<std::string> v = splitValues(lines[i]);
    if (v.empty()) continue;
    if (slot.labelCount >= maxMapLabels) {
      note(problem, "MAP >99 LABELS, CUT");
      return;
    }
    double lat = 0, lon = 0, maxRange = 0;
    // The first bad line ends the reading of labels; those before it stay in the slot and are
    // drawn.
    if (v.size() < 4 || !strictNumber(v[1], lat) || !strictNumber(v[2], lon) || !strictNumber(v[3], maxRange)) {
      note(problem, "BAD MAP LINE " + intText(static_cast<long long>(i) + 1));
      return;
    }
    MapLabel& label = slot.labels[++slot.labelCount];
    label.text = padTo(v[0], 12);
    label.lat = lat;
    label.lon = lon;
    label.maxRange = maxRange;
  }
}

}  // namespace

void readMapFile(const std::vector<std::string>& lines, double verticalScale, MapSlot& slot, std::string& problem) {
  // Clearing first means that a file failing in its header leaves unitsPerDegree at 0, which
  // DrawMapLines takes as nothing to draw, rather than leaving the previous map's lines.
  slot.points.fill(MapPoint{});
  slot.pointCount = 0;
  slot.labelCount = 0;
  slot.originLat = slot.originLon = slot.unitsPerDegree = 0;

  double header[7] = {};
  for (int i = 0; i < 7; ++i) {
    if (static_cast<size_t>(i) >= lines.size()) {
      note(problem, "MAP HEADER SHORT");
      return;
    }
    if (!leadingNumber(lines[i], header[i])) {
      note(problem, "BAD MAP LINE " + intText(i + 1));
      return;
    }
  }
  if (lines.size() < headerLines) {
    note(problem, "MAP HEADER SHORT");
    return;
  }
  if (!(header[2] > 0)) {
    note(problem, "BAD MAP LINE 3");
    return;
  }
  slot.originLat = header[0];
  slot.originLon = header[1];
  slot.unitsPerDegree = header[2];

  ValueCursor in{&lines, headerLines, 0, false};
  int records = 0;
  while (true) {
    size_t at = in.lineNumber();
    std::optional<std::string> xText = in.next();
    if (!xText) return;  // end of file inside the vector part: no labels
    std::optional<std::string> vText = in.next();
    double x = 0, v = 0;
    int16_t xi = 0;
    if (!vText || !strictNumber(*xText, x) || !strictNumber(*vText, v) || !toInt16(x, xi)) {
      note(problem, "BAD MAP LINE " + intText(static_cast<long long>(at)));
      return;
    }
    MapPoint p;
    p.x = xi;
    bool endOfVectors = false;
    // The rounded x decides the kind of record: 0.4 becomes 0, so a real point cannot have an x
    // that rounds to 0. Such a control record has a third value, the colour, kept in y; a second
    // value of -1 ends the vectors.
    if (xi == 0) {
      std::optional<std::string> cText = in.next();
      double colour = -1;
      if (!cText || !strictNumber(*cText, colour) || colour < 0 || colour > 15 || colour != std::floor(colour)) {
        note(problem, "BAD MAP LINE " + intText(static_cast<long long>(at)));
        return;
      }
      p.y = static_cast<int16_t>(colour);
      in.skipRestOfLine();
      endOfVectors = v == -1;
    } else if (!toInt16(v * verticalScale, p.y)) {
      // The vertical scale goes into y once, on loading, so the scaled value must fit: with a
      // scale of 1.5, 30000 becomes 45000 and is refused.
      note(problem, "BAD MAP LINE " + intText(static_cast<long long>(at)));
      return;
    }
    // Control records count towards the limit too, including the one that ends the vectors.
    ++records;
    if (records <= maxMapRecords) {
      slot.points[records] = p;
      slot.pointCount = records;
    } else {
      // Keep reading to the end of the vectors so the labels still load.
      note(problem, "MAP >1500 PTS, CUT");
    }
    if (endOfVectors) {
      readLabels(lines, in.line, slot, problem);
      return;
    }
  }
}

void EnsureMapLoaded(Kivo& kivo, int listIndex) {
  MapView& map = kivo.map;
  if (listIndex < 1 || listIndex > mapListCapacity) listIndex = 1;
  const std::string name = padTo(map.list[listIndex].name, 12);
  map.displayedSlot = -1;
  for (int s = 0; s < mapSlotCount; ++s)
    if (map.slots[s].slotName == name) map.displayedSlot = s;
  if (map.displayedSlot != -1) return;

  // Slots fill in order first. Once nextSlot has run past the last one, the least used gives way,
  // the lowest number winning a tie: counts of 5, 2, 9, 2 choose slot 1. The counts then restart
  // at 1.
  if (map.nextSlot > 3) {
    int least = 0;
    for (int s = 1; s < mapSlotCount; ++s)
      if (map.slots[s].useCount < map.slots[least].useCount) least = s;
    map.nextSlot = least;
    for (MapSlot& slot : map.slots) slot.useCount = 1;
  }

  Screen& screen = kivo.dev.screen;
  mapText(kivo, 25, 1, "   ******   LOADING  NEW  MAP  (" + rtrim(name) + ")  INTO  ON-LINE  MEMORY   ******   ");
  double rh = rowHeight(kivo);
  mapBox(kivo, 0, 24 * rh, 639, 25 * rh - 1, colours::lightCyan);
  (void)screen;

  const std::string path = mapFilePath(name);
  std::vector<std::string> lines;
  if (rtrim(name).empty() || !kivo.dev.files || kivo.dev.files->readLines(path, lines) != 0) {
    map.displayedSlot = 0;
    // A missing map is named, once, and the station goes on with the maps it has.
    const std::string told = "|" + rtrim(name) + "|";
    // The bars on both sides keep a name from matching inside a longer one: |A.MAP| is not found
    // in |AA.MAP|.
    if (!rtrim(name).empty() && map.missingMapsTold.find(told) == std::string::npos) {
      map.missingMapsTold += told;
      if (map.lastMapProblem.empty()) map.lastMapProblem = " " + rtrim(name) + " missing";
      if (kivo.dev.report)
        kivo.dev.report("the map file " + rtrim(path) + " named in " + kivo.core.mapListName +
                        " is missing or cannot be read; the station goes on with the maps it has");
    }
    waitSecondsListening(kivo, 1);
    return;
  }
  map.mapEverLoaded = true;
  MapSlot& slot = map.slots[map.nextSlot];
  std::string problem;
  readMapFile(lines, kivo.core.verticalScale, slot, problem);
  if (!problem.empty()) {
    setCurrentFile(kivo.core, path);
    if (map.lastMapProblem.empty()) map.lastMapProblem = problem;
  }
  // A file with a fault gets its name into the slot too, so it counts as loaded and is not read
  // again while it stays there.
  slot.slotName = name;
  map.displayedSlot = map.nextSlot;
  map.nextSlot += 1;
}

// The switches test the file's colour before dimming. In the other order a 14 would turn into 6
// and vanish with the boundaries, and a 15 into 7 and vanish with the roads.
int featureColour(const MapView& map, int colour) {
  if (!map.showRoads && (colour == 12 || colour == 4 || colour == 7)) return -1;
  if (!map.showWater && (colour == 11 || colour == 3)) return -1;
  if (!map.showBoundaries && colour == 6) return -1;
  if ((map.bordersMode || map.dimMap) && colour > 8) colour -= 8;
  return colour;
}

void DrawMapLines(Kivo& kivo, int s) {
  MapView& map = kivo.map;
  if (s < 0 || s >= mapSlotCount) return;
  const MapSlot& slot = map.slots[s];
  // The test for a positive scale must come before the division. A map is left out when the view
  // is too close for its units: at 40 units a degree the limit is 8, so it is drawn at a range of
  // 8 but not at 4.
  if (!map.showMap || slot.unitsPerDegree <= 0 || 320 / slot.unitsPerDegree > map.range) return;
  const double k = map.pixelsPerDegree / slot.unitsPerDegree;
  const double kx = k * map.xScale;
  const double originX = ScreenX(kivo, slot.originLon);
  const double originY = ScreenY(kivo, slot.originLat);
  int colour = -1;
  uint16_t pattern = 0xFFFF;
  const int count = std::min(slot.pointCount, maxMapRecords);
  // Each pass looks at two neighbouring records. With control, P, Q, control, R, S in places 1 to
  // 6, the first pass sets the colour and jumps to P, then P to Q is drawn. The second control
  // record is next met as b and stepped over, so no line joins Q to R.
  for (int i = 0; i < count; ++i) {
    const MapPoint& a = slot.points[i];
    const MapPoint& b = slot.points[i + 1];
    if (b.x == 0) {
      colour = featureColour(map, b.y);
      pattern = b.y == 8 ? 0x00FF : 0xFFFF;
      ++i;
      continue;
    }
    if (a.x == 0) {  // a control record right after another one
      colour = featureColour(map, a.y);
      pattern = a.y == 8 ? 0x00FF : 0xFFFF;
      continue;
    }
    if (colour < 0) continue;
    mapLine(kivo, originX + a.x * kx, originY + a.y * k, originX + b.x * kx, originY + b.y * k, colour, pattern);
  }
}

void DrawMapLabels(Kivo& kivo, int s) {
  MapView& map = kivo.map;
  if (!map.showLabels || s < 0 || s >= mapSlotCount) return;
  const MapSlot& slot = map.slots[s];
  for (int i = 1; i <= slot.labelCount && i <= maxMapLabels; ++i) {
    const MapLabel& label = slot.labels[i];
    // A label shows up to and including its greatest range: one with 32 is drawn at a range of 32,
    // not at 64.
    if (label.maxRange >= map.range)
      DrawMapTextLabel(kivo, ScreenX(kivo, label.lon), ScreenY(kivo, label.lat), rtrim(label.text), 0);
  }
}

void DrawMapTextLabel(Kivo& kivo, double x, double y, std::string text, int rowOffset) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  if (!text.empty() && text[0] == '$') {
    char symbol = text.size() > 1 ? text[1] : ' ';
    int colour = colours::white;
    if (text.size() > 2) {
      char c = static_cast<char>(std::toupper(static_cast<unsigned char>(text[2])));
      if (c >= '0' && c <= '9') colour = c - '0';
      else if (c >= 'A' && c <= 'F') colour = c - 'A' + 10;
    }
    if (x > -100 && x < 740 && y > -100 && y < 450) DrawSymbol(kivo, x, y, symbol, colour);
    text = text.size() > 3 ? text.substr(3) : std::string();
  }
  const double vs = kivo.core.verticalScale;
  const double len = static_cast<double>(text.size());
  // The left limit leaves room for the whole text: five letters need x above 48, where the column
  // comes to 48 / 8 - 5 = 1. Text that would not fit is dropped, not cut.
  if (text.empty() || !(28 * vs < y && y < 349 * vs && 8 * len + 8 < x && x < 632)) return;
  int row = static_cast<int>(std::nearbyint(y / (14 * vs))) - rowOffset;
  int col = static_cast<int>(std::nearbyint(x / 8 - len));
  mapText(kivo, row, col, text);
}

void DrawMapMarks(Kivo& kivo) {
  MapView& map = kivo.map;
  const double vs = kivo.core.verticalScale;
  for (int i = 1; i <= map.lastMapIndex && i <= mapListCapacity; ++i) {
    const MapListEntry& e = map.list[i];
    const double x = ScreenX(kivo, e.lon), y = ScreenY(kivo, e.lat);
    const double cover = e.coverRange;
    // The local maps lie on a grid over all the land around: a cross at
    // each of their centres would say nothing and hide the map.
    if (i <= map.lastMapIndex - map.localMapCount && map.range / 2 < cover && cover < 2 * map.range) {
      // Only maps of about the view's size get a cross: at a range of 64, covers between 32 and
      // 128, both excluded, white below 64 and yellow from there up.
      int colour = cover < map.range ? colours::white : colours::yellow;
      mapLine(kivo, x - 3, y, x + 3, y, colour);
      mapLine(kivo, x, y - 3, x, y + 3, colour);
    }
    if (!map.bordersMode) continue;
    if (map.borderMinRange < 0.25) map.borderMinRange = 0.25;
    // The cap comes last, so it wins over the floor: at a range of 0.25 the minimum ends at 0.125.
    // The changed value stays in the map state.
    if (map.borderMinRange > map.range / 2) map.borderMinRange = map.range / 2;
    const double h = cover * map.pixelsPerDegree * vs / 60;
    const double w = h / (vs * 400) * 640 * map.cosLat;
    int colour = colours::white;
    if (cover > 256) colour = colours::lightMagenta;
    else if (cover > 128) colour = colours::lightCyan;
    else if (cover > 64) colour = colours::lightRed;
    else if (cover > 32) colour = colours::yellow;
    else if (cover > 16) colour = colours::lightGreen;
    else if (cover > 8) colour = colours::lightBlue;
    if (cover > map.borderMinRange) {
      mapBox(kivo, x - w, y - h, x + w, y + h, colour);
      // The text ends left of the lower right corner and one row up, which puts the name inside
      // the outline. At a range of 64, covers of 16 or less go unnamed.
      if (cover > map.range / 4) DrawMapTextLabel(kivo, x + w, y + h, rtrim(e.name), 1);
    }
  }
  if (map.bordersMode) {
    const double rh = rowHeight(kivo);
    mapText(
        kivo, 24, 1,
        " Showing BORDERS of all MAPS in  MAPLIST.MAP file with ranges greater than" + numberText(map.borderMinRange));
    mapText(kivo, 25, 1, " Use SPACE BAR to cancel.  Use F3 to see smaller maps and F4 to see larger maps.");
    mapBox(kivo, 0, 23 * rh, 639, 25 * rh - 1, colours::yellow);
  }
}

}  // namespace kivo
