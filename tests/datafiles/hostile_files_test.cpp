// Received bytes that would drive a terminal (escape sequences, BEL, NUL)
// never reach the files an operator reads, and a backup whose first line
// miscounts what follows loads nothing.
#include <filesystem>

#include "datafiles_fixture.h"
#include "stations/lists.h"

namespace kivo::test {
namespace {

// A CR passes only together with the LF after it; a lone CR or LF falls through to the range check
// and fails. Without the cast, a byte of 128 or more would be negative where char is signed and be
// taken for a control byte.
bool onlyPrintableLines(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    if (c < 32 || c == 127) return false;
  }
  return true;
}

TEST(ControlBytes, EscapeSequencesFromTheAirAreWrittenVisiblyInLogsAndBackups) {
  StationRig r;
  Kivo& k = r.k;
  const std::string nasty = "\x1b]2;owned\x07\x1b[2J\x1b[31mred\x7f\x01";
  r.hear("W3ESC>APRS:>" + nasty + "!3900.00N/07630.00W-x");
  for (int i = 1; i <= 47; ++i) r.hear("W3ESC>APRS:Beacon " + std::to_string(i) + nasty);
  ASSERT_TRUE(r.exists("LOGS/2026-12/BL211200.LOG"));
  const std::string log = r.file("LOGS/2026-12/BL211200.LOG");
  EXPECT_TRUE(onlyPrintableLines(log)) << log;
  // One dot stands for one control byte and the printable rest stays: BEL and the ESC after it
  // give the two dots before [2J, DEL and 0x01 the two at the end.
  EXPECT_NE(log.find("Beacon 1.]2;owned..[2J.[31mred.."), std::string::npos) << log;

  r.st.type("{Enter}");
  SaveBackupAs(k, "BACKUP.BK");
  const std::string backup = r.file("BAKS/BACKUP.BK");
  EXPECT_TRUE(onlyPrintableLines(backup));
  // What was saved loads again, line for line.
  StationRig back;
  back.st.dir.write("BAKS/BACKUP.BK", backup);
  back.st.type("b{Enter}");
  LoadBackup(back.k, "L");
  EXPECT_EQ(back.k.lists.latestCount, k.lists.latestCount);
}

TEST(MiscountedBackup, AFirstLineThatDoesNotFitTheFileLoadsNothing) {
  StationRig a;
  for (int i = 0; i < 6; ++i) {
    a.hear("W3P" + std::to_string(i) + ">APRS:!39" + twoDigits(i) + ".00N/07630.00W-Station");
    a.hear("W3L" + std::to_string(i) + ">APRS:>status " + std::to_string(i));
  }
  // The hour is ticked by hand once the clock has passed it, so that the backup has an hour column
  // as well.
  a.advanceMinutes(61);
  HourTick(a.k);
  a.st.type("{Enter}");
  SaveBackupAs(a.k, "BACKUP.BK");
  const std::string full = a.file("BAKS/BACKUP.BK");
  const std::vector<std::string> lines = crlfLines(full);
  ASSERT_GT(a.k.lists.hourColumn, 0);
  // The two changes below cancel out, 12 and 6 becoming 14 and 4 for example, so a check of the
  // total alone would pass.
  const int latest = a.k.lists.latestCount, positions = a.k.lists.pCount;
  // The LATEST count two more, the position count two fewer: the same lines.
  std::string miscounted = " " + std::to_string(latest + 2) + " " + std::to_string(positions - 2) + " " +
                           std::to_string(a.k.lists.allCount) + " " + std::to_string(a.k.lists.hourColumn) + "\r\n" +
                           full.substr(full.find("\r\n") + 2);
  StationRig b;
  std::vector<std::string> told;
  b.st.dev.report = [&](const std::string& t) { told.push_back(t); };
  b.st.dir.write("BAKS/BACKUP.BK", miscounted);
  b.st.type("b{Enter}");
  LoadBackup(b.k, "L");
  // The station's own records sit in slot 0 outside these counts, so zero means that no part of
  // the file was kept.
  EXPECT_EQ(b.k.lists.latestCount, 0);
  EXPECT_EQ(b.k.lists.pCount, 0);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_NE(told[0].find("BACKUP.BK not loaded"), std::string::npos) << told[0];
  EXPECT_NE(rtrim(b.st.row(24)).find("BACKUP.BK not loaded"), std::string::npos) << b.st.row(24);
  EXPECT_EQ(b.file("BAKS/BACKUP.BK"), miscounted);
}

}  // namespace
}  // namespace kivo::test
