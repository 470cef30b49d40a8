#include "reception/dx_spots.h"

#include "core/kivo.h"

namespace kivo {

// The DX-cluster work fills this in.
void SortDxMail(Kivo&) {}

}  // namespace kivo
