#pragma once
// The maps installed with the station, loaded as a station sees them: the
// shipped MAPLIST.kvo and MAPS from the source tree's data folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/kivo.h"
#include "base/text.h"
#include "map/map_list.h"
#include "platform/files.h"
#include "support/station.h"

namespace kivo::test {

inline std::filesystem::path dataDir() {
  const char* src = std::getenv("KIVO_SOURCE_DIR");
  return std::filesystem::path(src ? src : std::filesystem::current_path().string()) / "data";
}

struct ShippedMapsFixture : ::testing::Test {
  TestStation st;
  Kivo& k = *st.kivo;
  void SetUp() override {
    st.dev.files = std::make_unique<Files>(dataDir());
    LoadMapList(k);
    ASSERT_FALSE(k.core.quitRequested) << "no MAPLIST.kvo in " << dataDir();
  }
  // The name of the map the selection rule picks for this view.
  std::string chosen(double lat, double lon, double range) {
    k.map.centerLat = lat, k.map.centerLon = lon, k.map.range = range;
    SelectMapForView(k);
    return rtrim(k.map.list[k.map.currentMapIndex].name);
  }
};

}  // namespace kivo::test
