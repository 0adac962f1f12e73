// A whole installation in a temporary folder, run as a user runs it:
// simfront on its shipped settings (ephemeral ports, the fixed test
// instruments, trading day 20230601), ServiceHost with every shipped server
// plug-in, and the client program with MainShell, ClientLink and the probe
// plug-in, which answers commands and reports ClientLink's callbacks, one
// line each, through two FIFOs.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Process.h"

namespace e2e {

inline constexpr const char* kTradingDay = "20230601";

// A file's bytes (empty when it cannot be read).
std::string FileText(const std::filesystem::path& file);
// A log file's text decoded as its writer writes it: UTF-16LE after the
// byte-order mark the log service's wide channels open with (LoginDesk,
// ModuleLoader), or without one when every other byte is zero; otherwise
// UTF-8 when the bytes are valid UTF-8 (simfront, the stand-ins), else GBK
// (the narrow channels).
std::wstring DecodeLogText(const std::string& bytes);
// The files among `places` (a folder is searched whole) whose decoded text
// holds `text` (UTF-8), as "<path>: <text>".
std::vector<std::string> LogsHolding(const std::vector<std::filesystem::path>& places, const std::string& text);

// An installation tree copied without what its runs wrote (log/,
// server/log/): programs and libraries linked, not copied (nothing writes
// them); every other file copied, so that nothing the copy writes reaches
// the original.
void CopyInstallationTree(const std::filesystem::path& from, const std::filesystem::path& to);

class Installation {
 public:
  Installation();
  ~Installation();

  // Starts simfront, ServiceHost and the client; false with the reason.
  bool Start(std::string* why);
  // More simfront options for the next Start (e.g. the load mode's contracts).
  void SetSimfrontOptions(std::vector<std::string> options) { simfrontOptions_ = std::move(options); }
  // Sections added to the access settings for the next Start (e.g. another
  // trade site); a "Port=41205" line in them points at simfront as well.
  void AddAccessSections(const std::string& sections) { shippedAccess_ += "\n" + sections; }
  // Puts a test build of the client plug-in `name` (a file of the build
  // tree) in place of the shipped plugins/<name>/<name>.so, for the next Start.
  void UsePluginBuild(const std::string& name, const std::filesystem::path& build);
  // Puts a build-tree file in place of the installation's file at
  // `relative` (a program such as "Zudev/StrategyHost"), for the next Start.
  void UseProgramBuild(const std::string& relative, const std::filesystem::path& build);
  // Puts the chain tests' builds of QuoteBoard, QuoteFrames and LoginDesk
  // (the shipped code plus the read-outs the probe's quote and "ld"
  // commands call) in place of the shipped files, for the next Start.
  void UseReadoutBuilds();
  // Those of QuoteBoard and QuoteFrames alone: the installation's own LoginDesk.
  void UseQuoteReadoutBuilds();
  // Ends the client by closing its main window through the window's close
  // control (directly while a modal window holds the input: ClosedByControl),
  // then ServiceHost and simfront.
  void Stop();
  // Whether the client the last Stop ended closed by itself (not killed
  // after the wait).
  bool ClientEndedItself() const { return clientEndedItself_; }
  // Whether the last Stop closed the main window through its close control
  // (a click on the title row's "X"), as a trader does; else the probe's
  // answer, which says why it closed the form directly.
  bool ClosedByControl() const { return closedByControl_; }
  const std::string& CloseAnswer() const { return closeAnswer_; }
  // Ends ServiceHost alone (the client and simfront stay), as when the
  // server process dies under a running client.
  void StopHost();
  // Stop, then Start again on the same installation: simfront reads back
  // the day's flow from its data folder; the processes are new.
  bool Restart(std::string* why);

  // simfront's control port: one command, its one-line answer.
  std::string Control(const std::string& command);
  int FrontPort() const { return front_; }
  // The running processes (benchmarks read their CPU time): -1 when not started.
  int SimfrontPid() const { return simfrontPid_; }
  int HostPid() const { return host_ ? host_->pid() : -1; }
  int ClientPid() const { return client_ ? client_->pid() : -1; }
  int QuotePort() const { return quote_; }
  int HistoryPort() const { return history_; }

  // Probe lines.
  void Send(const std::string& command);
  // Lines up to and including the first that starts with prefix (kept in
  // the record); empty when none came within the wait.
  std::vector<std::string> Until(const std::string& prefix,
                                 std::chrono::milliseconds wait = std::chrono::seconds(60));
  std::string Line(const std::string& prefix);
  // Sends the command tagged with a number of its own and returns the first
  // line starting with prefix that the probe said under that tag (from the
  // command's start until the next command's), without the tag; "(nothing)"
  // when none came within the wait. An answer of an earlier command that
  // was never read (or came after its asker gave up) never stands in for it.
  std::string Ask(const std::string& command, const std::string& prefix,
                  std::chrono::milliseconds wait = std::chrono::seconds(60));
  // Waits for a line equal to `line` (or starting with it: prefix) among
  // those read from index `since` of Seen() on; they may have come before.
  bool WaitFor(const std::string& line, std::size_t since = 0, bool prefix = false,
               std::chrono::seconds wait = std::chrono::seconds(60));
  // Every line read so far, over every start.
  const std::vector<std::string>& Seen() const { return seen_; }
  // The index in Seen() of the first line of the latest start: what the
  // processes said before it is about processes gone since.
  std::size_t RunStart() const { return runStart_; }

  const std::filesystem::path& root() const { return root_; }
  // What the processes wrote: simfront's standard error and the server logs.
  std::string Logs() const;
  // Those logs (and simfront's data folder) that hold `text` (UTF-8), each
  // decoded by its encoding; complete only once the processes have ended.
  std::vector<std::string> LogsHolding(const std::string& text) const;

 private:
  std::filesystem::path root_;
  std::string shippedAccess_;  // AccessGateway.pub as shipped
  std::vector<std::string> simfrontOptions_;
  int simfrontPid_ = -1;
  std::unique_ptr<platform::Process> host_, client_;
  int front_ = 0, control_ = 0, quote_ = 0, history_ = 0, cloud_ = 0;
  int in_ = -1, out_ = -1;
  // The lines read up to the first that `match` takes (its tag, its text
  // without the tag); empty when none came within the wait.
  std::vector<std::string> ReadUntil(const std::function<bool(std::uint64_t, const std::string&)>& match,
                                     std::chrono::milliseconds wait);
  std::string pending_;
  std::vector<std::string> seen_;  // without their tags
  std::uint64_t lastTag_ = 0;
  std::size_t runStart_ = 0;
  bool clientEndedItself_ = false;
  bool closedByControl_ = false;
  std::string closeAnswer_;
};

}  // namespace e2e
