#pragma once
// The operator's command interpreter, run in the terminal the station was
// started from.
#include <string>
#include <vector>

namespace kivo {

class Shell {
public:
  virtual ~Shell() = default;
  // Runs the interpreter and returns when it exits. Returns false with a
  // notice for the operator when it cannot run (no terminal).
  virtual bool run(std::string& notice) = 0;
};

// The environment the shell gets: the station's own, less what is the
// operator's secret (the APRS-IS passcode) and nothing the shell needs.
std::vector<std::string> shellEnvironment(char* const* environment);

// $SHELL, else /bin/sh, on the controlling terminal.
class TerminalShell final : public Shell {
public:
  bool run(std::string& notice) override;
};

// For tests: counts runs.
class FakeShell final : public Shell {
public:
  bool run(std::string& notice) override {
    ++runs;
    notice = result ? "" : "No terminal";
    return result;
  }
  int runs = 0;
  bool result = true;
};

}  // namespace kivo
