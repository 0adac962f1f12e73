#include "Installation.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "SimfrontLaunch.h"
#include "korvane_test/TempFolders.h"
#include "platform/Codepage.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;



// The shipped access settings with simfront's ephemeral ports in place of
// its shipped ones (the X-One, UFX and Kingstar fronts' and the order cloud's too).
void PointAccessAtSimfront(const std::string& shipped, const fs::path& file, int front, int quote, int history,
                           int xone, int ufx, int kingstar, int cloud) {
  // Each shipped line is replaced once: an ephemeral port may well be one
  // of the shipped numbers further down the table.
  const std::pair<const char*, std::string> ports[] = {
      {"Port=41205", "Port=" + std::to_string(front)},
      {"Port=41215", xone != 0 ? "Port=" + std::to_string(xone) : ""},
      {"Port=41213", ufx > 0 ? "Port=" + std::to_string(ufx) : ""},
      {"Port=41212", kingstar > 0 ? "Port=" + std::to_string(kingstar) : ""},
      {"Port=41209", "Port=" + std::to_string(quote)},
      {"Port=41210", "Port=" + std::to_string(history)},
      {"CloudPort=41211", "CloudPort=" + std::to_string(cloud)}};
  std::istringstream in(shipped);
  std::string out, line;
  while (std::getline(in, line)) {
    for (const auto& [shippedLine, replacement] : ports) {
      if (line == shippedLine && !replacement.empty()) {
        line = replacement;
        break;
      }
    }
    out += line + "\n";
  }
  std::ofstream(file, std::ios::trunc) << out;
}

bool ValidUtf8(const std::string& bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > bytes.size()) return false;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) return false;
    i += n;
  }
  return true;
}

std::wstring FromUtf16Le(const std::string& bytes, std::size_t from) {
  std::u16string units;
  for (std::size_t i = from; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return platform::Utf16ToWide(units);
}

}  // namespace

void CopyInstallationTree(const fs::path& from, const fs::path& to) {
  for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
    // Names as the tree holds them: fs::relative would follow a link
    // (Zudev/python names the system's interpreter) out of the tree.
    const fs::path relative = it->path().lexically_relative(from);
    if (relative == "log" || relative == "server/log") {
      it.disable_recursion_pending();
      continue;
    }
    const fs::path target = to / relative;
    if (it->is_symlink()) {
      fs::copy_symlink(it->path(), target);
    } else if (it->is_directory()) {
      fs::create_directories(target);
    } else if (it->is_regular_file()) {
      const bool binary = it->path().extension() == ".so" ||
                          (fs::status(it->path()).permissions() & fs::perms::owner_exec) != fs::perms::none;
      std::error_code error;
      if (binary) fs::create_hard_link(it->path(), target, error);
      // (A file a running installation replaces meanwhile may be gone.)
      if (!binary || error) fs::copy_file(it->path(), target, fs::copy_options::overwrite_existing, error);
    }
  }
}

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::wstring DecodeLogText(const std::string& bytes) {
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') return FromUtf16Le(bytes, 2);
  std::size_t oddZeros = 0;
  for (std::size_t i = 1; i < bytes.size(); i += 2) oddZeros += bytes[i] == '\0' ? 1 : 0;
  if (bytes.size() >= 4 && oddZeros * 2 > bytes.size() / 2) return FromUtf16Le(bytes, 0);  // most high bytes zero
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
    return platform::ToWide(std::string_view(bytes).substr(3), platform::kCodePageUtf8);
  return platform::ToWide(bytes, ValidUtf8(bytes) ? platform::kCodePageUtf8 : platform::kCodePageGbk);
}

std::vector<std::string> LogsHolding(const std::vector<fs::path>& places, const std::string& text) {
  const std::wstring wanted = platform::ToWide(text, platform::kCodePageUtf8);
  const bool textual = !text.empty() && ValidUtf8(text);
  std::vector<std::string> found;
  // Decoded by its encoding, and as raw bytes too (a secret that is no
  // text in any encoding, such as a password with 128 added to each byte).
  auto search = [&](const fs::path& file) {
    const std::string bytes = FileText(file);
    if (bytes.find(text) != std::string::npos ||
        (textual && DecodeLogText(bytes).find(wanted) != std::wstring::npos))
      found.push_back(file.string() + ": " + text);
  };
  for (const fs::path& place : places) {
    std::error_code error;
    if (fs::is_regular_file(place, error)) search(place);
    if (!fs::is_directory(place, error)) continue;
    for (const auto& f : fs::recursive_directory_iterator(place, error))
      if (f.is_regular_file()) search(f.path());
  }
  return found;
}

Installation::Installation() {
  // Named after this process: a run killed before its clean-up is swept
  // by the next one.
  root_ = korvane_test::MakeTempFolder("korvane-e2e");
  CopyInstallationTree(KORVANE_DIST, root_);
  fs::create_directories(root_ / "plugins/MainShellProbe");
  fs::copy_file(PROBE_PLUGIN, root_ / "plugins/MainShellProbe/MainShellProbe.so");
  shippedAccess_ = FileText(root_ / "server/config/AccessGateway/AccessGateway.pub");
  // The login window at start would hold every other window behind its
  // modal loop: the suites that drive it switch it back on.
  fs::create_directories(root_ / "config/MainShell");
  std::ofstream(root_ / "config/MainShell/Options.ini", std::ios::app) << "[MainShell]\nStartLogin=0\n";
  ::mkfifo((root_ / "probe.in").c_str(), 0600);
  ::mkfifo((root_ / "probe.out").c_str(), 0600);
  // Both ends are opened read-write here, so neither side blocks in open().
  in_ = ::open((root_ / "probe.in").c_str(), O_RDWR | O_CLOEXEC);
  out_ = ::open((root_ / "probe.out").c_str(), O_RDWR | O_CLOEXEC);
}

Installation::~Installation() {
  Stop();
  if (in_ >= 0) ::close(in_);
  if (out_ >= 0) ::close(out_);
  // KORVANE_E2E_KEEP (or KORVANE_TEST_KEEP) keeps the installation with its
  // logs, marked so that no later test process sweeps it as a leftover.
  if (std::getenv("KORVANE_E2E_KEEP") != nullptr || korvane_test::KeepTestFolders()) {
    korvane_test::MarkKept(root_.string());
    std::fprintf(stderr, "kept the installation %s\n", root_.c_str());
    return;
  }
  fs::remove_all(root_);
}

void Installation::UsePluginBuild(const std::string& name, const fs::path& build) {
  // A plug-in the installation does not ship (a fake of one) gets its folder.
  UseProgramBuild("plugins/" + name + "/" + name + ".so", build);
}

void Installation::UseProgramBuild(const std::string& relative, const fs::path& build) {
  // The installation's files are links into the build tree: replaced, never
  // written through.
  const fs::path target = root_ / relative;
  fs::create_directories(target.parent_path());
  fs::remove(target);
  // A link where the file system allows one, as the shipped files are: the
  // clients of parallel suites then share the pages.
  std::error_code error;
  fs::create_hard_link(build, target, error);
  if (error) fs::copy_file(build, target);
}

void Installation::UseReadoutBuilds() {
#if defined(QUOTEBOARD_CHAIN_PLUGIN) && defined(QUOTEFRAMES_CHAIN_PLUGIN) && defined(LOGINDESK_CHAIN_PLUGIN)
  UseQuoteReadoutBuilds();
  UsePluginBuild("LoginDesk", LOGINDESK_CHAIN_PLUGIN);
#endif
}

void Installation::UseQuoteReadoutBuilds() {
#if defined(QUOTEBOARD_CHAIN_PLUGIN) && defined(QUOTEFRAMES_CHAIN_PLUGIN)
  UsePluginBuild("QuoteBoard", QUOTEBOARD_CHAIN_PLUGIN);
  UsePluginBuild("QuoteFrames", QUOTEFRAMES_CHAIN_PLUGIN);
#endif
}

bool Installation::Start(std::string* why) {
  // What the processes before this start wrote and nobody read yet is
  // theirs: into the record ahead of this run's first line.
  for (pollfd p{out_, POLLIN, 0}; out_ >= 0 && ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;) {
    char buf[4096];
    const ssize_t r = ::read(out_, buf, sizeof buf);
    if (r <= 0) break;
    pending_.append(buf, std::size_t(r));
  }
  for (std::size_t nl; !pending_.empty();) {
    nl = pending_.find('\n');
    seen_.push_back(pending_.substr(0, nl));
    pending_.erase(0, nl == std::string::npos ? std::string::npos : nl + 1);
  }
  runStart_ = seen_.size();
  const std::string program = (root_ / "simfront").string();
  const std::string settings = (root_ / "config/simfront/simfront.ini").string();
  std::vector<std::string> args = {program,
                                   "--settings", settings,
                                   "--data", (root_ / "log/simfront").string(),
                                   "--instruments", (root_ / "config/simfront/instruments-fixed.csv").string(),
                                   "--trading-day", kTradingDay,
                                   // Prices move only when the test asks ("tick").
                                   "--tick-ms", "86400000",
                                   "--port", "0", "--tls-port", "0", "--ns-port", "0", "--control-port", "0",
                                   "--quote-port", "0", "--history-port", "0",
                                   "--xone-port", "0", "--xone-ns-port", "0", "--ufx-port", "0", "--kingstar-port", "0",
                                   "--cloud-port", "0"};
  args.insert(args.end(), simfrontOptions_.begin(), simfrontOptions_.end());
  const std::string errFile = (root_ / "simfront.err").string();
  // The ports line comes once simfront listens and has written the quote
  // source's data files into the installation.
  std::string line;
  mftest::SimfrontPorts ports;
  if (!mftest::LaunchSimfront(std::move(args), errFile, 60000, &simfrontPid_, &line, &ports, why)) return false;
  front_ = ports.front;
  control_ = ports.control;
  quote_ = ports.quote;
  history_ = ports.history;
  cloud_ = ports.cloud;
  if (front_ == 0 || control_ == 0 || quote_ == 0 || history_ == 0) {
    *why = "no ports line from simfront: " + line + FileText(errFile);
    return false;
  }
  // The X-One and UFX fronts' ports from the same line ("xone=<port>", "ufx=<port>").
  int xone = 0;
  if (size_t at = line.find(" xone="); at != std::string::npos) xone = std::atoi(line.c_str() + at + 6);
  const std::size_t ufxAt = line.find(" ufx=");
  const int ufx = ufxAt != std::string::npos ? std::atoi(line.c_str() + ufxAt + 5) : 0;
  const std::size_t kstAt = line.find(" kingstar=");
  const int kingstar = kstAt != std::string::npos ? std::atoi(line.c_str() + kstAt + 10) : 0;
  PointAccessAtSimfront(shippedAccess_, root_ / "server/config/AccessGateway/AccessGateway.pub", front_, quote_,
                        history_, xone, ufx, kingstar, cloud_);
  // SharedServices' service link goes to the same order cloud (its one
  // port line: the shipped one, or the last start's, as the cloud's port
  // is new with each start).
  const fs::path services = root_ / "server/config/SharedServices/SharedServices.pub";
  std::string servicesText = FileText(services), pointed, servicesLine;
  std::istringstream servicesIn(servicesText);
  while (std::getline(servicesIn, servicesLine))
    pointed += (servicesLine.rfind("Port=", 0) == 0 && cloud_ > 0 ? "Port=" + std::to_string(cloud_) : servicesLine) +
               "\n";
  std::ofstream(services, std::ios::trunc) << pointed;

  std::string error;
  host_ = platform::Process::Spawn((root_ / "server/ServiceHost").string(), {}, (root_ / "server").string(), &error);
  if (host_ == nullptr) {
    *why = "cannot start ServiceHost: " + error;
    return false;
  }
  if (std::getenv("SDL_VIDEODRIVER") == nullptr) ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  client_ = platform::Process::Spawn((root_ / "korvane v9.5").string(), {"end"}, root_.string(), &error);
  if (client_ == nullptr) {
    *why = "cannot start the client: " + error;
    return false;
  }
  if (Line("ready") != "ready") {
    *why = "the probe did not start";
    return false;
  }
  return true;
}

void Installation::Stop() {
  if (client_ != nullptr) {
    // Closing the main window ends the client; ClientLink's logout then ends
    // ServiceHost.
    Send("quit");
    const std::vector<std::string> said = Until("quitting", std::chrono::seconds(10));
    closedByControl_ = !said.empty() && said.back() == "quitting control";
    closeAnswer_ = said.empty() ? std::string("no answer") : said.back();
    clientEndedItself_ = client_->Wait(60000);
    if (!clientEndedItself_) client_->Terminate();
    client_.reset();
  }
  if (host_ != nullptr) {
    if (!host_->Wait(30000)) {
      ::kill(host_->pid(), SIGTERM);
      if (!host_->Wait(30000)) host_->Terminate();
    }
    host_.reset();
  }
  mftest::EndSimfront(&simfrontPid_);
}

void Installation::StopHost() {
  if (host_ == nullptr) return;
  ::kill(host_->pid(), SIGTERM);
  if (!host_->Wait(30000)) host_->Terminate();
  host_.reset();
}

bool Installation::Restart(std::string* why) {
  Stop();
  return Start(why);
}

std::string Installation::Control(const std::string& command) {
  // A walk step ("tick") moves every contract and pushes each to the
  // clients: on a loaded machine it may take longer than a plain question,
  // so the answer gets the chain's usual minute.
  return mftest::SimfrontControl(control_, command, 60000);
}

void Installation::Send(const std::string& command) {
  const std::string line = command + "\n";
  if (::write(in_, line.data(), line.size()) != ssize_t(line.size())) std::perror("probe command");
}

namespace {

// "@<n> text": n and the text; 0 and the line as it is when untagged.
std::uint64_t SplitTag(std::string& line) {
  if (line.empty() || line[0] != '@') return 0;
  const std::size_t space = line.find(' ');
  if (space == std::string::npos || space == 1) return 0;
  std::uint64_t tag = 0;
  for (std::size_t i = 1; i < space; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    tag = tag * 10 + std::uint64_t(line[i] - '0');
  }
  line.erase(0, space + 1);
  return tag;
}

}  // namespace

std::vector<std::string> Installation::ReadUntil(
    const std::function<bool(std::uint64_t, const std::string&)>& match, std::chrono::milliseconds wait) {
  std::vector<std::string> lines;
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    std::size_t nl;
    while ((nl = pending_.find('\n')) != std::string::npos) {
      std::string line = pending_.substr(0, nl);
      pending_.erase(0, nl + 1);
      const std::uint64_t tag = SplitTag(line);
      lines.push_back(line);
      seen_.push_back(line);
      if (match(tag, line)) return lines;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, int(left.count())) <= 0) return {};
    char buf[4096];
    const ssize_t r = ::read(out_, buf, sizeof buf);
    if (r > 0) pending_.append(buf, std::size_t(r));
  }
}

std::vector<std::string> Installation::Until(const std::string& prefix, std::chrono::milliseconds wait) {
  return ReadUntil([&](std::uint64_t, const std::string& line) { return line.rfind(prefix, 0) == 0; }, wait);
}

std::string Installation::Ask(const std::string& command, const std::string& prefix, std::chrono::milliseconds wait) {
  const std::uint64_t tag = ++lastTag_;
  Send("@" + std::to_string(tag) + " " + command);
  const auto lines = ReadUntil(
      [&](std::uint64_t lineTag, const std::string& line) { return lineTag == tag && line.rfind(prefix, 0) == 0; },
      wait);
  return lines.empty() ? std::string("(nothing)") : lines.back();
}

std::string Installation::Line(const std::string& prefix) {
  const auto lines = Until(prefix);
  return lines.empty() ? std::string("(nothing)") : lines.back();
}

bool Installation::WaitFor(const std::string& line, std::size_t since, bool prefix, std::chrono::seconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    for (std::size_t i = since; i < seen_.size(); ++i) {
      if (prefix ? seen_[i].rfind(line, 0) == 0 : seen_[i] == line) return true;
    }
    since = seen_.size();
    const auto left = std::chrono::duration_cast<std::chrono::seconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || Until(line, left).empty()) return false;
  }
}

std::string Installation::Logs() const {
  std::string all = "---- simfront\n" + FileText(root_ / "simfront.err");
  for (const fs::path& folder : {root_ / "server/log", root_ / "log"}) {
    if (!fs::exists(folder)) continue;
    for (const auto& f : fs::recursive_directory_iterator(folder)) {
      if (f.is_regular_file() && f.path().extension() != ".con")
        all += "---- " + fs::relative(f.path(), root_).string() + "\n" + FileText(f.path());
    }
  }
  return all;
}

std::vector<std::string> Installation::LogsHolding(const std::string& text) const {
  return e2e::LogsHolding({root_ / "log", root_ / "server/log", root_ / "simfront.err"}, text);
}

}  // namespace e2e
