// Tracks out as GPX 1.1 and KML 2.2, read back with an XML parser: one track
// per station from the track histories (month folders and flat), the track
// memory and the lists, its points once each, in time order, in UTC.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "datafiles/datafiles_fixture.h"
#include "app/menus.h"
#include "datafiles/track_export.h"

#ifdef KIVO_HAVE_LIBXML2
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#endif

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

// A small record set: November's file, December's file repeating its last
// point (files overlap by the positions current when written), a flat file,
// a record of the month before in a file written on the 1st, a damaged
// line, a name with XML markup in it, 180 E, and a report heard now.
struct ExportRig {
  StationRig r;
  Kivo& k = r.k;
  ExportRig() {
    k.settings.utcOffset = -5;
    const std::string nov = "N3MOB     301150 /301150/3910.00N/07650.00W>045/030\r\n";
    r.st.dir.write("HSTS/2026-11/TK301200.HST", nov);
    r.st.dir.write("HSTS/2026-12/TK211000.HST", "N3MOB     211000 /211000/3912.00N/07648.00W>045/030\r\n" + nov +
                                                    "N3MOB     210930 /210930/3911.00N/07649.00W>045/030\r\n"
                                                    "not a record at all\r\n"
                                                    "W3A&B<C   210900 /210900/3800.00S/00130.00E-\r\n"
                                                    "ZL9DATE   210800 /210800/4500.00S/18000.00E-\r\n");
    // Written just after midnight on the 1st: a record of the 30th is November's.
    r.st.dir.write("HSTS/2026-12/TK010005.HST", "N3MOB     302358 /302358/3910.50N/07650.00W>\r\n");
    r.st.dir.write("HSTS/TRIP.HST", "N3OLD     201200 /201200/3900.00N/07700.00W>\r\n");
    r.hear("N3MOB>APRS:!3914.00N/07646.00W>moving");
  }
};

const std::vector<std::pair<std::string, std::vector<std::string>>> expectedTimes = {
    {"N3MOB",
     {"2026-11-30T16:50:00Z", "2026-12-01T04:58:00Z", "2026-12-21T14:30:00Z", "2026-12-21T15:00:00Z",
      "2026-12-21T17:00:00Z"}},
    {"N3OLD", {"2026-12-20T17:00:00Z"}},
    {"W3A&B<C", {"2026-12-21T14:00:00Z"}},
    {"ZL9DATE", {"2026-12-21T13:00:00Z"}},
};

#ifdef KIVO_HAVE_LIBXML2
struct Xml {
  xmlDocPtr doc = nullptr;
  xmlXPathContextPtr xpath = nullptr;
  explicit Xml(const std::string& text) {
    doc = xmlReadMemory(text.data(), static_cast<int>(text.size()), "tracks.xml", nullptr, XML_PARSE_NONET);
    if (!doc) return;
    xpath = xmlXPathNewContext(doc);
    xmlXPathRegisterNs(xpath, BAD_CAST "g", BAD_CAST "http://www.topografix.com/GPX/1/1");
    xmlXPathRegisterNs(xpath, BAD_CAST "k", BAD_CAST "http://www.opengis.net/kml/2.2");
    xmlXPathRegisterNs(xpath, BAD_CAST "gx", BAD_CAST "http://www.google.com/kml/ext/2.2");
  }
  ~Xml() {
    if (xpath) xmlXPathFreeContext(xpath);
    if (doc) xmlFreeDoc(doc);
  }
  // The text of every node the expression finds.
  std::vector<std::string> all(const std::string& expr) const {
    std::vector<std::string> out;
    xmlXPathObjectPtr o = xmlXPathEvalExpression(BAD_CAST expr.c_str(), xpath);
    if (!o) return out;
    for (int i = 0; o->nodesetval && i < o->nodesetval->nodeNr; ++i) {
      xmlChar* t = xmlNodeGetContent(o->nodesetval->nodeTab[i]);
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      xmlFree(t);
    }
    xmlXPathFreeObject(o);
    return out;
  }
};
#endif

TEST(TrackExport, GpxHoldsOneTrackPerStationInTimeOrder) {
#ifndef KIVO_HAVE_LIBXML2
  GTEST_SKIP() << "libxml2 is not installed (tools/install-deps --tests)";
#else
  ExportRig x;
  const std::string text = tracksDocument(collectTracks(x.k), TrackFormat::Gpx);
  Xml xml(text);
  ASSERT_NE(xml.doc, nullptr) << text;
  EXPECT_EQ(xml.all("/g:gpx/@version"), std::vector<std::string>{"1.1"});
  EXPECT_EQ(xml.all("/g:gpx/g:trk/g:name").size(), expectedTimes.size());
  for (size_t t = 0; t < expectedTimes.size(); ++t) {
    const auto& [call, times] = expectedTimes[t];
    SCOPED_TRACE(call);
    const std::string trk = "/g:gpx/g:trk[" + std::to_string(t + 1) + "]";
    EXPECT_EQ(xml.all(trk + "/g:name"), std::vector<std::string>{call});
    EXPECT_EQ(xml.all(trk + "/g:trkseg/g:trkpt/g:time"), times);
  }
  // North and east positive, as the format has it.
  EXPECT_EQ(xml.all("/g:gpx/g:trk[1]/g:trkseg/g:trkpt[1]/@lat"), std::vector<std::string>{"39.166667"});
  EXPECT_EQ(xml.all("/g:gpx/g:trk[1]/g:trkseg/g:trkpt[1]/@lon"), std::vector<std::string>{"-76.833333"});
  EXPECT_EQ(xml.all("/g:gpx/g:trk[3]/g:trkseg/g:trkpt/@lat"), std::vector<std::string>{"-38.000000"});
  EXPECT_EQ(xml.all("/g:gpx/g:trk[3]/g:trkseg/g:trkpt/@lon"), std::vector<std::string>{"1.500000"});
  EXPECT_EQ(xml.all("/g:gpx/g:trk[4]/g:trkseg/g:trkpt/@lon"), std::vector<std::string>{"-180.000000"});
#endif
}

TEST(TrackExport, KmlHoldsTheSameTracksWithTimesAndCoordinates) {
#ifndef KIVO_HAVE_LIBXML2
  GTEST_SKIP() << "libxml2 is not installed (tools/install-deps --tests)";
#else
  ExportRig x;
  const std::string text = tracksDocument(collectTracks(x.k), TrackFormat::Kml);
  Xml xml(text);
  ASSERT_NE(xml.doc, nullptr) << text;
  EXPECT_EQ(xml.all("/k:kml/k:Document/k:Placemark").size(), expectedTimes.size());
  for (size_t t = 0; t < expectedTimes.size(); ++t) {
    const auto& [call, times] = expectedTimes[t];
    SCOPED_TRACE(call);
    const std::string pm = "/k:kml/k:Document/k:Placemark[" + std::to_string(t + 1) + "]";
    EXPECT_EQ(xml.all(pm + "/k:name"), std::vector<std::string>{call});
    EXPECT_EQ(xml.all(pm + "/gx:Track/k:when"), times);
    EXPECT_EQ(xml.all(pm + "/gx:Track/gx:coord").size(), times.size());
  }
  EXPECT_EQ(xml.all("/k:kml/k:Document/k:Placemark[1]/gx:Track/gx:coord[1]"),
            std::vector<std::string>{"-76.833333 39.166667 0"});
#endif
}

// The GPX 1.1 schema, where a package put one (none of Debian's ship it as
// a file today); KIVO_GPX_XSD names another.
std::string gpxSchema() {
  if (const char* e = std::getenv("KIVO_GPX_XSD")) return e;
  for (const char* p :
       {"/usr/share/xml/gpx/1.1/gpx.xsd", "/usr/share/xml/schema/gpx/gpx.xsd", "/usr/share/gpx/gpx.xsd"})
    if (fs::exists(p)) return p;
  return "";
}

TEST(TrackExport, GpxPassesTheSchema) {
#ifndef KIVO_XMLLINT
  GTEST_SKIP() << "xmllint is not installed (tools/install-deps --tests)";
#else
  const std::string schema = gpxSchema();
  if (schema.empty()) GTEST_SKIP() << "no GPX 1.1 schema installed; set KIVO_GPX_XSD to check against one";
  ExportRig x;
  const fs::path out = x.r.st.dir.path() / "tracks.gpx";
  std::ofstream(out) << tracksDocument(collectTracks(x.k), TrackFormat::Gpx);
  const std::string cmd =
      std::string(KIVO_XMLLINT) + " --noout --nonet --schema '" + schema + "' '" + out.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
#endif
}

TEST(TrackExport, TheFileMenuWritesTheStationsOfTheListsInTodaysMode) {
  ExportRig x;
  Kivo& k = x.k;
  struct Case {
    int modern;
    std::string keys, prompt;
    bool written;
  };
  const std::vector<Case> cases = {
      {0, "E", " FILE CMDs: Append, DOS, Load, OrderLists, ReplayFile, Save, ZeroMem ? _", false},
      {-1, "Etrip.kml{Enter}", " FILE CMDs: Append, DOS, Export, Load, OrderLists, Replay, Save, ZeroMem ? _", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modern);
    k.settings.modernFormats = c.modern;
    x.r.display->shown.clear();
    x.r.st.type(c.keys);
    fileMenu(k);
    EXPECT_TRUE(x.r.display->sawText(c.prompt));
    EXPECT_EQ(x.r.exists("TRIP.KML"), c.written);
  }
  // Only N3MOB is in the lists; N3OLD and W3A&B<C are on no screen.
  const std::string kml = x.r.file("TRIP.KML");
  EXPECT_NE(kml.find("<name>N3MOB</name>"), std::string::npos);
  EXPECT_EQ(kml.find("N3OLD"), std::string::npos);
  EXPECT_EQ(kml.find("W3A&amp;B"), std::string::npos);
  EXPECT_EQ(rtrim(x.r.st.row(23)), "TRACKS OF 1 STATION WRITTEN TO TRIP.KML");
  x.r.st.snapshot("track_export_menu");
}

}  // namespace
}  // namespace kivo::test
