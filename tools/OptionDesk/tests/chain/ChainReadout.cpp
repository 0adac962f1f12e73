/*
 * A timer on the form looks for a command file in the program's folder, takes in its whole text,
 * removes it and carries out its lines in order. Answers go back as small files in the same
 * folder, while clicks are injected as input events, so that they take the window layer's path as
 * a mouse click would. A test writes the command file, then waits for the answer file or for a
 * change in the form.
 */
#include "ChainReadout.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CalcForm.h"
#include "DialogLayout.h"
#include "FormPicture.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCEdit.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "platform/window/Window.h"

namespace optiondesk {
namespace {

namespace fs = std::filesystem;

// Written beside, then renamed: the reader never sees half a file.
void WriteWhole(const fs::path& file, const std::string& text) {
  const fs::path part = file.string() + ".part";
  // The stream is a temporary, flushed and closed at the end of this statement, before the rename
  // puts the file in its place.
  std::ofstream(part, std::ios::trunc | std::ios::binary) << text;
  std::error_code ec;
  fs::rename(part, file, ec);
}

// The answer line separates its fields by blanks, so a blank inside a text becomes '_': "American
// BAW" is written as American_BAW.
std::string Shown(VCEdit* edit) {
  wchar_t buffer[512] = {};
  edit->GetText(buffer, 512);
  std::string text = platform::FromWide(buffer, platform::kCodePageUtf8);
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

class ReadoutPoller : public VLCtrl {
 public:
  explicit ReadoutPoller(CalcForm& form) : form_(form), folder_(platform::ExecutableFolder()) {}

 protected:
  void OnTimer() override {
    const fs::path file = folder_ / "optiondesk.cmd";
    std::ifstream in(file);
    if (!in) return;
    std::string all((std::istreambuf_iterator<char>(in)), {});
    // The text is in memory by now; removing the file keeps the next tick from running the same
    // commands again.
    in.close();
    std::error_code ec;
    fs::remove(file, ec);
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) Run(line);
  }

 private:
  void Run(const std::string& line) {
    std::istringstream words(line);
    std::string verb, tag;
    words >> verb;
    if (verb == "boxes") {
      words >> tag;
      std::string text = tag;
      for (const ControlEntry& entry : DialogControls()) {
        VCBaseCtrl* c = form_.Control(entry.id);
        // A drop-down list is an edit showing its selected item.
        if (c != nullptr && (entry.kind == ControlKind::Edit || entry.kind == ControlKind::DropDown))
          text += " " + std::to_string(entry.id) + "=" + Shown(static_cast<VCEdit*>(c));
      }
      VCBaseCtrl* valid = form_.Control(kIdValidDays);
      if (valid != nullptr) text += std::string(" validdays=") + (static_cast<VCCheckBox*>(valid)->GetChecked() ? "1" : "0");
      text += " pid=" + std::to_string(::getpid());
      WriteWhole(folder_ / "optiondesk.boxes", text + "\n");
    } else if (verb == "click" || verb == "close") {
      int id = 0, x = 0, y = 0;
      if (verb == "close") {
        // The caption bar's close box, at the right of the caption.
        x = int(kDialogWidth) - 17;
        y = int(CalcForm::kCaptionHeight / 2);
      } else if (!(words >> id) || !form_.CentreOf(id, &x, &y)) {
        // An unreadable id, or one without a centre on the form, drops this command alone; later
        // lines still run.
        return;
      }
      // Positions so far are in unscaled form units, events carry window pixels: at a scale of
      // 1.5, x 100 becomes 150. A factor of zero or less counts as 1.
      const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
      using Kind = platform::window::InputEvent::Kind;
      for (Kind kind : {Kind::MouseMove, Kind::MouseDown, Kind::MouseUp}) {
        platform::window::InputEvent e;
        e.kind = kind;
        e.window = form_.GetHwnd();
        e.x = int(x * scale);
        e.y = int(y * scale);
        e.button = 1;
        platform::window::InjectEvent(e);
      }
    } else if (verb == "png") {
      std::string path;
      words >> tag >> path;
      const bool saved = SaveFormPng(&form_, path);
      // Written after the save, so a reader that finds its tag with 1 can open the picture; 0
      // reports a failed save.
      WriteWhole(folder_ / "optiondesk.png", tag + (saved ? " 1" : " 0") + "\n");
    }
  }
  // Held by reference: the form has to outlive the poller.
  CalcForm& form_;
  fs::path folder_;
};

}  // namespace

void StartChainReadout(CalcForm& form) {
  auto* poller = new ReadoutPoller(form);
  form.AddMark(poller);
  poller->SetTimer(30);
}

}  // namespace optiondesk
