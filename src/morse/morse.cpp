/*
 * Turns a text into a run of tones and rests on the local speaker. SendMorse puts up its notice,
 * then walks the text one character at a time, looks each up in morseTable and passes the pattern
 * to the speaker unit by unit, in order. Silence goes the same way as sound, as a tone too high to
 * hear, so the spacing stays in step with the tones. Part of a longer text can be skipped on the
 * way, depending on its 14th character.
 */
#include "morse/morse.h"

#include <array>
#include <string_view>

#include "base/colours.h"
#include "base/kivo.h"
#include "base/prompts.h"
#include "base/text.h"
#include "base/screen_draw.h"

namespace kivo {

namespace {

// Each entry is the character and its pattern: "-" one unit of tone, a
// blank one unit of silence (a dot is "-", a dash "---"). Searched in order.
constexpr std::array<std::string_view, 42> morseTable = {"         ",  // word space: 8 silent units
                                                         "A- ---",
                                                         "B--- - - -",
                                                         "C--- - --- -",
                                                         "D--- - -",
                                                         "E-",
                                                         "F- - --- -",
                                                         "G--- --- -",
                                                         "H- - - -",
                                                         "I- -",
                                                         "J- --- --- ---",
                                                         "K--- - ---",
                                                         "L- --- - -",
                                                         "M--- ---",
                                                         "N--- -",
                                                         "O--- --- ---",
                                                         "P- --- --- -",
                                                         "Q--- --- - ---",
                                                         "R- --- -",
                                                         "S- - -",
                                                         "T---",
                                                         "U- - ---",
                                                         "V- - - ---",
                                                         "W- --- ---",
                                                         "X--- - - ---",
                                                         "Y--- - --- ---",
                                                         "Z--- --- - -",
                                                         ".- --- - --- - ---",
                                                         ",--- --- - - --- ---",
                                                         "=--- - - - ---",
                                                         "/--- - - --- -",
                                                         "1- --- --- --- ---",
                                                         "2- - --- --- ---",
                                                         "3- - - --- ---",
                                                         "4- - - - ---",
                                                         "5- - - - -",
                                                         "6--- - - - -",
                                                         "7--- --- - - -",
                                                         "8--- --- --- - -",
                                                         "9--- --- --- --- -",
                                                         "0--- --- --- --- ---",
                                                         "?- - --- --- - -"};

constexpr double toneHz = 800;
constexpr double restHz = 20000;  // above hearing: the speaker plays it as a rest
// Counted in ticks, not units, so it stays the same at every speed.
constexpr double characterGapTicks = 3;

}  // namespace

void SendMorse(Kivo& kivo, const std::string& text, double speed) {
  showNotice(kivo, " Paused - Sending CW");
  kivo.dev.screen.box(404, 0, 639, static_cast<int>(rowHeight(kivo)), colours::yellow);
  // The notice and the yellow box are already drawn by now, so they appear even without a speaker.
  if (!kivo.dev.speaker) return;
  Speaker& speaker = *kivo.dev.speaker;
  // A larger `speed` sends more slowly: 15 makes a unit one tick, 30 makes it two, and a dash then
  // lasts six.
  const double unit = speed / 15;
  // The table holds letters only as capitals.
  const std::string up = upper(text);
  const int length = static_cast<int>(up.size());
  // `i` counts from 1 to match the positions mid() takes, hence up[i - 1] below.
  for (int i = 1; i <= length; ++i) {
    // Leave out the receive time and report header of an ALL entry, but
    // send a message (":" in the 14th position) whole.
    if (i == 13 && mid(up, 14, 1) != ":") {
      // Resumes at the 29th character: a text of 35 sends 1-12 and 29-35, while one of 28 or fewer
      // ends after the 12th. The length has to be tested again here because the loop condition was
      // checked with the old `i`.
      i = 29;
      if (i > length) break;
    }
    const char c = up[i - 1];
    for (std::string_view entry : morseTable) {
      // A character without an entry matches nothing and is passed over without a tone or a gap.
      if (entry[0] != c) continue;
      // The first character of an entry is its key, not part of the pattern. "A- ---" plays one
      // unit of tone, one of rest and three of tone.
      for (char element : entry.substr(1)) speaker.toneInTurn(element == '-' ? toneHz : restHz, unit);
      // The gap follows the word space too, so at speed 15 a blank adds 8 + 3 = 11 ticks to the 3
      // left by the character before it.
      speaker.toneInTurn(restHz, characterGapTicks);
      break;
    }
  }
}

}  // namespace kivo
