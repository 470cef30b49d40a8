// The GMT coast source: the command it runs, reading GMT's segments, and
// what it says when GMT or its data is missing.
#include <gtest/gtest.h>

#include "platform/coast_source.h"

namespace kivo {
namespace {

TEST(GmtCoast, AsksForFullResolutionOfOneLayerInTheBox) {
  const GeoBox box{179.5, 180.25, -17.125, -16.5};
  const std::vector<std::string> shores = gmtCoastArguments(CoastLayer::Shores, box);
  EXPECT_EQ(shores, (std::vector<std::string>{"coast", "-R179.500000/180.250000/-17.125000/-16.500000", "-Df", "-M",
                                              "-A0", "-W", "--GMT_HISTORY=false"}));
  EXPECT_EQ(gmtCoastArguments(CoastLayer::CountryBorders, box)[4], "-N1");
  EXPECT_EQ(gmtCoastArguments(CoastLayer::InnerBorders, box)[4], "-N2");
  EXPECT_EQ(gmtCoastArguments(CoastLayer::Rivers, box)[4], "-Ia");
}

TEST(GmtCoast, ReadsSegmentsAndRefusesWhatIsNotOne) {
  std::vector<GeoLine> lines;
  ASSERT_TRUE(
      parseGmtSegments("> Shore Bin # 1, Level 1\n6\t46.5\n6.1 46.6\r\n\n> empty\n> Level 2\n# note\n"
                       "7,47\n7.5\t47.5\n",
                       lines));
  ASSERT_EQ(lines.size(), 2u);
  ASSERT_EQ(lines[0].size(), 2u);
  EXPECT_DOUBLE_EQ(lines[0][1].lon, 6.1);
  EXPECT_DOUBLE_EQ(lines[0][1].lat, 46.6);
  EXPECT_DOUBLE_EQ(lines[1][0].lon, 7);
  EXPECT_EQ(lines[1].size(), 2u);
  for (const char* bad : {"6 x\n", "nan nan\n", "inf 1\n", "6\n", "coast [ERROR]: no data\n"})
    EXPECT_FALSE(parseGmtSegments(bad, lines)) << bad;
}

TEST(GmtCoast, SaysWhatIsMissing) {
  std::vector<GeoLine> lines;
  std::string error;
  GmtCoast none("kivo-no-such-program");
  EXPECT_FALSE(none.fetch(CoastLayer::Shores, {6, 6.1, 46, 46.1}, lines, error));
  EXPECT_EQ(error, "GMT is not installed (packages gmt and gmt-gshhg-full)");
  // A GMT that fails (here: one that exits 1 at once) names the packages too.
  GmtCoast failing("false");
  EXPECT_FALSE(failing.fetch(CoastLayer::Shores, {6, 6.1, 46, 46.1}, lines, error));
  EXPECT_EQ(error, "GMT could not read its shore data (packages gmt and gmt-gshhg-full)");
}

}  // namespace
}  // namespace kivo
