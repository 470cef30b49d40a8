#pragma once
// kivo --export-tracks FILE: the station's tracks written out and the
// program ends, without a window or a TNC.
#include <filesystem>
#include <string>

namespace kivo {

struct Devices;

// Reads the configuration (for the UTC offset), the last backup's
// positions and every track history of the station folder `root`, and
// writes them to `file` as GPX or KML by its extension. Returns the exit
// code: 0 written, 1 nothing written (the reason goes to dev.report),
// 2 a file name that is neither .gpx nor .kml.
int exportTracksCommand(Devices& dev, const std::filesystem::path& root, const std::string& file);

}  // namespace kivo
