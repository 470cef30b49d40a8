#pragma once
// Weather data lines and the top-line weather display.
#include <string>

namespace kivo {

struct Kivo;

// A weather station's 15-character data line (column 1 not read, column 2
// the format character, columns 3-15 hexadecimal) to a weather text
// beginning with "_". `units` is the rain gauge (100 hundredths, 10 tenths;
// 0 or 99 give no rain fields, 99 being received data).
std::string ParseSensorData(Kivo& kivo, const std::string& data, int units);
// "0"-"9" 0-9, "A"-"F" 10-15, anything else (an empty text too) 0.
int HexDigitValue(const std::string& character);
// The weather of P-list entry `index` on row 1.
void ShowWeatherLine(Kivo& kivo, int index);

}  // namespace kivo
