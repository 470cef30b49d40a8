#pragma once
// The status box on row 1 and the status line.
namespace kivo {

struct Kivo;

void drawStatusBox(Kivo& kivo);
void drawStatusLine(Kivo& kivo);

}  // namespace kivo
