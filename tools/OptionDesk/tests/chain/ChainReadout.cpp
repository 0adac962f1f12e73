#include "ChainReadout.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "CalcForm.h"
#include "DialogLayout.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCButton.h"
#include "korvane/vorn/VCEdit.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "platform/gfx/Gfx.h"
#include "platform/window/Window.h"

namespace optiondesk {
namespace {

namespace fs = std::filesystem;

// Written beside, then renamed: the reader never sees half a file.
void WriteWhole(const fs::path& file, const std::string& text) {
  const fs::path part = file.string() + ".part";
  std::ofstream(part, std::ios::trunc | std::ios::binary) << text;
  std::error_code ec;
  fs::rename(part, file, ec);
}

std::string Shown(VCEdit* edit) {
  wchar_t buffer[512] = {};
  edit->GetText(buffer, 512);
  std::string text = platform::FromWide(buffer, platform::kCodePageUtf8);
  for (char& c : text)
    if (c == ' ') c = '_';
  return text;
}

bool SavePresented(VLForm* form, const std::string& path) {
  namespace gfx = platform::gfx;
  platform::window::Window* window = form->GetHwnd();
  if (window == nullptr) return false;
  const double scale = ComGetDPIMulti(1) > 0 ? ComGetDPIMulti(1) : 1.0;
  unsigned w = 0, h = 0;
  form->GetSize(w, h);
  const int pw = int(w * scale), ph = int(h * scale);
  if (pw <= 0 || ph <= 0) return false;
  auto picture = gfx::RenderTarget::CreateImageTarget(pw, ph, 96, 96);
  picture->BeginDraw();
  picture->Clear({0, 0, 0, 1});
  for (int y = 0; y < ph; ++y) {
    for (int x = 0; x < pw;) {
      const std::uint32_t p = window->ReadPresentedPixel(x, y);
      int end = x + 1;
      while (end < pw && window->ReadPresentedPixel(end, y) == p) ++end;
      const D3DCOLORVALUE colour{gfx::PixelR(p) / 255.f, gfx::PixelG(p) / 255.f, gfx::PixelB(p) / 255.f, 1.f};
      picture->FillRectangle({float(x), float(y), float(end), float(y + 1)}, gfx::SolidBrush(colour));
      x = end;
    }
  }
  picture->EndDraw();
  return picture->SavePng(path);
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
        return;
      }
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
      const bool saved = SavePresented(&form_, path);
      WriteWhole(folder_ / "optiondesk.png", tag + (saved ? " 1" : " 0") + "\n");
    }
  }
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
