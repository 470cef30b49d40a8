// Stations decoded from today's formats keep their symbol table in column
// 34: an alternate-table symbol is drawn as the primary symbol of the same
// character, an overlay also writes its character beside the call.
#include <gtest/gtest.h>

#include "map/station_fields.h"
#include "plot_fixture.h"

namespace kivo {
namespace {

using test::PlotStationFixture;
using test::stationRecord;

std::string labelRow(PlotStationFixture& f, const std::string& text) {
  for (int r = 1; r <= 25; ++r)
    if (f.st.row(r).find(text) != std::string::npos) return f.st.row(r);
  return "";
}

TEST(ModernSymbols, OverlayCharacterBesideTheCall) {
  const struct {
    std::string position, label;
  } cases[] = {
      {"3900.00N/09600.00W", "W3DIG "},    // primary: the call alone
      {"3900.00N\\09600.00W", "W3DIG "},   // alternate: no overlay
      {"3900.00NS09600.00W", "W3DIG S "},  // overlay letter
      {"3900.00N309600.00W", "W3DIG 3 "},  // overlay digit
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    PlotStationFixture f;
    f.addStation(stationRecord("W3DIG", "211200", '!', "******", c.position, '#'));
    PlotStation(f.k, 1);
    std::string row = labelRow(f, "W3DIG");
    ASSERT_FALSE(row.empty());
    EXPECT_NE(row.find(c.label), std::string::npos) << row;
  }
}

TEST(ModernSymbols, AlternateAndOverlaySymbolsDrawThePrimaryShape) {
  auto pixels = [](const std::string& position) {
    PlotStationFixture f;
    f.k.map.showCalls = false;
    f.addStation(stationRecord("W3DIG", "211200", '!', "******", position, '#'));
    LoadStationFields(f.k, 1);
    PlotResult q = PlotStation(f.k, f.k.plot.fields, f.k.plot.fields.colour);
    std::string out;
    for (int y = static_cast<int>(q.y) - 12; y <= static_cast<int>(q.y) + 12; ++y)
      for (int x = static_cast<int>(q.x) - 12; x <= static_cast<int>(q.x) + 12; ++x)
        out += static_cast<char>('a' + f.k.dev.screen.point(x, y));
    return out;
  };
  std::string primary = pixels("3900.00N/09600.00W");
  EXPECT_NE(primary.find_first_not_of(primary[0]), std::string::npos);  // something was drawn
  EXPECT_EQ(pixels("3900.00N\\09600.00W"), primary);
  EXPECT_EQ(pixels("3900.00NS09600.00W"), primary);
}

}  // namespace
}  // namespace kivo
