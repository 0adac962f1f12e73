#include "platform/Profile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/Codepage.h"

// The file is edited line by line rather than parsed into a tree and
// written out again: a re-serialising parser (SimpleIni among them) merges
// sections of the same name, renames keys to one spelling and drops lines
// it does not understand, which would lose what users and other programs
// keep in these files.

namespace platform {
namespace {

constexpr size_t kMaxFileSize = 64u << 20;

void Log(const std::string& file, const char* what) {
  std::fprintf(stderr, "profile: %s: %s\n", file.c_str(), what);
}

void LogErrno(const std::string& file, const char* what) {
  std::fprintf(stderr, "profile: %s: %s: %s\n", file.c_str(), what, std::strerror(errno));
}

template <typename Ch>
bool IsBlank(Ch c) {
  return c == Ch(' ') || c == Ch('\t');
}

template <typename Ch>
std::basic_string_view<Ch> Trim(std::basic_string_view<Ch> s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

template <typename Ch>
std::basic_string_view<Ch> WithoutTerminator(std::basic_string_view<Ch> line) {
  if (!line.empty() && line.back() == Ch('\n')) line.remove_suffix(1);
  if (!line.empty() && line.back() == Ch('\r')) line.remove_suffix(1);
  return line;
}

template <typename Ch>
Ch FoldAscii(Ch c) {
  return (c >= Ch('A') && c <= Ch('Z')) ? static_cast<Ch>(c - Ch('A') + Ch('a')) : c;
}

// ASCII letters compare without case. In narrow text a byte from 0x81 up
// starts a double-byte character whose second byte is compared exactly, so
// a GBK trail byte that happens to be a letter is never folded.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto c = static_cast<unsigned char>(a[i]);
    if (c >= 0x81 && i + 1 < a.size()) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool EqualNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The lines of one profile in the file's own units (bytes, or UTF-16 code
// units), each with its terminator, so that untouched lines are written
// back exactly as they were read.
template <typename Ch>
class IniText {
 public:
  using Str = std::basic_string<Ch>;
  using View = std::basic_string_view<Ch>;

  IniText() : eol_(1, Ch('\n')) {}

  explicit IniText(View text) : IniText() {
    size_t start = 0;
    while (start < text.size()) {
      const size_t nl = text.find(Ch('\n'), start);
      const size_t end = nl == View::npos ? text.size() : nl + 1;
      lines_.emplace_back(text.substr(start, end - start));
      start = end;
    }
    for (const Str& line : lines_) {
      if (line.back() != Ch('\n')) continue;
      if (line.size() >= 2 && line[line.size() - 2] == Ch('\r')) eol_ = Str{Ch('\r'), Ch('\n')};
      break;
    }
  }

  Str Join() const {
    Str out;
    for (const Str& line : lines_) out += line;
    return out;
  }

  std::optional<Str> Get(View section, View key) const {
    const size_t head = FindSection(section, 0);
    if (head == kNone) return std::nullopt;
    const size_t line = FindKey(head, key);
    if (line == kNone) return std::nullopt;
    return Str(Unquote(Parse(lines_[line]).value));
  }

  std::vector<Str> Sections() const {
    std::vector<Str> names;
    for (const Str& line : lines_) {
      const Parsed p = Parse(line);
      if (p.kind == Kind::kSection) AddOnce(&names, p.name);
    }
    return names;
  }

  std::vector<Str> Keys(View section) const {
    std::vector<Str> names;
    const size_t head = FindSection(section, 0);
    if (head == kNone) return names;
    for (size_t i = head + 1, end = SectionEnd(head); i < end; ++i) {
      const Parsed p = Parse(lines_[i]);
      if (p.kind == Kind::kKey) AddOnce(&names, p.name);
    }
    return names;
  }

  // Each returns whether the text changed.
  bool Set(View section, View key, View value) {
    section = Trim(section);
    key = Trim(key);
    const size_t head = FindSection(section, 0);
    if (head == kNone) {
      TerminateLastLine();
      if (!lines_.empty() && !Trim(WithoutTerminator(View(lines_.back()))).empty()) lines_.push_back(eol_);
      lines_.push_back(Str(1, Ch('[')) + Str(section) + Ch(']') + eol_);
      lines_.push_back(Str(key) + Ch('=') + Str(value) + eol_);
      return true;
    }
    const size_t line = FindKey(head, key);
    if (line != kNone) {
      const View old(lines_[line]);
      size_t valueAt = old.find(Ch('=')) + 1;
      while (valueAt < old.size() && IsBlank(old[valueAt])) ++valueAt;
      const View body = WithoutTerminator(old);
      Str replaced = Str(old.substr(0, valueAt)) + Str(value) + Str(old.substr(body.size()));
      if (replaced == lines_[line]) return false;
      lines_[line] = std::move(replaced);
      return true;
    }
    // A new key goes after the section's last non-blank line, so blank
    // lines that separate it from the next section stay where they are.
    size_t after = head;
    for (size_t i = head + 1, end = SectionEnd(head); i < end; ++i)
      if (!Trim(WithoutTerminator(View(lines_[i]))).empty()) after = i;
    if (lines_[after].back() != Ch('\n')) lines_[after] += eol_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after) + 1, Str(key) + Ch('=') + Str(value) + eol_);
    return true;
  }

  bool DeleteKey(View section, View key) {
    const size_t head = FindSection(section, 0);
    if (head == kNone) return false;
    const size_t line = FindKey(head, key);
    if (line == kNone) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(line));
    return true;
  }

  bool DeleteSection(View section) {
    bool changed = false;
    for (size_t head = FindSection(section, 0); head != kNone; head = FindSection(section, head)) {
      lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(head),
                   lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(head)));
      changed = true;
    }
    return changed;
  }

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);
  enum class Kind { kOther, kSection, kKey };
  struct Parsed {
    Kind kind = Kind::kOther;
    View name;
    View value;
  };

  static Parsed Parse(View line) {
    const View s = Trim(WithoutTerminator(line));
    if (s.empty() || s.front() == Ch(';')) return {};
    if (s.front() == Ch('[')) {
      const size_t close = s.find(Ch(']'));
      return {Kind::kSection, Trim(s.substr(1, close == View::npos ? View::npos : close - 1)), {}};
    }
    const size_t eq = s.find(Ch('='));
    if (eq == View::npos) return {};
    return {Kind::kKey, Trim(s.substr(0, eq)), Trim(s.substr(eq + 1))};
  }

  static View Unquote(View v) {
    if (v.size() >= 2 && (v.front() == Ch('"') || v.front() == Ch('\'')) && v.back() == v.front())
      return v.substr(1, v.size() - 2);
    return v;
  }

  static void AddOnce(std::vector<Str>* names, View name) {
    for (const Str& n : *names)
      if (EqualNoCase(View(n), name)) return;
    names->emplace_back(name);
  }

  size_t FindSection(View section, size_t from) const {
    section = Trim(section);
    for (size_t i = from; i < lines_.size(); ++i) {
      const Parsed p = Parse(lines_[i]);
      if (p.kind == Kind::kSection && EqualNoCase(p.name, section)) return i;
    }
    return kNone;
  }

  size_t SectionEnd(size_t head) const {
    for (size_t i = head + 1; i < lines_.size(); ++i)
      if (Parse(lines_[i]).kind == Kind::kSection) return i;
    return lines_.size();
  }

  size_t FindKey(size_t head, View key) const {
    key = Trim(key);
    for (size_t i = head + 1, end = SectionEnd(head); i < end; ++i) {
      const Parsed p = Parse(lines_[i]);
      if (p.kind == Kind::kKey && EqualNoCase(p.name, key)) return i;
    }
    return kNone;
  }

  void TerminateLastLine() {
    if (!lines_.empty() && lines_.back().back() != Ch('\n')) lines_.back() += eol_;
  }

  std::vector<Str> lines_;
  Str eol_;
};

enum class Encoding { kNarrow, kUtf8Bom, kUtf16Bom, kUtf16NoBom };

struct Document {
  Encoding encoding = Encoding::kNarrow;
  IniText<char> narrow;
  IniText<char16_t> utf16;

  bool IsUtf16() const { return encoding == Encoding::kUtf16Bom || encoding == Encoding::kUtf16NoBom; }
  // Code page of a narrow file's text seen through the wide functions.
  unsigned NarrowCodePage() const { return encoding == Encoding::kUtf8Bom ? kCodePageUtf8 : kCodePageGbk; }

  std::string Serialize() const {
    if (!IsUtf16()) {
      const std::string text = narrow.Join();
      return encoding == Encoding::kUtf8Bom ? "\xEF\xBB\xBF" + text : text;
    }
    const std::u16string text = utf16.Join();
    std::string out = encoding == Encoding::kUtf16Bom ? std::string("\xFF\xFE") : std::string();
    out.reserve(out.size() + text.size() * 2);
    for (char16_t u : text) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
    return out;
  }
};

enum class LoadStatus { kMissing, kOk, kBroken };

// Decides the encoding as Windows does for profiles (a byte-order mark, or
// UTF-16 text without one) and refuses what is not a text profile.
bool ParseDocument(const std::string& file, const std::string& bytes, Document* doc) {
  auto utf16From = [&](size_t offset) {
    if ((bytes.size() - offset) % 2 != 0) {
      Log(file, "UTF-16 file with an odd number of bytes");
      return false;
    }
    std::u16string units((bytes.size() - offset) / 2, u'\0');
    for (size_t i = 0; i < units.size(); ++i)
      units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[offset + 2 * i]) |
                                       static_cast<unsigned char>(bytes[offset + 2 * i + 1]) << 8);
    doc->utf16 = IniText<char16_t>(units);
    return true;
  };
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') {
    doc->encoding = Encoding::kUtf16Bom;
    return utf16From(2);
  }
  if (bytes.size() >= 2 && bytes[0] == '\xFE' && bytes[1] == '\xFF') {
    Log(file, "big-endian UTF-16 is not a profile encoding");
    return false;
  }
  if (bytes.size() >= 2 && bytes[0] != '\0' && bytes[1] == '\0') {
    doc->encoding = Encoding::kUtf16NoBom;
    return utf16From(0);
  }
  size_t offset = 0;
  doc->encoding = Encoding::kNarrow;
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    doc->encoding = Encoding::kUtf8Bom;
    offset = 3;
  }
  if (bytes.find('\0', offset) != std::string::npos) {
    Log(file, "binary content, not a profile");
    return false;
  }
  doc->narrow = IniText<char>(std::string_view(bytes).substr(offset));
  return true;
}

LoadStatus Load(const std::string& file, Document* doc) {
  // O_NONBLOCK: a FIFO in place of the file must not hang the caller.
  const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno == ENOENT) return LoadStatus::kMissing;
    LogErrno(file, "cannot open");
    return LoadStatus::kBroken;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
    Log(file, "not a regular file of profile size");
    close(fd);
    return LoadStatus::kBroken;
  }
  std::string bytes;
  char buf[65536];
  for (;;) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      LogErrno(file, "cannot read");
      close(fd);
      return LoadStatus::kBroken;
    }
    bytes.append(buf, static_cast<size_t>(n));
    if (bytes.size() > kMaxFileSize) {
      Log(file, "too large for a profile");
      close(fd);
      return LoadStatus::kBroken;
    }
  }
  close(fd);
  return ParseDocument(file, bytes, doc) ? LoadStatus::kOk : LoadStatus::kBroken;
}

mode_t CurrentUmask() {
  // umask() cannot be read without setting it, which would race with other
  // threads creating files; the kernel reports it in /proc.
  mode_t mask = 022;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(f);
  }
  return mask;
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// A temporary file beside the target, written completely, given the old mode
// and owner, flushed, then renamed over it; the folder is flushed last so the
// rename itself survives a power loss.
bool ReplaceFileContents(const std::string& file, std::string_view bytes, std::string* error, int newMode) {
  auto failed = [&](const char* what) {
    const int code = errno;
    LogErrno(file, what);
    if (error != nullptr) *error = file + ": " + what + ": " + std::strerror(code);
    return false;
  };
  struct stat probe {};
  const bool existed = lstat(file.c_str(), &probe) == 0;
  std::string target = file;
  struct stat old {};
  if (existed) {
    // A link is followed so that the link itself survives the rename.
    if (char* real = realpath(file.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
    if (stat(target.c_str(), &old) != 0) return failed("cannot stat");
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return failed("not writable");
  }
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp = dir + "/." + base + ".tmp-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return failed("cannot create a temporary file");
  const char* what = nullptr;
  if (!WriteAll(fd, std::string(bytes))) what = "cannot write the temporary file";
  if (what == nullptr && existed) {
    // Owner first: changing it may clear set-id bits that fchmod restores.
    if (fchown(fd, old.st_uid, old.st_gid) != 0) {
      // Not permitted for another owner's file: it becomes ours, keeping
      // its group when we may.
      (void)!fchown(fd, static_cast<uid_t>(-1), old.st_gid);
    }
    if (fchmod(fd, old.st_mode & 07777) != 0) what = "cannot keep the mode";
  } else if (what == nullptr) {
    const mode_t mode = newMode >= 0 ? static_cast<mode_t>(newMode) & 07777 : 0666 & ~CurrentUmask();
    if (fchmod(fd, mode) != 0) what = "cannot set the mode";
  }
  if (what == nullptr && fsync(fd) != 0) what = "cannot flush";
  if (close(fd) != 0 && what == nullptr) what = "cannot close";
  if (what == nullptr && rename(temp.c_str(), target.c_str()) != 0) what = "cannot replace";
  if (what != nullptr) {
    const int code = errno;
    unlink(temp.c_str());
    errno = code;
    return failed(what);
  }
  const int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return true;
}

namespace {

bool Save(const std::string& file, const Document& doc, bool /*existed*/) {
  return ReplaceFileContents(file, doc.Serialize());
}

// Folder holding the file (the link target's folder for a link).
std::string ContainingFolder(const std::string& file) {
  std::string path = file;
  if (char* real = realpath(file.c_str(), nullptr)) {
    path = real;
    std::free(real);
  }
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Serialises read-modify-write cycles on the profiles of one folder, so
// that two writers never lose each other's change. The lock is an flock on
// the folder: it holds between processes and between the copies of this
// code that each plug-in links, which an in-process mutex would not. The
// file itself cannot carry it, since every write replaces its inode.
class FolderWriteLock {
 public:
  explicit FolderWriteLock(const std::string& file)
      : fd_(open(ContainingFolder(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;  // a missing folder: the write fails on its own
    while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FolderWriteLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  FolderWriteLock(const FolderWriteLock&) = delete;
  FolderWriteLock& operator=(const FolderWriteLock&) = delete;

 private:
  int fd_;
};

template <typename Edit>
bool Modify(const std::string& file, bool createIfMissing, Edit edit) {
  FolderWriteLock lock(file);
  Document doc;
  const LoadStatus status = Load(file, &doc);
  if (status == LoadStatus::kBroken) {
    Log(file, "left as it is: cannot be read as a profile");
    return false;
  }
  if (status == LoadStatus::kMissing && !createIfMissing) return true;
  if (!edit(doc)) return true;
  return Save(file, doc, status == LoadStatus::kOk);
}

bool HasLineBreak(std::string_view s) {
  return s.find_first_of("\r\n") != std::string_view::npos;
}

bool HasLineBreak(std::wstring_view s) {
  return s.find_first_of(L"\r\n") != std::wstring_view::npos;
}

// Narrow API text (GBK) in the units of a UTF-16 file, and back.
std::u16string GbkToUtf16(const std::string& s) {
  return WideToUtf16(ToWide(s, kCodePageGbk));
}
std::string Utf16ToGbk(const std::u16string& s) {
  return FromWide(Utf16ToWide(s), kCodePageGbk);
}

std::string DefaultText(const std::string& def) {
  // Windows drops trailing blanks of the default.
  size_t end = def.size();
  while (end > 0 && IsBlank(def[end - 1])) --end;
  return def.substr(0, end);
}

std::optional<std::string> Lookup(const std::string& file, const std::string& section, const std::string& key) {
  Document doc;
  if (Load(file, &doc) != LoadStatus::kOk) return std::nullopt;
  if (!doc.IsUtf16()) return doc.narrow.Get(section, key);
  const auto v = doc.utf16.Get(GbkToUtf16(section), GbkToUtf16(key));
  if (!v) return std::nullopt;
  return Utf16ToGbk(*v);
}

// RtlUnicodeStringToInteger in base 0: sign, then 0x/0o/0b or decimal
// digits up to the first other character, modulo 2^32.
int ParseProfileInt(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  unsigned base = 10;
  if (i + 1 < s.size() && s[i] == '0') {
    const char p = static_cast<char>(FoldAscii(s[i + 1]));
    if (p == 'x') base = 16;
    if (p == 'o') base = 8;
    if (p == 'b') base = 2;
    if (base != 10) i += 2;
  }
  uint32_t value = 0;
  for (; i < s.size(); ++i) {
    const char c = FoldAscii(s[i]);
    unsigned digit;
    if (c >= '0' && c <= '9') digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'f') digit = static_cast<unsigned>(c - 'a' + 10);
    else break;
    if (digit >= base) break;
    value = value * base + digit;
  }
  if (negative) value = 0u - value;
  return static_cast<int>(value);
}

}  // namespace

std::string ProfileGetString(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& defaultValue) {
  auto value = Lookup(file, section, key);
  return value ? std::move(*value) : DefaultText(defaultValue);
}

int ProfileGetInt(const std::string& file, const std::string& section, const std::string& key, int defaultValue) {
  const auto value = Lookup(file, section, key);
  if (!value || value->empty()) return defaultValue;
  return ParseProfileInt(*value);
}

std::wstring ProfileGetStringW(const std::string& file, const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue) {
  Document doc;
  if (Load(file, &doc) == LoadStatus::kOk) {
    if (doc.IsUtf16()) {
      if (auto v = doc.utf16.Get(WideToUtf16(section), WideToUtf16(key))) return Utf16ToWide(*v);
    } else {
      const unsigned cp = doc.NarrowCodePage();
      if (auto v = doc.narrow.Get(FromWide(section, cp), FromWide(key, cp))) return ToWide(*v, cp);
    }
  }
  size_t end = defaultValue.size();
  while (end > 0 && IsBlank(defaultValue[end - 1])) --end;
  return defaultValue.substr(0, end);
}

bool ProfileWriteString(const std::string& file, const std::string& section, const std::string& key,
                        const char* value) {
  if (HasLineBreak(section) || HasLineBreak(key) || (value != nullptr && HasLineBreak(value))) {
    Log(file, "refused: a line break in a section, key or value");
    return false;
  }
  return Modify(file, value != nullptr, [&](Document& doc) {
    if (doc.IsUtf16()) {
      const std::u16string s = GbkToUtf16(section), k = GbkToUtf16(key);
      return value ? doc.utf16.Set(s, k, GbkToUtf16(value)) : doc.utf16.DeleteKey(s, k);
    }
    return value ? doc.narrow.Set(section, key, value) : doc.narrow.DeleteKey(section, key);
  });
}

bool ProfileWriteStringW(const std::string& file, const std::wstring& section, const std::wstring& key,
                         const wchar_t* value) {
  if (HasLineBreak(section) || HasLineBreak(key) || (value != nullptr && HasLineBreak(value))) {
    Log(file, "refused: a line break in a section, key or value");
    return false;
  }
  return Modify(file, value != nullptr, [&](Document& doc) {
    if (doc.IsUtf16()) {
      const std::u16string s = WideToUtf16(section), k = WideToUtf16(key);
      return value ? doc.utf16.Set(s, k, WideToUtf16(value)) : doc.utf16.DeleteKey(s, k);
    }
    const unsigned cp = doc.NarrowCodePage();
    const std::string s = FromWide(section, cp), k = FromWide(key, cp);
    return value ? doc.narrow.Set(s, k, FromWide(value, cp)) : doc.narrow.DeleteKey(s, k);
  });
}

bool ProfileDeleteSection(const std::string& file, const std::string& section) {
  return Modify(file, false, [&](Document& doc) {
    return doc.IsUtf16() ? doc.utf16.DeleteSection(GbkToUtf16(section)) : doc.narrow.DeleteSection(section);
  });
}

std::vector<std::string> ProfileSections(const std::string& file) {
  Document doc;
  if (Load(file, &doc) != LoadStatus::kOk) return {};
  if (!doc.IsUtf16()) return doc.narrow.Sections();
  std::vector<std::string> out;
  for (const auto& name : doc.utf16.Sections()) out.push_back(Utf16ToGbk(name));
  return out;
}

std::vector<std::string> ProfileKeys(const std::string& file, const std::string& section) {
  Document doc;
  if (Load(file, &doc) != LoadStatus::kOk) return {};
  if (!doc.IsUtf16()) return doc.narrow.Keys(section);
  std::vector<std::string> out;
  for (const auto& name : doc.utf16.Keys(GbkToUtf16(section))) out.push_back(Utf16ToGbk(name));
  return out;
}

}  // namespace platform
