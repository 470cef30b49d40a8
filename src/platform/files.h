#pragma once
// The station directory: DOS file names of the station ("\CFIG506.KVO",
// "BAKS\BACKUP.BK", "C:\MAPS\HOME.MAP") mapped onto a folder on disk.
// Separators may be "\" or "/", a leading "\" or drive letter means the
// station directory's root, names match what is on disk whatever the case,
// and new names are created upper-case. Every file written goes to a
// temporary file first and is renamed into place when closed.
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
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
constexpr int errFileTooLarge = 7;     // larger than any file of its kind (the old "Out of memory")
// What a read takes at most unless its caller knows a smaller bound: no
// file the station reads comes near it, and a file of gigabytes (a sparse
// one, a disk image under a station name) is refused, not read into memory.
constexpr long long defaultReadLimit = 16ll << 20;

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
  // In LOGS, HSTS and BAKS every control character but a CR LF pair is
  // written as ".".
  void print(std::string_view text, bool lineEnd = true);
  // Flushes, and renames the temporary file over the real one. Returns 0 or
  // an error number (the old file is then left as it was).
  [[nodiscard]] int close();
  // Drops what was written; the old file stays as it was.
  void abandon();

private:
  friend class Files;
  std::FILE* f_ = nullptr;
  void release();
  // Set for appends: their durability is left to Files::syncPending.
  const class Files* syncLater_ = nullptr;
  std::filesystem::path temp_, target_;
  // Ended lines not yet written, then the line so far until its line end
  // (whose trailing blanks are cut back to the last line end at most).
  std::string pending_;
  bool failed_ = false;
  int failErrno_ = 0;
  bool hasMode_ = false;  // keep the permissions of the file replaced
  unsigned mode_ = 0;
  // Appending writes at the end of the file itself (no temporary copy);
  // a failed or abandoned append cuts the file back to this length.
  bool inPlace_ = false;
  long long oldSize_ = 0;
  // Files an operator reads with a pager or cat (logs, track histories,
  // backups): control characters are written as a visible "." so that no
  // received byte can drive the terminal or split a line.
  bool visibleControls_ = false;
};

class Files {
public:
  explicit Files(std::filesystem::path root);
  // Makes what was appended durable.
  virtual ~Files();
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
  const std::filesystem::path& root() const { return root_; }
  // The shipped files (maps, prefix table, ...) in the installed share
  // folder: a file the station folder lacks is read from there, and
  // listings show both. A file in the station folder overrides the
  // shipped one of the same name; nothing is ever written there.
  void setShared(std::filesystem::path shared) { shared_ = std::move(shared); }
  const std::filesystem::path& shared() const { return shared_; }

  // Creates MAPS, BAKS, LOGS and HSTS when missing, and removes the
  // temporary files that saves cut short left in them and in the root.
  void ensureLayout();

  // Maps a DOS name onto a path under the root. Existing folders and files
  // are found whatever their case; missing parts are spelt upper-case.
  // Returns 0, errBadName (empty, "." or ".." parts, a part starting with a
  // dot, control or wildcard characters), or errPathNotFound when a folder on
  // the way does not exist. Trailing blanks of each part are dropped, as DOS
  // did. Nothing can name a place outside the root.
  [[nodiscard]] int resolve(std::string_view dosName, std::filesystem::path& out) const;
  bool exists(std::string_view dosName) const;

  // Only regular files are read (a FIFO or a device would hang or flood
  // the reader): anything else gives errPathFileAccess.
  // A file larger than `maxBytes` gives errFileTooLarge.
  [[nodiscard]] int openRead(std::string_view dosName, TextReader& reader, long long maxBytes = defaultReadLimit) const;
  // Write (replace) or append. A replaced file is written beside the old
  // one and renamed over it; appended lines go onto the end of the file,
  // and a failed append cuts the file back to what it held, so the old
  // content is whole either way. A replaced file is on disk for good when
  // closed; appends (and a file an append creates) are synced later by
  // syncPending, since logs grow many times a minute.
  // With ownerOnly the new file is readable by its owner alone (mode 0600),
  // from the moment it exists, whatever the old file's mode was.
  [[nodiscard]] int openWrite(std::string_view dosName, TextWriter& writer, bool append = false,
                              bool ownerOnly = false) const;
  // Syncs the files appended to since the last call, and their folders.
  void syncPending() const;
  // syncPending once whenever `minute` differs from the last call's.
  void syncAtMinute(int minute) const;
  // Whole file as lines (CR LF or LF); errFileNotFound when missing.
  [[nodiscard]] int readLines(std::string_view dosName, std::vector<std::string>& lines,
                              long long maxBytes = defaultReadLimit) const;
  [[nodiscard]] int remove(std::string_view dosName) const;
  // Copies a file byte for byte (through a temporary file, as every write).
  [[nodiscard]] int copy(std::string_view from, std::string_view to) const;
  [[nodiscard]] int rename(std::string_view from, std::string_view to) const;
  // Names (as on disk) of the files matching a DOS pattern like "BAKS\*.BK"
  // or "HSTS\TK??????.HST", sorted whatever the case; the folder part is not
  // repeated. Folders and temporary files are not listed.
  std::vector<std::string> list(std::string_view dosPattern) const;
  // Folders matching a pattern ("LOGS\*"), sorted as list sorts.
  std::vector<std::string> listFolders(std::string_view dosPattern) const;
  // Makes a folder (its parent must exist); 0 when it is there already.
  [[nodiscard]] int makeFolder(std::string_view dosName) const;
  // Removes an empty folder.
  [[nodiscard]] int removeFolder(std::string_view dosName) const;
  // Bytes in the regular files of a folder (not below it); 0 when missing.
  long long folderBytes(std::string_view dosName) const;
  // Bytes of a regular file, or -1.
  long long fileBytes(std::string_view dosName) const;
  // Bytes free to this user on the disk holding the station directory, or
  // -1 when the system cannot tell.
  virtual long long freeBytes() const;

private:
  friend class TextWriter;
  [[nodiscard]] int resolveUnder(const std::filesystem::path& base, std::string_view dosName,
                                 std::filesystem::path& out) const;
  // resolve, then the shared folder when the station folder lacks the file.
  [[nodiscard]] int resolveForRead(std::string_view dosName, std::filesystem::path& out) const;
  [[nodiscard]] int openAppend(const std::filesystem::path& target, TextWriter& writer) const;
  std::vector<std::string> listEntries(std::string_view dosPattern, bool folders) const;
  // The name in `dir` that `part` matches whatever its case (see resolve),
  // or empty. The exact name and its upper-case spelling (the station's
  // own) are looked up directly; only names with lower-case letters in them
  // are kept per folder, so a folder of thousands of logs costs nothing to
  // hold and is read again only when someone else changed it.
  std::string findEntry(const std::filesystem::path& dir, const std::string& part) const;
  void syncLater(const std::filesystem::path& file) const;
  // A file this station just made (upper-case, as every new name): its
  // folder's record takes the folder's new change time, so the next new log
  // does not read a folder of thousands of files again. (LOGS and HSTS are
  // the station's own; nobody else adds to them in the same instant.)
  void noteCreated(const std::filesystem::path& file) const;

  struct FolderIndex {
    timespec changed{};
    // Upper-cased -> first in byte order, of the names on disk that are not
    // upper-case already.
    std::unordered_map<std::string, std::string> mixedCase;
  };
  std::filesystem::path root_;
  std::filesystem::path shared_;
  mutable std::mutex mutex_;  // folders_, unsynced_, lastSyncMinute_
  mutable std::unordered_map<std::string, FolderIndex> folders_;
  mutable std::set<std::filesystem::path> unsynced_;
  mutable int lastSyncMinute_ = -1;
};

// DOS wildcard match, case-insensitive ("*" any run, "?" one character).
bool dosMatch(std::string_view pattern, std::string_view name);

}  // namespace kivo
