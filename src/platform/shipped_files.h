#pragma once
// The station folder beside the shipped files it reads through.
#include <filesystem>
#include <functional>
#include <string>

namespace kivo {

// A first start that copied the shipped files and was cut short (a full
// disk) left the last copy cut off: a file in `station` (MAPLIST.kvo,
// dxcalls.dat, RESTORE.TNC, MAPS/...) that is shorter than the shipped one
// of the same name and the same bytes as far as it goes is removed, so the
// shipped file is read in its place. Each removal is told to `report`.
// Returns how many were removed.
int dropCutShippedCopies(const std::filesystem::path& station, const std::filesystem::path& shipped,
                         const std::function<void(const std::string&)>& report);

}  // namespace kivo
