#include "base/prompts.h"

#include "base/colours.h"
#include "base/kivo.h"
#include "base/clock_fields.h"
#include "base/text.h"
#include "platform/input_wake.h"

namespace kivo {

namespace {

// Extended keys are upper-cased on their scan-code character too, so that
// Ctrl-PgDn's code 118 reads as "V" as the station always saw it.
std::string upperKey(const std::string& k) { return upper(k); }

// Between keyboard polls the station goes on with its own work (receiving,
// acknowledging, sending on schedule) and then sleeps until a key or a byte
// arrives; the window stays alive meanwhile.
void idle(Kivo& kivo, uint64_t inputSeen) { runBackgroundStep(kivo, inputSeen); }

}  // namespace

std::string pollKey(Kivo& kivo) {
  keepWindowAlive(kivo);
  if (!kivo.dev.keyboard) return {};
  std::string k = kivo.dev.keyboard->inkey();
  if (!k.empty()) kivo.core.lastKeyTime = now(kivo);
  return k;
}

std::string waitKey(Kivo& kivo, double giveUpSeconds) {
  double start = now(kivo);
  std::string answer;
  while (!stopRequested(kivo)) {
    const uint64_t inputSeen = inputMark();
    std::string k = pollKey(kivo);
    if (!k.empty()) {
      answer = k == "\r" ? std::string() : upperKey(k);
      break;
    }
    double t = now(kivo);
    if (t < start) start = t;  // midnight passed: count from midnight
    if (t - start > giveUpSeconds) break;
    idle(kivo, inputSeen);
  }
  kivo.core.lastAnswer = answer;
  kivo.core.answered = true;
  return answer;
}

void rowBox(Kivo& kivo, int row, int colour) {
  int h = kivo.dev.screen.cellHeight();
  kivo.dev.screen.box(0, (row - 1) * h, 639, row * h - 1, colour);
}

std::string menuPrompt(Kivo& kivo, const std::string& text) {
  Screen& s = kivo.dev.screen;
  s.locate(25, 1);
  s.print(padTo(" " + text + " ? _", 80), false);
  rowBox(kivo, 25, colours::lightCyan);
  std::string answer = waitKey(kivo);
  s.locate(25, 1);
  s.print(repeat(' ', 80), false);
  return answer;
}

void openPrompt(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.locate(23, 1);
  s.print(repeat(' ', 79), false);
  rowBox(kivo, 23, colours::lightCyan);
  s.locate(23, 2);
}

// Leaves row 23 blank; the settings line that also lives there has to be redrawn by whoever wants
// it back.
void closePrompt(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.locate(23, 1);
  s.print(repeat(' ', 80), false);
  rowBox(kivo, 23, kivo.core.promptFrameColour);
}

void clearRow25(Kivo& kivo) {
  Screen& s = kivo.dev.screen;
  s.locate(25, 1);
  s.print(repeat(' ', 80), false);
}

std::string inputLine(Kivo& kivo, const std::string& question, int maxLen, bool secret) {
  Screen& s = kivo.dev.screen;
  s.print(question, false);
  std::string answer;
  double lastKey = now(kivo);
  while (!stopRequested(kivo)) {
    const uint64_t inputSeen = inputMark();
    std::string k = pollKey(kivo);
    double t = now(kivo);
    if (t < lastKey) lastKey = t;  // midnight passed
    if (k.empty()) {
      // Nobody is typing: the question is dropped after a while, so a
      // forgotten prompt does not hold the keyboard for good.
      if (t - lastKey > inputGiveUpSeconds) {
        answer.clear();
        break;
      }
      idle(kivo, inputSeen);
      continue;
    }
    lastKey = t;
    if (k == "\r") break;
    if (k == "\x1b") {
      answer.clear();
      break;
    }
    if (k == "\b") {
      if (!answer.empty()) {
        answer.pop_back();
        int col = s.cursorCol() - 1;
        if (col >= 1) {
          s.locate(s.cursorRow(), col);
          s.print(" ", false);
          s.locate(s.cursorRow(), col);
        }
      }
      continue;
    }
    if (k.size() == 1 && static_cast<unsigned char>(k[0]) >= 32 && static_cast<int>(answer.size()) < maxLen) {
      answer += k;
      s.print(secret ? std::string("*") : k, false);
    }
  }
  // The typed answer also stands as the TNC's last line, for the readers of that line.
  kivo.tnc.lineText = secret ? std::string() : answer;  // owner-check: tnc is above base
  return answer;
}

std::string askOnPromptRow(Kivo& kivo, const std::string& question) {
  openPrompt(kivo);
  std::string answer = inputLine(kivo, question + "? ");
  closePrompt(kivo);
  return answer;
}

void showNotice(Kivo& kivo, const std::string& text, int boxColour) {
  Screen& s = kivo.dev.screen;
  s.locate(1, 60);
  s.print(text, false);
  if (boxColour >= 0) s.box(404, 0, 639, s.cellHeight() - 1, boxColour);
}

}  // namespace kivo
