#pragma once
// One station on the map: the fields derived from its P-list record (colour,
// age, position, motion), its plot, and its call label.
#include <string>
#include <string_view>

#include "base/colours.h"
#include "map/plot_state.h"

namespace kivo {

struct Kivo;

// Hours since a 7-character time field (type character and DDHHMM) by the
// current date-time group: a "z" time is UTC and gets the UTC offset; a
// time ahead of now by more than 0.1 h is taken as last month (31 days).
// Always 0..48.
double AgeHours(const Kivo& kivo, std::string_view field);

struct ColourAndAge {
  int colour = colours::lightRed;
  double age = 0;     // report age, hours
  char symbol = ' ';  // the symbol to draw (a killed object has none)
};
// The colour rules, in order (later ones win).
ColourAndAge StationColour(const Kivo& kivo, const std::string& record);

struct Motion {
  double course = 0, speed = 0;
  std::string dfBearing, dfQuality;
};
Motion RecordMotion(const std::string& record);

// All fields of a record (index -1 when it is not a P-list entry).
StationFields stationFieldsOf(const Kivo& kivo, const std::string& record, int index = -1);
// Derives the fields of P-list entry `index` into kivo.plot.fields.
void LoadStationFields(Kivo& kivo, int index);

struct PlotResult {
  bool drawn = false;
  double x = 0, y = 0;        // where the symbol went
  double endX = 0, endY = 0;  // end of the course vector (x, y without one)
};
// Plots a station with the given colour: show rules, dead reckoning, the
// symbol, course vector, DF bearing line and label. The result is kept in
// kivo.plot as well.
PlotResult PlotStation(Kivo& kivo, const StationFields& fields, int colour);
// Loads the fields of P-list entry `index` and plots it in its colour.
void PlotStation(Kivo& kivo, int index);

// The call written beside a symbol, when the range and position allow it.
void DrawStationLabel(Kivo& kivo, double x, double y, char symbol, double age, const std::string& call);

}  // namespace kivo
