#pragma once
// What the received-line classifier keeps from one line to the next. The
// line itself, its header and the record built from it are values of their
// own (reception/received_line.h), made anew for every line.
#include <string>

namespace kivo {

struct Reception {
  std::string receiveTag = "Hrd:";  // how the last line was classified
  std::string lastTncLine;          // the line that announced a connection
  std::string connectNotice;        // a connect notice the terminal has not been started for
  double satfacLastHeard = 0;       // when SATFAC was last heard
};

}  // namespace kivo
