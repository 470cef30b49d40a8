/*
 * Converts signed degrees, north and west positive, to the records' text and the locator, and
 * reads a record's columns back into such degrees. The functions share that sign rule and no
 * state. Both writers turn non-finite input into a fixed value and cut what is out of range, so
 * their text keeps its width; the reader does no range check.
 */
#include "base/position_text.h"

#include <algorithm>
#include <cmath>

#include "base/record_layout.h"
#include "base/text.h"

namespace kivo {

LatLonText FormatLatLon(double lat, double lon) {
  // For 42.5 as latitude: 42 degrees and 3000 hundredths of a minute give "4230.00N".
  auto part = [](double v, int degreeDigits, char plus, char minus) {
    char letter = v >= 0 ? plus : minus;
    double a = std::fabs(v);
    if (!std::isfinite(a)) a = 0;
    const double limit = degreeDigits == 2 ? 99.9999 : 999.9999;  // keeps the text its width
    a = std::min(a, limit);
    double degrees = std::floor(a);
    // Hundredths of a minute, truncated; the small allowance keeps values
    // such as 12.34' (not exactly representable) from dropping to 12.33'.
    long hundredths = static_cast<long>(std::floor((a - degrees) * 6000 + 1e-6));
    // The allowance can lift a fraction just below a whole degree to 6000; capped, it reads 59.99
    // and not 60.00.
    if (hundredths > 5999) hundredths = 5999;
    std::string deg = intText(static_cast<long long>(degrees));
    while (static_cast<int>(deg.size()) < degreeDigits) deg = "0" + deg;
    std::string minutes =
        twoDigits(static_cast<int>(hundredths / 100)) + "." + twoDigits(static_cast<int>(hundredths % 100));
    return deg + minutes + letter;
  };
  return {part(lat, 2, 'N', 'S'), part(lon, 3, 'W', 'E')};
}

std::string GridSquareOf(double lat, double lon) {
  // Both now count from zero, eastward and northward: 42.5 north, 71.25 west gives L 108.75 and A
  // 132.5, hence "FN42jm".
  double L = 180 - lon, A = lat + 90;
  if (!std::isfinite(L)) L = 0;
  if (!std::isfinite(A)) A = 0;
  // Positions off the globe would give letters outside the locator's set.
  L = std::clamp(L, 0.0, 359.99999);
  A = std::clamp(A, 0.0, 179.99999);
  auto whole = [](double v) { return static_cast<int>(std::floor(v)); };
  auto frac = [](double v) { return v - std::floor(v); };
  std::string g(6, ' ');
  g[0] = static_cast<char>('A' + whole(L / 20));
  g[1] = static_cast<char>('A' + whole(A / 10));
  g[2] = static_cast<char>('0' + whole(std::fmod(L, 20) / 2));
  g[3] = static_cast<char>('0' + whole(std::fmod(A, 10)));
  g[4] = static_cast<char>('a' + std::min(23, whole(24 * frac(L / 2))));
  g[5] = static_cast<char>('a' + std::min(23, whole(24 * frac(A))));
  return g;
}

void PositionFromRecord(const std::string& record, std::string& name, double& lat, double& lon) {
  name = field(record, plist::call);
  std::string ns = upper(field(record, plist::latHemisphere));
  double la = val(fieldView(record, plist::latDegrees)) + val(fieldView(record, plist::latMinutes)) / 60;
  if (ns == "N") lat = la;
  else if (ns == "S") lat = -la;
  lon = val(fieldView(record, plist::lonDegrees)) + val(fieldView(record, plist::lonMinutes)) / 60;
  // Any letter but E leaves the longitude west, and unlike the latitude it is always overwritten.
  if (upper(field(record, plist::lonHemisphere)) == "E") lon = -lon;
}

}  // namespace kivo
