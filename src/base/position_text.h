#pragma once
// Positions as text: latitude and longitude as the records hold them, the
// Maidenhead locator, and the name and position read back from a record.
#include <string>

namespace kivo {

struct LatLonText {
  std::string lat;  // DDMM.mmN
  std::string lon;  // DDDMM.mmW
};
LatLonText FormatLatLon(double lat, double lon);
// Six-character Maidenhead locator; longitude west positive.
std::string GridSquareOf(double lat, double lon);

// Name and position of a record (north and west positive). The latitude is
// left as it is when column 33 is neither N nor S.
void PositionFromRecord(const std::string& record, std::string& name, double& lat, double& lon);

}  // namespace kivo
