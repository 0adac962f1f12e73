// OptionDesk: the stand-alone option calculator. The quote board starts it
// with one option on its command line; a start from a launcher or the shell
// opens it at its defaults. It writes one line per start to
// log/OptionDesk.log in its own folder (what it was given, what it refused)
// and ends when its dialog closes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "CalcDialog.h"
#include "CalcForm.h"
#include "Texts.h"
#include "korvane/VornLib.h"
#include "platform/Process.h"
#include "platform/window/Window.h"
#ifdef OPTIONDESK_CHAIN_READOUT
#include "tests/chain/ChainReadout.h"
#endif

namespace optiondesk {

// The application object: its InitInstance runs the whole program.
class CdlgApp {
 public:
  CdlgApp(int argc, char** argv) : args_(argv, argv + argc) {}
  int InitInstance();

 private:
  void WriteStartLog(const std::string& line);
  std::vector<std::string> args_;
  bool logged_ = false;
};

// One UTF-8 line per start, appended; the folder is the program's own, never
// the working folder.
void CdlgApp::WriteStartLog(const std::string& line) {
  if (logged_) return;
  logged_ = true;
  const std::string folder = platform::ExecutableFolder() + "/log";
  ::mkdir(folder.c_str(), 0755);
  const int fd = ::open((folder + "/OptionDesk.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::fprintf(stderr, "OptionDesk: cannot write %s/OptionDesk.log\n", folder.c_str());
    return;
  }
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S ", &local);
  const std::string text = stamp + (line.empty() ? std::string("OptionDesk started without entries") : line) + "\n";
  if (::write(fd, text.data(), text.size()) != ssize_t(text.size()))
    std::fprintf(stderr, "OptionDesk: the start log line was cut short\n");
  ::close(fd);
}

int CdlgApp::InitInstance() {
  // Entry 14 sets the interface language before anything is read or shown.
  ApplyLanguageEntry(args_);
  if (!platform::window::Startup()) {
    std::fprintf(stderr, "OptionDesk: no display\n");
    return 3;
  }
  CdlgDlg dialog(args_, std::time(nullptr));
  auto* form = new CalcForm(dialog);  // deletes itself when it closes
  form->Open();
  dialog.MessageSink = [this, &dialog](const std::wstring&, const std::wstring&) { WriteStartLog(dialog.StartLog()); };
  dialog.InitControls();
  WriteStartLog(dialog.StartLog());
  form->Sync();
#ifdef OPTIONDESK_CHAIN_READOUT
  StartChainReadout(*form);
#endif
  VL_MsgLoop();
  return 0;
}

}  // namespace optiondesk

int main(int argc, char** argv) {
  optiondesk::CdlgApp app(argc, argv);
  const int code = app.InitInstance();
  std::fflush(nullptr);
  // The toolkit's objects may outlive the loop: leave without static destructors.
  ::_exit(code);
}
