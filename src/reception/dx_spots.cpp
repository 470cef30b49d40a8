#include "reception/dx_spots.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <vector>

#include "base/colours.h"
#include "base/error_trap.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "datafiles/beacon_log.h"
#include "messaging/messages.h"
#include "morse/morse.h"
#include "reception/position_decoding.h"
#include "screens/list_screens.h"
#include "stations/lists.h"
#include "base/position_text.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

constexpr const char* prefixFileName = "dxcalls.dat";
constexpr int spotWidth = 75;
constexpr double dxMorseSpeed = 18;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The generator behind the random spread: a 24-bit linear congruential
// sequence, reseeded from the clock.
void reseedRandom(Kivo& kivo) {
  const double t = kivo.dev.clock ? kivo.dev.clock->now() : 0;
  kivo.dx.randomState = static_cast<uint32_t>(std::fmod(std::fabs(t) * 100, 16777216.0)) & 0xFFFFFF;
  kivo.dx.randomSeeded = true;
}

double nextRandom(Kivo& kivo) {
  if (!kivo.dx.randomSeeded) reseedRandom(kivo);
  kivo.dx.randomState = (kivo.dx.randomState * 16598013u + 12820163u) & 0xFFFFFF;
  return kivo.dx.randomState / 16777216.0;
}

// Fields of a table record: separated by commas and/or blanks (tabs too).
std::vector<std::string> splitFields(const std::string& line) {
  std::vector<std::string> fields;
  std::string field;
  for (char c : line) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (!field.empty()) fields.push_back(field);
      field.clear();
    } else {
      field += c;
    }
  }
  if (!field.empty()) fields.push_back(field);
  return fields;
}

// Whole degrees of a table field; anything unreadable or out of range reads
// as 0, which the lookup takes as "no position".
int16_t tableDegrees(const std::string& field, int limit) {
  const double v = val(field);
  if (!(std::fabs(v) <= limit)) return 0;
  return static_cast<int16_t>(std::trunc(v));
}

void loadPrefixTable(Kivo& kivo) {
  DxCluster& dx = kivo.dx;
  dx.prefixesLoaded = true;
  dx.prefixCount = 0;
  if (!kivo.dev.files) return;
  TextReader reader;
  const int code = kivo.dev.files->openRead(prefixFileName, reader, 4 << 20);
  if (code != 0) {
    trapFileError(kivo, prefixFileName, code);
    return;
  }
  std::string line;
  while (dx.prefixCount < dxPrefixCapacity && reader.lineInput(line)) {
    const std::vector<std::string> f = splitFields(line);
    if (f.empty()) continue;
    const std::string prefix = upper(left(f[0], 3));
    // "END" closes the table; it is not a prefix to match.
    if (prefix == "END") break;
    const int i = dx.prefixCount++;
    dx.prefix[i] = padTo(prefix, 3);
    dx.prefixLat[i] = f.size() > 1 ? tableDegrees(f[1], 90) : 0;
    dx.prefixLon[i] = f.size() > 2 ? tableDegrees(f[2], 180) : 0;
  }
}

bool passesSpotFilter(int filter, const std::string& spot) {
  const double f = val(midView(spot, 18, 2));
  if (filter == dxFilterHf) return f < 30;
  if (filter == dxFilterVhf) return f > 26;
  return true;
}

// Row for a new spot on the screen: below the last ALL entry shown when the
// ALL screen is up, else row 23.
int spotRow(Kivo& kivo) {
  if (kivo.core.screenName != screenAll) return 23;
  const int row = kivo.lists.allCount - kivo.screens.allTop + 7;
  return row < 1 || row > 23 ? 23 : row;
}

// A United States call of an entity outside the 48 states: A, K, N or W,
// then H (Pacific islands), L (Alaska) or P (Caribbean), then the digit.
// AP and the rest of A above AL belong to other countries.
bool usOverseasCall(const std::string& first3) {
  if (first3.size() < 3 || !isDigit(first3[2])) return false;
  const char a = first3[0], b = first3[1];
  if (a == 'A') return b == 'H' || b == 'L';
  return (a == 'K' || a == 'N' || a == 'W') && (b == 'H' || b == 'L' || b == 'P');
}

}  // namespace

void SortDxMail(Kivo& kivo) {
  const int count = std::clamp(kivo.dx.mailCount, 0, dxMailLimit);
  // The lines begin with the right-aligned message number: descending text
  // order puts the newest first.
  sortRawHeadersDown(kivo.lists, count);
}

std::string LookupDxPrefix(Kivo& kivo, const std::string& key) {
  DxCluster& dx = kivo.dx;
  if (!dx.prefixesLoaded) loadPrefixTable(kivo);
  const std::string k = upper(key);
  int lat = 0, lon = 0;
  // The table is sorted: the last prefix not greater than the call wins.
  for (int i = 0; i < dx.prefixCount; ++i) {
    const int blank = instr(dx.prefix[i], " ");
    const int length = blank > 0 ? blank - 1 : 3;
    if (left(dx.prefix[i], length) > left(k, length)) break;
    lat = dx.prefixLat[i];
    lon = dx.prefixLon[i];
  }
  if (lat == 0 || lon == 0) return "";
  // Spread spots of one country over a few degrees so they do not sit on
  // top of each other.
  double spreadLat = lat + std::floor(nextRandom(kivo) * 5 - 2);
  reseedRandom(kivo);
  double spreadLon = lon + std::floor(nextRandom(kivo) * 7 - 3);
  // Keep the spread on the globe: latitude short of the poles, longitude
  // across the date line into the other hemisphere.
  spreadLat = std::clamp(spreadLat, -89.0, 89.0);
  if (spreadLon > 180) spreadLon -= 360;
  if (spreadLon <= -180) spreadLon += 360;
  const LatLonText text = FormatLatLon(spreadLat, spreadLon);
  std::string position = "/" + text.lat + "/" + text.lon;
  // Only whole minutes of a random spread: blank the point and decimals.
  setMid(position, 6, "   ");
  setMid(position, 16, "   ");
  const std::string first = left(k, 1);
  if (first != "#" && first != "*" && !kivo.settings.quiet) SendMorse(kivo, left(k, 2), dxMorseSpeed);
  return position;
}

void SelectDxFilter(Kivo& kivo) {
  openPrompt(kivo);
  const std::string answer = upper(inputLine(kivo, "Select DX spot filter for HF, VHF, or ALL"));
  closePrompt(kivo);
  const std::string first = left(answer, 1);
  kivo.dx.spotFilter = first == "H" ? dxFilterHf : first == "V" ? dxFilterVhf : dxFilterAll;
}

}  // namespace kivo

namespace kivo {

void ParseDxSpot(Kivo& kivo, ReceivedLine& rl) {
  const StationLists& l = kivo.lists;
  const std::string s = left(mid(rl.text, rl.colonPosition + 1), spotWidth);

  // The cluster shows in the LATEST list under its path, as "DXcluster user".
  // The key is padded to the full 9 characters so a short path finds its
  // entry again instead of adding a new one for every spot.
  const std::string clusterKey = padTo(rl.pathText + "     ", 10);
  int latestIndex = LookupLatest(kivo, clusterKey);
  if (latestIndex < 0) {
    std::string tag = "DX";
    latestIndex = AddLatestStation(kivo, clusterKey, tag);
  }
  rl.latestIndex = latestIndex;

  // The same spot relayed by another cluster node is filed once.
  const std::string trimmed = rtrim(s);
  for (int i = std::min(l.allCount, allLastIndex); i >= 1; --i)
    if (rtrim(l.all[i]) == trimmed) return;

  const int row = spotRow(kivo);
  std::string positionString, enteredField, symbol;
  std::string symbolComment;
  if (passesSpotFilter(kivo.dx.spotFilter, s)) {
    if (l.allCount < 46) {
      Screen& screen = kivo.dev.screen;
      screen.locate(row, 1);
      screen.print(s);
      if (row == 23) rowBox(kivo, 23, colours::lightRed);
    }
    // Only a spot line names a spotted call at column 27; announcements and
    // WX/WWV bulletins carry text there and are filed without a position.
    if (left(s, 6) == "DX de ") {
      rl.paddedCall = padTo(mid(s, 27, 10), 10);
      if (instr(40, s, " ") == 44) {
        // The comment starts with a 4-character word: take it as a grid square.
        enteredField = "[" + padTo(mid(s, 40, 4), 4) + "] /";
        positionString = GridToPosition(kivo, enteredField, 0, rl.paddedCall).positionString;
        symbol = "q";
      }
      if (positionString.empty()) {
        const char c = mid(s, 27, 1).empty() ? ' ' : s[26];
        std::string key;
        // United States calls of entities outside the 48 states (KH6
        // Hawaii, KL7 Alaska, KP4 Puerto Rico...) have records of their own
        // under "K"; the call-area digit would put them on the mainland.
        if (usOverseasCall(mid(s, 27, 3))) positionString = LookupDxPrefix(kivo, "K" + mid(s, 28, 8));
        if (!positionString.empty()) {
          key.clear();  // placed by its own record
        } else if (c == 'A' || c == 'K' || c == 'W' || c == 'N') {
          // United States: by the call-area digit.
          const std::string second = mid(s, 28, 1);
          key = "#" + (!second.empty() && isDigit(second[0]) ? second : mid(s, 29, 1));
          SendMorse(kivo, mid(s, 27, 2), dxMorseSpeed);
        } else if (mid(s, 27, 2) != "VE") {
          key = mid(s, 27, 9);
        } else {
          key = "*" + mid(s, 29, 1);
          SendMorse(kivo, "VE", dxMorseSpeed);
        }
        if (!key.empty()) positionString = LookupDxPrefix(kivo, key);
        enteredField = "*ByCall/";
        symbol = "c";
      }
      symbolComment = symbol + mid(s, 40, 36);
    }
  }

  const int index = AdvanceAllList(kivo);
  if (index >= 1 && index <= allLastIndex) setAllEntry(kivo.lists, index, padTo(s, latestRecordWidth));
  StoreDerivedPosition(kivo, rl, positionString, enteredField, symbolComment);
  if (kivo.core.screenName == screenAll) ShowAllList(kivo, false);
}

void ParseDxMailLine(Kivo& kivo, const std::string& line, int offset) {
  const int o = offset;
  if (mid(line, o + 37, 1) != "-" || mid(line, o + 23, 2) != "  ") return;
  const std::string record = padTo(mid(line + repeat(' ', 34), o + 1, positionRecordWidth), positionRecordWidth);
  const StationLists& l = kivo.lists;
  int& count = kivo.dx.mailCount;
  count = std::clamp(count, 0, dxMailLimit);
  for (int i = 1; i <= count; ++i)
    if (l.rawHeaders[i] == record) return;
  ++count;
  if (count > dxMailLimit) {
    // Full: the oldest line drops out.
    count = dxMailLimit;
    for (int i = 1; i < dxMailLimit; ++i) setRawHeader(kivo.lists, i, l.rawHeaders[i + 1]);
  }
  setRawHeader(kivo.lists, count, record);
}

void ParseClusterTalk(Kivo& kivo, ReceivedLine& rl) {
  std::string& line = rl.text;
  const int colon = rl.colonPosition;
  const int d = instr(colon + 5, line, " de ");
  const int a = instr(colon + 13, line, ": ");
  if (d <= 0 || a <= 0 || !(colon + 12 < a && a < d + 12)) return;
  // The talk goes into the mail log as TO>FROM: the TO call stands in for
  // the frame's source call, the FROM call is the addressee.
  rl.sourceCall = mid(line, colon + 1, d - colon - 1);
  const std::string fromCall = mid(line, d + 4, a - d - 4);
  while (!line.empty() && line.back() == '\a') line.pop_back();
  LogMonitoredTraffic(kivo, line, a - 10, fromCall, rl.sourceCall);
}

std::string ParseClusterUserInfo(Kivo& kivo, ReceivedLine& rl, int kind) {
  const std::string& line = rl.text;
  const int colon = rl.colonPosition;
  if (kind == 0) {
    const int end = instr(colon + 17, line, " ");
    kivo.dx.userCall = end > 0 ? mid(line, colon + 16, end - colon - 16) : mid(line, colon + 16);
    return "";
  }
  if (kivo.dx.userCall == "xxxx") return "";
  const std::string call = kivo.dx.userCall;
  kivo.dx.userCall = "xxxx";
  // Degrees and minutes separated by blanks, each followed by a hemisphere.
  const int m = instr(colon + 19, line, " ");
  if (m <= 0) return "";
  const std::string latHemisphere = upper(mid(line, m + 1, 1));
  const int n = instr(m + 7, line, " ");
  const std::string lonHemisphere = n > 0 ? upper(mid(line, n + 1, 1)) : "";
  // A reply whose hemispheres are not where the letters belong is not a
  // position; storing it would put text into the position columns.
  if ((latHemisphere != "N" && latHemisphere != "S") || (lonHemisphere != "E" && lonHemisphere != "W")) return "";
  const std::string latText =
      padTo(mid(line, colon + 16, 2), 2) + padTo(mid(line, colon + 19, 2), 2) + ".  " + latHemisphere;
  const std::string lonText = padTo(mid(line, m + 3, 3), 3) + padTo(mid(line, m + 7, 2), 2) + ".  " + lonHemisphere;
  rl.paddedCall = padTo(call, 10);
  std::string positionString = "/" + latText + "/" + lonText;
  StoreDerivedPosition(kivo, rl, positionString, "*DXbase/", "? From Cluster Database");
  return positionString;
}

}  // namespace kivo
