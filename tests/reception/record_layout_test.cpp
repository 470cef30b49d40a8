// The named record columns against the records the station writes.
#include "base/record_layout.h"

#include <vector>

#include "reception_fixture.h"

namespace kivo {
namespace {

using RecordLayout = test::ReceptionFixture;

// The top-level fields of a record follow each other without a gap or an
// overlap and end at the record's width; the parts lie inside their field.
TEST(RecordLayoutTable, FieldsTileTheRecordsAndPartsLieInsideTheirField) {
  // The order matters, because the loop below expects each field to start where the one before it
  // ended. Names that cover the same columns again, such as paddedCall, position and weather, must
  // stay out of this list and are checked as parts or wholes instead.
  const std::vector<Field> pFields{plist::call,          plist::callGap,   plist::received,     plist::receivedGap,
                                   plist::type,          plist::entered,   plist::enteredSlash, plist::latitude,
                                   plist::positionSlash, plist::longitude, plist::symbol,       plist::course,
                                   plist::courseSlash,   plist::speed,     plist::comment};
  const std::vector<Field> lFields{latestRecord::call, latestRecord::callGap, latestRecord::received,
                                   latestRecord::receivedGap, latestRecord::text};
  for (const auto& [fields, width] : {std::pair{pFields, plist::width}, std::pair{lFields, latestRecord::width}}) {
    // Columns count from 1, and next is the first column not yet covered. A call ending in column
    // 9 requires its gap to start at 10, and an 80-column record must leave next at 81.
    int next = 1;
    for (const Field& f : fields) {
      EXPECT_EQ(f.first, next);
      next = f.last() + 1;
    }
    EXPECT_EQ(next, width + 1);
  }
  // Parts are second names for columns inside a larger field. They may overlap each other or leave
  // columns unnamed, so only their two ends are compared with the whole.
  struct Part {
    Field part, whole;
  } parts[] = {
      {plist::latNumber, plist::latitude},
      {plist::latDegrees, plist::latitude},
      {plist::latMinutes, plist::latitude},
      {plist::latHemisphere, plist::latitude},
      {plist::lonNumber, plist::longitude},
      {plist::lonDegrees, plist::longitude},
      {plist::lonMinutes, plist::longitude},
      {plist::lonHemisphere, plist::longitude},
      {plist::latitude, plist::position},
      {plist::longitude, plist::position},
      {plist::enteredHourMinute, plist::entered},
      {plist::dfBearing, plist::comment},
      {plist::dfQuality, plist::comment},
      {plist::dfFrequency, plist::comment},
      {plist::weatherRest, plist::weather},
      {plist::weatherData, plist::weather},
      {latestRecord::stamp, latestRecord::text},
      {latestRecord::beaconText, latestRecord::text},
      {latestRecord::stampHourMinute, latestRecord::stamp},
      {latestRecord::symbolOverride, latestRecord::text},
  };
  for (const Part& p : parts) {
    EXPECT_GE(p.part.first, p.whole.first) << p.part.first;
    EXPECT_LE(p.part.last(), p.whole.last()) << p.part.first;
  }
  // Lying inside the field is not enough for these three: the weather text must run to the end of
  // the record, and the hemisphere letter must be the last column of its coordinate, as the N in
  // "4140.00N".
  EXPECT_EQ(plist::weather.last(), plist::width);
  EXPECT_EQ(plist::latHemisphere.last(), plist::latitude.last());
  EXPECT_EQ(plist::lonHemisphere.last(), plist::longitude.last());
}

// A heard report, its P-list record, its track copy and its LATEST entry
// read back by field name.
TEST_F(RecordLayout, AHeardReportReadsBackByFieldName) {
  hear("W1AW>APRS:@211400/4140.00N/07240.00W>090/025/Mobile to Hartford");
  // The full minute of latitude makes this a move, which adds a track copy. The comment stays the
  // same, so the LATEST text is not replaced.
  hear("W1AW>APRS:@211410/4141.00N/07240.00W>090/025/Mobile to Hartford");
  const std::string r = record("W1AW");
  ASSERT_EQ(static_cast<int>(r.size()), plist::width);
  EXPECT_EQ(field(r, plist::paddedCall), "W1AW      ");
  EXPECT_EQ(field(r, plist::received), k.core.dtg);
  EXPECT_EQ(field(r, plist::type), "@");
  EXPECT_EQ(field(r, plist::entered), "211410");
  EXPECT_EQ(field(r, plist::enteredSlash), "/");
  EXPECT_EQ(field(r, plist::position), "4141.00N/07240.00W");
  EXPECT_EQ(field(r, plist::latNumber), "4141.00");
  EXPECT_EQ(field(r, plist::lonHemisphere), "W");
  EXPECT_EQ(fieldChar(r, plist::symbol), '>');
  EXPECT_EQ(field(r, plist::course), "090");
  EXPECT_EQ(field(r, plist::courseSlash), "/");
  EXPECT_EQ(field(r, plist::speed), "025");
  EXPECT_EQ(rtrim(field(r, plist::comment)), "/Mobile to Hartford");

  // Track memory is filled from index 1, so the count is also the index of the newest entry. That
  // entry holds the new latitude, not the one the station left.
  ASSERT_GE(k.lists.historyCount, 2);
  const std::string& moved = k.lists.history[static_cast<size_t>(k.lists.historyCount)];
  EXPECT_EQ(field(moved, track::call), "W1AW     ");
  EXPECT_EQ(field(moved, track::latitude), "4141.00N");

  const std::string& l = k.lists.latest[static_cast<size_t>(latest("W1AW"))];
  EXPECT_EQ(field(l, latestRecord::call), "W1AW     ");
  EXPECT_EQ(field(l, latestRecord::received), k.core.dtg);
  // The stamp is still that of the first report, although the station's record already shows
  // 211410.
  EXPECT_EQ(rtrim(field(l, latestRecord::text)), "@211400/Mobile to Hartford");
}

// The own beacon text written by field stays where the beacon frame reads it.
TEST_F(RecordLayout, OwnRecordsWrittenByFieldName) {
  // This is a copy, so the writes below leave the station's own record in the list as it was.
  std::string own = ownStationRecord(k);
  setField(own, plist::symbol, "_x");  // cut to the field
  EXPECT_EQ(field(own, plist::symbol), "_");
  // The "x" did not spill over: the course columns still hold the start of "Home QTH".
  EXPECT_EQ(field(own, plist::course), padTo("Hom", 3));
  // Unlike setField, this writes on past the end of the field. The text runs from the course
  // through the speed into the comment, so the seven columns from course to speed read "WIDE ar",
  // and the record keeps its width.
  setFieldOn(own, plist::course, "WIDE area APRS digi");
  EXPECT_EQ(field(own, plist::wideNote), "WIDE");
  EXPECT_EQ(field(own, span(plist::course, plist::speed)), "WIDE ar");
  EXPECT_EQ(static_cast<int>(own.size()), plist::width);
}

}  // namespace
}  // namespace kivo
