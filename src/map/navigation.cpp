/*
 * Carries out the operator's map commands by changing the state in kivo.map and then bringing the
 * screen up to date. A command that alters the view writes the centre and range first and then
 * calls SelectMapForView, which works from those values, so that call has to come last. Panning
 * moves only the cursor; the centre catches up at the next zoom or re-centre. Commands that merely
 * add something to the picture use a lighter drawing call where they can.
 */
#include "map/navigation.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/record_layout.h"
#include "base/text.h"
#include "map/map_files.h"
#include "map/map_list.h"
#include "map/plotting.h"
#include "map/projection.h"
#include "base/screen_draw.h"

namespace kivo {

void panMap(Kivo& kivo, PanDirection direction, int pixels) {
  MapView& m = kivo.map;
  // Turns screen rows into degrees: at the starting scale of 10000 / 256, about 39 rows to the
  // degree, 5 pixels are 0.128 degrees. Longitude moves by the same number of degrees.
  const double degrees = pixels / m.rowsPerDegree;
  switch (direction) {
    case PanDirection::West:
      // Longitude is positive to the west, so moving west adds.
      m.cursorLon += degrees;
      break;
    case PanDirection::East:
      m.cursorLon -= degrees;
      break;
    case PanDirection::North:
      m.cursorLat += degrees;
      break;
    case PanDirection::South:
      m.cursorLat -= degrees;
      break;
  }
  DrawCursor(kivo);
}

// The old cursor position becomes the centre, so a factor of 1 is a pure re-centre with the range
// untouched.
void zoomMap(Kivo& kivo, double factor) {
  MapView& m = kivo.map;
  m.range *= factor;
  m.centerLat = m.cursorLat;
  m.centerLon = m.cursorLon;
  SelectMapForView(kivo);
}

void zoomOut(Kivo& kivo) { zoomMap(kivo, 2); }
void zoomIn(Kivo& kivo) { zoomMap(kivo, 0.5); }
void recenter(Kivo& kivo) { zoomMap(kivo, 1); }

void goHome(Kivo& kivo) {
  MapView& m = kivo.map;
  m.centerLat = m.homeLat;
  m.centerLon = m.homeLon;
  m.range = m.homeRange;
  SelectMapForView(kivo);
}

namespace {

// Views 3, 5, 7 and 9 lie in settings at indexes 0 to 3, so 7 gives (7 - 3) / 2 = 2, while view 1
// lives in the map state. Other numbers give null, which callers must test before use.
MapViewSlot* viewSlot(Kivo& kivo, int n) {
  if (n == 1) return &kivo.map.savedView1;
  if (n == 3 || n == 5 || n == 7 || n == 9) return &kivo.settings.savedViews[(n - 3) / 2];
  return nullptr;
}

}  // namespace

void recallView(Kivo& kivo, int n) {
  MapViewSlot* v = viewSlot(kivo, n);
  if (v == nullptr || v->lat == 0) return;
  kivo.map.centerLat = v->lat;
  kivo.map.centerLon = v->lon;
  kivo.map.range = v->range;
  SelectMapForView(kivo);
}

bool saveView(Kivo& kivo, int n) {
  // viewSlot hands out view 1 like the others, so this test must stand before the lookup to keep
  // it from being overwritten.
  if (n == 1) return false;  // view 1 is the map list's own
  MapViewSlot* v = viewSlot(kivo, n);
  if (v == nullptr) return false;
  *v = {kivo.map.centerLat, kivo.map.centerLon, kivo.map.range};
  return true;
}

void saveMap(Kivo& kivo) {
  openPrompt(kivo);
  std::string reply = inputLine(kivo, "(USA is in 1).  SAVE CURRENT MAP IN  3, 5, 7, or 9");
  closePrompt(kivo);
  // Compared before the cast to int, so a value such as 3.5 matches none of the views instead of
  // being cut to 3.
  double n = val(reply);
  if (n == 3 || n == 5 || n == 7 || n == 9) saveView(kivo, static_cast<int>(n));
}

void altMap(Kivo& kivo) {
  MapView& m = kivo.map;
  m.showAllSymbols = true;
  // Swapping makes a second call return to the first map. SelectMapForView would apply the
  // selection rule and replace the swapped index, hence showChosenMap.
  std::swap(m.currentMapIndex, m.previousMapIndex);
  showChosenMap(kivo);
}

void redrawPlain(Kivo& kivo) {
  kivo.map.showAllSymbols = true;
  kivo.map.bordersMode = false;
  SelectMapForView(kivo);
}

void showMarkedOnly(Kivo& kivo) {
  kivo.map.showAllSymbols = false;
  kivo.map.selectedSymbol.clear();
  SelectMapForView(kivo);
}

void setDxView(Kivo& kivo, bool on) {
  MapView& m = kivo.map;
  if (on) {
    m.centerLat = 15, m.centerLon = 36, m.range = 4096;
  } else {
    // The view in use before DX mode is not kept, so switching off leads to the home view wherever
    // the operator was.
    m.centerLat = m.homeLat, m.centerLon = m.homeLon, m.range = m.homeRange;
  }
  SelectMapForView(kivo);
}

bool fitView(Kivo& kivo, const std::vector<std::string>& records) {
  double maxLat = 0, maxLon = 0, minLat = 60, minLon = 99;
  bool any = false;
  for (const std::string& r : records) {
    const double lat = val(fieldView(r, plist::latDegrees)) + val(fieldView(r, plist::latMinutes)) / 60;
    const double lon = val(fieldView(r, plist::lonDegrees)) + val(fieldView(r, plist::lonMinutes)) / 60;
    // Only stations north of 20 and between 63 and 100 west take part, so one distant or
    // position-less record cannot stretch the view. Written as a negation, the test also drops
    // NaN.
    if (!(lat > 20 && lon > 63 && lon < 100)) continue;
    any = true;
    maxLat = std::max(maxLat, lat);
    minLat = std::min(minLat, lat);
    maxLon = std::max(maxLon, lon);
    minLon = std::min(minLon, lon);
  }
  if (!any) return false;
  const double halfLat = std::fabs(maxLat - minLat) / 2, halfLon = std::fabs(maxLon - minLon) / 2;
  // The wider direction decides the size. For latitudes 38 to 40 and longitudes 75 to 79 the
  // halves are 1 and 2, so 1.3 < 2 picks 42 * 2 + 1 = 85. The added 1 keeps the logarithm below
  // defined when there is a single station.
  const double r = 1.3 * halfLat < halfLon ? 42 * halfLon + 1 : 60 * halfLat + 1;
  MapView& m = kivo.map;
  // Rounds up to the next power of two, strictly above r: 85 becomes 128, and a lone station with
  // r = 1 gets range 2.
  m.range = std::exp2(std::floor(std::log2(r)) + 1);
  m.centerLat = minLat + halfLat;
  m.centerLon = minLon + halfLon;
  return true;
}

void fitAll(Kivo& kivo, const std::vector<std::string>& records) {
  // The result can be ignored: with no station in the window the view stays as it was and is
  // simply redrawn.
  fitView(kivo, records);
  SelectMapForView(kivo);
}

void fitAll(Kivo& kivo) {
  const StationLists& lists = kivo.lists;
  // Keeps the count within the list before iterators are formed from it. Element 0, which
  // PlotAllStations also draws, is left out of the fit.
  const int count = std::clamp(lists.pCount, 0, lists.pListLast());
  std::vector<std::string> records(lists.pList.begin() + 1, lists.pList.begin() + 1 + count);
  fitAll(kivo, records);
}

void toggleBorders(Kivo& kivo) {
  kivo.map.bordersMode = !kivo.map.bordersMode;
  DrawMapMarks(kivo);
}

void smallerBorders(Kivo& kivo) {
  kivo.map.borderMinRange /= 2;
  DrawMapMarks(kivo);
}

void largerBorders(Kivo& kivo) {
  // Takes the full redraw where smallerBorders only draws the marks again. From the starting 256,
  // one call here gives 512.
  kivo.map.borderMinRange *= 2;
  SelectMapForView(kivo);
}

void featuresCommand(Kivo& kivo, const std::string& letter) {
  MapView& m = kivo.map;
  // The menu text is wiped before the reply is looked at, so an empty reply clears it too.
  mapText(kivo, 1, 18, repeat(' ', 32));
  mapText(kivo, 25, 1, repeat(' ', 80));
  if (letter.empty()) return;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(letter[0])));
  bool* flag = nullptr;
  switch (c) {
    case 'D':
      flag = &m.dimMap;
      break;
    case 'W':
      flag = &m.showWater;
      break;
    case 'R':
      flag = &m.showRoads;
      break;
    case 'B':
      flag = &m.showBoundaries;
      break;
    case 'C':
      flag = &m.showCalls;
      break;
    case 'L':
      flag = &m.showLabels;
      break;
    case 'H':
      flag = &m.showHeading;
      break;
    default:
      break;
  }
  if (flag) *flag = !*flag;
  // All is not symmetrical: switching on sets all six features and ends dimming, while switching
  // off clears only roads, water and labels and leaves boundaries, calls and heading as they were.
  if (c == 'A') {
    m.showMap = !m.showMap;
    if (m.showMap) {
      m.showBoundaries = m.showCalls = m.showHeading = m.showLabels = m.showRoads = m.showWater = true;
      m.dimMap = false;
    } else {
      m.showRoads = m.showWater = m.showLabels = false;
    }
  }
  if (c == 'T') {
    m.tint = !m.tint;
    // Tinted: dark grey on colour 15 of the EGA's 64 (a light blue-grey)
    // as the background, which is colour 0 shown so.
    Screen& s = kivo.dev.screen;
    if (m.tint) {
      s.setColour(colours::darkGrey, colours::black);
      s.setPaletteColour(colours::black, egaDisplayColour(15));
    } else {
      s.setColour(colours::white, colours::black);
      s.setPaletteColour(colours::black, egaPalette[colours::black]);
    }
  }
  // Something just switched on can be drawn over the present picture. Something switched off has
  // to disappear, which takes the full redraw below; unknown letters end there too.
  if ((c == 'C' && m.showCalls) || (c == 'H' && m.showHeading)) {
    PlotAllStations(kivo);
  } else if (c == 'L' && m.showLabels) {
    DrawMapLabels(kivo, m.displayedSlot);
  } else {
    SelectMapForView(kivo);
  }
}

void featuresMenu(Kivo& kivo) {
  std::string reply = menuPrompt(kivo, "Select: All, Boarders, Calls, Dim, Heading/DF, Labels, Roads, Water, Tint");
  featuresCommand(kivo, reply);
}

}  // namespace kivo
