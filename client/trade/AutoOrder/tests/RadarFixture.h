// The market radar's cases: the contract menu over FuncPanels' recording
// contract selector, the settings window and the results list owned by a
// shown main form of a shell double, ClientLink's shared fake pushing the
// server's reports from its own thread, LoginDesk's stored quote account
// from a double, LangPack's real tables over the installation's texts, and
// the radar's files in a folder of the case's own (removed afterwards).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "AutoOrder.h"
#include "CodeEditFixture.h"
#include "CodeSelectMenu.h"
#include "Palette.h"
#include "RadarAlert.h"
#include "RadarResult.h"
#include "korvane/LoginDeskApi.h"

namespace autoorder_radar_test {

// LoginDesk's stored quote account: user, masked password, logged-in flag.
class QuoteAccount final : public korvane::IAuthent {
 public:
  std::string user;
  bool loggedIn = true;
  int asked = 0;
  void GetQuoteAccount(void* out203) override {
    ++asked;
    auto* b = static_cast<char*>(out203);
    std::memset(b, 0, 203);
    std::strncpy(b, user.c_str(), 100);
    std::strncpy(b + 101, "******", 100);
    b[202] = loggedIn ? 1 : 0;
  }
  void CheckAccountStatus() override {}
  void ShowQuoteLogin() override {}
};

// The main form and the commands broadcast on the bus.
class RadarShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct Broadcast {
    std::string sender, command, text;
  };
  VLForm* mainForm = nullptr;
  std::vector<Broadcast> sent;
  VLForm* GetMainForm() override { return mainForm; }
  void BroadcastCommand(void*, const char* sender, const char* command, const char* text) override {
    sent.push_back({sender ? sender : "", command ? command : "", text ? text : ""});
  }
};

// The owner of a contract menu: its list in, every confirmed list out.
class MenuOwner : public autoorder::ICodeSelectSpi {
 public:
  std::vector<std::string> codes;
  std::vector<std::vector<std::string>> confirmed;
  void OnCodeSelected(const korvane::SelContractItem* items, int count) override {
    std::vector<std::string> list;
    for (int i = 0; i < count; ++i) list.push_back(autoorder::ItemContractText(items[i]));
    confirmed.push_back(list);
  }
  int GetSelectedCodes(int start, char (*out)[101], int max) override {
    int n = 0;
    for (std::size_t i = std::size_t(start); i < codes.size() && n < max; ++i, ++n) std::strncpy(out[n], codes[i].c_str(), 100);
    return n;
  }
};

class RadarFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1200, 700);
    autoorder::Services& s = autoorder::GetServices();
    s.mainShell = &radarShell;
    radarShell.mainForm = form;
    s.messageBox = s.funcPanels->GetMessageBox();
    s.openFile = s.funcPanels->GetOpenFile();
    s.loginDesk = static_cast<korvane::IAuthent*>(&account);
    autoorder::BuildPalette();
    folder = std::filesystem::temp_directory_path() /
             ("ao-radar-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
  }
  void TearDown() override {
    if (win != nullptr) {
      if (HasFailure()) Shot(win, "settings");
      delete win;
      win = nullptr;
    }
    if (results != nullptr) {
      delete results;
      results = nullptr;
    }
    vorntest::RunUntilIdle();
    CodeEditForm::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  std::string ConfigFile(const char* name) const { return (folder / "config" / name).string(); }
  void WriteFile(const char* name, const std::string& bytes) const {
    std::ofstream(ConfigFile(name), std::ios::binary) << bytes;
  }
  std::string ReadFile(const char* name) const {
    std::ifstream in(ConfigFile(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void ShipExchanges(const std::vector<std::string>& codes) const {
    std::string text;
    for (const std::string& c : codes) text += c + "\r\n";
    WriteFile("DavevudiDezid.RadarExchange.pub", text);
  }

  // The settings window as the plug-in object makes and shows it.
  autoorder::CRadarAlert* Make() {
    win = new autoorder::CRadarAlert(form, folder.string());
    win->SetSize(705, 556);
    win->SetTitleIcon(0xE65D, 0);
    win->SetTitle(autoorder::GetLangText(2038));
    vorntest::RunUntilIdle();
    return win;
  }
  void ShowWin() {
    win->ShowWin();
    vorntest::RunUntilIdle();
  }
  void Close() {
    delete win;
    win = nullptr;
    vorntest::RunUntilIdle();
  }
  autoorder::CRadarResult* MakeResults() {
    results = new autoorder::CRadarResult(form);
    vorntest::RunUntilIdle();
    return results;
  }
  VLForm* ResultsForm() const { return dynamic_cast<VLForm*>(results->Frame()); }

  // What PriceWatch reports, from the fake's push thread; then the UI
  // thread's queue runs.
  void PushState(const std::string& user, std::int32_t state, const std::string& gbkText) {
    korvane::TRadarState s{};
    std::strncpy(s.User, user.c_str(), 20);
    s.State = state;
    std::strncpy(s.Text, gbkText.c_str(), 200);
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) { spi->OnAlertNtf5A1C(&s); });
    vorntest::RunUntilIdle();
  }
  void PushHit(const std::string& code, std::int64_t time, const std::string& gbkText, char direction) {
    korvane::TRadarResult r{};
    std::strncpy(r.Code, code.c_str(), 100);
    r.Time = time;
    std::strncpy(r.Text, gbkText.c_str(), 200);
    r.Direction = direction;
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) { spi->OnAlertNtf5A1B(&r); });
    vorntest::RunUntilIdle();
  }
  std::vector<std::string> Sent(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& call : link.AlertCalls())
      if (call.name == name) out.push_back(call.bytes);
    return out;
  }
  std::vector<std::string> SentNames() const {
    std::vector<std::string> out;
    for (const auto& call : link.AlertCalls()) out.push_back(call.name);
    return out;
  }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }
  static std::wstring EditOf(const VCEdit* edit) { return TextOf(edit); }
  void Press(VCButton* button) {
    win->OnTextButton(button, 0, 0, 0);
    vorntest::RunUntilIdle();
  }

  std::filesystem::path folder;
  QuoteAccount account;
  RadarShell radarShell;
  autoorder::CRadarAlert* win = nullptr;
  autoorder::CRadarResult* results = nullptr;
};

}  // namespace autoorder_radar_test
