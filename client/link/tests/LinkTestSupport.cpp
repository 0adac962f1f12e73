/*
 * Frames are built and split here, temporary folders and log files handled, and the server's side
 * of the pipes played. FakeServer creates the management pipe when constructed, accepts the client
 * on the first read and connects to a reply pipe on the first Send to it. Bytes read past the end
 * of a frame stay in pending_ for the next ReadFrame, so reads must go through that method.
 * RecordingEventSpi guards its call list with a mutex, because one thread may record while another
 * waits.
 */
#include "LinkTestSupport.h"

#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <platform/Sync.h>

namespace clientlink::test {

namespace fs = std::filesystem;

Bytes MakeFrame(const FrameFields& f) {
  Bytes frame(31 + f.body.size(), 0);
  korvane::TFrameHeader h{};
  h.Magic = '#';
  // A non-zero length goes into the header as given while the vector keeps its real size, so a
  // test can announce a wrong length. With length 0 and a 4-byte body the header says 35.
  h.Length = f.length ? f.length : static_cast<std::uint32_t>(frame.size());
  h.Version = 1;
  h.Kind = f.kind;
  h.ProtocolId = f.id;
  h.Sequence = f.sequence;
  h.ClientProcessId = f.pid;
  h.Channel = f.channel;
  h.MoreFollows = f.more;
  h.RecordSize = f.recordSize;
  h.RecordCount = f.recordCount;
  h.ErrorCode = f.error;
  std::memcpy(frame.data(), &h, sizeof h);
  std::copy(f.body.begin(), f.body.end(), frame.begin() + 31);
  return frame;
}

korvane::TFrameHeader HeaderOf(const Bytes& frame) {
  korvane::TFrameHeader h{};
  // A frame shorter than the header gives an all-zero header, so IdOf and SequenceOf return 0 for
  // an empty frame.
  if (frame.size() >= sizeof h) std::memcpy(&h, frame.data(), sizeof h);
  return h;
}

std::uint16_t IdOf(const Bytes& frame) { return HeaderOf(frame).ProtocolId; }
std::uint32_t SequenceOf(const Bytes& frame) { return HeaderOf(frame).Sequence; }

Bytes BodyOf(const Bytes& frame) { return frame.size() <= 31 ? Bytes{} : Bytes(frame.begin() + 31, frame.end()); }

Bytes U32(std::uint32_t value) {
  Bytes b(4);
  std::memcpy(b.data(), &value, 4);
  return b;
}

Bytes Text(const char* text, std::size_t size) {
  Bytes b(size, 0);
  // Text that fills the field gets no terminator: "ABCDE" with size 4 becomes the four bytes ABCD.
  std::memcpy(b.data(), text, std::min(std::strlen(text), size));
  return b;
}

std::string MakeTempFolder(const char* tag) {
  std::string pattern = (fs::temp_directory_path() / (std::string("clientlink-") + tag + "-XXXXXX")).string();
  // mkdtemp replaces the X's in place, so it needs this writable string and not a temporary.
  char* made = ::mkdtemp(pattern.data());
  return made ? fs::canonical(made).string() : std::string();
}

void RemoveTree(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports a failed removal through ec instead of throwing, which matters
  // because TempInstall's destructor calls this.
  if (!path.empty()) fs::remove_all(path, ec);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string UsePrivatePipeFolder() {
  std::string folder = MakeTempFolder("pipes");
  ::chmod(folder.c_str(), 0700);
  ::setenv("KORVANE_PIPE_DIR", folder.c_str(), 1);
  return folder;
}

namespace {
std::string LogsStartingWith(const std::string& clientFolder, bool data) {
  std::vector<std::string> names;
  std::error_code ec;
  // With ec a missing log folder yields no entries, so the result is an empty string and not an
  // exception.
  for (const auto& e : fs::directory_iterator(clientFolder + "/log/ClientLink", ec)) {
    const std::string name = e.path().filename().string();
    if ((name.rfind("Data ", 0) == 0) == data) names.push_back(e.path().string());
  }
  // Directory iteration has no fixed order; sorting makes the joined text repeatable.
  std::sort(names.begin(), names.end());
  std::string all;
  for (const auto& n : names) all += ReadFile(n);
  return all;
}
}  // namespace

std::string DataLogText(const std::string& clientFolder) { return LogsStartingWith(clientFolder, true); }
std::string PipeLogText(const std::string& clientFolder) { return LogsStartingWith(clientFolder, false); }

TempInstall::TempInstall() {
  pipes = UsePrivatePipeFolder();
  root = MakeTempFolder("install");
  fs::create_directories(root + "/config");
  fs::create_directories(root + "/server");
}

TempInstall::~TempInstall() {
  RemoveTree(root);
  RemoveTree(pipes);
}

FakeServer::FakeServer(const std::string& clientFolder) : clientFolder_(clientFolder) {
  std::string error;
  server_ = platform::PipeServer::Create("\\\\.\\Pipe\\" + clientFolder + "\\server\\KorvaneManagerPipe", 1, &error);
}

FakeServer::~FakeServer() {
  // This body runs before the members are destroyed, so each connection is shut down before it is
  // released.
  if (server_) server_->Close();
  for (auto& [pipe, c] : replies_) c->Shutdown();
  if (manager_) manager_->Shutdown();
}

std::uint32_t FakeServer::ClientPid() const { return static_cast<std::uint32_t>(::getpid()); }

bool FakeServer::EnsureAccepted(int timeoutMs) {
  if (manager_) return true;
  if (!server_) return false;
  platform::Event accepted(true);
  std::thread closer([&] {
    // Accept takes no timeout, so this thread closes the server when the event is not set in time.
    // Nothing reopens server_ afterwards.
    if (!accepted.Wait(timeoutMs)) server_->Close();
  });
  manager_ = server_->Accept();
  accepted.Set();
  closer.join();
  return manager_ != nullptr;
}

Bytes FakeServer::ReadFrame(int timeoutMs) {
  if (!EnsureAccepted(timeoutMs)) return {};
  for (;;) {
    // The length follows the one-byte magic, so five bytes are needed to read it. If one read
    // brings frames of 31 and 40 bytes, the first is returned and the other 40 bytes wait in
    // pending_. The timeout applies to each wait, not to the whole call.
    if (pending_.size() >= 5) {
      std::uint32_t length;
      std::memcpy(&length, pending_.data() + 1, 4);
      if (length >= 31 && pending_.size() >= length) {
        Bytes frame(pending_.begin(), pending_.begin() + length);
        pending_.erase(pending_.begin(), pending_.begin() + length);
        return frame;
      }
    }
    if (!manager_->WaitReadable(timeoutMs)) return {};
    std::uint8_t buffer[65536];
    const long n = manager_->Read(buffer, sizeof buffer);
    if (n <= 0) return {};
    pending_.insert(pending_.end(), buffer, buffer + n);
  }
}

Bytes FakeServer::ReadUntil(std::uint16_t id, int timeoutMs) {
  for (;;) {
    Bytes frame = ReadFrame(timeoutMs);
    if (frame.empty() || HeaderOf(frame).ProtocolId == id) return frame;
  }
}

// A frame that does arrive is consumed by this check, and a closed pipe also counts as nothing.
bool FakeServer::NothingWithin(int timeoutMs) { return ReadFrame(timeoutMs).empty(); }

bool FakeServer::Send(std::uint32_t pipe, const Bytes& bytes) {
  auto& c = replies_[pipe];
  if (!c) {
    std::string error;
    const std::string name = "\\\\.\\Pipe\\" + clientFolder_ + "\\server\\KorvaneManagerPipe" +
                             std::to_string(ClientPid()) + "_" + std::to_string(pipe);
    c = platform::ConnectPipe(name, kWaitMs, &error);
    // The map slot stays null after a failed connect, so the next Send tries again.
    if (!c) return false;
  }
  return c->WriteAll(bytes.data(), bytes.size());
}

void FakeServer::StopAccepting() {
  if (server_) server_->Close();
}

std::vector<std::string> RecordingEventSpi::Calls() {
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

void RecordingEventSpi::Add(std::string call) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
  }
  changed_.notify_all();
}

bool RecordingEventSpi::WaitFor(const std::string& call, int count, int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  // The predicate is tested before waiting, so calls recorded earlier count too, and spurious
  // wake-ups do no harm.
  return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                           [&] { return std::count(calls_.begin(), calls_.end(), call) >= count; });
}

int RecordingEventSpi::CountOf(const std::string& call) {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(std::count(calls_.begin(), calls_.end(), call));
}

std::size_t Occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // Matches do not overlap: "aa" is found twice in "aaaa". An empty `what` would never advance.
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) ++n;
  return n;
}

}  // namespace clientlink::test
