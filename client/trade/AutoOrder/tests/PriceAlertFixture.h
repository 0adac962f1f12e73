// The price alert window's cases: the real window (owned by a shown main
// form of a shell double) over ClientLink's shared fake, which pushes the
// server's answers from its own thread, FuncPanels' fake answering the
// message boxes and the file chooser, LangPack's real tables over the
// installation's texts, and both settings files in a folder of the case's
// own (removed afterwards).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "CodeEditFixture.h"
#include "Palette.h"
#include "PriceAlertWin.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/VornApi.h"

namespace autoorder_alert_test {

using korvane::TPriceAlert;

inline const char kCopper[] = "SHFE|F|CU|2605";
inline const char kGold[] = "SHFE|F|AU|2606";

class PriceAlertFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1200, 700);
    autoorder::Services& s = autoorder::GetServices();
    s.messageBox = s.funcPanels->GetMessageBox();
    s.openFile = s.funcPanels->GetOpenFile();
    autoorder::BuildPalette();
    folder = std::filesystem::temp_directory_path() /
             ("ao-alerts-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
    link.AddCommodity("SHFE|F|CU", "\xcd\xad", 0);  // GBK 铜
    link.SetCommodityTerms("SHFE|F|CU", 0, 10, 0, 5, 1);
    link.AddContract(kCopper);
    link.SetContractTexts(kCopper, "\xcd\xad 2605", "CU2605");
    link.AddCommodity("SHFE|F|AU", "\xbb\xc6\xbd\xf0", 2);  // GBK 黄金
    link.SetCommodityTerms("SHFE|F|AU", 2, 0.5, 0, 1000, 1);
    link.AddContract(kGold);
    link.SetContractTexts(kGold, "\xbb\xc6\xbd\xf0 2606", "AU2606");
  }
  void TearDown() override {
    if (win != nullptr) {
      if (HasFailure()) Shot(win, "window");
      delete win;
      win = nullptr;
      vorntest::RunUntilIdle();
    }
    CodeEditForm::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  autoorder::PriceAlertWin* Make() {
    win = new autoorder::PriceAlertWin(form, folder.string());
    win->ApplyTheme();
    vorntest::RunUntilIdle();
    return win;
  }
  void ShowWin() {
    win->ShowInMode();
    vorntest::RunUntilIdle();
  }
  // The server's answers, from the fake's push thread; then the UI thread's
  // queue runs.
  void Echo(const std::vector<TPriceAlert>& records) {
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) {
      spi->OnPriceAlerts(records.data(), std::uint16_t(records.size()));
    });
    vorntest::RunUntilIdle();
  }
  void Deleted(const std::string& key) {
    char record[101] = {};
    std::strncpy(record, key.c_str(), 100);
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) { spi->OnPriceAlertsDeleted(record, 1); });
    vorntest::RunUntilIdle();
  }
  static korvane::TAlertMessage Message(const std::u16string& key, const std::u16string& text,
                                        const std::u16string& time) {
    korvane::TAlertMessage m{};
    key.copy(m.Key, 200);
    text.copy(m.Text, 200);
    time.copy(m.Time, 200);
    return m;
  }
  void Messages(const std::vector<korvane::TAlertMessage>& list) {
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) {
      spi->OnAlertMessages(list.data(), std::uint16_t(list.size()));
    });
    vorntest::RunUntilIdle();
  }
  void Removed(const std::u16string& key) {
    char16_t record[201] = {};
    key.copy(record, 200);
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) { spi->OnAlertMessagesRemoved(record, 1); });
    vorntest::RunUntilIdle();
  }
  void Reference(const std::string& id, double price) {
    korvane::TReferencePrice r{};
    std::strncpy(r.ContractNo, id.c_str(), 100);
    r.Price = price;
    link.PushPriceAlert([&](korvane::IClientPriceAlertSpi* spi) { spi->OnAlertNtf5A21(&r); });
  }
  // The records PriceAlertAdd sent, and the other requests by name.
  std::vector<TPriceAlert> Added() const {
    std::vector<TPriceAlert> out;
    for (const auto& call : link.AlertCalls()) {
      if (call.name != "PriceAlertAdd" || call.bytes.size() != sizeof(TPriceAlert)) continue;
      TPriceAlert a;
      std::memcpy(&a, call.bytes.data(), sizeof a);
      out.push_back(a);
    }
    return out;
  }
  std::vector<std::string> Requests(const std::string& name) const {
    std::vector<std::string> out;
    for (const auto& call : link.AlertCalls())
      if (call.name == name) out.push_back(call.bytes);
    return out;
  }
  std::vector<std::wstring> Boxes() const { return funcs.BoxTexts(); }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }
  static TPriceAlert Alert(const char* id) { return autoorder::NewPriceAlert(id); }
  static std::wstring EditOf(VCEdit* edit) { return TextOf(edit); }
  VCEdit* Edit(autoorder::AlertField f) const { return win->Ui().edits[int(f)]; }
  std::wstring Cell(autoorder::CFGridCtrl* grid, int row, int column) const {
    wchar_t buf[101] = {};
    if (!grid->GetCellText(row, column, buf, 101)) return L"<none>";
    return buf;
  }
  std::string Settings() const { return (folder / "config" / "SettingsStore.pri").string(); }
  // The contract chosen in the contract edit, as the trader picks it.
  void Choose(const std::string& id) {
    static_cast<autoorder::CFComboPopCodeSpi*>(win)->OnCodeSelected(1, autoorder::Utf8ToWString(id));
    vorntest::RunUntilIdle();
  }

  std::filesystem::path folder;
  autoorder::PriceAlertWin* win = nullptr;
};

}  // namespace autoorder_alert_test
