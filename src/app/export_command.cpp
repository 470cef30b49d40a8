#include "app/export_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>

#include "app/config.h"
#include "base/clock_fields.h"
#include "base/kivo.h"
#include "datafiles/backup.h"
#include "datafiles/track_export.h"

namespace kivo {

int exportTracksCommand(Devices& dev, const std::filesystem::path& root, const std::string& file) {
  auto report = [&dev](const std::string& text) {
    if (dev.report) dev.report(text);
  };
  TrackFormat format;
  if (!trackFormatOf(file, format)) {
    report("--export-tracks wants a file name ending .gpx or .kml, not " + file);
    return 2;
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(root, ec)) {
    report("no station directory " + root.string() + " to export tracks from");
    return 1;
  }
  dev.files = std::make_unique<Files>(root);
  // No window and no sound: a notice of the file reading goes nowhere.
  if (!dev.display) dev.display = std::make_unique<HeadlessDisplay>();
  if (!dev.speaker) dev.speaker = std::make_unique<SilentSpeaker>(*dev.clock);
  Kivo kivo(dev);
  readConfig(kivo);
  updateClock(kivo);
  // Where every station was when the station last stopped ends its track.
  TextReader backup;
  if (dev.files->openRead("BAKS\\BACKUP.BK", backup) == 0) (void)ReadBackup(kivo, backup, "L");
  const Tracks tracks = collectTracks(kivo);
  const std::string text = tracksDocument(tracks, format);

  // Written beside the target and renamed over it, so a failed export
  // leaves an older file whole.
  const std::filesystem::path target(file);
  std::filesystem::path temp = target;
  temp += ".kivo-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (out) out.flush();
    if (!out) {
      const int e = errno;
      std::filesystem::remove(temp, ec);
      report("cannot write " + file + (e ? std::string(": ") + std::strerror(e) : std::string()));
      return 1;
    }
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    report("cannot write " + file + ": " + ec.message());
    return 1;
  }
  size_t points = 0;
  for (const auto& [call, list] : tracks) points += list.size();
  report("wrote " + std::to_string(tracks.size()) + " tracks (" + std::to_string(points) + " points) to " + file);
  return 0;
}

}  // namespace kivo
