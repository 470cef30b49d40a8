/*
 * Asks for a position and its details on rows 23 and 24 and turns the answers into a fixed-column
 * P-list record. PromptPosition leaves its text in sensors.entryPositionText, where
 * EditStationEntry picks it up for everything but a MOVE, so it must be set before the edit
 * starts. One buffer then passes through the symbol, course, speed, comment and time questions,
 * each answer overwriting its own columns. After a yes, keepEntry updates the lists, the hook and
 * the report timing. Course, speed and comment stay in Sensors as defaults for the next entry.
 */
#include "sensors/position_entry.h"

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/clock_fields.h"
#include "base/record_layout.h"
#include "base/status.h"
#include "base/text.h"
#include "map/plotting.h"
#include "sensors/stored_position.h"
#include "sensors/direction_finding.h"
#include "sensors/gps.h"
#include "stations/lists.h"
#include "tnc/scheduler.h"
#include "base/core_fields.h"
#include "stations/list_edits.h"

namespace kivo {

namespace {

void clearPromptRow(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  int h = s.cellHeight();
  s.locate(23, 1);
  // The blanks fill all 80 columns, so the frame is drawn again after them.
  s.print(repeat(' ', 80), false);
  s.box(0, 22 * h - 1, 639, 23 * h, colours::lightCyan);
  s.locate(23, 2);
}

// The entry so far on row 24, shown again after every answer.
void showEntry(Kivo& kivo, const std::string& buffer) {
  Screen& s = kivo.dev.screen;
  int h = s.cellHeight();
  s.locate(24, 1);
  // The six characters of " POS: " and 74 of the record make up the 80 columns.
  s.print(" POS: " + left(buffer, 74), false);
  s.box(0, 22 * h - 1, 639, 24 * h - 1, colours::lightCyan);
}

// A question at row 23, column 2, answered from `answerColumn`.
std::string ask(Kivo& kivo, const std::string& question, int answerColumn, const std::string& lead, int maxLen) {
  Screen& s = kivo.dev.screen;
  s.locate(23, 2);
  // Questions carry trailing blanks to wipe what a longer one left on the row. The answer column
  // falls just after the visible text: "Enter new COURSE (000)" fills columns 2-23, so its answer
  // starts at 24.
  s.print(question, false);
  s.locate(23, answerColumn);
  return inputLine(kivo, lead, maxLen);
}

// Stores the entry as a move whatever the distance (the operator placed it
// on purpose, so it belongs in the track memory), without sounding the
// alarm the movement filter raises for a moving alarm station.
void storeAsMoved(Kivo& kivo, int index, const std::string& buffer) {
  std::string stored = padTo(kivo.lists.pList[static_cast<size_t>(index)], positionRecordWidth);
  // The old latitude is replaced by one at least 40 degrees from the new, so the store sees a long
  // move. A new 4903.50 is compared with 0000.00, a new 3000.00 with 9000.00.
  setField(stored, plist::latNumber, val(fieldView(buffer, plist::latNumber)) > 4000 ? "0000.00" : "9000.00");
  setPositionRecord(kivo.lists, index, std::move(stored));
  bool alarm = kivo.core.alarmOn;
  StorePositionRecord(kivo, index, buffer);
  setAlarmOn(kivo.core, alarm);
}

}  // namespace

bool PromptPosition(Kivo& kivo) {
  while (!stopRequested(kivo)) {
    clearPromptRow(kivo);
    std::string lat = inputLine(kivo, "Latitude (DDmm.xxN)? ");
    clearPromptRow(kivo);
    std::string lon = inputLine(kivo, "Longitude (DDDmm.xxW)? ");
    std::string text = upper("/" + lat + "/" + lon);
    // Two slashes, 8 latitude and 9 longitude characters make 19; two empty answers leave just
    // "//", which cancels. One empty answer gives 10 or 11 and starts both questions again.
    if (text.size() == 19 || text.size() == 2) {
      setNewUser(kivo.core, false);
      if (text.size() == 2) {
        closePrompt(kivo);
        return false;
      }
      kivo.sensors.entryPositionText = text;
      return true;
    }
    kivo.dev.screen.locate(22, 1);
    kivo.dev.screen.print("Redo from start...", false);
  }
  // Reached only when the station stops; entryPositionText is then unchanged.
  return false;
}

void FixOwnPosition(Kivo& kivo) {
  if (PromptPosition(kivo)) EditStationEntry(kivo, 0, "FIX");
}

void EnterObjectPosition(Kivo& kivo) {
  if (PromptPosition(kivo)) AddObjectAtPosition(kivo, kivo.sensors.entryPositionText);
}

void AddObjectAtPosition(Kivo& kivo, const std::string& positionText) {
  // From EnterObjectPosition the argument is this same string and nothing changes; for another
  // caller's text the copy is needed, because startEntry reads the field and not an argument.
  kivo.sensors.entryPositionText = positionText;
  NewObject made = AddObject(kivo, positionText);
  // An empty name means no object was made, so there is no entry to edit.
  if (made.name.empty()) return;
  kivo.sensors.entryLatestIndex = made.latestIndex;
  EditStationEntry(kivo, made.pIndex, "ADD");
}

namespace {

// The record being edited, with the position given (or kept) and the entry stamp.
std::string startEntry(Kivo& kivo, int index, const std::string& mode) {
  Sensors& g = kivo.sensors;
  const StationLists& l = kivo.lists;
  const CoreState& c = kivo.core;
  // Padded to full width first, so every fixed column can be read even from a short record.
  const std::string entry = padTo(l.pList[static_cast<size_t>(index)], positionRecordWidth);

  std::string type = "+";  // an own object
  if (index == 0) type = kivo.settings.utcOffset == 0 ? "Z" : "@";
  // entryPositionText outlives an entry, which is why the callers above fill it just before they
  // start a FIX or an ADD.
  std::string position = mode == "MOVE" ? kivo.map.cursorPositionText : g.entryPositionText;
  if (position.size() != 19)
    position = field(entry, span(plist::enteredSlash, plist::position));  // no usable position given: keep it
  std::string buffer =
      padTo(field(entry, plist::paddedCall) + c.dtgPadded + type + c.dtg + position + fieldOn(entry, plist::symbol),
            positionRecordWidth);
  showEntry(kivo, buffer);
  return buffer;
}

void askSymbolCourseSpeed(Kivo& kivo, std::string& buffer) {
  Sensors& g = kivo.sensors;
  std::string symbol = ChooseSymbol(kivo);
  // No choice leaves the symbol that startEntry copied from the stored record.
  if (!symbol.empty()) setField(buffer, plist::symbol, symbol);
  showEntry(kivo, buffer);

  std::string answer = ask(kivo, "Enter new COURSE (" + g.lastCourse + ")" + repeat(' ', 26), 24, "? ", 40);
  // Zeros go in front and the last three characters stay: "45" becomes "045". An empty answer
  // keeps the value shown in brackets, which may come from another station's entry.
  if (!answer.empty()) g.lastCourse = right("000" + answer, 3);
  setFieldOn(buffer, plist::course, g.lastCourse + "/");
  showEntry(kivo, buffer);

  answer = ask(kivo, "Enter new SPEED  (" + g.lastSpeed + ")" + repeat(' ', 7), 24, "? ", 40);
  if (!answer.empty()) g.lastSpeed = right("000" + answer, 3);
  setFieldOn(buffer, plist::courseSlash, "/" + g.lastSpeed + "/");
  showEntry(kivo, buffer);
}

// Returns the column the comment starts at.
int askComments(Kivo& kivo, std::string& buffer, bool df) {
  Sensors& g = kivo.sensors;
  std::string caseText;
  int column;
  int blanks;
  // The column serves twice: the answer is typed there on the screen, and the comment starts there
  // in the record. The wording of each question is sized to end just before it. With course and
  // speed both zero it is 45 instead of 53, eight columns earlier, the length of a text like
  // "045/012/".
  if (df) {
    caseText = "for  this  Direction Finder? ";
    column = 61;
    blanks = 17;
  } else if (val(g.lastCourse) != 0 || val(g.lastSpeed) != 0) {
    caseText = "(or hit CR if same)? ";
    column = 53;
    blanks = 25;
  } else {
    caseText = "(or hit CR)? ";
    column = 45;
    blanks = 34;
  }
  std::string answer;
  answer = ask(kivo, "Enter new / modified comments " + caseText + repeat(' ', blanks), column, "", 80 - column);
  if (!answer.empty()) g.lastComment = answer;
  // Everything before the column is kept and the comment replaces the rest. From column 53 there
  // is room for 27 characters, up to column 79.
  buffer = padTo(left(buffer, column - 1) + left(g.lastComment, 80 - column), positionRecordWidth);
  showEntry(kivo, buffer);
  return column;
}

// False when the operator says no or the station stops.
bool confirmEntry(Kivo& kivo) {
  std::string answer;
  while (!stopRequested(kivo)) {
    answer = upper(trim(ask(kivo, "PosCor position correct and accurate (y/n)" + repeat(' ', 12), 44, "", 10)));
    if (answer == "N") {
      closePrompt(kivo);
      return false;
    }
    if (answer == "Y") break;
    kivo.dev.speaker->beep();
  }
  // A yes leaves the loop without another test, so a stop that came during the question is caught
  // here.
  if (stopRequested(kivo)) return false;
  closePrompt(kivo);
  return true;
}

void keepEntry(Kivo& kivo, int index, const std::string& mode, bool adding, const std::string& buffer, int column) {
  Sensors& g = kivo.sensors;
  const CoreState& c = kivo.core;
  if (adding) {
    // Until now the new object lay just past the count; the counts take it in before its records
    // are written.
    setListCounts(kivo.lists, index, g.entryLatestIndex);
    // The LATEST record takes the columns from the call to enteredSlash and then the comment,
    // leaving out what lies between. This is why askComments returns its column.
    setLatestRecord(
        kivo.lists, g.entryLatestIndex,
        padTo(field(buffer, span(plist::call, plist::enteredSlash)) + mid(buffer, column), latestRecordWidth));
  }
  storeAsMoved(kivo, index, buffer);
  // A FIX leaves the present hook alone; other modes hook the edited entry, with a marker only if
  // the map is up.
  if (mode != "FIX") {
    setHooked(kivo.lists, true);
    hookPosition(kivo.lists, index);
    if (c.screenName == screenMap) DrawHookMarker(kivo, colours::yellow);
  }
  double t = now(kivo);
  // Entry 0 is the own station, timed by the report schedule; other entries have their own decay
  // and due time, here set to now.
  if (index == 0) {
    restartPositionReports(kivo.schedule, 5, t);
  } else {
    setObjectDecay(kivo.lists, index, 5);
    setObjectDue(kivo.lists, index, t);
  }
  if (c.newUser) {
    setNewUser(kivo.core, false);
    drawStatusLine(kivo);
  }
}

}  // namespace

void EditStationEntry(Kivo& kivo, int index, const std::string& mode) {
  Sensors& g = kivo.sensors;
  const StationLists& l = kivo.lists;
  bool adding = mode == "ADD";
  // A new object sits one past the count until it is confirmed.
  int last = adding ? l.pCount + 1 : l.pCount;
  // With a count of 12, an ADD may use index 13 while other modes stop at 12; both must also lie
  // within the present capacity.
  if (index < 0 || index > last || index >= positionCapacityNow(kivo)) return;
  // An ADD also writes a LATEST record, so its reserved index is checked before the first
  // question.
  if (adding && (g.entryLatestIndex < 1 || g.entryLatestIndex > l.latestLast())) return;
  std::string buffer = startEntry(kivo, index, mode);
  askSymbolCourseSpeed(kivo, buffer);

  // Tested after the symbol question, since that answer can turn the entry into a direction
  // finder, which needs a beam heading too.
  bool df = field(buffer, plist::symbol) == "\\";
  if (df) {
    BeamHeadingEntry(kivo, buffer);
    StorePositionRecord(kivo, index, buffer);
    showEntry(kivo, buffer);
  }

  const int column = askComments(kivo, buffer, df);

  std::string answer = ask(kivo, "Enter DAY-TIME (DDHHMM) or CR if now" + repeat(' ', 43), 38, "", 40);
  // An empty answer keeps the stamp from startEntry; a short one gets zeros in front, "930"
  // becoming "000930".
  if (!answer.empty()) setField(buffer, plist::entered, right("000000" + answer, 6));
  showEntry(kivo, buffer);

  // After a no, keepEntry is skipped, but the course, speed and comment just typed remain as
  // defaults.
  if (!confirmEntry(kivo)) return;

  keepEntry(kivo, index, mode, adding, buffer, column);
}

}  // namespace kivo
