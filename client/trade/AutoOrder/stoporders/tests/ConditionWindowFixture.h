// The condition order window's cases: the real window on a shown main form
// of a shell double, over ClientLink's shared fake (prices pushed from its
// own thread, requests kept with their bytes), FuncPanels' fake answering
// the message boxes, a ClickTrader double counting its order-window toggles,
// LangPack's real tables over the installation's texts, and the settings
// file in a folder of the case's own (removed afterwards).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <cwchar>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "AutoOrder.h"
#include "CodeEditFixture.h"
#include "ConditionOrderWin.h"
#include "Palette.h"
#include "korvane/PipeRecords.h"

namespace autoorder_condition_test {

inline const char kCu[] = "SHFE|F|CU|2309";      // cover 'T', tick 10
inline const char kIf[] = "CFFEX|F|IF|2309";     // cover 'C', tick 0.2
inline const char kZb[] = "CBOT|F|ZB|2309";      // no open/close, eighths
inline const char kHsi[] = "HKF|F|HSI|2309";     // Hong Kong, no open/close
inline const char kSpread[] = "SHFE|S|CU|2309";  // a spread commodity, open/close
inline const char kStock[] = "SSE|T|600000";     // a type condition orders may not serve

class ConditionClickTrader final : public korvane::stubs::IClickTraderParamStub {
 public:
  int toggles = 0;
  void ToggleOrderWindow() override { ++toggles; }
};

// MainShell as the operations that open the stop windows see it: its main
// form, the trade login checked, the help link's calls counted.
class ConditionShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* mainForm = nullptr;
  int helps = 0;
  VLForm* GetMainForm() override { return mainForm; }
  bool CheckTradeLogin() override { return true; }
  void OpenLinkHelp() override { ++helps; }
};

class ConditionWindowFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1000, 700);
    autoorder::Services& s = autoorder::GetServices();
    s.messageBox = s.funcPanels->GetMessageBox();
    s.clickTrader = &clickTrader;
    autoorder::BuildPalette();
    folder = std::filesystem::temp_directory_path() /
             ("ao-cond-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
    AddFutures("SHFE|F|CU", 0, 10, 1, 'T', kCu, "\xcd\xad 2309", "cu2309");
    AddFutures("CFFEX|F|IF", 1, 0.2, 1, 'C', kIf, "IF 2309", "IF2309");
    AddFutures("CBOT|F|ZB", 0, 1.0 / 8, 8, 'N', kZb, "ZB 2309", "ZB2309");
    AddFutures("HKF|F|HSI", 0, 1, 1, 'N', kHsi, "HSI 2309", "HSI2309");
    AddFutures("SHFE|S|CU", 0, 10, 1, 'C', kSpread, "CU spread", "SP cu2309");
    AddFutures("SSE|T|600000", 2, 0.01, 1, 'N', kStock, "600000", "600000");
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    login.IsCloud = 1;
    link.SetUserLogin("10001", "S1", login);
    std::strcpy(user.UserNo, "10001");
    std::strcpy(user.UserName, "10001");
    std::strcpy(user.Sign, "S1");
  }
  void TearDown() override {
    if (win != nullptr) {
      if (HasFailure()) Shot(win, "window");
      delete win;
      win = nullptr;
      vorntest::RunUntilIdle();
    }
    CodeEditForm::TearDown();
    autoorder::GetServices().clickTrader = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  // The plug-in object as the operations that open a window find it: the
  // shell, the condition-order right, nothing of an earlier case.
  void StagePluginObject(ConditionShell& shell) {
    shell.mainForm = form;
    autoorder::GetServices().mainShell = &shell;
    autoorder::SetRights(autoorder::kRightConditionOrder);
    autoorder::TheAutoOrder().ResetForTest();
  }
  // The kind's window as its factory makes it on the form, put in its slot.
  template <class Role>
  Role* MadeInSlot(autoorder::Window kind, int width, int height, unsigned title) {
    autoorder::WindowArgs args;
    args.owner = form;
    args.width = width;
    args.height = height;
    args.titleText = title;
    Role* made = autoorder::Make<Role>(kind, args);
    if (made != nullptr) autoorder::SetSlot(kind, made);
    return made;
  }

  // The slot's window destroyed (which clears its slot), the kind's factory,
  // the plug-in object and the shell as before the case.
  template <class Win>
  void EndSlotCase(autoorder::Window kind, Win*& window) {
    autoorder::SetWindowFactory(kind, nullptr);
    autoorder::TheAutoOrder().ResetForTest();
    autoorder::GetServices().mainShell = nullptr;
    delete window;
    window = nullptr;
    EXPECT_EQ(autoorder::SlotOf(kind), nullptr);
  }

  // The cases' tables reach the fixture from their rows.
 public:
  fakes::FakeClientLink& Link() { return link; }
  void AddFutures(const std::string& commodity, std::uint8_t precision, double tick, std::uint16_t denominator,
                  char cover, const char* contract, const std::string& name, const std::string& shortCode) {
    link.AddCommodity(commodity, commodity, precision);
    link.SetCommodityTerms(commodity, precision, tick, 0, 10, denominator);
    link.SetCoverMode(commodity, cover);
    link.AddContract(contract);
    link.SetContractTexts(contract, name, shortCode);
    link.AddGroupMember("S1", commodity.substr(0, commodity.find('|')), commodity);
  }
  // The window as the plug-in makes it, shown on the contract.
  autoorder::ConditionOrderWin* Make(const char* contract = kCu) {
    win = new autoorder::ConditionOrderWin(form, folder.string());
    win->SetSize(autoorder::kCondWidth, autoorder::kCondHeight);
    win->SetClock([this] { return now; });
    win->SetAccount(user);
    win->UpdateContract(contract);
    win->ShowWin();
    vorntest::RunUntilIdle();
    return win;
  }
  // The window destroyed; its remembered choices too unless kept.
  void Release(bool keepSettings = false) {
    delete win;
    win = nullptr;
    vorntest::RunUntilIdle();
    if (!keepSettings) std::filesystem::remove(Settings());
  }
  // The server's prices of a contract, from the fake's push thread; then the
  // UI thread's queue runs.
  void Prices(const char* contract, double last, double bid, double ask) {
    korvane::TContractPrices p{};
    std::strncpy(p.ContractNo, contract, 100);
    const double values[3] = {last, bid, ask};
    for (int i = 0; i < 3; ++i) p.Slots[i] = {std::uint8_t(values[i] != 0 ? 1 : 0), values[i]};
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6512(&p); });
    vorntest::RunUntilIdle();
  }
  const autoorder::ConditionOrderWin::Controls& Ui() const { return win->Ui(); }
  void Select(autoorder::CFComboBoxCtrl* list, int index) {
    list->SetCurSel(index);
    vorntest::RunUntilIdle();
  }
  void Tick(autoorder::CFCheckBoxCtrl* box, bool on) {
    if ((box->GetChecked() != 0) == on) return;
    box->SetChecked(on ? 1 : 0);
    win->ClickBox(box);
    vorntest::RunUntilIdle();
  }
  // A price field typed: the decimal edit's text, or the fraction edit's
  // value while that one shows.
  void Type(autoorder::ConditionOrderWin::Field field, const wchar_t* text) {
    autoorder::PricePair& p = win->Price(field);
    if (p.FractionShown()) p.Fraction()->SetValue(std::wcstod(text, nullptr));
    else p.SetDecimalText(text);
  }
  std::vector<std::string> Sent(const std::string& op) const { return link.OrderRequests(op); }
  std::vector<std::string> Pushes() const {
    std::vector<std::string> out;
    for (const std::string& call : link.PanelCalls())
      if (call.rfind("Req65", 0) == 0) out.push_back(call);
    return out;
  }
  std::wstring LastBox() const {
    const std::vector<std::wstring> boxes = funcs.BoxTexts();
    return boxes.empty() ? L"" : boxes.back();
  }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }
  std::string Settings() const { return (folder / "config" / "DavevudiDezid.Condition.pri").string(); }

  template <class T>
  static T At(const std::string& bytes, std::size_t offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }

  std::filesystem::path folder;
  autoorder::ConditionOrderWin* win = nullptr;
  ConditionClickTrader clickTrader;
  korvane::TAutoOrderUser user{};
  int now = 100000;
};

}  // namespace autoorder_condition_test
