#pragma once
// The station directory: DOS file names of the station ("\CFIG506.KVO",
// "BAKS\BACKUP.BK", "C:\MAPS\HOME.MAP") mapped onto a folder on disk.
// Separators may be "\" or "/", a leading "\" or drive letter means the
// station directory's root, names match what is on disk whatever the case,
// and new names are created upper-case. Every file written goes to a
// temporary file first and is renamed into place when closed.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kivo {

// Error numbers the file layer reports to the error trap.
constexpr int errFileNotFound = 53;
constexpr int errPastEnd = 62;
constexpr int errBadName = 64;
constexpr int errPathNotFound = 76;
constexpr int errPermission = 70;
constexpr int errDiskFull = 61;
constexpr int errPathFileAccess = 75;  // a folder where a file should be, and other refusals

class TextReader {
public:
  TextReader() = default;
  TextReader(TextReader&&) noexcept;
  TextReader& operator=(TextReader&&) noexcept;
  ~TextReader();
  bool isOpen() const { return f_ != nullptr; }
  // Reads one line without its line end: CR LF, LF alone or CR alone (files
  // from DOS, Unix and old Macs). A Ctrl-Z ends the file, as DOS editors
  // wrote one there. Returns false at the end.
  bool lineInput(std::string& line);
  bool eof();
  void close();

private:
  friend class Files;
  std::FILE* f_ = nullptr;
};

class TextWriter {
public:
  TextWriter() = default;
  TextWriter(TextWriter&&) noexcept;
  TextWriter& operator=(TextWriter&&) noexcept;
  // A writer left open is closed (and put into place) when it goes away.
  ~TextWriter();
  bool isOpen() const { return f_ != nullptr; }
  // Writes text; with lineEnd, trailing blanks of the whole line (including
  // text printed before without a line end) are removed and CR LF added.
  void print(std::string_view text, bool lineEnd = true);
  // Flushes, and renames the temporary file over the real one. Returns 0 or
  // an error number (the old file is then left as it was).
  int close();
  // Drops what was written; the old file stays as it was.
  void abandon();

private:
  friend class Files;
  std::FILE* f_ = nullptr;
  void release();
  std::filesystem::path temp_, target_;
  std::string pending_;  // the line so far, until its line end
  bool failed_ = false;
  int failErrno_ = 0;
  bool hasMode_ = false;  // keep the permissions of the file replaced
  unsigned mode_ = 0;
  // Appending writes at the end of the file itself (no temporary copy);
  // a failed or abandoned append cuts the file back to this length.
  bool inPlace_ = false;
  long long oldSize_ = 0;
};

class Files {
public:
  explicit Files(std::filesystem::path root);
  const std::filesystem::path& root() const { return root_; }

  // Creates MAPS, BAKS, LOGS and HSTS when missing.
  void ensureLayout();

  // Maps a DOS name onto a path under the root. Existing folders and files
  // are found whatever their case; missing parts are spelt upper-case.
  // Returns 0, errBadName (empty, "." or ".." parts, a part starting with a
  // dot, control or wildcard characters), or errPathNotFound when a folder on
  // the way does not exist. Trailing blanks of each part are dropped, as DOS
  // did. Nothing can name a place outside the root.
  int resolve(std::string_view dosName, std::filesystem::path& out) const;
  bool exists(std::string_view dosName) const;

  int openRead(std::string_view dosName, TextReader& reader) const;
  // Write (replace) or append. A replaced file is written beside the old
  // one and renamed over it; appended lines go onto the end of the file,
  // and a failed append cuts the file back to what it held, so the old
  // content is whole either way.
  int openWrite(std::string_view dosName, TextWriter& writer, bool append = false) const;
  // Whole file as lines (CR LF or LF); errFileNotFound when missing.
  int readLines(std::string_view dosName, std::vector<std::string>& lines) const;
  int remove(std::string_view dosName) const;
  int rename(std::string_view from, std::string_view to) const;
  // Names (as on disk) of the files matching a DOS pattern like "BAKS\*.BK"
  // or "HSTS\TK??????.HST", sorted whatever the case; the folder part is not
  // repeated. Folders and temporary files are not listed.
  std::vector<std::string> list(std::string_view dosPattern) const;

private:
  int openAppend(const std::filesystem::path& target, TextWriter& writer) const;
  std::filesystem::path root_;
};

// DOS wildcard match, case-insensitive ("*" any run, "?" one character).
bool dosMatch(std::string_view pattern, std::string_view name);

}  // namespace kivo
