// The line-order window's cases: the real window on a shown main form of a
// shell double whose command bus is MainShell stand-in's own (a recording
// receiver stands where the K-line chart listens), over ClientLink's shared
// fake (accounts with their login records, the trading settings block 4),
// FuncPanels' fake answering the message boxes and LangPack's real tables
// over the installation's texts.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "AutoOrder.h"
#include "CodeEditFixture.h"
#include "CommandBus.h"
#include "DrawLineOrderWin.h"
#include "Globals.h"
#include "Palette.h"
#include "Startup.h"
#include "korvane/PipeRecords.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder_line_test {

struct BusMessage {
  std::string sender, command, text;
  bool operator==(const BusMessage&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const BusMessage& m) {
  return os << "(" << m.sender << ", " << m.command << ", " << m.text << ")";
}

class LineShell final : public korvane::stubs::IMainShellApiStub {
 public:
  mainshell::CommandBus bus;
  VLForm* mainForm = nullptr;
  bool tradeLogin = true;
  std::vector<BusMessage> heard;  // by the chart's stand-in
  // Runs when LoginDesk is asked for a trade login (the bus message).
  std::function<void()> onLoginAsked;

  LineShell() { bus.SetReceiver(&chart_, 0, &LineShell::Hear); }
  LineShell(const LineShell&) = delete;
  LineShell& operator=(const LineShell&) = delete;
  VLForm* GetMainForm() override { return mainForm; }
  bool CheckTradeLogin() override { return tradeLogin; }
  bool SetLinkReceiver(void* window, int group, korvane::LinkCallback cb) override {
    return bus.SetReceiver(window, group, cb);
  }
  void RemoveLinkReceiver(void* window) override { bus.RemoveReceiver(window); }
  int GetLinkGroup(void* window) override { return bus.GroupOf(window); }
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    bus.SendFrom(window, sender, command, text);
  }
  // The tool bar's button as the stand-in sends it (no sender window).
  void Toolbar(const char* command) { bus.Send(0, nullptr, "TOOLBAR_SENDER", command, ""); }

 private:
  static void Hear(void*, void* receiver, const char* sender, const char* command, const char* text) {
    LineShell* self = static_cast<ChartStandIn*>(receiver)->shell;
    self->heard.push_back({sender, command, text});
    if (std::string(sender) == "ClickTrader" && self->onLoginAsked) self->onLoginAsked();
  }
  // The bus key of the chart's stand-in.
  struct ChartStandIn {
    LineShell* shell;
  } chart_{this};
};

class LineOrderFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1000, 600);
    lineShell.mainForm = form;
    autoorder::Services& s = autoorder::GetServices();
    s.mainShell = &lineShell;
    s.messageBox = s.funcPanels->GetMessageBox();
    autoorder::BuildPalette();
    autoorder::SetRights(0xFF);
    Advanced(0, 0);
  }
  void TearDown() override {
    if (win != nullptr) {
      if (HasFailure()) Shot(win, "window");
      Release();
    }
    autoorder::TheAutoOrder().ResetForTest();
    autoorder::ClearSlots();
    CodeEditForm::TearDown();
  }

 public:
  // A user record and its login: ready and with its cloud session or not.
  void Account(const std::string& user, const std::string& sign, bool ready = true, bool cloud = true) {
    korvane::TLoginInfo login{};
    login.IsReady = ready ? 1 : 0;
    login.IsCloud = cloud ? 1 : 0;
    link.SetUserLogin(user, sign, login);
  }
  // Block 4 as ClientLink holds it and as the plug-in object kept it.
  void Advanced(std::uint8_t useDefaultQty, std::uint8_t longTime) {
    korvane::TAdvancedCfg cfg{};
    cfg.bUseDefaultQty = useDefaultQty;
    cfg.bLongTimeType = longTime;
    cfg.iCancelCountLimit = 77;  // a neighbour that must come back unchanged
    link.SetConfigBlock(4, &cfg, sizeof cfg);
    autoorder::StoreConfigBlock(4, &cfg);
  }
  // The window as the plug-in makes it (in its slot), shown.
  autoorder::DrawLineOrderWin* Make(bool show = true) {
    autoorder::RegisterLineOrderWindow();
    autoorder::WindowArgs args;
    args.owner = form;
    args.width = autoorder::kLineWinWidth;
    args.height = autoorder::kLineWinHeight;
    win = dynamic_cast<autoorder::DrawLineOrderWin*>(autoorder::MakeWindow(autoorder::Window::kLineOrder, args));
    autoorder::SetSlot(autoorder::Window::kLineOrder, win);
    if (show) {
      shown = win->ShowWin();
      vorntest::RunUntilIdle();
    }
    return win;
  }
  void Release() {
    delete win;
    win = nullptr;
    vorntest::RunUntilIdle();
  }
  const autoorder::DrawLineOrderWin::Controls& Ui() const { return win->Ui(); }
  void Press(VCBaseCtrl* control) {
    win->OnClick(control);
    vorntest::RunUntilIdle();
  }
  // The mode button pressed, then the chart's report of a click (kind 0 a
  // plain chart, 2 a spread chart): operation 4's result.
  int ReportLine(int mode, const korvane::TLineOrderReq& r, int kind) {
    VCBaseCtrl* buttons[4] = {Ui().modes[0], Ui().modes[1], Ui().modes[2], Ui().modes[3]};
    Press(buttons[mode]);
    const int rc = autoorder::TheAutoOrder().InsertLineOrder(&r, kind, 0);
    vorntest::RunUntilIdle();
    return rc;
  }
  // A real click at the centre of a control of the window.
  void ClickOn(VCBaseCtrl* control) {
    float x = 0, y = 0, w = 0, h = 0;
    control->GetSize(w, h);
    for (const VLCtrl* c = control; c != nullptr; c = c->GetParentCtrl()) {
      float cx = 0, cy = 0;
      c->GetPos(cx, cy);
      x += cx;
      y += cy;
    }
    Click(win, int(x + w / 2), int(y + h / 2));
    Move(win, 2, 90);
  }
  std::vector<std::wstring> Boxes() const { return funcs.BoxTexts(); }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }
  std::wstring ButtonText(const VCButton* b) const {
    wchar_t text[64] = {};
    b->GetText(text, 63);
    return text;
  }
  std::vector<bool> ListsShown() const {
    std::vector<bool> out;
    for (auto* l : Ui().lists) out.push_back(l->IsShow() != 0);
    return out;
  }
  unsigned Width() const {
    unsigned w = 0, h = 0;
    win->GetSize(w, h);
    return w;
  }
  // Block 4's writes through SetConfigBlock, byte bLongTimeType of each.
  std::vector<int> LongTimeWrites() const {
    std::vector<int> out;
    for (const auto& call : link.ConfigCalls()) {
      if (call.op != "block" || call.type != 4) continue;
      EXPECT_EQ(call.bytes.size(), sizeof(korvane::TAdvancedCfg));
      korvane::TAdvancedCfg cfg{};
      std::memcpy(&cfg, call.bytes.data(), std::min(call.bytes.size(), sizeof cfg));
      EXPECT_EQ(cfg.iCancelCountLimit, 77);
      out.push_back(reinterpret_cast<const std::uint8_t*>(call.bytes.data())[75]);
    }
    return out;
  }

  LineShell lineShell;
  autoorder::DrawLineOrderWin* win = nullptr;
  bool shown = false;
};

}  // namespace autoorder_line_test
