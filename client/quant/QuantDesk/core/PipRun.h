// Python package installs for the strategies: the typed package text is
// checked word by word (each must be a requirement: a name, extras and
// version conditions; never an option, a path, an address or a shell
// character), then the installation's interpreter runs pip with an argument
// vector (no shell, never elevated) into Zudev/Lib/site-packages, its output
// going to a log file under log/QuantDesk. One install runs at a time; a
// watcher thread waits on it and posts its end to the UI thread, where one
// message box names the exit status and the log. Stop (the plug-in's free)
// ends the watcher at once and no box follows; the child runs on and the
// platform reaps it.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "MsgPoster.h"
#include "platform/Sync.h"

namespace platform {
class Process;
}

namespace quantdesk {

// The installation's settings for pip (config/QuantDesk.pub, [PipInstall])
// and the folders it uses.
struct PipSetup {
  std::string python;     // Python, default <installation>/Zudev/python
  std::string indexUrl;   // IndexUrl, default https://pypi.org/simple
  std::string target;     // <installation>/Zudev/Lib/site-packages
  std::string scripts;    // <installation>/Zudev/Scripts, pip's working folder
  std::string logFolder;  // <installation>/log/QuantDesk
};
PipSetup ReadPipSetup(const std::string& installFolder);

// One word of the typed text: a requirement pip takes as a package.
bool IsRequirementWord(std::string_view word);
// The typed text split at blanks; no value when any word is not a
// requirement (or the text is not ASCII); an empty list for a blank text.
std::optional<std::vector<std::string>> RequirementWords(const std::wstring& text);
bool IsHttpsIndex(std::string_view url);
// pip's arguments after the interpreter.
std::vector<std::string> PipArguments(const PipSetup& setup, const std::vector<std::string>& words);

class PipRun final : public IMsgCtrl {
 public:
  static constexpr unsigned kMsgPipEnded = 2041;
  // The text of the end's message box, shown on the UI thread.
  using ShowBox = std::function<void(const std::wstring& text)>;

  // The poster must outlive the run.
  PipRun(IMsgPoster* poster, std::string installFolder, ShowBox show);
  ~PipRun();
  PipRun(const PipRun&) = delete;
  PipRun& operator=(const PipRun&) = delete;

  // Checks the text and the settings and starts pip: 0 when started (or
  // when the start failed: the box then says so), else the number of the
  // text that refuses (290 empty, 314 a word that is no requirement, 315 an
  // index that is not https, 317 an install still running).
  int Install(const std::wstring& text);
  // Ends the watcher (the child runs on); no box after it. Idempotent.
  void Stop();
  bool Running() const { return running_.load(); }
  // The log file of the last install started ("" before the first).
  std::string LastLog() const;

  void OnMessage(unsigned id, void* data) override;

 private:
  void Watch(std::unique_ptr<platform::Process> process, std::string log);
  void PostEnd(int status, const std::string& log);

  IMsgPoster* poster_;
  const std::string installFolder_;
  ShowBox show_;
  platform::Event stop_{true};
  std::atomic<bool> running_{false};
  std::atomic<bool> stopped_{false};
  mutable std::mutex lock_;  // guards watcher_ and lastLog_
  std::thread watcher_;
  std::string lastLog_;
};

}  // namespace quantdesk
