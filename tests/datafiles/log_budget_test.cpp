// The room logs and track histories may take: a size and an age budget over
// the month folders, the oldest month first, never a backup or a file kept
// flat; and the one warning before the station's disk runs out.
#include <filesystem>

#include "datafiles/datafiles_fixture.h"

namespace kivo::test {
namespace {

namespace fs = std::filesystem;

constexpr double mebibyte = 1048576;

// LOGS and HSTS with three earlier months of 4000 bytes each (September in
// both folders), a backup and a track file kept flat; December is now.
struct BudgetRig {
  StationRig r;
  Kivo& k = r.k;
  std::vector<std::string> reports;

  BudgetRig() {
    k.dev.report = [this](const std::string& text) { reports.push_back(text); };
    const std::string block(3998, 'x');
    for (const char* f : {"LOGS/2026-09/BL010000.LOG", "HSTS/2026-09/TK010000.HST", "LOGS/2026-10/BL010000.LOG",
                          "HSTS/2026-11/TK010000.HST", "HSTS/OLDTRIP.HST", "BAKS/OLD.BK"})
      r.st.dir.write(f, block + "\r\n");
  }
  void save() {
    r.hear("W3ABC>APRS:!3900.00N/07700.00W-a beacon");
    r.st.type("{Enter}");
    SaveBackupAs(k, "FREQ1450.BK");
  }
  bool month(const std::string& m) const {
    return fs::exists(r.st.dir.path() / "LOGS" / m) || fs::exists(r.st.dir.path() / "HSTS" / m);
  }
};

TEST(LogBudget, TheOldestMonthsGoFirstAndBackupsAndFlatFilesStay) {
  struct Case {
    const char* what;
    double budgetBytes;
    int keepMonths;
    std::vector<std::string> kept, gone;
  };
  const std::vector<Case> cases = {
      {"room enough", 1e6, 0, {"2026-09", "2026-10", "2026-11", "2026-12"}, {}},
      {"a month over", 14000, 0, {"2026-10", "2026-11", "2026-12"}, {"2026-09"}},
      {"two months over", 6000, 0, {"2026-11", "2026-12"}, {"2026-09", "2026-10"}},
      {"two months kept", 1e6, 2, {"2026-11", "2026-12"}, {"2026-09", "2026-10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BudgetRig b;
    b.k.settings.logBudgetMb = c.budgetBytes / mebibyte;
    b.k.settings.logKeepMonths = c.keepMonths;
    b.save();
    for (const std::string& m : c.kept) EXPECT_TRUE(b.month(m)) << m;
    for (const std::string& m : c.gone) EXPECT_FALSE(b.month(m)) << m;
    EXPECT_TRUE(b.r.exists("BAKS/OLD.BK"));
    EXPECT_TRUE(b.r.exists("HSTS/OLDTRIP.HST"));
    EXPECT_TRUE(b.r.exists("BAKS/FREQ1450.BK"));
    EXPECT_TRUE(b.r.exists("HSTS/2026-12/TK211200.HST"));
    EXPECT_EQ(b.reports.size(), c.gone.empty() ? 0u : 1u);
    if (!c.gone.empty()) {
      EXPECT_EQ(b.r.st.textAt(1, 60, 17), " OLD LOGS REMOVED");
      EXPECT_NE(b.reports.back().find("of " + c.gone.front()), std::string::npos) << b.reports.back();
    }
    // The save line goes on where it was.
    EXPECT_EQ(rtrim(b.r.st.row(24)),
              "SAVING BACKUP=FREQ1450.BK | TRACK-HISTORY=TK211200.HST | BEACON-LOG=BL211200.LOG");
    // Within the budget now: the next write removes nothing and says nothing.
    b.r.advanceMinutes(1);
    b.save();
    EXPECT_EQ(b.reports.size(), c.gone.empty() ? 0u : 1u);
    for (const std::string& m : c.kept) EXPECT_TRUE(b.month(m)) << m;
  }
}

TEST(LogBudget, ThisMonthAloneOverTheBudgetLosesItsOldestFiles) {
  BudgetRig b;
  const std::string block(3998, 'x');
  for (const char* f : {"HSTS/2026-12/TK010000.HST", "LOGS/2026-12/BL020000.LOG", "LOGS/2026-12/BL030000.LOG"})
    b.r.st.dir.write(f, block + "\r\n");
  b.k.settings.logBudgetMb = 10000 / mebibyte;
  b.save();
  EXPECT_FALSE(b.month("2026-09"));
  EXPECT_FALSE(b.month("2026-11"));
  EXPECT_FALSE(b.r.exists("HSTS/2026-12/TK010000.HST"));  // the oldest, whichever folder
  EXPECT_TRUE(b.r.exists("LOGS/2026-12/BL020000.LOG"));   // under nine tenths of the budget again
  EXPECT_TRUE(b.r.exists("LOGS/2026-12/BL030000.LOG"));
  EXPECT_TRUE(b.r.exists("LOGS/2026-12/BL211200.LOG"));
  EXPECT_TRUE(b.r.exists("HSTS/2026-12/TK211200.HST"));
  EXPECT_TRUE(b.r.exists("BAKS/OLD.BK"));
  EXPECT_EQ(b.reports.size(), 1u);
}

// A disk whose free space the test sets.
class TightDisk final : public Files {
public:
  using Files::Files;
  long long freeBytes() const override { return free; }
  long long free = 0;
};

TEST(DiskFloor, WarnedOnceWhileLowAndAgainAfterRoomCameBack) {
  StationRig r;
  Kivo& k = r.k;
  std::vector<std::string> reports;
  k.dev.report = [&](const std::string& text) { reports.push_back(text); };
  auto disk = std::make_unique<TightDisk>(r.st.dir.path());
  TightDisk& d = *disk;
  k.dev.files = std::move(disk);
  k.settings.diskFloorMb = 200;
  int beacon = 0;
  auto minuteOfLogs = [&](long long freeMb) {
    d.free = freeMb * 1048576;
    r.advanceMinutes(1);
    for (int i = 0; i < 47; ++i) r.hear("W3ABC>APRS:Beacon number " + std::to_string(++beacon));
  };
  struct Step {
    long long freeMb;
    size_t warnings;
  };
  const std::vector<Step> steps = {{500, 0}, {150, 1}, {120, 1}, {300, 1}, {100, 2}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.freeMb);
    minuteOfLogs(s.freeMb);
    EXPECT_EQ(reports.size(), s.warnings);
  }
  EXPECT_NE(reports.back().find("only 100 MB free"), std::string::npos) << reports.back();
  EXPECT_EQ(r.st.textAt(1, 60, 15), " DISK SPACE LOW");
  // The warning comes before the write, which still goes ahead.
  EXPECT_TRUE(r.exists("LOGS/2026-12/BL211205.LOG"));
}

TEST(DiskFloor, TheHousekeepingTellsItWithLoggingOff) {
  StationRig r;
  Kivo& k = r.k;
  std::vector<std::string> reports;
  k.dev.report = [&](const std::string& text) { reports.push_back(text); };
  auto disk = std::make_unique<TightDisk>(r.st.dir.path());
  disk->free = 10 * 1048576;
  k.dev.files = std::move(disk);
  k.settings.logEnabled = false;
  for (int minute = 0; minute < 3; ++minute) {
    r.advanceMinutes(1);
    housekeeping(k);
  }
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_NE(reports[0].find("only 10 MB free"), std::string::npos) << reports[0];
}

}  // namespace
}  // namespace kivo::test
