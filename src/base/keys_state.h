#pragma once
// The key dispatcher's own state: the on-screen help panel.
namespace kivo {

struct KeyState {
  // First key label shown by the help panel (rows 1-3); 0 = panel closed.
  int helpLine = 0;
};

}  // namespace kivo
