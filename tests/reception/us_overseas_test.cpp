// DX spots of United States calls outside the 48 states (Hawaii, Alaska,
// the Caribbean and Pacific islands) are placed by the shipped prefix table,
// not by the call-area digit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/text.h"
#include "reception/dx_spots.h"
#include "support/station.h"

namespace kivo {
namespace {

std::string shippedTable() {
  const char* root = std::getenv("KIVO_SOURCE_DIR");
  std::ifstream in(std::string(root ? root : ".") + "/data/dxcalls.dat", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The call from column 27, the comment from column 40.
std::string spotLine(const std::string& call) {
  return "DX de " + padTo("K1TTT:", 10) + " 14025.0" + "  " + padTo(call, 10) + "   " + padTo("cq up 2", 31) + "1234Z";
}

TEST(UsOverseasSpots, PlacedByTheirOwnRecordsBeforeTheCallArea) {
  const std::string table = shippedTable();
  ASSERT_FALSE(table.empty());
  struct Case {
    const char* call;
    int lat, lon;  // whole degrees, north and west positive
  } cases[] = {
      {"KH6ABC", 21, 156},                                           // Hawaii, not California ("#6")
      {"KH7XX", 21, 156},                                            // Hawaii too
      {"AH6Q", 21, 156},   {"WH6XYZ", 21, 156}, {"KL7RA", 64, 150},  // Alaska, not the northwest ("#7")
      {"AL7X", 64, 150},   {"NL7Z", 64, 150},   {"KL0ZZ", 64, 150},
      {"KP4AB", 18, 67},  // Puerto Rico, not the southeast ("#4")
      {"NP4A", 18, 67},    {"WP3R", 18, 67},    {"KP2X", 18, 65},
      {"KH2L", 13, -145},  // Guam
      {"KH0AA", 15, -146}, {"KH8S", -14, 171},  {"KH9AA", 19, -167},
      {"W6ABC", 37, 120},                                            // the 48 states keep the call-area rule
      {"K7XYZ", 42, 114},  {"KP9ZZ", 18, 68},   {"WA4HKL", 34, 83},  // an H, L or P later in the call is no prefix
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    test::TestStation st;
    st.dir.write("dxcalls.dat", table);
    Kivo& k = *st.kivo;
    k.settings.dxClusterMode = true;
    k.settings.quiet = true;
    ReceivedLine line;
    line.text = "K1TTT-5>DX:" + spotLine(c.call);
    line.colonPosition = 11;
    line.payload = spotLine(c.call);
    line.pathText = "DX";
    ParseDxSpot(k, line);
    ASSERT_EQ(k.lists.pCount, 1);
    const std::string& r = k.lists.pList[1];
    EXPECT_EQ(rtrim(left(r, 10)), c.call);
    EXPECT_EQ(mid(r, 18, 8), "*ByCall/");
    const int lat = static_cast<int>(val(mid(r, 26, 2))) * (mid(r, 33, 1) == "S" ? -1 : 1);
    const int lon = static_cast<int>(val(mid(r, 35, 3))) * (mid(r, 43, 1) == "E" ? -1 : 1);
    EXPECT_LE(std::abs(lat - c.lat), 2) << r;
    EXPECT_LE(std::abs(lon - c.lon), 3) << r;
  }
}

}  // namespace
}  // namespace kivo
