#pragma once
// Shorelines, rivers and borders at full resolution for a small box of the
// earth, read from the GSHHG and WDBII data GMT ships (Debian packages gmt
// and gmt-gshhg-full). The station makes its local maps from them.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// Degrees, longitude east positive.
struct GeoPoint {
  double lon = 0, lat = 0;
};
using GeoLine = std::vector<GeoPoint>;

struct GeoBox {
  double west = 0, east = 0, south = 0, north = 0;  // west < east, may pass 180
};

enum class CoastLayer {
  Shores,          // sea, lakes, islands in lakes, ponds
  CountryBorders,  // national boundaries
  InnerBorders,    // states, provinces
  Rivers,          // every river and canal
};
constexpr size_t coastLayerCount = 4;

class CoastSource {
public:
  virtual ~CoastSource() = default;
  // The lines of one layer inside the box (a shore cut by the box may run
  // along its edge). False with a reason for the operator when the data
  // cannot be read.
  virtual bool fetch(CoastLayer layer, const GeoBox& box, std::vector<GeoLine>& lines, std::string& error) = 0;
  // Every layer, in the order of CoastLayer; by default one after another.
  virtual bool fetchAll(const GeoBox& box, std::array<std::vector<GeoLine>, coastLayerCount>& layers,
                        std::string& error);
};

// Runs `gmt coast` for each request: no shell, only numbers the station
// formats on its command line, in a folder of its own (GMT leaves a history
// file where it runs), its output read through a pipe.
class GmtCoast final : public CoastSource {
public:
  explicit GmtCoast(std::string program = "gmt") : program_(std::move(program)) {}
  bool fetch(CoastLayer layer, const GeoBox& box, std::vector<GeoLine>& lines, std::string& error) override;
  bool fetchAll(const GeoBox& box, std::array<std::vector<GeoLine>, coastLayerCount>& layers,
                std::string& error) override;

private:
  std::string program_;
};

// The arguments of the `gmt coast` run for a layer and box (without the
// program name).
std::vector<std::string> gmtCoastArguments(CoastLayer layer, const GeoBox& box);

// GMT's multiple-segment text: a line starting ">" begins a segment, other
// lines hold "lon lat". Lines that do not read as two numbers are faults:
// false, with what was read so far kept.
bool parseGmtSegments(std::string_view text, std::vector<GeoLine>& lines);

}  // namespace kivo
