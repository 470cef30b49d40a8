#pragma once
// DX-cluster spots.
namespace kivo {

struct Kivo;

// Sorts the DX spot list (while the channel is quiet).
void SortDxMail(Kivo& kivo);

}  // namespace kivo
