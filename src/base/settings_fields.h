#pragma once
// The settings a layer below the application also sets: the digipeater path
// the TNC reports back and the weather symbol, which the direction-finding
// report takes over. Each has its one named write here, so a search for the
// name finds every writer.
#include <string_view>

#include "base/settings.h"

namespace kivo {

inline void setUnprotoPath(Settings& st, std::string_view path) { st.unprotoPath = path; }
inline void setWxAttached(Settings& st, bool on) { st.wxAttached = on; }

}  // namespace kivo
