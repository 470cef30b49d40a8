// Beacon logs and track histories: written when their lists fill and on a
// named save, with logging on or off, and the choice of a file to replay.
#include <filesystem>

#include "datafiles_fixture.h"
#include "map/map_list.h"

namespace kivo::test {
namespace {

// A position 41-42 N that differs from the one before by whole minutes.
std::string movingReport(const std::string& call, int step) {
  // The step counts latitude minutes and carries into longitude minutes after 60: step 1 gives
  // 4101.00N/07200.00W, step 1000 gives 4140.00N/07216.00W. Positions repeat only after 3600
  // steps.
  return call + ">APRS:!41" + twoDigits(step % 60) + ".00N/072" + twoDigits((step / 60) % 60) + ".00W>moving";
}

// Both ends count. The list entries may carry padding that the files do not have, so they are
// trimmed before the two are compared.
std::vector<std::string> trimmed(const std::array<std::string, historyLastIndex + 1>& list, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(rtrim(list[i]));
  return out;
}

std::vector<std::string> trimmedAll(const Kivo& k, int from, int to) {
  std::vector<std::string> out;
  for (int i = from; i <= to; ++i) out.push_back(rtrim(k.lists.all[i]));
  return out;
}

// Fills the track memory to 198 with one moving station and a fixed one.
void fillTrackMemory(StationRig& r) {
  // The fixed station is heard first and so takes position 1, the moving one position 2; the
  // checks on the restarted memory rely on that order.
  r.hear("W3FIX>APRS:!3900.00N/07700.00W-fixed");
  // The loop goes by the count and not by a number of reports, so it ends only as long as the
  // reports heard here add to the history.
  for (int i = 1; r.k.lists.historyCount < historyWriteCount; ++i) r.hear(movingReport("N3MOB", i));
  // A failed ASSERT leaves only this helper, not the test that called it, and needs the helper to
  // return void.
  ASSERT_EQ(r.k.lists.historyCount, historyWriteCount);
}

TEST(TrackHistory, WrittenWhenTheMemoryFillsAndRestartedFromThePositions) {
  StationRig r;
  Kivo& k = r.k;
  fillTrackMemory(r);
  // Copied before the next report, because that report has the memory written out and restarted.
  const std::vector<std::string> memory = trimmed(k.lists.history, 1, historyWriteCount);
  const int beeps = r.st.speaker->beeps;
  // Step 1000 lies well away from the places used while filling, so this is sure to be a new
  // position.
  r.hear(movingReport("N3MOB", 1000));
  ASSERT_TRUE(r.exists("HSTS/2026-12/TK211200.HST"));
  // The file holds the 198 entries from before; the report that set off the write is not among
  // them.
  EXPECT_EQ(crlfLines(r.file("HSTS/2026-12/TK211200.HST")), memory);
  EXPECT_EQ(r.st.speaker->beeps, beeps + 1);
  // The memory now starts with the two stations where they are, then the new report.
  EXPECT_EQ(k.lists.pCount, 2);
  // Two positions carried over and one new report make three.
  EXPECT_EQ(k.lists.historyCount, 3);
  EXPECT_EQ(k.lists.history[1], k.lists.pList[1]);
  // Entries 2 and 3 are both equal to the mover's position, which shows that the position list
  // already held the new report when the memory was restarted from it.
  EXPECT_EQ(k.lists.history[2], k.lists.pList[2]);
  EXPECT_EQ(k.lists.history[3], k.lists.pList[2]);
  EXPECT_EQ(k.core.currentFileName, "TK211200.HST");
}

TEST(TrackHistory, WithLoggingOffNoFileButTheMemoryStillRestarts) {
  StationRig r;
  Kivo& k = r.k;
  k.settings.logEnabled = false;
  fillTrackMemory(r);
  const int beeps = r.st.speaker->beeps;
  r.hear(movingReport("N3MOB", 1000));
  EXPECT_TRUE(k.dev.files->list("HSTS\\2026-12\\*.*").empty());
  EXPECT_EQ(k.lists.historyCount, 3);
  // The beep goes with the restart of the memory and not with a written file.
  EXPECT_EQ(r.st.speaker->beeps, beeps + 1);
}

TEST(TrackHistory, MissingFolderKeepsTheMemory) {
  StationRig r;
  Kivo& k = r.k;
  fillTrackMemory(r);
  std::filesystem::remove_all(r.st.dir.path() / "HSTS");
  const std::string first = k.lists.history[1];
  r.hear(movingReport("N3MOB", 1000));
  EXPECT_EQ(k.core.lastErrorCode, errPathNotFound);
  EXPECT_EQ(r.st.textAt(1, 60, 6), "ERROR!");
  EXPECT_EQ(k.lists.history[1], first);
  // Nothing was saved, so nothing is dropped: the new report simply goes on top, 198 + 1 = 199.
  EXPECT_EQ(k.lists.historyCount, historyWriteCount + 1);
  r.hear(movingReport("N3MOB", 1001));
  // With the folder still missing, further reports must not push the count past the end of the
  // array.
  EXPECT_LE(k.lists.historyCount, historyLastIndex);
}

TEST(BeaconLog, WrittenWhenTheFortySeventhEntryArrives) {
  StationRig r;
  Kivo& k = r.k;
  for (int i = 1; i <= 46; ++i) r.hear("W3ABC>APRS:Beacon number " + std::to_string(i));
  ASSERT_EQ(k.lists.allCount, 46);
  // Read before beacon 47 arrives, since that one moves the entries down. Slot 47 is included
  // because the log writes it too.
  const std::vector<std::string> logged = trimmedAll(k, 1, 47);
  const int beeps = r.st.speaker->beeps;
  r.hear("W3ABC>APRS:Beacon number 47");
  ASSERT_TRUE(r.exists("LOGS/2026-12/BL211200.LOG"));
  const std::vector<std::string> lines = crlfLines(r.file("LOGS/2026-12/BL211200.LOG"));
  EXPECT_EQ(lines, logged);  // entries 1-47, the last the slot about to be reused
  EXPECT_EQ(lines[0], "W3ABC     211200 Beacon number 1");
  // Beacon 47 set off the write but entered the list only afterwards, so 46 is the last one
  // remembered as logged.
  EXPECT_EQ(rtrim(k.datafiles.lastLoggedEntry), "W3ABC     211200 Beacon number 46");
  EXPECT_EQ(r.st.speaker->beeps, beeps + 1);
  // The count stays at 46: the oldest entry drops out, the others move down one and the new beacon
  // takes slot 46.
  EXPECT_EQ(rtrim(k.lists.all[46]), "W3ABC     211200 Beacon number 47");

  // The next log comes when the entry logged last is about to drop, so
  // the two logs overlap by that one entry.
  r.advanceMinutes(1);
  int beacon = 48;
  // The limit of 200 only ends the loop if no second log ever comes.
  while (!r.exists("LOGS/2026-12/BL211201.LOG") && beacon < 200)
    r.hear("W3ABC>APRS:Beacon number " + std::to_string(beacon++));
  // The counter is one past the last beacon heard. After beacon 91 the list holds 46 to 91, so
  // beacon 92 would drop number 46, the last one logged, and the log is written first.
  EXPECT_EQ(beacon - 1, 92);
  const std::vector<std::string> second = crlfLines(r.file("LOGS/2026-12/BL211201.LOG"));
  ASSERT_EQ(second.size(), 47u);
  EXPECT_EQ(second[0], "W3ABC     211200 Beacon number 46");
  // Index 45 is slot 46, the newest beacon before the write. Entries keep the minute they were
  // heard in, so one log can show two different times.
  EXPECT_EQ(second[45], "W3ABC     211201 Beacon number 91");
}

TEST(BeaconLog, ASecondLogInTheSameMinuteIsAddedToTheFirst) {
  StationRig r;
  Kivo& k = r.k;
  int beacon = 1;
  while (beacon <= 92) r.hear("W3ABC>APRS:Beacon number " + std::to_string(beacon++));
  const std::vector<std::string> lines = crlfLines(r.file("LOGS/2026-12/BL211200.LOG"));
  ASSERT_EQ(lines.size(), 94u);  // both logs of the minute, 47 lines each
  EXPECT_EQ(lines[0], "W3ABC     211200 Beacon number 1");
  // The second log starts here and repeats beacon 46, which is also at index 45 as the last beacon
  // of the first log.
  EXPECT_EQ(lines[47], "W3ABC     211200 Beacon number 46");
  EXPECT_EQ(rtrim(k.datafiles.lastLoggedEntry), "W3ABC     211200 Beacon number 91");
}

TEST(BeaconLog, WithLoggingOffNothingIsWrittenOrRemembered) {
  StationRig r;
  Kivo& k = r.k;
  k.settings.logEnabled = false;
  for (int i = 1; i <= 47; ++i) r.hear("W3ABC>APRS:Beacon number " + std::to_string(i));
  EXPECT_TRUE(k.dev.files->list("LOGS\\2026-12\\*.*").empty());
  // Only a log that was really written may set this, because the time of the next log is reckoned
  // from it.
  EXPECT_EQ(k.datafiles.lastLoggedEntry, "");
  EXPECT_EQ(k.lists.allCount, 46);
}

TEST(BeaconLog, MissingFolderIsReportedAndNothingCountsAsLogged) {
  StationRig r;
  Kivo& k = r.k;
  std::filesystem::remove_all(r.st.dir.path() / "LOGS");
  for (int i = 1; i <= 47; ++i) r.hear("W3ABC>APRS:Beacon number " + std::to_string(i));
  EXPECT_EQ(k.core.lastErrorCode, errPathNotFound);
  // The failed write leaves the mark empty, yet the list goes on rolling at 46 entries as it does
  // after a good one.
  EXPECT_EQ(k.datafiles.lastLoggedEntry, "");
  EXPECT_EQ(k.lists.allCount, 46);
}

TEST(NamedSave, WritesTheMatchingLogAndHistoryEvenWithLoggingOff) {
  StationRig r;
  Kivo& k = r.k;
  k.settings.logEnabled = false;
  r.hear("W3FIX>APRS:!3900.00N/07700.00W-fixed");
  r.hear(movingReport("N3MOB", 1));
  r.hear(movingReport("N3MOB", 2));
  // Both lists are copied before the save, which restarts the track memory.
  const std::vector<std::string> memory = trimmed(k.lists.history, 1, k.lists.historyCount);
  const std::vector<std::string> all = trimmedAll(k, 1, k.lists.allCount);
  ASSERT_EQ(memory.size(), 3u);
  r.st.type("{Enter}");
  SaveBackupAs(k, "FREQ1450.BK");
  EXPECT_TRUE(r.exists("BAKS/FREQ1450.BK"));
  EXPECT_EQ(crlfLines(r.file("HSTS/2026-12/TK211200.HST")), memory);
  EXPECT_EQ(crlfLines(r.file("LOGS/2026-12/BL211200.LOG")), all);
  EXPECT_EQ(rtrim(r.st.row(24)), "SAVING BACKUP=FREQ1450.BK | TRACK-HISTORY=TK211200.HST | BEACON-LOG=BL211200.LOG");
  // No report follows the restart here, so the memory holds just the positions: three track
  // entries have become two.
  EXPECT_EQ(k.lists.historyCount, k.lists.pCount);
  EXPECT_FALSE(k.datafiles.logForce);
  // The entry before the last one written is remembered, as with a full list, where 47 lines are
  // written and number 46 is kept.
  EXPECT_EQ(k.datafiles.lastLoggedEntry, k.lists.all[k.lists.allCount - 1]);
}

TEST(NamedSave, EmptyListsWriteNoFilesAndLeaveNoForceBehind) {
  StationRig r;
  Kivo& k = r.k;
  k.settings.logEnabled = false;
  r.st.type("{Enter}");
  SaveBackupAs(k, "EMPTY.BK");
  EXPECT_TRUE(r.exists("BAKS/EMPTY.BK"));
  EXPECT_TRUE(k.dev.files->list("HSTS\\2026-12\\*.*").empty());
  EXPECT_TRUE(k.dev.files->list("LOGS\\2026-12\\*.*").empty());
  // A named save forces the files past the logging switch. The force must be cleared even when
  // there was nothing to write, or it would act on a later, unrelated write.
  EXPECT_FALSE(k.datafiles.logForce);
  // The memory filling later, with logging still off, writes nothing.
  fillTrackMemory(r);
  r.hear(movingReport("N3MOB", 1000));
  EXPECT_TRUE(k.dev.files->list("HSTS\\2026-12\\*.*").empty());
}

// A map list with one small map around 39 N 77 W, for the replays.
void giveMap(StationRig& r) {
  r.st.dir.write("MAPLIST.kvo", "39  latitude\n77  longitude\n64  range\n0\ncomment\n* BEGIN *\nHOME.MAP,39,77,500\n");
  r.st.dir.write("MAPS/HOME.MAP", "39\n77\n100\n0\n0\n0\n0\nfree text\n0,0,2\n0,0\n10,10\n0,-1,0\n");
  LoadMapList(r.k);
  // The view is set by hand to the middle of the map, so that the replayed positions near 39 N 77
  // W fall on it. West longitudes are positive here.
  r.k.map.centerLat = 39, r.k.map.centerLon = 77, r.k.map.range = 64;
}

TEST(ReplayFile, ChosenByNameAndReplayedOnTheMap) {
  StationRig r;
  Kivo& k = r.k;
  giveMap(r);
  const std::string a = padTo("N3MOB     211100 /211100/3910.00N/07650.00W>045/030", 80);
  const std::string b = padTo("N3MOB     211105 /211105/3912.00N/07648.00W>045/030last", 80);
  r.st.dir.write("HSTS/OLDTRIP.HST", rtrim(a) + "\r\n" + rtrim(b) + "\r\n");
  // An empty file is enough, as this one is only looked for in the listing and never replayed.
  r.st.dir.write("HSTS/TK211000.HST", "");
  // The name is given in lower case and without its ending, and still has to find OLDTRIP.HST.
  r.st.type("oldtrip{Enter}{Enter}");
  const double start = now(k);
  ChooseHistoryFile(k);
  EXPECT_TRUE(r.display->sawText("The following TRACK HISTORY files are in this directory:"));
  EXPECT_TRUE(r.display->sawText("OLDTRIP.HST"));
  EXPECT_TRUE(r.display->sawText("TK211000.HST"));
  EXPECT_EQ(rtrim(r.st.row(25)), rtrim(b));  // the last entry shown
  // The replay takes 0.15 for an entry on the station's clock, so two entries make 0.30.
  EXPECT_NEAR(now(k) - start, 2 * 0.15, 0.05);
  EXPECT_EQ(k.plot.replaySource, ReplaySource::Memory);
  EXPECT_FALSE(k.core.messageWindowShown);
}

TEST(ReplayFile, NamesAsTypedAndAMissingFile) {
  StationRig r;
  Kivo& k = r.k;
  giveMap(r);
  const std::string a = padTo("N3MOB     211100 /211100/3910.00N/07650.00W>045/030root", 80);
  // This one lies in the station directory itself, not in HSTS: a name typed with a drive is
  // looked for there.
  r.st.dir.write("TRIP.HST", rtrim(a) + "\r\n");
  r.st.type("A:TRIP.HST{Enter}{Enter}");
  ChooseHistoryFile(k);
  EXPECT_EQ(rtrim(r.st.row(25)), rtrim(a));

  r.st.type("nosuch{Enter}");
  ChooseHistoryFile(k);
  // The ending is added and the name keeps its lower case; the 17 characters read here stop within
  // the notice.
  EXPECT_EQ(r.st.textAt(1, 60, 17), "nosuch.HST-NotFou");
  EXPECT_EQ(r.st.textAt(23, 1, 11), "FILE ERROR!");
  // The source must be back at the memory after a failed choice too, not only after a finished
  // replay.
  EXPECT_EQ(k.plot.replaySource, ReplaySource::Memory);
}

// Two named saves a month apart fall on the same day, hour and minute.
struct TwoMonths : ::testing::Test {
  StationRig r;
  Kivo& k = r.k;
  std::vector<std::string> decemberTrack, januaryTrack, decemberAll, januaryAll;

  void SetUp() override {
    giveMap(r);
    r.hear("W3FIX>APRS:!3900.00N/07700.00W-december");
    r.hear(movingReport("N3MOB", 1));
    decemberTrack = trimmed(k.lists.history, 1, k.lists.historyCount);
    decemberAll = trimmedAll(k, 1, k.lists.allCount);
    r.st.type("{Enter}");
    SaveBackupAs(k, "DEC.BK");
    // 31 days are 44640 minutes, from 21 December 12:00 to 21 January 12:00. File names carry only
    // day, hour and minute, so both saves use the same names.
    r.advanceMinutes(31 * 24 * 60);
    ASSERT_EQ(k.core.dtg, "211200");
    ASSERT_EQ(k.core.monthNow, "2027-01");
    r.hear("W3NEW>APRS:!3905.00N/07705.00W-january");
    januaryTrack = trimmed(k.lists.history, 1, k.lists.historyCount);
    januaryAll = trimmedAll(k, 1, k.lists.allCount);
    r.st.type("{Enter}");
    SaveBackupAs(k, "JAN.BK");
  }
};

TEST_F(TwoMonths, EachMonthKeepsItsOwnFiles) {
  // A second write to the same name is added to the first, so without separate month folders these
  // files would show the lines of both saves.
  EXPECT_EQ(crlfLines(r.file("HSTS/2026-12/TK211200.HST")), decemberTrack);
  EXPECT_EQ(crlfLines(r.file("LOGS/2026-12/BL211200.LOG")), decemberAll);
  EXPECT_EQ(crlfLines(r.file("HSTS/2027-01/TK211200.HST")), januaryTrack);
  EXPECT_EQ(crlfLines(r.file("LOGS/2027-01/BL211200.LOG")), januaryAll);
  // What the operator reads on screen names the file as before.
  EXPECT_EQ(rtrim(r.st.row(24)), "SAVING BACKUP=JAN.BK | TRACK-HISTORY=TK211200.HST | BEACON-LOG=BL211200.LOG");
}

TEST_F(TwoMonths, ReplayFindsTheNewestMonthOrTheMonthNamed) {
  const std::string flat = padTo("N3OLD     211100 /211100/3910.00N/07650.00W>045/030flat", 80);
  r.st.dir.write("HSTS/OLDTRIP.HST", rtrim(flat) + "\r\n");
  struct Case {
    std::string answer, lastShown;
  };
  // TK211200.HST exists in both months: the bare name must give January's, the one with a month in
  // front December's. OLDTRIP lies in no month folder at all.
  const std::vector<Case> cases = {
      {"tk211200", januaryTrack.back()},
      {"2026-12\\TK211200", decemberTrack.back()},
      {"OLDTRIP", rtrim(flat)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // The display remembers rows for the whole test; uncleared, those of an earlier case would
    // satisfy the checks below.
    r.display->shown.clear();
    r.st.type(c.answer + "{Enter}{Enter}");
    ChooseHistoryFile(k);
    // The last entries of the three files differ, so the row left on screen tells which file was
    // replayed.
    EXPECT_EQ(rtrim(r.st.row(25)), c.lastShown);
    // The newest month's files are listed with those kept flat; the
    // earlier months are named.
    EXPECT_TRUE(r.display->sawText("OLDTRIP.HST       TK211200.HST"));
    EXPECT_TRUE(r.display->sawText("Earlier months (answer MONTH\\NAME): 2026-12"));
  }
}

}  // namespace
}  // namespace kivo::test
