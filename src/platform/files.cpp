#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace kivo {

namespace fs = std::filesystem;

namespace {

constexpr int ctrlZ = 0x1A;

char upperChar(char c) { return char(std::toupper(static_cast<unsigned char>(c))); }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperChar(a[i]) != upperChar(b[i])) return false;
  return true;
}

std::string upperText(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = upperChar(c);
  return out;
}

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// Drops "C:" and leading separators: both mean the station directory.
std::string_view stripRoot(std::string_view s) {
  if (s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':')
    s.remove_prefix(2);
  while (!s.empty() && isSeparator(s.front())) s.remove_prefix(1);
  return s;
}

bool badNameChar(char c) {
  const unsigned char u = static_cast<unsigned char>(c);
  if (u < 0x20 || u == 0x7F) return true;
  switch (c) {
    case '*': case '?': case '<': case '>': case '|': case '"': case ':':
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

// The name on disk in `dir` matching `part` whatever its case: the exact
// spelling when there is one, else the first in byte order. Empty if none.
std::string findEntry(const fs::path& dir, const std::string& part) {
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return "";
  std::string best;
  for (const fs::directory_entry& e : it) {
    std::string name = e.path().filename().string();
    if (name == part) return name;
    if (sameIgnoringCase(name, part) && (best.empty() || name < best)) best = name;
  }
  return best;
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

bool lessIgnoringCase(const std::string& a, const std::string& b) {
  const std::string ua = upperText(a), ub = upperText(b);
  if (ua != ub) return ua < ub;
  return a < b;
}

}  // namespace

bool dosMatch(std::string_view pattern, std::string_view name) {
  // "NAME.*" also matches a name without an extension, as DOS had it.
  if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
      name.find('.') == std::string_view::npos)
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
    close();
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
    close();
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
    o.release();
  }
  return *this;
}

TextWriter::~TextWriter() { close(); }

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
}  // namespace

void TextWriter::print(std::string_view text, bool lineEnd) {
  if (!f_) return;
  pending_.append(text);
  if (lineEnd) {
    size_t end = pending_.find_last_not_of(' ');
    pending_.resize(end == std::string::npos ? 0 : end + 1);
    pending_ += "\r\n";
    writeOut(f_, pending_, failed_, failErrno_);
    pending_.clear();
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
  if (!failed_ && ::fsync(fileno(f_)) != 0 && errno != EINVAL && errno != ENOTSUP) fail(errno);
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
  } else {
    syncFolder(target_.parent_path());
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

void Files::ensureLayout() {
  std::error_code ec;
  fs::create_directories(root_, ec);
  for (const char* folder : {"MAPS", "BAKS", "LOGS", "HSTS"}) {
    fs::path p;
    if (resolve(folder, p) != 0) continue;
    if (!fs::exists(p, ec)) fs::create_directory(p, ec);
  }
}

int Files::resolve(std::string_view dosName, fs::path& out) const {
  std::vector<std::string> parts;
  if (!splitName(stripRoot(dosName), parts)) return errBadName;
  fs::path cur = root_;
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
  if (resolve(dosName, p) != 0) return false;
  std::error_code ec;
  return fs::exists(p, ec);
}

int Files::openRead(std::string_view dosName, TextReader& reader) const {
  reader.close();
  fs::path p;
  if (int e = resolve(dosName, p)) return e;
  std::error_code ec;
  const fs::file_status st = fs::status(p, ec);
  if (!fs::exists(st)) return errFileNotFound;
  if (fs::is_directory(st)) return errPathFileAccess;
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return errno == ENOENT ? errFileNotFound : errorFromErrno(errno);
  reader.f_ = f;
  return 0;
}

namespace {

// Where new lines go in an existing file: at its end, or before an old
// end-of-file mark (Ctrl-Z) that would hide them from a reader.
long long appendPoint(int fd, bool& failed) {
  failed = false;
  struct stat st{};
  if (::fstat(fd, &st) != 0) {
    failed = true;
    return 0;
  }
  long long size = st.st_size;
  char last = 0;
  if (size > 0 && ::pread(fd, &last, 1, static_cast<off_t>(size - 1)) == 1 && last == ctrlZ) return size - 1;
  return size;
}

}  // namespace

int Files::openAppend(const fs::path& target, TextWriter& writer) const {
  int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return errorFromErrno(errno);
  bool failed = false;
  const long long length = appendPoint(fd, failed);
  if (failed || ::ftruncate(fd, static_cast<off_t>(length)) != 0 ||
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
  std::fseek(f, static_cast<long>(length), SEEK_SET);
  writer.f_ = f;
  writer.target_ = target;
  writer.inPlace_ = true;
  writer.oldSize_ = length;
  return 0;
}

int Files::openWrite(std::string_view dosName, TextWriter& writer, bool append) const {
  writer.close();
  fs::path target;
  if (int e = resolve(dosName, target)) return e;
  struct stat old{};
  const bool hasOld = ::stat(target.c_str(), &old) == 0;
  if (hasOld && !S_ISREG(old.st_mode)) return errPathFileAccess;

  if (append && hasOld) return openAppend(target, writer);

  const fs::path dir = target.parent_path();
  std::string base = ".";
  base += target.filename().string();
  base += ".tmp";
  fs::path temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = dir / (base + randomSuffix());
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return errorFromErrno(errno);
  }
  if (fd < 0) return errPathFileAccess;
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
  if (hasOld) {
    writer.hasMode_ = true;
    writer.mode_ = old.st_mode & 07777;
  }

  return 0;
}

int Files::readLines(std::string_view dosName, std::vector<std::string>& lines) const {
  lines.clear();
  TextReader r;
  if (int e = openRead(dosName, r)) return e;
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

std::vector<std::string> Files::list(std::string_view dosPattern) const {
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
  fs::path dir = root_;
  if (cut > 0) {
    if (resolve(s.substr(0, cut - 1), dir) != 0) return names;
  }
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) return names;
  for (const fs::directory_entry& e : it) {
    const std::string name = e.path().filename().string();
    if (name.empty() || name.front() == '.') continue;  // temporary and hidden files
    std::error_code ec2;
    if (!fs::is_regular_file(e.path(), ec2)) continue;
    if (dosMatch(pattern, name)) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), lessIgnoringCase);
  return names;
}

}  // namespace kivo
