// Backup files: the layout written, loading and appending, the file-name
// rules, the save dialogue, and damaged or missing files.
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <filesystem>

#include "datafiles_fixture.h"
#include "app/keys.h"
#include "platform/signals.h"
#include "stations/list_edits.h"

namespace kivo::test {
namespace {

// Stands in for unused mail slots: the mail section has one line per slot, so blank slots still
// need their line end.
std::string emptyLines(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "\r\n";
  return t;
}

// The call fills columns 1 to 10, the stamp 11 to 16, and the text starts in column 18. Padding to
// 120 matches the width the lists keep in memory; the file holds the record without its trailing
// blanks.
std::string latestRecord(const std::string& call, const std::string& text) {
  return padTo(padTo(call, 10) + "211130 " + text, 120);
}
// Same columns as latestRecord, but column 18 holds the type character and the width is 80. That
// column is the one a load changes from '+' to '*'.
std::string positionRecord(const std::string& call, char type, const std::string& rest) {
  return padTo(padTo(call, 10) + "211130 " + std::string(1, type) + rest, 80);
}

// Every list of a station as it stands, for comparing two stations.
struct Snapshot {
  int latestCount, pCount, allCount, hourColumn;
  std::vector<std::string> latest, positions, all, mail, outgoing, received;
  std::vector<int> heard;
  int outgoingCount, receivedCount, mailCursor;
  double lat, lon, range;

  // Copies the entries out, so a snapshot taken before a save, load or append keeps the old state.
  // The lists count from 1 and the vectors from 0: entry i of a list is element i - 1 here. Slot 0
  // is left out of the record lists, since the station's own entries live there.
  explicit Snapshot(const Kivo& k) {
    const StationLists& l = k.lists;
    latestCount = l.latestCount, pCount = l.pCount, allCount = l.allCount, hourColumn = l.hourColumn;
    for (int i = 1; i <= l.latestCount; ++i) latest.push_back(l.latest[i]);
    for (int i = 1; i <= l.pCount; ++i) positions.push_back(l.pList[i]);
    for (int i = 1; i <= l.allCount; ++i) all.push_back(l.all[i]);
    // Row 0 is included because an hour column is saved with latestCount + 1 numbers, the first
    // being its own figure and not a station's.
    for (int h = 1; h <= l.hourColumn; ++h)
      for (int i = 0; i <= l.latestCount; ++i) heard.push_back(l.heard[h][i]);
    const Messages& m = k.messages;
    outgoingCount = m.outgoingCount, receivedCount = m.receivedCount, mailCursor = m.mailCursor;
    // The mail log is copied in full, blank slots too, since the position of a line in it matters
    // and mailCursor alone does not tell which slots are filled.
    for (int i = 1; i <= mailLogLastIndex; ++i) mail.push_back(m.mailLog[i]);
    for (int i = 1; i <= m.outgoingCount; ++i) outgoing.push_back(m.outgoing[i]);
    for (int i = 1; i <= m.receivedCount; ++i) received.push_back(m.received[i]);
    lat = k.map.centerLat, lon = k.map.centerLon, range = k.map.range;
  }
};

// Compares counts before contents, so a failure shows first which list has the wrong length.
void expectSameLists(const Snapshot& a, const Snapshot& b) {
  EXPECT_EQ(a.latestCount, b.latestCount);
  EXPECT_EQ(a.pCount, b.pCount);
  EXPECT_EQ(a.allCount, b.allCount);
  EXPECT_EQ(a.hourColumn, b.hourColumn);
  EXPECT_EQ(a.latest, b.latest);
  EXPECT_EQ(a.positions, b.positions);
  EXPECT_EQ(a.all, b.all);
  EXPECT_EQ(a.heard, b.heard);
  EXPECT_EQ(a.outgoingCount, b.outgoingCount);
  EXPECT_EQ(a.receivedCount, b.receivedCount);
  EXPECT_EQ(a.mailCursor, b.mailCursor);
  EXPECT_EQ(a.mail, b.mail);
  EXPECT_EQ(a.outgoing, b.outgoing);
  EXPECT_EQ(a.received, b.received);
  // The view passes through decimal text in the file, so it is compared with a tolerance instead
  // of bit for bit.
  EXPECT_NEAR(a.lat, b.lat, 1e-5);
  EXPECT_NEAR(a.lon, b.lon, 1e-5);
  EXPECT_NEAR(a.range, b.range, 1e-5);
}

// The widths and counts nothing read from a file may break.
void expectSoundLists(const Kivo& k) {
  // Slot 0 is not counted, so a list holds at most its capacity less one, for example 59 stations
  // for a capacity of 60.
  const StationLists& l = k.lists;
  EXPECT_GE(l.latestCount, 0);
  EXPECT_LE(l.latestCount, latestCapacity - 1);
  EXPECT_GE(l.pCount, 0);
  EXPECT_LE(l.pCount, pListCapacity - 1);
  EXPECT_GE(l.allCount, 0);
  EXPECT_LE(l.allCount, allCapacity - 1);
  EXPECT_GE(l.hourColumn, 0);
  EXPECT_LE(l.hourColumn, heardLastHour - 1);
  // Goes over the slots beyond the counts too: code that writes into a record by column relies on
  // the fixed width even where a slot is empty.
  for (const auto& r : l.pList) EXPECT_EQ(r.size(), 80u);
  for (const auto& r : l.latest) EXPECT_EQ(r.size(), 120u);
  for (const auto& r : l.all) EXPECT_EQ(r.size(), 120u);
  for (const auto& r : l.rawHeaders) EXPECT_EQ(r.size(), 80u);
  const Messages& m = k.messages;
  EXPECT_GE(m.outgoingCount, 0);
  EXPECT_LE(m.outgoingCount, outgoingLastIndex);
  EXPECT_GE(m.receivedCount, 0);
  // Received and outgoing messages share the lines of one window, so their sum is limited, not
  // just each count.
  EXPECT_LE(m.receivedCount + m.outgoingCount, messageWindowLines);
  EXPECT_GE(m.mailCursor, 0);
  EXPECT_LE(m.mailCursor, mailLogLastIndex);
  for (const auto& r : m.mailLog) EXPECT_EQ(r.size(), 80u);
  // Message lines keep their own length, unlike the mail log's padded records, so only the upper
  // limit is checked.
  for (const auto& r : m.outgoing) EXPECT_LE(r.size(), 80u);
  for (const auto& r : m.received) EXPECT_LE(r.size(), 80u);
  // The comparison with 0 also fails for a range that is not a number.
  EXPECT_TRUE(std::isfinite(k.map.centerLat) && std::isfinite(k.map.centerLon) && k.map.range > 0);
}

// A station that has heard traffic for two hours: positions, beacons,
// messages to it, traffic between others, and an own object.
void fillByTraffic(StationRig& r) {
  // Most of the content comes in through hear(), so the lists are filled by the station's own
  // packet handling. Callers use the result as a realistic source for saving, and rely on two hour
  // columns and on the object being the last position.
  Kivo& k = r.k;
  const char* calls[] = {"W3ABC", "K3XYZ-9", "N3MOB-7", "WB4APR-12", "KA1BCD"};
  int n = 0;
  for (const char* c : calls) {
    // The counter goes into both the latitude and the longitude minutes, so the five stations get
    // five different places, from 3900.00N/07600.00W to 3904.00N/07604.00W.
    r.hear(std::string(c) + ">APRS,RELAY*,WIDE:!39" + twoDigits(n) + ".00N/076" + twoDigits(n) + ".00W-Station " +
           std::to_string(n));
    r.hear(std::string(c) + ">APRS:Monitoring 145.79 " + std::to_string(n));
    ++n;
  }
  // The clock is moved before HourTick; the two ticks in this function leave hourColumn at 2,
  // which the round-trip test requires.
  r.advanceMinutes(61);
  HourTick(k);
  r.hear("W3ABC>APRS,WIDE:N0CALL   :Hello there{1");
  r.hear("K3XYZ-9>APRS:KA1BCD   :See you at the hamfest{4");
  r.hear("N3MOB-7>APRS,WIDE:=3905.00N/07605.00W>090/045Rolling");
  r.hear("W3ABC>APRS:Monitoring 145.79 again");
  r.advanceMinutes(60);
  HourTick(k);
  r.hear("KA1BCD>APRS:N0CALL   :Second one  ");
  r.hear("W3ABC>APRS:Monitoring 145.79 again");
  // An own object being uplinked, and two messages going out.
  StationLists& l = k.lists;
  // Added by hand as the last position with type '+'. Loading turns that type into '*', so tests
  // expecting a loaded copy patch positions.back().
  ++l.pCount;
  l.pList[l.pCount] = positionRecord("HAMFEST", '+', "******/3900.00N/07630.00W/000/000object");
  Messages& m = k.messages;
  // One acknowledged and one open message, the latter with blanks inside its text, so both forms
  // have to survive the file.
  m.outgoing[1] = "W3ABC    *ACK* is acked{1";
  m.outgoing[2] = "KA1BCD   :Not yet acked  {2";
  m.outgoingCount = 2;
  k.map.centerLat = 38.98333, k.map.centerLon = 76.48333, k.map.range = 64;
}

// A name is left alone when it begins with a drive letter and colon, a backslash or a dot. A
// backslash further in does not count, so "SUB\X.BK" still goes below the folder, and an empty
// name gives the folder with its backslash.
TEST(PrefixPath, BareNamesGoIntoTheFolder) {
  struct Case {
    const char* name;
    const char* path;
  } cases[] = {
      {"BACKUP.BK", "BAKS\\BACKUP.BK"},
      {"C:\\OLD\\X.BK", "C:\\OLD\\X.BK"},
      {"A:TRIP.BK", "A:TRIP.BK"},
      {"\\ROOT.BK", "\\ROOT.BK"},
      {".\\HERE.BK", ".\\HERE.BK"},
      {"SUB\\X.BK", "BAKS\\SUB\\X.BK"},
      {"", "BAKS\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(PrefixPath(c.name, "BAKS"), c.path) << c.name;
}

TEST(BackupLayout, SectionsZonesNumbersAndLineEnds) {
  StationRig r;
  Kivo& k = r.k;
  StationLists& l = k.lists;
  // Four different counts, so two sections written in the wrong order or with each other's count
  // would show.
  l.latestCount = 12, l.pCount = 34, l.allCount = 20, l.hourColumn = 5;
  for (int i = 1; i <= 12; ++i) l.latest[i] = latestRecord("L" + std::to_string(i), "beacon text " + std::to_string(i));
  for (int i = 1; i <= 34; ++i) l.pList[i] = positionRecord("P" + std::to_string(i), '!', "******/3900.00N/07700.00W-");
  for (int i = 1; i <= 20; ++i) l.all[i] = latestRecord("A" + std::to_string(i), "all text");
  for (int h = 1; h <= 5; ++h) {
    // Row 0 gets 13 to 17 and the station rows get products such as 2 * 3 = 6, so swapping hours
    // and stations changes the line.
    l.heard[h][0] = static_cast<int16_t>(12 + h);
    for (int i = 1; i <= 12; ++i) l.heard[h][i] = static_cast<int16_t>((h * i) % 100);
  }
  Messages& m = k.messages;
  m.outgoingCount = 1, m.receivedCount = 2, m.mailCursor = 7;
  m.outgoing[1] = "W3ABC    :going out{3";
  m.received[1] = "W3ABC    :first";
  m.received[2] = "K3XYZ    :second with a blank ";
  m.mailLog[7] = padTo("3ABC>XYZ :mail text", 80);
  k.map.centerLat = 38.98333, k.map.centerLon = 76.48333, k.map.range = 64;

  // The key is queued beforehand because SaveBackupAs runs to its end before the test goes on.
  r.st.type("{Enter}");
  SaveBackupAs(k, "BACKUP.BK");
  const std::vector<std::string> lines = crlfLines(r.file("BAKS/BACKUP.BK"));
  // Two heading lines, 66 records, one line of heard counts, 23 mail slots, one outgoing and two
  // received messages: 95 lines.
  ASSERT_EQ(lines.size(), 2u + 12 + 34 + 20 + 1 + 23 + 1 + 2);
  // The counts stand in zones of 14 columns: " 12 " takes four and ten blanks fill up the rest.
  // The last count gets no filling.
  EXPECT_EQ(lines[0], std::string(" 12 ") + std::string(10, ' ') + " 34 " + std::string(10, ' ') + " 20 " +
                          std::string(10, ' ') + " 5 ");
  EXPECT_EQ(lines[1], " 38.98333  76.48333  64 ");
  EXPECT_EQ(lines[2], "L1        211130 beacon text 1");
  // Records lose their padding on the way out; the loader has to pad them back to 80 or 120.
  EXPECT_EQ(lines[2 + 12], rtrim(l.pList[1]));
  EXPECT_EQ(lines[2 + 12 + 34], "A1        211130 all text");
  // Section 6 then section 7 on one line: 5 hour columns of 13 counts.
  std::string heard;
  for (int h = 1; h <= 5; ++h)
    for (int i = 0; i <= 12; ++i) heard += numberText(l.heard[h][i]);
  // The heard numbers run on without a line end into the outgoing count, the received count and
  // the mail cursor, here 1, 2 and 7. A reader must therefore know how many numbers to take: 5 *
  // 13 = 65.
  EXPECT_EQ(lines[68], heard + "1,2,7");
  EXPECT_EQ(lines[68].substr(0, 8), " 13  1  ");
  // Only slot 7 was filled, and it must be the seventh mail line: the line's place is what tells
  // the slot.
  for (int i = 1; i <= 23; ++i) EXPECT_EQ(lines[68 + i], i == 7 ? "3ABC>XYZ :mail text" : "") << i;
  EXPECT_EQ(lines[92], "W3ABC    :going out{3");
  EXPECT_EQ(lines[93], "W3ABC    :first");
  EXPECT_EQ(lines[94], "K3XYZ    :second with a blank ");  // as stored
  // The sign and its beep once the backup is written; no logs for BACKUP.BK.
  EXPECT_EQ(r.st.speaker->beeps, 1);
  EXPECT_EQ(k.dev.screen.point(0, 22 * 14 + 7), 14);
  EXPECT_TRUE(k.dev.files->list("LOGS\\2026-12\\*.*").empty());
  EXPECT_TRUE(k.dev.files->list("HSTS\\2026-12\\*.*").empty());
}

TEST(BackupLayout, TheWriterCountsWhatItWroteAndLeavesScreenAndSpeakerAlone) {
  StationRig r;
  Kivo& k = r.k;
  StationLists& l = k.lists;
  // Counts past what a list holds are written as the clamped number.
  l.latestCount = 3, l.pCount = 2, l.allCount = 500, l.hourColumn = 1;
  k.messages.outgoingCount = 1, k.messages.receivedCount = 2;
  // The picture is copied before the write, so any drawing done by WriteBackup shows up in the
  // comparison at the end.
  const std::vector<uint8_t> before = k.dev.screen.pixels();
  TextWriter w;
  ASSERT_EQ(k.dev.files->openWrite("BAKS\\QUIET.BK", w), 0);
  const BackupWritten written = WriteBackup(k, w);
  // Closed and checked before the file is read back, so the line count below is taken from a
  // finished file.
  ASSERT_EQ(w.close(), 0);
  EXPECT_EQ(written.latest, 3);
  EXPECT_EQ(written.positions, 2);
  // The count of 500 is cut to 46, and 46 records follow. If the returned or written number stayed
  // at 500, a loader would take later sections for ALL entries.
  EXPECT_EQ(written.all, allCapacity - 1);
  EXPECT_EQ(written.outgoing, 1);
  EXPECT_EQ(written.received, 2);
  EXPECT_EQ(crlfLines(r.file("BAKS/QUIET.BK")).size(), 2u + 3 + 2 + 46 + 1 + 23 + 1 + 2);
  EXPECT_EQ(r.st.speaker->beeps, 0);
  EXPECT_EQ(k.dev.screen.pixels(), before);
}

TEST(BackupLayout, HourColumnZeroPutsTheMessageCountsAtTheStartOfTheirLine) {
  StationRig r;
  Kivo& k = r.k;
  k.lists.latestCount = 1;
  k.lists.latest[1] = latestRecord("W3ABC", "text");
  k.map.centerLat = -12.5, k.map.centerLon = 0.125, k.map.range = 2048;
  r.st.type("{Enter}");
  SaveBackupAs(k, "BACKUP.BK");
  const std::vector<std::string> lines = crlfLines(r.file("BAKS/BACKUP.BK"));
  ASSERT_EQ(lines.size(), 2u + 1 + 1 + 23);
  // A one-digit count takes three columns, so eleven blanks fill its zone of 14.
  EXPECT_EQ(lines[0],
            " 1 " + std::string(11, ' ') + " 0 " + std::string(11, ' ') + " 0 " + std::string(11, ' ') + " 0 ");
  // A minus sign takes the place of the leading blank, which is why "-12.5" starts in column 1.
  EXPECT_EQ(lines[1], "-12.5  .125  2048 ");
  // With no hour columns not even row 0 is written. Index 3 follows from two heading lines and one
  // station.
  EXPECT_EQ(lines[3], "0,0,0");
}

// Carries one saved file through four loads and saves: a fresh station, one with leftovers, a
// second save compared by bytes, and a load after zeroing. The later steps work on station b, so
// their order matters.
TEST(BackupRoundTrip, EverythingComesBackAndSavesAgainTheSame) {
  StationRig a;
  fillByTraffic(a);
  const Snapshot saved(a.k);
  // These minimums keep the test from passing on empty lists, where any loader would look right.
  ASSERT_GE(saved.latestCount, 5);
  ASSERT_GE(saved.pCount, 6);
  ASSERT_GE(saved.allCount, 5);
  ASSERT_EQ(saved.hourColumn, 2);
  ASSERT_GE(saved.receivedCount, 2);
  ASSERT_GE(saved.mailCursor, 1);
  a.st.type("{Enter}");
  SaveBackupAs(a.k, "BACKUP.BK");
  const std::string first = a.file("BAKS/BACKUP.BK");

  // A fresh station loads it.
  StationRig b("2026-12-22 08:00:00");
  b.st.dir.write("BAKS/BACKUP.BK", first);
  b.st.type("B{Enter}");
  LoadBackup(b.k, "L");
  Snapshot expected = saved;
  // An own object comes back with '*' in place of '+', so that one column is changed in the
  // expected state.
  expected.positions.back() = positionRecord("HAMFEST", '*', "******/3900.00N/07630.00W/000/000object");
  expectSameLists(expected, Snapshot(b.k));
  // Whole-number division by 16: up to 15 stations give 0, and 16 would give 1.
  EXPECT_EQ(b.k.lists.latestTop, saved.latestCount / 16);
  EXPECT_EQ(b.k.core.screenName, "LSL");  // the LATEST list is shown
  EXPECT_EQ(b.k.datafiles.lastLoadedName, "");

  // Nothing of the slots' former stations stays with the loaded ones.
  StationRig c;
  // Slot 2 is given a raw header and an hour 0 count from another station. Neither is stored in
  // the file, so only a deliberate clearing by the load can remove them.
  c.k.lists.rawHeaders[2] = padTo("OLD>APRS,WIDE:", 80);
  c.k.lists.heard[0][2] = 7;
  c.st.dir.write("BAKS/BACKUP.BK", first);
  c.st.type("B{Enter}");
  LoadBackup(c.k, "L");
  EXPECT_EQ(c.k.lists.rawHeaders[2], std::string(80, ' '));
  EXPECT_EQ(c.k.lists.heard[0][2], 0);

  // Saved again, the file is the same byte for byte but for the object.
  b.st.type("{Enter}");
  SaveBackupAs(b.k, "BACKUP.BK");
  std::string again = first;
  // The search includes the stamp and the '+', so it finds the object's record and not some other
  // mention of the name. The type is 17 characters on: ten for the call, six for the stamp, one
  // blank.
  const size_t at = again.find("HAMFEST   211130 +");
  ASSERT_NE(at, std::string::npos);
  again[at + 17] = '*';
  EXPECT_EQ(b.file("BAKS/BACKUP.BK"), again);

  // Zeroed and loaded back, the same station holds it all again.
  ZeroLists(b.k);
  EXPECT_EQ(b.k.lists.latestCount, 0);
  b.st.type("B{Enter}");
  LoadBackup(b.k, "L");
  expectSameLists(expected, Snapshot(b.k));
}

// Builds the file without the writer, so an error made alike in writing and reading cannot hide.
// One hour column and two stations mean three heard numbers, 13, 4 and 9, before the message
// counts 2, 1 and mail cursor 5. Four empty lines, the mail line and 18 more make the 23 slots.
TEST(BackupLoad, AHandWrittenFileLoadsAsDocumented) {
  StationRig r;
  Kivo& k = r.k;
  const std::string text =
      " 2            2             1             1 \r\n"
      " 39.5 -77.25  32 \r\n"
      "W3ABC     211130 first beacon\r\n"
      "K3XYZ     211131 second beacon\r\n"
      "W3ABC     211130 !******/3900.00N/07700.00W-Home\r\n"
      "OBJ1      211131 +******/3901.00N/07701.00W/000/000object\r\n"
      "W3ABC     211130 first beacon\r\n"
      " 13  4  9 2,1,5\r\n"
      "\r\n\r\n\r\n\r\n3ABC>XYZ :mail five\r\n" +
      emptyLines(18) +
      "W3ABC    :out one{1\r\n"
      "K3XYZ    *ACK* out two{2\r\n"
      "W3ABC    :received{5\r\n";
  r.st.dir.write("BAKS/HAND.BK", text);
  r.st.type("hand{Enter}");
  LoadBackup(k, "L");
  const StationLists& l = k.lists;
  EXPECT_EQ(l.latestCount, 2);
  EXPECT_EQ(l.pCount, 2);
  EXPECT_EQ(l.allCount, 1);
  EXPECT_EQ(l.hourColumn, 1);
  EXPECT_EQ(l.latest[2], padTo("K3XYZ     211131 second beacon", 120));
  EXPECT_EQ(l.pList[1], padTo("W3ABC     211130 !******/3900.00N/07700.00W-Home", 80));
  // The file has '+' in this place; loading made it '*'.
  EXPECT_EQ(l.pList[2], padTo("OBJ1      211131 *******/3901.00N/07701.00W/000/000object", 80));
  EXPECT_EQ(l.all[1], padTo("W3ABC     211130 first beacon", 120));
  EXPECT_EQ(l.heard[1][0], 13);
  EXPECT_EQ(l.heard[1][1], 4);
  EXPECT_EQ(l.heard[1][2], 9);
  // Exact comparison works here because 39.5 and -77.25 have exact binary forms.
  EXPECT_EQ(k.map.centerLat, 39.5);
  EXPECT_EQ(k.map.centerLon, -77.25);
  EXPECT_EQ(k.map.range, 32);
  const Messages& m = k.messages;
  EXPECT_EQ(m.outgoingCount, 2);
  EXPECT_EQ(m.receivedCount, 1);
  EXPECT_EQ(m.mailCursor, 5);
  EXPECT_EQ(m.mailLog[5], padTo("3ABC>XYZ :mail five", 80));
  // An empty line in the file becomes a full-width blank record, not an empty string.
  EXPECT_EQ(m.mailLog[4], std::string(80, ' '));
  EXPECT_EQ(m.outgoing[2], "K3XYZ    *ACK* out two{2");
  EXPECT_EQ(m.received[1], "W3ABC    :received{5");
  EXPECT_EQ(k.core.lastErrorCode, 0);
}

// Which file each answer opens, by band, and what FILE-SAVE proposes next.
TEST(BackupLoad, NameRulesByBand) {
  // With hf 0, four digits become FREQnnnn.BK; with hf -1, five or six digits become HFnnnnn.BK.
  // Other lengths are taken as plain names, so "12345" opens 12345.BK when hf is 0. Only the FREQ
  // and HF names are remembered for the next save.
  struct Case {
    int hf;
    const char* answer;
    const char* file;  // under the station directory
    const char* remembered;
  } cases[] = {
      {0, "1450", "BAKS/FREQ1450.BK", "FREQ1450.BK"},
      {-1, "14103", "BAKS/HF14103.BK", "HF14103.BK"},
      {-1, "141030", "BAKS/HF141030.BK", "HF141030.BK"},
      {0, "12345", "BAKS/12345.BK", ""},
      {-1, "1410300", "BAKS/1410300.BK", ""},
      {0, "b", "BAKS/BACKUP.BK", ""},
      {0, "C:\\OLD\\X.BK", "OLD/X.BK", ""},
      {0, "freq99", "BAKS/FREQ99.BK", "FREQ99.BK"},
      {0, "EVENT.SAV", "BAKS/EVENT.SAV", ""},
  };
  for (const Case& c : cases) {
    StationRig r;
    Kivo& k = r.k;
    k.settings.hfBand = c.hf;
    // The marker record carries the path it was written under, so the test sees which file was
    // opened and not merely that one was. Single blanks between the counts are enough for the
    // loader.
    r.st.dir.write(c.file, " 1 0 0 0\r\n 39 77 64\r\nMARKER    211130 from " + std::string(c.file) + "\r\n0,0,0\r\n" +
                               emptyLines(mailLogLastIndex));
    r.st.type(std::string(c.answer) + "{Enter}");
    LoadBackup(k, "L");
    EXPECT_EQ(rtrim(k.lists.latest[1]), "MARKER    211130 from " + std::string(c.file)) << c.answer;
    EXPECT_EQ(k.datafiles.lastLoadedName, c.remembered) << c.answer;
    // Cases with an empty remembered name skip this part, as there is no loaded name to propose.
    if (*c.remembered) {
      // FILE-SAVE proposes the loaded name; NONE saves nothing.
      r.st.type("none{Enter}");
      SaveBackup(k);
      EXPECT_EQ(rtrim(r.st.row(23)), "");
      EXPECT_EQ(k.dev.screen.textAt(1, 1, 1), " ");
    }
  }
}

TEST(BackupSave, TheDialogueProposesNamesAndNoneCancels) {
  StationRig r;
  Kivo& k = r.k;
  k.lists.latestCount = 1;
  k.lists.latest[1] = latestRecord("W3ABC", "text");
  // No frequency file loaded: BKddhhmm.BK is proposed and taken on Enter.
  r.st.type("{Enter}");
  SaveBackup(k);
  // The station's clock stands at day 21, 12:00, which gives BK211200.
  EXPECT_TRUE(r.exists("BAKS/BK211200.BK"));
  EXPECT_EQ(rtrim(r.st.row(24)), "SAVING BACKUP=BK211200.BK");
  // The proposal is shown on the prompt row; NONE leaves nothing behind.
  r.st.type("none{Enter}");
  // Setting the name directly does the work of an earlier load, so the proposal is FREQ1450.BK and
  // NONE has to override it.
  k.datafiles.lastLoadedName = "FREQ1450.BK";
  SaveBackup(k);
  EXPECT_FALSE(r.exists("BAKS/FREQ1450.BK"));
  EXPECT_FALSE(r.exists("BAKS/NONE.BK"));
  EXPECT_EQ(rtrim(r.st.row(24)), "");
  // A typed name is upper-cased and gets ".BK" unless it has a "." from its third character on.
  r.st.type("field day{Enter}");
  SaveBackup(k);
  EXPECT_TRUE(r.exists("BAKS/FIELD DAY.BK"));
  // The dot is the second character here and does not count as an extension, so ".BK" is added; in
  // "trip.sav" it is the fifth and the name stays as typed.
  r.st.type("x.y{Enter}");
  SaveBackup(k);
  EXPECT_TRUE(r.exists("BAKS/X.Y.BK"));
  r.st.type("trip.sav{Enter}");
  SaveBackup(k);
  EXPECT_TRUE(r.exists("BAKS/TRIP.SAV"));
}

TEST(BackupSave, HintAndPromptWhileTheDialogueWaits) {
  StationRig r;
  Kivo& k = r.k;
  k.datafiles.lastLoadedName = "HF14103.BK";
  r.st.type("NONE{Enter}");
  SaveBackup(k);
  // The dialogue is over when SaveBackup returns, so the display's record of shown text is asked
  // instead of the current screen.
  EXPECT_TRUE(r.display->sawText(" Consider using the format FREQxxxx or HFxxxxx for saving stations on this freq"));
  EXPECT_TRUE(r.display->sawText(" Enter NONE or filename if other than (HF14103.BK)? NONE"));
  // The hint's box: its sides went with the row's text; its foot stays.
  EXPECT_EQ(k.dev.screen.point(320, 24 * 14), 11);
  EXPECT_FALSE(r.exists("BAKS/HF14103.BK"));
}

TEST(BackupLoad, EmptyAnswerAbortsAndMissingFileIsReported) {
  StationRig r;
  Kivo& k = r.k;
  k.lists.latestCount = 1;
  k.lists.latest[1] = latestRecord("W3ABC", "kept");
  // Two empty files are there just to be listed; neither is opened in this test.
  r.st.dir.write("BAKS/ONE.BK", "");
  r.st.dir.write("BAKS/TWO.BK", "");
  r.st.type("{Enter}");
  LoadBackup(k, "L");
  EXPECT_EQ(rtrim(r.st.row(1)), "KIVO HAS RESUMED PROCESSING...");
  EXPECT_EQ(rtrim(r.st.row(23)), "Enter next KIVO command...");
  EXPECT_EQ(rtrim(r.st.row(25)), "load aborted...");
  // Giving up must come before anything is cleared: the station entered above is still counted.
  EXPECT_EQ(k.lists.latestCount, 1);

  r.st.type("7777{Enter}");
  LoadBackup(k, "L");
  // Four digits became FREQ7777.BK, and that name, not the typed answer, is reported. With
  // "-NotFound" it fills exactly the 20 columns read.
  EXPECT_EQ(r.st.textAt(1, 60, 20), "FREQ7777.BK-NotFound");
  EXPECT_EQ(k.core.lastErrorCode, errFileNotFound);
  EXPECT_EQ(k.lists.latestCount, 1);
  EXPECT_EQ(rtrim(k.lists.latest[1]), rtrim(latestRecord("W3ABC", "kept")));
  // The names on offer were listed.
  bool listed = false;
  // Both names must stand in the same row, since the listing places several names side by side.
  for (int row = 1; row <= 25; ++row)
    if (r.st.row(row).find("ONE.BK") != std::string::npos && r.st.row(row).find("TWO.BK") != std::string::npos)
      listed = true;
  EXPECT_TRUE(listed);
}

// A backup of three stations, three positions, two ALL entries, one hour
// column and one message each way.
std::string threeStationFile(const std::string& prefix) {
  // The prefix keeps the file's calls apart from those the station already holds, so an append
  // adds entries instead of meeting known ones.
  std::string t = " 3  3  2  1 \r\n 40  80  16 \r\n";
  for (int i = 1; i <= 3; ++i)
    t += padTo(prefix + std::to_string(i), 10) + "211100 file beacon " + std::to_string(i) + "\r\n";
  for (int i = 1; i <= 3; ++i)
    t += padTo(prefix + std::to_string(i), 10) + "211100 +******/4000.00N/08000.00W/000/000\r\n";
  t += "ALLONE    211100 all one\r\nALLTWO    211100 all two\r\n";
  // One hour column of 1 + 3 numbers, then one outgoing message, one received message and mail
  // cursor 2, which matches the single mail line in slot 2.
  t += " 11  5  6  7 1,1,2\r\n";
  for (int i = 1; i <= 23; ++i) t += i == 2 ? "FILE>MAIL:file mail\r\n" : "\r\n";
  t += "W3ABC    :file out{1\r\nW3ABC    :file in{2\r\n";
  return t;
}

TEST(BackupAppend, EntriesGoAfterWhatTheStationHolds) {
  StationRig r;
  fillByTraffic(r);
  Kivo& k = r.k;
  const Snapshot before(k);
  r.st.dir.write("BAKS/OTHER.BK", threeStationFile("FIL"));
  r.st.type("other{Enter}");
  // "A" appends where "L" replaces. What is appended is limited to the stations and positions; the
  // checks below tell which parts stay and which are taken over.
  LoadBackup(k, "A");
  const StationLists& l = k.lists;
  ASSERT_EQ(l.latestCount, before.latestCount + 3);
  ASSERT_EQ(l.pCount, before.pCount + 3);
  // The old entries must keep their slots, because the heard counts belong to a station by its
  // index.
  for (int i = 0; i < before.latestCount; ++i) EXPECT_EQ(l.latest[i + 1], before.latest[i]);
  for (int i = 0; i < before.pCount; ++i) EXPECT_EQ(l.pList[i + 1], before.positions[i]);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(rtrim(l.latest[before.latestCount + i]),
              "FIL" + std::to_string(i) + "      211100 file beacon " + std::to_string(i));
    EXPECT_EQ(mid(l.pList[before.pCount + i], 1, 18), "FIL" + std::to_string(i) + "      211100 *");
    // The file's own counts 5, 6 and 7 are not carried over: its hour columns do not line up with
    // the station's. Hour 0 is checked as well.
    for (int h = 0; h <= heardLastHour; ++h) EXPECT_EQ(l.heard[h][before.latestCount + i], 0);
  }
  // ALL list, hour column and heard counts stay; the view and the messages come from the file.
  EXPECT_EQ(l.allCount, before.allCount);
  for (int i = 0; i < before.allCount; ++i) EXPECT_EQ(l.all[i + 1], before.all[i]);
  EXPECT_EQ(l.hourColumn, before.hourColumn);
  std::vector<int> heard;
  for (int h = 1; h <= l.hourColumn; ++h)
    for (int i = 0; i <= before.latestCount; ++i) heard.push_back(l.heard[h][i]);
  EXPECT_EQ(heard, before.heard);
  EXPECT_EQ(k.map.range, 16);
  EXPECT_EQ(k.messages.outgoingCount, 1);
  EXPECT_EQ(k.messages.outgoing[1], "W3ABC    :file out{1");
  EXPECT_EQ(k.messages.received[1], "W3ABC    :file in{2");
  EXPECT_EQ(rtrim(k.messages.mailLog[2]), "FILE>MAIL:file mail");
  EXPECT_EQ(k.messages.mailCursor, 2);
}

// Room is left for 4 of 10 stations and 2 of 10 positions. The other 6 and 8 records still have to
// be read and thrown away, or the leftover stations would be taken for positions and the messages
// would come out wrong.
TEST(BackupAppend, PastCapacityTheRestIsDroppedNotTakenForTheNextSection) {
  StationRig r;
  Kivo& k = r.k;
  StationLists& l = k.lists;
  l.latestCount = 55, l.pCount = 77;
  for (int i = 1; i <= 55; ++i) l.latest[i] = latestRecord("OLD" + std::to_string(i), "old");
  for (int i = 1; i <= 77; ++i) l.pList[i] = positionRecord("OLD" + std::to_string(i), '!', "old");
  // Ten more of each in the file.
  std::string t = " 10  10  1  0 \r\n 40  80  16 \r\n";
  for (int i = 1; i <= 10; ++i) t += padTo("NEWL" + std::to_string(i), 10) + "211100 new\r\n";
  for (int i = 1; i <= 10; ++i) t += padTo("NEWP" + std::to_string(i), 10) + "211100 !new\r\n";
  t += "ALLONE    211100 all\r\n0,1,0\r\n";
  for (int i = 1; i <= 23; ++i) t += "\r\n";
  t += "W3ABC    :in{1\r\n";
  r.st.dir.write("BAKS/MORE.BK", t);
  r.st.type("more{Enter}");
  LoadBackup(k, "A");
  EXPECT_EQ(l.latestCount, 59);
  EXPECT_EQ(l.pCount, 79);
  EXPECT_EQ(rtrim(l.latest[59]), "NEWL4     211100 new");
  EXPECT_EQ(rtrim(l.pList[79]), "NEWP2     211100 !new");
  // The slot after the last allowed entry must stay blank, showing that nothing was written one
  // too far.
  EXPECT_EQ(l.latest[60], std::string(120, ' '));
  EXPECT_EQ(l.pList[80], std::string(80, ' '));
  EXPECT_EQ(k.messages.receivedCount, 1);
  // This message is the last line of the file, so finding it whole proves the reader kept its
  // place through the dropped records.
  EXPECT_EQ(k.messages.received[1], "W3ABC    :in{1");
  expectSoundLists(k);
}

TEST(BackupAppend, OntoEmptyListsItIsALoad) {
  StationRig r;
  Kivo& k = r.k;
  r.st.dir.write("BAKS/OTHER.BK", threeStationFile("FIL"));
  r.st.type("other{Enter}");
  // An append normally leaves the ALL list and the hour columns alone. With nothing to append to,
  // they are taken from the file as on a plain load.
  LoadBackup(k, "A");
  const StationLists& l = k.lists;
  EXPECT_EQ(l.latestCount, 3);
  EXPECT_EQ(l.allCount, 2);
  EXPECT_EQ(l.hourColumn, 1);
  // The ALL entries and heard counts the counts speak of are read with them.
  EXPECT_EQ(rtrim(l.all[2]), "ALLTWO    211100 all two");
  EXPECT_EQ(l.heard[1][0], 11);
  // The hour's numbers are 11, 5, 6 and 7 for rows 0 to 3, so the third station has 7.
  EXPECT_EQ(l.heard[1][3], 7);
  EXPECT_EQ(k.messages.received[1], "W3ABC    :file in{2");
}

TEST(BackupDamage, CountsLargerThanTheListsAndLongLines) {
  StationRig r;
  Kivo& k = r.k;
  // All four counts exceed the lists, yet the file really holds that many entries. The loader must
  // limit what it stores but step through the file by the file's own counts.
  std::string t = " 100  100  100  30 \r\n 40  80  16 \r\n";
  for (int i = 1; i <= 100; ++i) t += padTo("L" + std::to_string(i), 10) + "211130 " + std::string(300, 'x') + "\r\n";
  for (int i = 1; i <= 100; ++i) t += padTo("P" + std::to_string(i), 10) + "211130 " + std::string(300, 'y') + "\r\n";
  for (int i = 1; i <= 100; ++i) t += "A" + std::to_string(i) + std::string(300, 'z') + "\r\n";
  // An hour column has 101 numbers here, from the file's 100 stations and not the 59 kept. Reading
  // 60 per column would shift everything after the first hour.
  for (int h = 1; h <= 30; ++h)
    for (int i = 0; i <= 100; ++i) t += " 123456789 ";
  t += "50,50,99\r\n";
  for (int i = 1; i <= 23; ++i) t += "M" + std::to_string(i) + std::string(200, 'm') + "\r\n";
  for (int i = 1; i <= 50; ++i) t += "OUT" + std::to_string(i) + std::string(200, 'o') + "\r\n";
  for (int i = 1; i <= 50; ++i) t += "IN" + std::to_string(i) + std::string(200, 'i') + "\r\n";
  r.st.dir.write("BAKS/HUGE.BK", t);
  r.st.type("huge{Enter}");
  LoadBackup(k, "L");
  expectSoundLists(k);
  const StationLists& l = k.lists;
  EXPECT_EQ(l.latestCount, 59);
  EXPECT_EQ(l.pCount, 79);
  EXPECT_EQ(l.allCount, 46);
  EXPECT_EQ(l.hourColumn, 24);
  EXPECT_EQ(left(l.latest[59], 3), "L59");
  EXPECT_EQ(left(l.pList[1], 2), "P1");  // not L60
  EXPECT_EQ(left(l.pList[79], 3), "P79");
  EXPECT_EQ(left(l.all[1], 2), "A1");
  // The last hour and last station that fit, with 123456789 cut down to the limit for a count.
  EXPECT_EQ(l.heard[24][59], heardCountLimit);
  const Messages& m = k.messages;
  EXPECT_EQ(m.outgoingCount, outgoingLastIndex);
  // Outgoing messages are taken first up to their own limit; received ones get the lines that
  // remain in the window.
  EXPECT_EQ(m.receivedCount, messageWindowLines - outgoingLastIndex);
  EXPECT_EQ(m.mailCursor, mailLogLastIndex);
  EXPECT_EQ(left(m.mailLog[1], 2), "M1");
  EXPECT_EQ(left(m.outgoing[1], 4), "OUT1");
  EXPECT_EQ(left(m.received[1], 3), "IN1");  // not OUT11
  EXPECT_EQ(k.core.lastErrorCode, 0);
}

// Words, negative and fractional counts, overflowing numbers and missing lines. The test does not
// fix which values come out, only that counts stay in range, records keep their width and the view
// stays usable.
TEST(BackupDamage, GarbageNumbers) {
  struct Case {
    const char* text;
  } cases[] = {
      {"abc xyz 1e30 -5\r\nnan inf 0\r\n"},
      {" -3 -4 -5 -6 \r\n 1e400 -1e400 -7 \r\n0,0,0\r\n"},
      {" 1,,2,3\r\n 91 10 10\r\nW3ABC\r\nP\r\nAL\r\n 5, 6 7 8\r\n"},
      {"\r\n\r\n\r\n"},
      {"\x1a 5 5 5 5\r\n"},
      {" 2.9 1.5 0.5 99999999999999999999 \r\n 1 2 3\r\n"},
  };
  for (const Case& c : cases) {
    StationRig r;
    Kivo& k = r.k;
    k.map.centerLat = 10, k.map.centerLon = 20, k.map.range = 128;
    r.st.dir.write("BAKS/BAD.BK", c.text);
    r.st.type("bad{Enter}");
    LoadBackup(k, "L");
    expectSoundLists(k);
    // Either the old latitude of 10 is still there or the new one lies within 90 degrees; a value
    // such as 91 must not get through.
    EXPECT_TRUE(k.map.centerLat == 10 || std::fabs(k.map.centerLat) <= 90) << c.text;
  }
  // A view the map could not project is ignored; a sound one replaces the current.
  StationRig r;
  Kivo& k = r.k;
  k.map.centerLat = 10, k.map.centerLon = 20, k.map.range = 128;
  // Latitude 95 lies beyond the pole and a range of 0 is not positive, so the earlier 10 and 128
  // must remain.
  r.st.dir.write("BAKS/VIEW.BK", " 0 0 0 0\r\n 95 10 0\r\n0,0,0\r\n");
  r.st.type("view{Enter}");
  LoadBackup(k, "L");
  EXPECT_EQ(k.map.centerLat, 10);
  EXPECT_EQ(k.map.range, 128);
}

// Every cut of a sound file, at a line end and in the middle of a line:
// a file cut before its last line loads nothing (its counts promise more
// than it holds), says so and is kept; a last line cut short is still a line.
TEST(BackupDamage, TruncatedAnywhere) {
  StationRig a;
  fillByTraffic(a);
  a.st.type("{Enter}");
  SaveBackupAs(a.k, "BACKUP.BK");
  const std::string full = a.file("BAKS/BACKUP.BK");
  const std::vector<std::string> lines = crlfLines(full);
  const int latestLines = a.k.lists.latestCount;
  // Offset at which the last line begins: the file size less that line's length and its two
  // line-end characters. Cuts up to here lose the whole last line, later ones only shorten it.
  const size_t lastStart = full.size() - lines.back().size() - 2;

  std::vector<size_t> cuts;
  // Steps from line start to line start and adds a cut five bytes before each, where at - 5 stays
  // positive. The break is needed because find gives npos at the end, and npos + 2 wraps round to
  // 1, which would start the walk again.
  for (size_t at = 0; at <= full.size(); at = full.find("\r\n", at) + 2) {
    cuts.push_back(at);
    if (at > 5) cuts.push_back(at - 5);
    if (full.find("\r\n", at) == std::string::npos) break;
  }
  for (size_t cut : cuts) {
    StationRig b;
    Kivo& k = b.k;
    std::vector<std::string> told;
    b.st.dev.report = [&](const std::string& t) { told.push_back(t); };
    // Something to lose: slot 3 must survive a refused load, which shows the file is checked
    // before the lists are touched.
    k.lists.latestCount = 3;
    k.lists.latest[3] = latestRecord("PREVIOUS", "contents");
    b.st.dir.write("BAKS/CUT.BK", full.substr(0, cut));
    b.st.type("cut{Enter}");
    LoadBackup(k, "L");
    expectSoundLists(k);
    // A cut exactly at lastStart belongs here too, since the last line is then missing altogether.
    if (cut <= lastStart) {
      EXPECT_EQ(k.lists.latestCount, 3) << cut;
      EXPECT_EQ(rtrim(k.lists.latest[3]), rtrim(latestRecord("PREVIOUS", "contents"))) << cut;
      ASSERT_EQ(told.size(), 1u) << cut;
      // rfind with position 0 can match only at the start, so this tests the beginning of the
      // report and leaves the reason after it open.
      EXPECT_EQ(told[0].rfind("CUT.BK not loaded: ", 0), 0u) << told[0];
      EXPECT_EQ(b.file("BAKS/CUT.BK"), full.substr(0, cut));
      // The damaged file stays under its own name, and a copy with the same bytes is put beside
      // it.
      EXPECT_EQ(b.file("BAKS/CUT.BK.DAMAGED"), full.substr(0, cut));
    } else {
      EXPECT_EQ(k.lists.latestCount, latestLines) << cut;
      EXPECT_TRUE(told.empty()) << cut;
    }
  }
  // Guards the loop that built the cuts: had it ended early, the checks above would pass on very
  // few cases.
  EXPECT_GT(cuts.size(), size_t(latestLines) * 2);
}

TEST(BackupSave, MissingBaksFolderIsReportedAndNothingWritten) {
  StationRig r;
  Kivo& k = r.k;
  std::filesystem::remove_all(r.st.dir.path() / "BAKS");
  r.st.type("{Enter}");
  SaveBackupAs(k, "FREQ1450.BK");
  EXPECT_EQ(k.core.lastErrorCode, errPathNotFound);
  // The message starts in column 60 and the row ends at column 80, so 21 characters of it can be
  // seen.
  EXPECT_EQ(r.st.textAt(1, 60, 21), "ERROR! Check your KIV");
  // The folder is not created again by the save; the user is told instead.
  EXPECT_FALSE(r.exists("BAKS"));
  EXPECT_TRUE(k.dev.files->list("LOGS\\2026-12\\*.*").empty());
}

TEST(BackupSave, DiskFullLeavesTheOldFile) {
  StationRig r;
  fillByTraffic(r);
  Kivo& k = r.k;
  r.st.dir.write("BAKS/FREQ1450.BK", "the old file\r\n");
  // Files may grow to 600 bytes only while the save runs: the write fails.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // Going over the size limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
  // the write fail with an error code the save can handle.
  auto* previous = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  small.rlim_cur = 600;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  r.st.type("{Enter}");
  SaveBackupAs(k, "FREQ1450.BK");
  // Put back before the first check, so that later files in this process, including any test
  // output, are not cut at 600 bytes.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_EQ(k.core.lastErrorCode, errDiskFull);
  EXPECT_EQ(r.st.textAt(1, 60, 20), "FREQ1450.BK-DiskFull");
  EXPECT_EQ(r.file("BAKS/FREQ1450.BK"), "the old file\r\n");
  // An exact list of one name also shows that no half-written or temporary file stays behind in
  // the folder.
  EXPECT_EQ(k.dev.files->list("BAKS\\*.*"), std::vector<std::string>{"FREQ1450.BK"});
  // A failed save writes no logs and keeps the track memory.
  EXPECT_TRUE(k.dev.files->list("LOGS\\2026-12\\*.*").empty());
}

TEST(BackupZero, ListsEmptyOwnEntriesAndMessagesStay) {
  StationRig r;
  fillByTraffic(r);
  Kivo& k = r.k;
  StationLists& l = k.lists;
  // The mark, the tracked station and the alarm station refer to list slots. Once the lists are
  // empty they would point at whatever station is heard there next, so zeroing must reset them,
  // the two indexes to -1.
  l.markFlags[2] = -1;
  l.trackedIndex = 2;
  k.core.alarmStation = 3;
  // Copies of slot 0, the station's own position and beacon, which zeroing must leave as they are.
  const std::string own = l.pList[0], beacon = l.latest[0];
  const int received = k.messages.receivedCount;
  const int history = l.historyCount;
  ZeroLists(k);
  EXPECT_EQ(l.latestCount, 0);
  EXPECT_EQ(l.pCount, 0);
  EXPECT_EQ(l.allCount, 0);
  EXPECT_EQ(l.hourColumn, 0);
  EXPECT_EQ(l.latest[1], std::string(120, ' '));
  EXPECT_EQ(l.pList[2], std::string(80, ' '));
  EXPECT_EQ(l.heard[1][1], 0);
  EXPECT_EQ(l.heard[2][2], 0);
  EXPECT_EQ(l.markFlags[2], 0);
  EXPECT_EQ(l.trackedIndex, -1);
  EXPECT_EQ(k.core.alarmStation, -1);
  EXPECT_EQ(l.pList[0], own);
  EXPECT_EQ(l.latest[0], beacon);
  EXPECT_EQ(k.messages.receivedCount, received);
  EXPECT_EQ(l.historyCount, history);
}

TEST(BackupQuit, StopSavesBackupBkWithoutLogs) {
  StationRig r;
  fillByTraffic(r);
  Kivo& k = r.k;
  // Set to a known number so the check below can show that quitting neither wrote out nor cleared
  // the history.
  k.lists.historyCount = 3;
  r.st.type("{Enter}");
  stopStation(k);
  EXPECT_TRUE(r.exists("BAKS/BACKUP.BK"));
  EXPECT_TRUE(k.dev.files->list("LOGS\\2026-12\\*.*").empty());
  EXPECT_TRUE(k.dev.files->list("HSTS\\2026-12\\*.*").empty());
  EXPECT_EQ(k.lists.historyCount, 3);
  // The fixed parts are two heading lines, the one line of heard counts and the 23 mail slots; the
  // rest follows the station's counts.
  EXPECT_EQ(crlfLines(r.file("BAKS/BACKUP.BK")).size(),
            size_t(2 + k.lists.latestCount + k.lists.pCount + k.lists.allCount + 1 + 23 + k.messages.outgoingCount +
                   k.messages.receivedCount));
}

// A long RESTORE.TNC (1000 commands at their pace take 20 s): the lists
// are on disk before the first of them goes out, and a second stop signal
// cuts the rest short, the TNC's own line feeds still put back.
TEST(BackupQuit, TheListsAreSavedBeforeTheTncIsRestoredAndASecondSignalCutsItShort) {
  std::string restore = "Commands that put the TNC back\r\n";
  for (int i = 0; i < 1000; ++i) restore += "BTEXT restored " + std::to_string(i) + "\r\n";
  // Without a signal all commands must go out; with two raised before the stop, the rest is cut
  // short.
  for (int signals : {0, 2}) {
    SCOPED_TRACE(signals);
    StationRig r;
    fillByTraffic(r);
    r.st.dir.write("RESTORE.TNC", restore);
    bool savedFirst = false, sawRestore = false;
    // Runs while the station is sending, so it can look at the disk at the moment the first
    // restore command leaves. Checking after stopStation returns could not tell which came first.
    r.st.com1->farEnd = [&](FakeSerialPort&, std::string_view bytes) {
      if (!sawRestore && bytes.find("BTEXT restored") != std::string_view::npos) {
        sawRestore = true;
        savedFirst = r.exists("BAKS/BACKUP.BK");
      }
    };
    // The signal belongs to the process, not to one station, so it is cleared before and after, or
    // one round would affect the next.
    clearStopSignal();
    for (int i = 0; i < signals; ++i) raiseStopSignal();
    const double start = now(r.k);
    stopStation(r.k);
    clearStopSignal();
    const std::string& sent = r.st.com1->written;
    EXPECT_TRUE(r.exists("BAKS/BACKUP.BK"));
    EXPECT_NE(sent.find("AUTOLF ON"), std::string::npos);
    if (signals == 0) {
      EXPECT_TRUE(savedFirst);
      EXPECT_NE(sent.find("BTEXT restored 999\r"), std::string::npos);
    } else {
      // The last command never went out, and stopping took under two seconds on the station's
      // clock instead of about twenty.
      EXPECT_EQ(sent.find("BTEXT restored 999\r"), std::string::npos);
      EXPECT_LT(now(r.k) - start, 2);
    }
  }
}

TEST(BackupQuit, AClosedWindowSavesWithoutWaitingForAnAnswer) {
  StationRig r;
  fillByTraffic(r);
  Kivo& k = r.k;
  // With the window closed no key can arrive, and none is queued here, so a save that waited for
  // an answer would run past the time limit below.
  r.display->closed = true;
  const double start = now(k);
  stopStation(k);
  EXPECT_LT(now(k) - start, 5);  // the TNC restore's own waits, not the dialogue's
  ASSERT_TRUE(r.exists("BAKS/BACKUP.BK"));
  // The first line begins with the station count in numberText form, which shows the saved file
  // has the real lists and not empty ones.
  const std::string count = numberText(k.lists.latestCount);
  EXPECT_EQ(crlfLines(r.file("BAKS/BACKUP.BK"))[0].substr(0, count.size()), count);
}

// With today's list sizes a backup of 5000 stations loads again whole; a
// station with the old sizes takes what fits and says so; a backup of the
// old sizes loads the same either way.
TEST(LongBackup, FiveThousandStationsComeBackWhole) {
  auto modern = [](StationRig& r) {
    r.k.settings.modernFormats = true;
    // One more than the stations wanted, because slot 0 is not used for heard stations.
    r.k.settings.listCapacity = 5001;
  };
  StationRig a;
  modern(a);
  for (int i = 1; i <= 5000; ++i) {
    const std::string c = "KD" + std::to_string(10000 + i);
    // The two remainders repeat together only after 9000 steps, so all 5000 stations get different
    // coordinates.
    a.hear(c + ">APRS:!" + std::to_string(3000 + i % 1000) + ".00N/0" + std::to_string(9000 + i % 900) + ".00W-n" +
           std::to_string(i));
    // True at 2000 and 4000, which gives the two hour columns asserted below with different
    // stations heard in each.
    if (i % 2000 == 0) {
      a.advanceMinutes(61);
      HourTick(a.k);
    }
  }
  const Snapshot saved(a.k);
  ASSERT_EQ(saved.latestCount, 5000);
  ASSERT_EQ(saved.pCount, 5000);
  ASSERT_EQ(saved.hourColumn, 2);
  a.st.type("{Enter}");
  SaveBackupAs(a.k, "BACKUP.BK");
  const std::string file = a.file("BAKS/BACKUP.BK");

  StationRig b("2026-12-22 08:00:00");
  modern(b);
  b.st.dir.write("BAKS/BACKUP.BK", file);
  b.st.type("B{Enter}");
  LoadBackup(b.k, "L");
  expectSameLists(saved, Snapshot(b.k));
  // KD14321 was made from i = 4321, so finding it there shows that lookup by call works on loaded
  // entries deep in the list, not only that the records are present.
  EXPECT_EQ(LookupPosition(b.k, "KD14321  "), 4321);
  EXPECT_EQ(rtrim(b.st.row(24)), "");

  // Same file, but this station keeps the default sizes: it takes the first 59 stations and 79
  // positions.
  StationRig c("2026-12-22 08:00:00");
  c.st.dir.write("BAKS/BACKUP.BK", file);
  c.st.type("B{Enter}");
  LoadBackup(c.k, "L");
  EXPECT_EQ(c.k.lists.latestCount, latestCapacity - 1);
  EXPECT_EQ(c.k.lists.pCount, pListCapacity - 1);
  // Slot 59 against element 58, as the snapshot counts from 0.
  EXPECT_EQ(c.k.lists.latest[59], saved.latest[58]);
  EXPECT_EQ(c.k.lists.pList[79], saved.positions[78]);
  // 5000 stations less the 59 that fit leave 4941.
  EXPECT_EQ(rtrim(c.st.row(24)), "BACKUP.BK loaded: 4941 stations did not fit the lists");

  StationRig old;
  fillByTraffic(old);
  const Snapshot oldSaved(old.k);
  old.st.type("{Enter}");
  SaveBackupAs(old.k, "BACKUP.BK");
  StationRig d("2026-12-22 08:00:00");
  // Larger lists must not change how an old file is read: its records, counts and own object come
  // back as on a station with the old sizes.
  modern(d);
  d.st.dir.write("BAKS/BACKUP.BK", old.file("BAKS/BACKUP.BK"));
  d.st.type("B{Enter}");
  LoadBackup(d.k, "L");
  Snapshot expected = oldSaved;
  expected.positions.back() = positionRecord("HAMFEST", '*', "******/3900.00N/07630.00W/000/000object");
  expectSameLists(expected, Snapshot(d.k));
}

}  // namespace
}  // namespace kivo::test
