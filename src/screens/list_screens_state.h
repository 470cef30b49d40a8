#pragma once
// The list screens' windows beyond the LATEST and P-list ones, and the
// selection bar.
namespace kivo {

struct ListScreens {
  int allTop = 1, allBottom = 0;        // ALL list window
  int dxMailTop = 1, dxMailBottom = 0;  // DX mail directory window
  // Text row of the selection bar on a list screen (rows 6-22 select).
  int cursorRow = 6;
};

}  // namespace kivo
