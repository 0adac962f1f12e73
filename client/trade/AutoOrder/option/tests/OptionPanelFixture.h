// The option order panel's cases: the real panel on a shown form, over
// ClientLink's shared fake (option values pushed from its own thread,
// requests kept with their bytes), FuncPanels' fake answering the message
// boxes, LangPack's real tables over the installation's texts, MainShell's
// own command bus with a quote board double listening on it, and the
// settings file in a folder of the case's own (removed afterwards).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "CodeEditFixture.h"
#include "CommandBus.h"
#include "OptionSendOrderCtrl.h"
#include "Palette.h"
#include "ShellDoubles.h"
#include "korvane/TradeRequestRecords.h"

namespace autoorder_option_test {

inline const char kSrCall[] = "ZCE|O|SR|401C6000";
inline const char kSrPut[] = "ZCE|O|SR|401P6000";
inline const char kSrSeries[] = "ZCE|O|SR|401";
inline const char kSrFuture[] = "ZCE|F|SR|401";
inline const char kMCall[] = "DCE|O|M|2309C3000";
inline const char kMPut[] = "DCE|O|M|2309P3000";
inline const char kMSeries[] = "DCE|O|M|2309";
inline const char kEsCall[] = "CME|O|ES|2309C4000";  // no open/close

// The quote board's OptionOrder text of a strategy.
inline std::string Strategy(int type, std::initializer_list<std::pair<const char*, char>> legs) {
  std::string text = "TYPE&" + std::to_string(type) + ";";
  for (auto [contract, direct] : legs) text += std::string(contract) + "&" + direct + ";";
  return text;
}

// One message of the bus as a receiver heard it.
struct BusMessage {
  std::string sender, command, text;
  bool operator==(const BusMessage& o) const { return sender == o.sender && command == o.command && text == o.text; }
};

// The quote board's side: a global receiver keeping what the panel sends.
inline std::vector<BusMessage>& Heard() {
  static std::vector<BusMessage> heard;
  return heard;
}
// Run with each message the quote board hears (it may answer on the bus).
inline std::function<void(const BusMessage&)>& Answering() {
  static std::function<void(const BusMessage&)> answer;
  return answer;
}
inline void QuoteBoardReceiver(void*, void*, const char* sender, const char* command, const char* text) {
  Heard().push_back({sender != nullptr ? sender : "", command != nullptr ? command : "", text != nullptr ? text : ""});
  if (Answering()) Answering()(Heard().back());
}

using BusShell = autoorder_test::BusShell;

class OptionPanelFixture : public autoorder_code_edit_test::CodeEditForm {
 protected:
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(1300, 420);
    autoorder::Services& s = autoorder::GetServices();
    s.messageBox = s.funcPanels->GetMessageBox();
    busShell.mainForm = form;
    s.mainShell = &busShell;
    autoorder::BuildPalette();
    Heard().clear();
    busShell.bus.SetReceiver(&quoteBoard, 0, &QuoteBoardReceiver);
    folder = std::filesystem::temp_directory_path() /
             ("ao-option-" + std::to_string(getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "config");
    AddOptions("ZCE|O|SR", 0, 1, 'T', {kSrCall, kSrPut}, "\xb0\xd7\xcc\xc7");
    link.AddSeries(kSrSeries, "ZCE|O|SR");
    link.SetSeriesTerms(kSrSeries, kSrFuture, 30);
    AddOptions("DCE|O|M", 1, 0.2, 'C', {kMCall, kMPut}, "\xb6\xb9\xc6\xc9");
    link.AddSeries(kMSeries, "DCE|O|M");
    AddOptions("CME|O|ES", 2, 0.25, 'N', {kEsCall}, "ES");
  }
  void TearDown() override {
    if (panel != nullptr) {
      if (HasFailure()) Shot(form, "option-panel");
      delete panel;
      panel = nullptr;
      vorntest::RunUntilIdle();
    }
    autoorder::ClearSlots();
    Answering() = nullptr;
    busShell.bus.RemoveReceiver(&quoteBoard);
    CodeEditForm::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }

  void AddOptions(const std::string& commodity, std::uint8_t precision, double tick, char cover,
                  std::initializer_list<const char*> contracts, const std::string& gbkName) {
    link.AddCommodity(commodity, commodity, precision);
    link.SetCommodityTerms(commodity, precision, tick, 1, 10);
    link.SetCoverMode(commodity, cover);
    for (const char* contract : contracts) {
      link.AddContract(contract);
      std::string code;
      autoorder::ContractIdToCode(contract, code);
      link.SetContractTexts(contract, gbkName + " " + code.substr(code.rfind(' ') + 1), code);
    }
  }
  void LogIn(const std::string& user = "10001") { link.SetUser(user, "S1", true); }
  // The panel as the plug-in makes it, docked on the form.
  autoorder::OptionSendOrderCtrl* Make(float width = 1200, float height = 300) {
    panel = new autoorder::OptionSendOrderCtrl(7, folder.string());
    form->AddInline(panel->GetCtrl());
    panel->SetZoneSize(width, height);
    vorntest::RunUntilIdle();
    return panel;
  }
  // The quote board's message to the panel.
  void FromQuoteBoard(const char* command, const std::string& text, const char* sender = "QuoteFrames") {
    busShell.bus.Send(0, &quoteBoard, sender, command, text.c_str());
    vorntest::RunUntilIdle();
  }
  // A value record of the option from the fake's push thread (slots 1 to 9,
  // 0 absent unless listed in `present`), then the UI thread's queue runs.
  void Values(const char* contract, std::vector<std::pair<int, double>> slots) {
    korvane::TOptionValueRecord r{};
    std::strncpy(r.ContractNo, contract, 100);
    for (auto [slot, value] : slots) r.Slots[slot - 1] = {1, value};
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6542(&r, nullptr); });
    vorntest::RunUntilIdle();
  }
  std::vector<autoorder::OptionListInfo*> Rows() const { return panel->Rows(); }
  std::vector<std::string> Commands(const std::string& command) const {
    std::vector<std::string> out;
    for (const BusMessage& m : Heard())
      if (m.sender == "OptionSendOrder" && m.command == command) out.push_back(m.text);
    return out;
  }
  std::vector<korvane::TOrderInsertExReq> Sent() const {
    std::vector<korvane::TOrderInsertExReq> out;
    for (const auto& order : link.SentOrders()) {
      korvane::TOrderInsertExReq r{};
      std::memcpy(&r, order.bytes.data(), sizeof r);
      out.push_back(r);
    }
    return out;
  }
  std::vector<std::string> Calls(const std::string& op) const {
    std::vector<std::string> out;
    for (const auto& call : link.TradeCalls())
      if (call.op == op) out.push_back(call.bytes);
    return out;
  }
  static std::wstring Text(unsigned n) { return autoorder::GetLangText(n); }

  BusShell busShell;
  int quoteBoard = 0;  // the quote board's window key on the bus
  std::filesystem::path folder;
  autoorder::OptionSendOrderCtrl* panel = nullptr;
};

}  // namespace autoorder_option_test
