/*
 * Paints the station's state as fixed-column text on rows 1, 23 and 24 from the settings, schedule
 * and message data. The functions change none of that data; they write only to the screen and
 * speaker. Countdowns are measured against kivo.core.now, which is not refreshed here, so the
 * clock must be updated before drawStatusBox. drawSettingsLine also calls drawStatusLine, so one
 * call repaints both bottom rows.
 */
#include "base/status.h"

#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"

namespace kivo {

namespace {

// Whole seconds from now to a due time; far-off values are held to a range
// an integer can carry.
long long secondsUntil(double due, double now) {
  // Clamping has to precede the cast, since converting a double too large for the integer type is
  // undefined.
  double d = std::clamp(due - now, -1e9, 1e9);
  return static_cast<long long>(std::trunc(d));
}

bool stationTracked(const Kivo& kivo) { return kivo.lists.trackedIndex >= 0; }
bool newBulletinArrived(const Kivo& kivo) { return kivo.messages.newBulletin; }
// The GPS reader waits for the next fix to set the program clock.
bool gpsTimeSetPending(const Kivo& kivo) { return kivo.sensors.timeSyncRequested; }

}  // namespace

std::string formatCountdown(double seconds) {
  long long s = static_cast<long long>(std::trunc(std::clamp(seconds, -1e9, 1e9)));
  // 98 gives "98", 99 gives "1m", 599 gives "9m" and 600 gives ">9"; the minutes are rounded down.
  if (s < 99) {
    // The number's text without its sign position: " 5" gives "5", "-7" gives "7".
    std::string text = (s < 0 ? "-" : " ") + intText(s < 0 ? -s : s);
    return mid(text, 2, 2);
  }
  if (s < 600) return intText(s / 60) + "m";
  return ">9";
}

void drawStatusBox(Kivo& kivo) {
  const Settings& st = kivo.settings;
  const Schedule& sc = kivo.schedule;
  CoreState& c = kivo.core;
  Screen& s = kivo.dev.screen;
  double t = c.now;
  if (st.tncEnabled) {
    s.locate(1, 60);
    // The 15 blanks clear columns 66 to 80, exactly the longest countdown text: three characters
    // for B and four each for P, O and M.
    s.print((st.txEnabled ? " ToGo:" : " OFF! ") + repeat(' ', 15), false);
    std::string text = "B" + formatCountdown(double(secondsUntil(sc.nextBeaconTime, t))) + " P" +
                       formatCountdown(double(secondsUntil(sc.nextPositionTime, t)));
    text += sc.objectsPresent ? " O" + formatCountdown(double(secondsUntil(sc.nextObjectWake, t))) : repeat(' ', 4);
    const Messages& m = kivo.messages;
    bool messagesShown = m.outgoingCount > 0 && m.messagesPending;
    text += messagesShown ? " M" + formatCountdown(double(secondsUntil(m.nextMessageWake, t))) : repeat(' ', 4);
    s.locate(1, 66);
    s.print(text, false);
  }
  s.locate(1, 52);
  s.print("At " + mid(c.dtg, 3, 4) + (st.utcOffset == 0 ? "z" : " "), false);
  s.box(404, 0, 639, s.cellHeight() - 1, st.txEnabled ? 12 : 13);

  // The notices from here on overlap in columns 17 to 48 and a later one overwrites an earlier
  // one, so their order is their priority, with the bulletin last.
  if (st.streetsOutput) {
    s.locate(1, 18);
    s.print(repeat(' ', 31), false);
  }
  if (stationTracked(kivo)) {
    s.locate(1, 23);
    s.print(" AUTO-TRACK MODE IS ON ", false);
    int h = s.cellHeight();
    s.box(22 * 8 - 2, 0, 45 * 8 + 1, h - 1, colours::yellow);
  }
  if (gpsTimeSetPending(kivo)) {
    s.locate(1, 17);
    s.print(" WAITING FOR NEXT GPS TIME... ", false);
  }
  if (st.dxClusterMode) {
    s.locate(1, 18);
    s.print(" DX CLUSTER MODE  IS ON  ", false);
  }
  // The flag is only read here, so the notice and its three tones repeat at each redraw until
  // newBulletin is cleared.
  if (newBulletinArrived(kivo)) {
    s.locate(1, 18);
    s.print(" NEW BULLETIN! CK B-PAGE ", false);
    kivo.dev.speaker->tone(200, 3);
    kivo.dev.speaker->tone(700, 3);
    kivo.dev.speaker->tone(1500, 3);
  }
}

void drawStatusLine(Kivo& kivo) {
  const Settings& st = kivo.settings;
  std::string device = st.wxAttached ? "| wx  " : "| TNC ";
  // Each later test overrides the earlier ones, so streets output wins over GPS, and GPS over hsp,
  // spm, df and wx.
  if (st.dfAttached) device = "| df  ";
  if (st.spmMode) device = "| spm ";
  if (st.hspMode) device = "| hsp ";
  if (st.gpsAttached) device = "| gps ";
  if (st.streetsOutput) device = "|strts";

  // Both forms of every label have equal width, which keeps the fields in place; with the
  // 20-character path the line fills exactly 80 columns.
  std::string line = (st.modernFormats ? "MODRN" : repeat(' ', 5)) + upper(device);
  // Without a TNC nothing can be transmitted (transmitOnlyWithTnc).
  line += st.txEnabled && st.tncEnabled ? "| XMT " : "| xmt ";
  line += st.uplinksEnabled ? "| UP " : "| up ";
  line += st.drEnabled && !kivo.plot.deadReckoningHeld ? "| DR " : "| dr ";
  line += st.logEnabled ? "| LOG " : "| log ";
  line += st.filterOff ? "|filter" : "| FLTR ";
  line += st.dxClusterMode ? "| *DX* " : st.beaconsOnly ? "| BCNS " : "| othr ";
  line += st.cwIdEnabled ? "| CW " : "| cw ";
  line += st.hfBand ? "| HF  " : "| VHF ";
  line += "| " + padTo(st.unprotoPath, 20);

  Screen& s = kivo.dev.screen;
  s.locate(24, 1);
  s.print(line, false);
  rowBox(kivo, 24, colours::yellow);
}

void drawSettingsLine(Kivo& kivo) {
  const Settings& st = kivo.settings;
  // Only the trailing blank goes: 30 becomes " 30", so the periods read "= 30/ 600".
  auto number = [](double x) { return rtrim(numberText(x)); };
  std::string line = st.quiet ? "beeps-off " : "BEEPS-ON  ";
  line += st.dgpsEnabled ? "| DGPS-ON  " : "| dgps-off ";
  line += st.screenSaverEnabled ? "| SCREENSAVER-ON  " : "| ScreenSaver-off ";
  line += "| POSrate =" + number(st.sensorPeriod) + "/" + number(st.sensorTxPeriod) + "  ";
  line += "| MYAlias=" + kivo.tnc.myAlias + " ";
  Screen& s = kivo.dev.screen;
  s.locate(23, 2);
  // Starting at column 2, 79 characters end at column 80, so a long alias cannot run past the row.
  s.print(left(line, 79), false);
  drawStatusLine(kivo);
  rowBox(kivo, 23, colours::yellow);
}

}  // namespace kivo
