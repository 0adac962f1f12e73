// Helpers for ClientLink's tests: a private client folder and pipe folder,
// frame building and reading, a fake ServiceHost that serves the management
// pipe and writes frames to the client's reply pipes over the platform
// pipes, and a category-0 subscriber that records what it is told.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <korvane/ClientLinkApi.h>
#include <korvane/Frame.h>
#include <platform/Pipe.h>

namespace clientlink::test {

inline constexpr int kWaitMs = 20000;

using Bytes = std::vector<std::uint8_t>;

// Checks pred every few milliseconds until it holds or timeoutMs passes: for
// state that no event reports (files other processes write, tables a reader
// thread fills, a reader noticing a closed pipe).
template <class Pred>
bool PollUntil(Pred pred, int timeoutMs = kWaitMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// How many times `what` stands in `text`.
std::size_t Occurrences(const std::string& text, const std::string& what);

struct FrameFields {
  char kind = 'A';
  std::uint16_t id = 0;
  std::uint32_t sequence = 0;
  std::uint32_t pid = 0;
  std::uint32_t channel = 0;
  std::uint8_t more = 0;
  std::uint16_t recordSize = 0;
  std::uint16_t recordCount = 0;
  std::int32_t error = 0;
  Bytes body;
  std::uint32_t length = 0;  // 0: 31 + body size
};
Bytes MakeFrame(const FrameFields& fields);
korvane::TFrameHeader HeaderOf(const Bytes& frame);
Bytes BodyOf(const Bytes& frame);
// Header fields by value (a packed field cannot bind to a reference).
std::uint16_t IdOf(const Bytes& frame);
std::uint32_t SequenceOf(const Bytes& frame);
Bytes U32(std::uint32_t value);
Bytes Text(const char* text, std::size_t size);  // zero-padded field
template <class T>
Bytes RecordBytes(const T& record) {
  Bytes b(sizeof record);
  std::memcpy(b.data(), &record, sizeof record);
  return b;
}

std::string MakeTempFolder(const char* tag);  // canonical path
void RemoveTree(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Points the platform pipes at a private folder for this test process.
std::string UsePrivatePipeFolder();
// Concatenated data logs below <client>/log/ClientLink (the "Data ..." files).
std::string DataLogText(const std::string& clientFolder);
std::string PipeLogText(const std::string& clientFolder);

// A client installation folder with its config folder, and the pipe folder.
class TempInstall {
 public:
  TempInstall();
  ~TempInstall();
  std::string root;
  std::string pipes;
  std::string Config() const { return root + "/config"; }
  std::string ServerFolder() const { return root + "/server"; }
};

// Plays ServiceHost: accepts the client on the management pipe, reads its
// frames, and opens the client's reply pipes to write frames back.
class FakeServer {
 public:
  explicit FakeServer(const std::string& clientFolder);
  ~FakeServer();
  // Next whole frame from the client; empty when none comes in time.
  Bytes ReadFrame(int timeoutMs = kWaitMs);
  // Frames until one with this id (others are kept in skipped()).
  Bytes ReadUntil(std::uint16_t id, int timeoutMs = kWaitMs);
  // True when no frame arrives within timeoutMs.
  bool NothingWithin(int timeoutMs);
  // Writes bytes to the client's reply pipe `pipe` (opened on first use).
  bool Send(std::uint32_t pipe, const Bytes& bytes);
  // Stops reading the management pipe (its buffer then fills up).
  void StopAccepting();
  std::uint32_t ClientPid() const;

 private:
  bool EnsureAccepted(int timeoutMs);
  std::string clientFolder_;
  std::unique_ptr<platform::PipeServer> server_;
  std::unique_ptr<platform::PipeConnection> manager_;
  std::map<std::uint32_t, std::unique_ptr<platform::PipeConnection>> replies_;
  Bytes pending_;
};

// Records category-0 calls; waits on them without sleeping.
class RecordingEventSpi : public korvane::IClientEventSpi {
 public:
  void OnEvent(std::uint8_t code) override { Add("event " + std::to_string(code)); }
  void OnStateChange(std::uint8_t state) override { Add("state " + std::to_string(state)); }
  void OnQuoteLogin(std::uint8_t kind, std::int32_t error) override {
    Add("login " + std::to_string(kind) + " " + std::to_string(error));
  }
  void OnNotify(std::uint8_t kind, const void*) override { Add("notify " + std::to_string(kind)); }

  std::vector<std::string> Calls();
  // Waits until `call` has been recorded `count` times.
  bool WaitFor(const std::string& call, int count = 1, int timeoutMs = kWaitMs);
  int CountOf(const std::string& call);

 private:
  void Add(std::string call);
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> calls_;
};

}  // namespace clientlink::test
