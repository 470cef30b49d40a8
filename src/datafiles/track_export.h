#pragma once
// Tracks out of the station: every station's positions from the track
// histories (month folders and HSTS itself) and the track memory, as GPX 1.1
// or KML 2.2 for mapping programs. One track per station, its points in time
// order with their times in UTC.
#include <map>
#include <set>
#include <string>
#include <vector>

namespace kivo {

struct Kivo;

enum class TrackFormat { Gpx, Kml };
// By the name's extension (".gpx" or ".kml", any case); false otherwise.
bool trackFormatOf(const std::string& fileName, TrackFormat& format);

struct TrackPoint {
  long long utc = 0;        // seconds since 1970-01-01 UTC
  double lat = 0, lon = 0;  // degrees, north and east positive
  bool operator<(const TrackPoint& o) const {
    if (utc != o.utc) return utc < o.utc;
    if (lat != o.lat) return lat < o.lat;
    return lon < o.lon;
  }
  bool operator==(const TrackPoint& o) const { return utc == o.utc && lat == o.lat && lon == o.lon; }
};
using Tracks = std::map<std::string, std::vector<TrackPoint>>;

// The tracks, each in time order without repeated points; with `only`,
// just the stations named there.
Tracks collectTracks(Kivo& kivo, const std::set<std::string>* only = nullptr);
std::string tracksDocument(const Tracks& tracks, TrackFormat format);

// FILE menu Export: asks for a file name and writes the tracks of the
// stations in the P-list (the ones on the map) into the station folder.
void ExportTracks(Kivo& kivo);

}  // namespace kivo
