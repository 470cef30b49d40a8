#pragma once
// The fields of the core state that every layer sets: the file the next error
// is about, the last error, the screen on view and whether the message window
// is over it, the stop request, the key being handled, the first-run mark,
// the sensor port's last turn, the alarm and the screen a dialogue left. Each
// has its one named write here, so a search for the name finds every writer.
#include <string_view>

#include "base/core_state.h"

namespace kivo {

inline void setCurrentFile(CoreState& c, std::string_view name) { c.currentFileName = name; }
inline void setLastError(CoreState& c, int code) { c.lastErrorCode = code; }
inline void setScreenName(CoreState& c, std::string_view name) { c.screenName = name; }
// A screen drawn over the message window clears this; the window sets it again.
inline void setMessageWindowShown(CoreState& c, bool shown) { c.messageWindowShown = shown; }
inline void requestQuit(CoreState& c) { c.quitRequested = true; }
inline void noteKeyTime(CoreState& c, double t) { c.lastKeyTime = t; }
// The key being handled, and no one-key answer taken from it yet.
inline void setKeyText(CoreState& c, std::string_view key) { c.keyText = key; }
inline void clearAnswered(CoreState& c) { c.answered = false; }
// The first-run dialogue ran at this start, until a position is entered.
inline void setNewUser(CoreState& c, bool on) { c.newUser = on; }
// The time the sensor port was last given back to the TNC or read.
inline void noteSensorPoll(CoreState& c, double t) { c.lastSensorPoll = t; }
// The station the alarm follows (-1 none) and whether the alarm sounds.
inline void setAlarmStation(CoreState& c, int index) { c.alarmStation = index; }
inline void setAlarmOn(CoreState& c, int on) { c.alarmOn = on; }

// The window shows a copy of the screen while the loop's own work draws on
// the real one; letting go puts the copy back unless a fatal page took it.
void holdScreen(CoreState& c, const Screen& screen);
void releaseHeldScreen(CoreState& c, Screen& screen);

}  // namespace kivo
