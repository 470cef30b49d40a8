#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>
#include <system_error>

namespace kivo {

namespace fs = std::filesystem;

namespace {

constexpr int ctrlZ = 0x1A;

char upperChar(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

std::string upperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(c);
  return out;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Drops "C:" and leading separators: both mean the station directory.
std::string_view stripRoot(std::string_view s) {
  if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':') s.remove_prefix(2);
  while (!s.empty() && isSeparator(s.front())) s.remove_prefix(1);
  return s;
}

bool badNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) return true;
  switch (c) {
    case '*':
    case '?':
    case '<':
    case '>':
    case '|':
    case '"':
    case ':':
      return true;
    default:
      return false;
  }
}

// Splits a name into checked parts; false when any part is not allowed.
bool splitName(std::string_view s, std::vector<std::string>& parts) {
  parts.clear();
  if (s.empty()) return false;
  size_t start = 0;
  while (true) {
    size_t end = start;
    while (end < s.size() && !isSeparator(s[end])) ++end;
    std::string part(s.substr(start, end - start));
    while (!part.empty() && part.back() == ' ') part.pop_back();
    // A leading dot covers "." and "..", and keeps the temporary files out
    // of reach of station names.
    if (part.empty() || part.front() == '.' || part.size() > 255) return false;
    for (char c : part)
      if (badNameChar(c)) return false;
    parts.push_back(std::move(part));
    if (end >= s.size()) break;
    start = end + 1;
  }
  return true;
}

int errorFromErrno(int e) {
  switch (e) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return errDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
      return errPermission;
    case ENOENT:
    case ENOTDIR:
      return errPathNotFound;
    case ENAMETOOLONG:
      return errBadName;
    default:
      return errPathFileAccess;
  }
}

// The folders whose files are read by people as well as by the station.
bool operatorReadFolder(const fs::path& root, const fs::path& target) {
  const fs::path relative = target.lexically_relative(root);
  if (relative.empty() || std::distance(relative.begin(), relative.end()) < 2) return false;
  std::string first = relative.begin()->string();
  for (char& c : first) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return first == "LOGS" || first == "HSTS" || first == "BAKS";
}

std::string randomSuffix() {
  static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device rd;
  std::mt19937 gen(rd());
  std::uniform_int_distribution<int> pick(0, 35);
  std::string s;
  for (int i = 0; i < 6; ++i) s += chars[pick(gen)];
  return s;
}

// Makes the directory entry of a rename durable; failures only cost
// durability, not correctness, so they are ignored.
void syncFolder(const fs::path& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

void syncPath(const fs::path& path, bool folder) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
  if (fd < 0) return;
  (void)::fsync(fd);
  ::close(fd);
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A listing is only trusted when the folder's change time lies clearly
// before it was read: file systems stamp changes with a coarse clock, so a
// change made just after the reading may carry the same time.
bool settledBefore(const timespec& changed, const timespec& now) {
  const long long ns = (now.tv_sec - changed.tv_sec) * 1000000000LL + (now.tv_nsec - changed.tv_nsec);
  return ns > 50000000LL;
}

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  const std::string ua = upperText(a), ub = upperText(b);
  if (ua != ub) return ua < ub;
  return a < b;
}

}  // namespace

bool dosMatch(std::string_view pattern, std::string_view name) {
  // "NAME.*" also matches a name without an extension, as DOS had it.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" && name.find('.') == std::string_view::npos)
    return dosMatch(pattern.substr(0, pattern.size() - 2), name);
  size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || upperChar(pattern[p]) == upperChar(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// ---- TextReader ----

TextReader::TextReader(TextReader&& o) noexcept : f_(o.f_) { o.f_ = nullptr; }

TextReader& TextReader::operator=(TextReader&& o) noexcept {
  if (this != &o) {
    // Moving over an open writer finishes it as the destructor would; there
    // is no caller left to report a failed close to.
    (void)close();
    f_ = o.f_;
    o.f_ = nullptr;
  }
  return *this;
}

TextReader::~TextReader() { close(); }

void TextReader::close() {
  if (f_) std::fclose(f_);
  f_ = nullptr;
}

bool TextReader::eof() {
  if (!f_) return true;
  int c = std::getc(f_);
  if (c == EOF) return true;
  std::ungetc(c, f_);
  return c == ctrlZ;
}

bool TextReader::lineInput(std::string& line) {
  line.clear();
  if (!f_) return false;
  int c = std::getc(f_);
  if (c == EOF) return false;
  if (c == ctrlZ) {
    std::ungetc(c, f_);
    return false;
  }
  while (true) {
    if (c == '\n') return true;
    if (c == '\r') {
      int next = std::getc(f_);
      if (next != '\n' && next != EOF) std::ungetc(next, f_);
      return true;
    }
    if (c == ctrlZ) {
      std::ungetc(c, f_);
      return true;
    }
    line += char(c);
    c = std::getc(f_);
    if (c == EOF) return true;
  }
}

// ---- TextWriter ----

TextWriter::TextWriter(TextWriter&& o) noexcept
    : f_(o.f_),
      syncLater_(o.syncLater_),
      temp_(std::move(o.temp_)),
      target_(std::move(o.target_)),
      pending_(std::move(o.pending_)),
      failed_(o.failed_),
      failErrno_(o.failErrno_),
      hasMode_(o.hasMode_),
      mode_(o.mode_),
      inPlace_(o.inPlace_),
      oldSize_(o.oldSize_) {
  o.release();
}

TextWriter& TextWriter::operator=(TextWriter&& o) noexcept {
  if (this != &o) {
    // Moving over an open writer finishes it as the destructor would; there
    // is no caller left to report a failed close to.
    (void)close();
    f_ = o.f_;
    temp_ = std::move(o.temp_);
    target_ = std::move(o.target_);
    pending_ = std::move(o.pending_);
    failed_ = o.failed_;
    failErrno_ = o.failErrno_;
    hasMode_ = o.hasMode_;
    mode_ = o.mode_;
    inPlace_ = o.inPlace_;
    oldSize_ = o.oldSize_;
    syncLater_ = o.syncLater_;
    o.release();
  }
  return *this;
}

// A writer dropped without close() still finishes its file; the error has no
// one to go to, and the old file stays whole if it fails.
TextWriter::~TextWriter() { (void)close(); }

void TextWriter::release() {
  f_ = nullptr;
  temp_.clear();
  target_.clear();
  pending_.clear();
  failed_ = false;
  failErrno_ = 0;
  hasMode_ = false;
  mode_ = 0;
  inPlace_ = false;
  oldSize_ = 0;
  syncLater_ = nullptr;
}

namespace {
void writeOut(std::FILE* f, std::string_view text, bool& failed, int& failErrno) {
  if (failed || text.empty()) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) {
    failed = true;
    failErrno = errno ? errno : EIO;
  }
}
bool isControl(unsigned char c) { return c < 32 || c == 127; }

// Length of the run at the start of text without a control character.
// Eight bytes are tested at once: (w - 0x20..) & ~w & 0x80.. is nonzero
// when some byte is below 32, the same test on w ^ 0x7F.. finds a DEL.
size_t plainPrefix(std::string_view text) {
  constexpr uint64_t ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    const uint64_t del = w ^ (0x7F * ones);
    if ((((w - 0x20 * ones) & ~w) | ((del - ones) & ~del)) & highs) break;
  }
  while (i < text.size() && !isControl(static_cast<unsigned char>(text[i]))) ++i;
  return i;
}
}  // namespace

void TextWriter::print(std::string_view text, bool lineEnd) {
  if (!f_) return;
  if (visibleControls_) {
    // Received lines seldom hold a control character: the run before the
    // first one goes in as it is.
    const size_t plain = plainPrefix(text);
    pending_.append(text.substr(0, plain));
    for (size_t i = plain; i < text.size(); ++i) {
      const auto c = static_cast<unsigned char>(text[i]);
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        pending_ += "\r\n";
        ++i;
      } else {
        pending_.push_back(isControl(c) ? '.' : text[i]);
      }
    }
  } else {
    pending_.append(text);
  }
  if (lineEnd) {
    size_t end = pending_.find_last_not_of(' ');
    pending_.resize(end == std::string::npos ? 0 : end + 1);
    pending_ += "\r\n";
    // Ended lines go out a few kilobytes at a time, not one write each.
    if (pending_.size() >= 8192) {
      writeOut(f_, pending_, failed_, failErrno_);
      pending_.clear();
    }
  } else if (pending_.size() > 65536) {
    // A very long line without its end: write all but the trailing blanks,
    // which may still be cut when the line ends.
    size_t end = pending_.find_last_not_of(' ');
    size_t keep = end == std::string::npos ? 0 : end + 1;
    writeOut(f_, std::string_view(pending_).substr(0, keep), failed_, failErrno_);
    pending_.erase(0, keep);
  }
}

int TextWriter::close() {
  if (!f_) return 0;
  writeOut(f_, pending_, failed_, failErrno_);
  pending_.clear();
  auto fail = [&](int e) {
    if (!failed_) {
      failed_ = true;
      failErrno_ = e ? e : EIO;
    }
  };
  if (!failed_ && std::fflush(f_) != 0) fail(errno);
  if (!failed_ && !syncLater_ && ::fsync(fileno(f_)) != 0 && errno != EINVAL && errno != ENOTSUP) fail(errno);
  if (syncLater_ && !failed_) syncLater_->syncLater(target_);
  if (inPlace_) {
    // What could not be appended whole is taken off again.
    if (failed_) (void)::ftruncate(fileno(f_), static_cast<off_t>(oldSize_));
    std::fclose(f_);
    f_ = nullptr;
    int result = failed_ ? errorFromErrno(failErrno_) : 0;
    release();
    return result;
  }
  if (hasMode_) (void)::fchmod(fileno(f_), mode_);
  if (std::fclose(f_) != 0) fail(errno);
  f_ = nullptr;
  int result = 0;
  if (failed_) {
    result = errorFromErrno(failErrno_);
    ::unlink(temp_.c_str());
  } else if (::rename(temp_.c_str(), target_.c_str()) != 0) {
    result = errorFromErrno(errno);
    ::unlink(temp_.c_str());
  } else if (!syncLater_) {
    syncFolder(target_.parent_path());
  } else {
    syncLater_->noteCreated(target_);
  }
  release();
  return result;
}

void TextWriter::abandon() {
  if (!f_) return;
  if (inPlace_) {
    std::fflush(f_);
    (void)::ftruncate(fileno(f_), static_cast<off_t>(oldSize_));
    std::fclose(f_);
  } else {
    std::fclose(f_);
    ::unlink(temp_.c_str());
  }
  release();
}

// ---- Files ----

Files::Files(fs::path root) : root_(std::move(root)) {}

namespace {

// ".NAME.tmpXXXXXX", the temporary name a save writes before its rename.
bool isOwnTemporaryName(const std::string& name) {
  constexpr size_t suffix = 6;
  const size_t tmp = name.size() >= 4 + suffix ? name.size() - 4 - suffix : std::string::npos;
  if (tmp == std::string::npos || tmp < 2 || name[0] != '.' || name.compare(tmp, 4, ".tmp") != 0) return false;
  for (size_t i = tmp + 4; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

// A save cut short (the program killed between write and rename) leaves its
// temporary file behind; the real file is untouched, so the leftover goes.
// A save under way holds a lock on its temporary file, which goes with the
// process that took it: one still locked belongs to a live station (a
// second one started on the folder) and stays.
void removeStaleTemporaries(const fs::path& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!isOwnTemporaryName(name) || it->symlink_status(ec).type() != fs::file_type::regular) continue;
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
  }
}

}  // namespace

Files::~Files() { syncPending(); }

namespace {

bool entryExists(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

// Folders whose records are kept at once; past that they start again, so
// the records stay small whatever the station is asked to open.
constexpr size_t folderRecordLimit = 64;

}  // namespace

std::string Files::findEntry(const fs::path& dir, const std::string& part) const {
  // The name as given and its upper-case spelling are the common cases: the
  // station creates names upper-case, and of two spellings on disk the
  // upper-case one comes first in byte order.
  if (entryExists(dir / part)) return part;
  std::string upperPart = upperText(part);
  if (upperPart != part && entryExists(dir / upperPart)) return upperPart;
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string key = dir.string();
  auto it = folders_.find(key);
  if (it == folders_.end() || !sameTime(it->second.changed, st.st_mtim)) {
    timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    FolderIndex index;
    std::error_code ec;
    fs::directory_iterator entries(dir, ec);
    if (ec) return "";
    for (const fs::directory_entry& e : entries) {
      std::string name = e.path().filename().string();
      std::string upperName = upperText(name);
      if (upperName == name) continue;
      std::string& first = index.mixedCase[upperName];
      if (first.empty() || name < first) first = std::move(name);
    }
    // A record read while the folder may still change unseen is read again
    // next time.
    index.changed = settledBefore(st.st_mtim, readAt) ? st.st_mtim : timespec{};
    if (folders_.size() >= folderRecordLimit && it == folders_.end()) folders_.clear();
    it = folders_.insert_or_assign(key, std::move(index)).first;
  }
  auto u = it->second.mixedCase.find(upperPart);
  if (u == it->second.mixedCase.end() || !entryExists(dir / u->second)) return "";
  return u->second;
}

void Files::noteCreated(const fs::path& file) const {
  struct stat st {};
  if (::stat(file.parent_path().c_str(), &st) != 0) return;
  const std::string name = file.filename().string();
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = folders_.find(file.parent_path().string());
  if (it == folders_.end()) return;
  FolderIndex& index = it->second;
  const std::string upperName = upperText(name);
  if (upperName != name) {
    std::string& first = index.mixedCase[upperName];
    if (first.empty() || name < first) first = name;
  }
  index.changed = st.st_mtim;
}

void Files::syncLater(const fs::path& file) const {
  std::lock_guard<std::mutex> lock(mutex_);
  unsynced_.insert(file);
}

void Files::syncPending() const {
  std::set<fs::path> files;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    files.swap(unsynced_);
  }
  std::set<fs::path> folders;
  for (const fs::path& f : files) {
    syncPath(f, false);
    folders.insert(f.parent_path());
  }
  for (const fs::path& d : folders) syncPath(d, true);
}

void Files::syncAtMinute(int minute) const {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (minute == lastSyncMinute_) return;
    lastSyncMinute_ = minute;
  }
  syncPending();
}

void Files::ensureLayout() {
  std::error_code ec;
  fs::create_directories(root_, ec);
  removeStaleTemporaries(root_);
  for (const char* folder : {"MAPS", "BAKS", "LOGS", "HSTS"}) {
    fs::path p;
    if (resolve(folder, p) != 0) continue;
    if (!fs::exists(p, ec)) {
      fs::create_directory(p, ec);
      continue;
    }
    removeStaleTemporaries(p);
    // Logs and track histories live a folder further down, one per month.
    if (std::string(folder) == "LOGS" || std::string(folder) == "HSTS")
      for (fs::directory_iterator it(p, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == fs::file_type::directory) removeStaleTemporaries(it->path());
  }
}

int Files::resolve(std::string_view dosName, fs::path& out) const { return resolveUnder(root_, dosName, out); }

int Files::resolveForRead(std::string_view dosName, fs::path& out) const {
  const int e = resolve(dosName, out);
  std::error_code ec;
  if (shared_.empty() || e == errBadName || (e == 0 && fs::exists(fs::symlink_status(out, ec)))) return e;
  fs::path there;
  if (resolveUnder(shared_, dosName, there) == 0 && fs::exists(there, ec)) {
    out = there;
    return 0;
  }
  return e;
}

int Files::resolveUnder(const fs::path& base, std::string_view dosName, fs::path& out) const {
  std::vector<std::string> parts;
  if (!splitName(stripRoot(dosName), parts)) return errBadName;
  fs::path cur = base;
  std::error_code ec;
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string found = findEntry(cur, parts[i]);
    if (i + 1 < parts.size()) {
      if (found.empty()) return errPathNotFound;
      cur /= found;
      if (!fs::is_directory(cur, ec)) return errPathNotFound;
    } else {
      cur /= found.empty() ? upperText(parts[i]) : found;
    }
  }
  out = cur;
  return 0;
}

bool Files::exists(std::string_view dosName) const {
  fs::path p;
  if (resolveForRead(dosName, p) != 0) return false;
  std::error_code ec;
  return fs::exists(p, ec);
}

int Files::openRead(std::string_view dosName, TextReader& reader, long long maxBytes) const {
  reader.close();
  fs::path p;
  if (int e = resolveForRead(dosName, p)) return e;
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  // (a link that leads round in a loop is there, but is no file)
  if (st.type() == fs::file_type::none) return errPathFileAccess;
  if (!fs::exists(st)) return errFileNotFound;
  if (!fs::is_regular_file(st)) return errPathFileAccess;
  // Opened without waiting (a FIFO swapped in would block the open) and
  // looked at again once open.
  int fd = ::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? errFileNotFound : errorFromErrno(errno);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return errPathFileAccess;
  }
  if (opened.st_size > maxBytes) {
    ::close(fd);
    return errFileTooLarge;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::FILE* f = ::fdopen(fd, "rb");
  if (!f) {
    const int e = errno;
    ::close(fd);
    return errorFromErrno(e);
  }
  reader.f_ = f;
  return 0;
}

namespace {

// Where new lines go in an existing file: at its end, or before an old
// end-of-file mark (Ctrl-Z) that would hide them from a reader.
long long appendPoint(int fd, bool& failed, long long& size) {
  failed = false;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    failed = true;
    return 0;
  }
  size = st.st_size;
  char last = 0;
  if (size > 0 && ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last == ctrlZ) return size - 1;
  return size;
}

}  // namespace

int Files::openAppend(const fs::path& target, TextWriter& writer) const {
  // Never through a link (one planted there would have the lines written
  // outside the folder) nor into anything but a plain file; every write
  // goes to the end, wherever another writer left it.
  int fd = ::open(target.c_str(), O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ELOOP ? errPathFileAccess : errorFromErrno(errno);
  struct stat opened {};
  if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
    ::close(fd);
    return errPathFileAccess;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  bool failed = false;
  long long size = 0;
  const long long length = appendPoint(fd, failed, size);
  // Only an old end-of-file mark needs cutting; the stream writes from the
  // descriptor's offset (an fseek would read the partial block back first).
  if (failed || (length != size && ::ftruncate(fd, static_cast<off_t>(length)) != 0) ||
      ::lseek(fd, static_cast<off_t>(length), SEEK_SET) < 0) {
    const int e = errno;
    ::close(fd);
    return errorFromErrno(e ? e : EIO);
  }
  std::FILE* f = ::fdopen(fd, "r+b");
  if (!f) {
    const int e = errno;
    ::close(fd);
    return errorFromErrno(e);
  }
  writer.f_ = f;
  writer.target_ = target;
  writer.inPlace_ = true;
  writer.oldSize_ = length;
  writer.visibleControls_ = operatorReadFolder(root_, target);
  return 0;
}

int Files::openWrite(std::string_view dosName, TextWriter& writer, bool append, bool ownerOnly) const {
  // A writer still open from before is finished first; its result belongs to
  // the earlier file, not to this open.
  (void)writer.close();
  fs::path target;
  if (int e = resolve(dosName, target)) return e;
  struct stat old {};
  const bool hasOld = ::stat(target.c_str(), &old) == 0;
  if (hasOld && !S_ISREG(old.st_mode)) return errPathFileAccess;
  // A link in the file's place is replaced, as a save replaces it, rather
  // than followed: an append starts a new file of its own there.
  struct stat entry {};
  const bool link = ::lstat(target.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode);

  if (append && hasOld && !link) {
    if (int e = openAppend(target, writer)) return e;
    writer.syncLater_ = this;
    return 0;
  }

  const fs::path dir = target.parent_path();
  std::string base = ".";
  base += target.filename().string();
  base += ".tmp";
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir / (base + randomSuffix());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ownerOnly ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) return errorFromErrno(errno);
  }
  if (fd < 0) return errPathFileAccess;
  (void)::flock(fd, LOCK_EX | LOCK_NB);  // held until the rename: see removeStaleTemporaries
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    const int e = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return errorFromErrno(e);
  }

  writer.f_ = f;
  writer.temp_ = temp;
  writer.target_ = target;
  if (append) writer.syncLater_ = this;
  writer.visibleControls_ = operatorReadFolder(root_, target);
  if (ownerOnly) {
    writer.hasMode_ = true;
    writer.mode_ = 0600;
  } else if (hasOld) {
    writer.hasMode_ = true;
    writer.mode_ = old.st_mode & 07777;
  }

  return 0;
}

int Files::readLines(std::string_view dosName, std::vector<std::string>& lines, long long maxBytes) const {
  lines.clear();
  TextReader r;
  if (int e = openRead(dosName, r, maxBytes)) return e;
  std::string line;
  while (r.lineInput(line)) lines.push_back(line);
  return 0;
}

int Files::remove(std::string_view dosName) const {
  fs::path p;
  if (int e = resolve(dosName, p)) return e;
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) return errFileNotFound;
  if (fs::is_directory(st)) return errPathFileAccess;
  if (::unlink(p.c_str()) != 0) return errorFromErrno(errno);
  return 0;
}

int Files::copy(std::string_view from, std::string_view to) const {
  TextReader in;
  if (int e = openRead(from, in)) return e;
  TextWriter out;
  if (int e = openWrite(to, out)) return e;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in.f_)) > 0)
    writeOut(out.f_, std::string_view(buf, n), out.failed_, out.failErrno_);
  if (std::ferror(in.f_)) {
    out.abandon();
    return errorFromErrno(EIO);
  }
  return out.close();
}

int Files::rename(std::string_view from, std::string_view to) const {
  fs::path src, dst;
  if (int e = resolve(from, src)) return e;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(src, ec))) return errFileNotFound;
  if (int e = resolve(to, dst)) return e;
  if (src == dst) return 0;
  if (fs::is_directory(fs::symlink_status(dst, ec))) return errPathFileAccess;
  if (::rename(src.c_str(), dst.c_str()) != 0) return errorFromErrno(errno);
  return 0;
}

std::vector<std::string> Files::listEntries(std::string_view dosPattern, bool folders) const {
  std::vector<std::string> names;
  std::string_view s = stripRoot(dosPattern);
  size_t cut = s.size();
  while (cut > 0 && !isSeparator(s[cut - 1])) --cut;
  const std::string_view pattern = s.substr(cut);
  if (pattern.empty()) return names;
  for (char c : pattern) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return names;
  }
  // The station folder's entries, then the shipped ones it does not override.
  std::set<std::string> seen;
  for (const fs::path* base : {&root_, &shared_}) {
    if (base->empty()) continue;
    fs::path dir = *base;
    if (cut > 0 && resolveUnder(*base, s.substr(0, cut - 1), dir) != 0) continue;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) continue;
    for (const fs::directory_entry& e : it) {
      const std::string name = e.path().filename().string();
      if (name.empty() || name.front() == '.') continue;  // temporary and hidden files
      std::error_code ec2;
      if (folders ? !fs::is_directory(e.symlink_status(ec2)) : !fs::is_regular_file(e.path(), ec2)) continue;
      if (dosMatch(pattern, name) && seen.insert(upperText(name)).second) names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end(), lessIgnoringCase);
  return names;
}

std::vector<std::string> Files::list(std::string_view dosPattern) const { return listEntries(dosPattern, false); }

std::vector<std::string> Files::listFolders(std::string_view dosPattern) const { return listEntries(dosPattern, true); }

int Files::makeFolder(std::string_view dosName) const {
  fs::path p;
  if (int e = resolve(dosName, p)) return e;
  if (::mkdir(p.c_str(), 0777) == 0) return 0;
  const int e = errno;
  std::error_code ec;
  if (e == EEXIST && fs::is_directory(fs::symlink_status(p, ec))) return 0;
  return errorFromErrno(e);
}

int Files::removeFolder(std::string_view dosName) const {
  fs::path p;
  if (int e = resolve(dosName, p)) return e;
  if (::rmdir(p.c_str()) != 0) return errno == ENOENT ? errFileNotFound : errorFromErrno(errno);
  return 0;
}

long long Files::folderBytes(std::string_view dosName) const {
  fs::path dir;
  if (resolve(dosName, dir) != 0) return 0;
  long long total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) total += st.st_size;
  }
  return total;
}

long long Files::fileBytes(std::string_view dosName) const {
  fs::path p;
  struct stat st {};
  if (resolve(dosName, p) != 0 || ::lstat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

long long Files::freeBytes() const {
  struct statvfs vfs {};
  if (::statvfs(root_.c_str(), &vfs) != 0) return -1;
  return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize);
}

}  // namespace kivo
