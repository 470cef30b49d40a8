#pragma once
// A link's state at a glance and its problem in words. Each port in use
// is up, down or receive-only; the map shows a small indicator for today's
// links (or any port that is down), and a port's problem in two rows under
// the status box until the link is well again or a key clears it. The
// same words go to the devices' report (standard error).
#include <string>

namespace kivo {

struct Kivo;

enum class LinkState { unused, up, down, receiveOnly };
LinkState linkStateOf(Kivo& kivo, int channel);

// The system's reason ("localhost:8001: Connection refused") in words to act
// on ("nothing listening on localhost:8001") and, in `hint`, what to do.
std::string reasonInWords(const std::string& why, std::string& hint);

// Records a channel's problem (words and hint) and tells it once.
void noteLinkProblem(Kivo& kivo, int channel, const std::string& words, const std::string& hint,
                     bool receiveOnly = false);
// A file's problem (already told on standard error), shown on the same
// rows until a key clears it.
void noteFileProblem(Kivo& kivo, const std::string& words, const std::string& hint);
// The problem ends when the link is well again.
void endLinkProblem(Kivo& kivo, int channel);

// Draws the indicator and the problem rows on the map; called each pass.
void drawLinkStatus(Kivo& kivo);
// A key on the map clears the problem rows (the indicator stays). True
// when there was one to clear.
bool clearLinkProblems(Kivo& kivo);

// The problem's two rows (under the cursor readout box) and the
// indicator's row (under the status box).
constexpr int linkProblemRow = 4;
constexpr int linkIndicatorRow = 2;

}  // namespace kivo
