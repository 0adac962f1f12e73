#include "Workspace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sstream>
#include <utility>

#include <korvane/MainShellApi.h>

#include "platform/Codepage.h"

namespace mainshell {
namespace {

constexpr const char* kMagic = "korvane-workspace 1";

std::string Escape(const std::string& bytes) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char c : bytes) {
    if (c > 0x20 && c < 0x7F && c != '%') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  if (out.empty()) out = "%";  // an empty field keeps its place
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& field, std::string& out) {
  out.clear();
  if (field == "%") return true;
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '%') {
      out += field[i];
      continue;
    }
    if (i + 2 >= field.size()) return false;
    const int hi = HexDigit(field[i + 1]), lo = HexDigit(field[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += char(hi * 16 + lo);
    i += 2;
  }
  return true;
}

bool ParseInt(const std::string& s, int& out) {
  if (s.empty() || s.size() > 10) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0' || v < -1000000 || v > 1000000) return false;
  out = int(v);
  return true;
}

}  // namespace

Workspace Workspace::Defaults() {
  Workspace ws;
  ws.pages = {1, 2, 3, 7};
  ws.activePage = 1;
  return ws;
}

std::vector<FrameEntry> Workspace::DefaultFrames(int page) {
  std::vector<FrameEntry> frames;
  if (page == 1) {
    // The quote frame opens on the futures tab's main-index plate (class 2,
    // plate "MAININDEX") with the quote panel beside the grid: one level of
    // the book, 320 wide. A frame keeps its panel only with a contract in
    // its record: copper's main index, the plate's first row, which the grid
    // selects and hands to the panel once the plate is shown. The record is
    // the frame's own JSON form, every double quote written as '$'.
    FrameEntry f;
    f.className = L"QuoteFrames";
    f.group = page;
    f.record = "{$contractid$:$SHFE|Z|CU|MAIN$,$gridtype$:2,$panel$:10320,$plateno$:$MAININDEX$}";
    frames.push_back(std::move(f));
    return frames;
  }
  // The heights the frames take on a 1920 x 1080 screen (the main window
  // fills its work area).
  std::vector<std::pair<const wchar_t*, int>> shares;
  if (page == 2) {
    // The quant panel's strategy list on top, then the working orders and
    // all orders with five rows each below their title, header and foot;
    // positions keep room for their sum row and summary line, fills and
    // funds a few rows.
    shares = {{L"QuantDesk", 100}, {L"PendInfo", 245}, {L"OrderInfo", 245},
              {L"HoldTab", 150},   {L"MatchTab", 130}, {L"MultiFund", 88}};
  } else if (page == 3) {
    // The arbitrage panel whole: its tab bar, two legs and the rows below
    // them down to the send button (the local arbitrage tab's are the
    // tallest); then the spread positions, the spread orders and the spread
    // quotes with a few rows each.
    shares = {{L"ArbitrageSendOrder", 365}, {L"SpeadHold", 170}, {L"SpreadTab", 205}, {L"SpreadQuote", 222}};
  }
  for (const auto& [name, share] : shares) {
    FrameEntry f;
    f.className = name;
    f.group = page;
    f.share = share;
    frames.push_back(std::move(f));
  }
  return frames;
}

std::string Workspace::Serialise() const {
  std::string out = std::string(kMagic) + "\n";
  out += "active " + std::to_string(activePage) + "\n";
  for (int p : pages) out += "page " + std::to_string(p) + "\n";
  for (int p : madePages) out += "made " + std::to_string(p) + "\n";
  for (const FrameEntry& f : frames) {
    out += "frame " + Escape(platform::FromWide(f.className, platform::kCodePageUtf8)) + " " +
           std::to_string(f.group) + " " + std::to_string(f.share) + " " + Escape(f.record) + "\n";
  }
  out += "end\n";
  return out;
}

bool Workspace::Parse(const std::string& text, Workspace& out) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line != kMagic) return false;
  Workspace ws;
  ws.pages.clear();
  bool ended = false;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "end") {
      ended = true;
      break;
    }
    std::vector<std::string> parts;
    for (std::string p; fields >> p;) parts.push_back(p);
    if (kind == "active" && parts.size() == 1) {
      if (!ParseInt(parts[0], ws.activePage)) return false;
    } else if (kind == "page" && parts.size() == 1) {
      int page = 0;
      if (!ParseInt(parts[0], page)) return false;
      ws.pages.push_back(page);
    } else if (kind == "made" && parts.size() == 1) {
      int page = 0;
      if (!ParseInt(parts[0], page)) return false;
      ws.madePages.push_back(page);
    } else if (kind == "frame" && parts.size() == 4) {
      FrameEntry f;
      std::string name;
      if (!Unescape(parts[0], name) || !ParseInt(parts[1], f.group) || !ParseInt(parts[2], f.share) ||
          !Unescape(parts[3], f.record) || f.record.size() >= size_t(korvane::kFrameLayoutLimit) || name.empty()) {
        return false;
      }
      f.className = platform::ToWide(name, platform::kCodePageUtf8);
      ws.frames.push_back(std::move(f));
    } else {
      return false;
    }
  }
  // A file cut short (no "end") is broken, not a smaller workspace.
  if (!ended) return false;
  if (ws.pages.empty()) ws.pages = Defaults().pages;
  out = std::move(ws);
  return true;
}

Workspace LoadWorkspace(const std::string& path, std::string* brokenAs, std::string* error) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return Workspace::Defaults();
  std::string text;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  Workspace ws;
  if (Workspace::Parse(text, ws)) return ws;
  char stamp[32];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // Never over an earlier aside copy of the same second.
  const std::string base = path + ".broken-" + stamp;
  for (int i = 0; i < 1000; ++i) {
    const std::string aside = i == 0 ? base : base + "-" + std::to_string(i);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      if (brokenAs != nullptr) *brokenAs = aside;
      return Workspace::Defaults();
    }
    if (errno != EEXIST) {
      if (error != nullptr) *error = "cannot rename " + path + " to " + aside + ": " + std::strerror(errno);
      return Workspace::Defaults();
    }
  }
  if (error != nullptr) *error = "cannot rename " + path + ": every aside name of this second is taken";
  return Workspace::Defaults();
}

void (*g_workspaceWriteHook)(size_t written, size_t total) = nullptr;

bool SaveWorkspace(const std::string& path, const Workspace& ws, std::string* error) {
  const std::string text = ws.Serialise();
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (error) *error = "cannot create " + temp + ": " + std::strerror(errno);
    return false;
  }
  size_t done = 0;
  while (done < text.size()) {
    // In pieces, so that a test can stop the process between two of them.
    const size_t piece = std::min<size_t>(text.size() - done, 64 * 1024);
    const ssize_t w = ::write(fd, text.data() + done, piece);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (error) *error = "cannot write " + temp + ": " + std::strerror(errno);
      ::close(fd);
      ::unlink(temp.c_str());
      return false;
    }
    done += size_t(w);
    if (g_workspaceWriteHook != nullptr) g_workspaceWriteHook(done, text.size());
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    if (error) *error = "cannot flush " + temp;
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    if (error) *error = "cannot replace " + path + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable.
  const std::string folder = path.substr(0, path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/'));
  const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

}  // namespace mainshell
