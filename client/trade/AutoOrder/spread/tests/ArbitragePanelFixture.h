// The arbitrage panel and its repair tab on a shown form, over ClientLink's
// shared fake (an exchange spread, a self-defined one with and one without
// its configuration, a third leg's spread), MainShell's own command bus and
// board, FuncPanels' fake answering the message boxes and the
// installation's texts.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ArbitrageSendOrderCtrl.h"
#include "Board.h"
#include "CodeEditFixture.h"
#include "CommandBus.h"
#include "ManualRepairCtrl.h"
#include "ShellDoubles.h"
#include "Palette.h"
#include "StopProfitLossCtrl.h"
#include "WindowSlots.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"

namespace arbitrage_panel_test {

inline constexpr char kLegA[] = "DCE|F|A|2305";
inline constexpr char kLegB[] = "DCE|F|A|2309";
inline constexpr char kLegF[] = "CME|F|ES|2309";  // a commodity without open/close
inline constexpr char kSpread[] = "SP a2305&a2309";   // exchange spread
inline constexpr char kOther[] = "SP a2309&a2305";    // exchange spread
inline constexpr char kOwn[] = "SPD a2305-a2309";     // self-defined, configured
inline constexpr char kBare[] = "SPD a2309-a2305";    // self-defined, no configuration
inline constexpr char kNoOffset[] = "SP a2305&es2309";  // leg B takes no open/close

using PanelShell = autoorder_test::BusShell;

class PanelFixture : public autoorder_code_edit_test::CodeEditForm {
 public:
  using CodeEditForm::Click;
  void SetUp() override {
    CodeEditForm::SetUp();
    form->SetSize(760, 520);
    host.mainForm = form;
    autoorder::Services& s = autoorder::GetServices();
    s.mainShell = &host;
    s.messageBox = s.funcPanels->GetMessageBox();
    autoorder::BuildPalette();
    link.AddCommodity("DCE|F|A", "A", 0);
    link.SetCoverMode("DCE|F|A", 'T');
    link.AddCommodity("CME|F|ES", "ES", 0);
    link.SetCoverMode("CME|F|ES", 'N');
    for (const char* c : {kLegA, kLegB, kLegF}) link.AddContract(c);
    ASSERT_TRUE(link.AddSpreadDef(kSpread, {{kLegA, 'B', 1}, {kLegB, 'S', 2}}, 'T', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kOther, {{kLegB, 'B', 1}, {kLegA, 'S', 1}}, 'T', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kOwn, {{kLegA, 'B', 1}, {kLegB, 'S', 1}}, 'T', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kBare, {{kLegB, 'B', 1}, {kLegA, 'S', 1}}, 'T', 1, 1, "A-B"));
    ASSERT_TRUE(link.AddSpreadDef(kNoOffset, {{kLegA, 'B', 1}, {kLegF, 'S', 1}}, 'T', 1, 1, "A-B"));
    for (const char* c : {kSpread, kOther, kNoOffset}) link.SetSpreadKind(c, 'E');
    for (const char* c : {kOwn, kBare}) link.SetSpreadKind(c, 'S');
    korvane::TSpreadConfig own{};
    std::strcpy(own.SpreadKey, kOwn);
    own.LegValue[0] = 3;
    own.LegValue[1] = 4;
    link.AddSpreadConfig(own);
    LogIn("10001");
    link.SetFunctionRights(0x4);
  }
  void TearDown() override {
    if (panel != nullptr) {
      if (HasFailure()) Shot(form, "arbitrage-panel");
      delete panel;
      panel = nullptr;
      vorntest::RunUntilIdle();
    }
    autoorder::ClearSlots();
    CodeEditForm::TearDown();
  }
  void LogIn(const std::string& user) {
    korvane::TLoginInfo login{};
    login.IsReady = 1;
    link.SetUserLogin(user, "S1", login);
  }

  // The panel as the plug-in makes it, docked on the form.
  autoorder::ArbitrageSendOrderCtrl* Make(float w = 700, float h = 480) {
    panel = new autoorder::ArbitrageSendOrderCtrl(3);
    form->AddInline(panel->GetCtrl());
    panel->GetCtrl()->SetPos(0, 0);
    panel->SetZoneSize(w, h);
    vorntest::RunUntilIdle();
    return panel;
  }
  // A frame of a page's link group sending on the bus.
  void Send(int group, const char* sender, const char* command, const std::string& text) {
    void* frame = group == 1 ? static_cast<void*>(&quoteFrame) : static_cast<void*>(&tradeFrame);
    host.bus.SetReceiver(frame, group, nullptr);
    host.bus.SendFrom(frame, sender, command, text.c_str());
    vorntest::RunUntilIdle();
  }
  static std::string Quote(const char* spread, int field, int pairs) {
    static const char* const rest[] = {"src=grid", "LastP=12", "BidP=11", "BidV=5", "AskP=13", "AskV=6"};
    std::string text = std::string("contractid=") + spread + ";field=" + std::to_string(field) + ";";
    for (int i = 0; i + 2 < pairs && i < 6; ++i) text += std::string(rest[i]) + ";";
    return text;
  }
  void Click(const char* spread, int field, int pairs = 8) { Send(1, "QuoteFrames", "LButtonDown", Quote(spread, field, pairs)); }
  void Contract(const char* spread) {
    Send(1, "QuoteFrames", "SetContract", std::string("contractid=") + spread + ";field=126;src=grid;");
  }

  // A spread order row of the trade views: the order, its number and each
  // leg's filled quantity.
  korvane::TSpreadOrderData Row(const char* spread, std::uint32_t qty, std::initializer_list<std::int32_t> filled,
                                std::int32_t number = 77) {
    korvane::TSpreadOrderData row{};
    std::strcpy(row.Order.SpreadNo, spread);
    row.Order.OrderQty = qty;
    row.Order.LegCount = 2;
    row.Order.Direct = 'B';
    row.Order.LegDirect[0] = 'B';
    row.Order.LegDirect[1] = 'S';
    for (int i = 0; i < 2; ++i) {
      std::strcpy(row.Order.LegUserNo[i], "10001");
      row.Order.LegOffset[i] = 'O';
      row.Order.LegHedge[i] = 'B';
      row.Order.LegPriceType[i] = 1;
      row.Order.LegRatio[i] = i + 1;
    }
    row.Id = number;
    int i = 0;
    for (std::int32_t f : filled) std::memcpy(row.Block911 + 4 * i++, &f, 4);
    return row;
  }
  std::int64_t Put(const void* record, int size) { return host.board.Put(record, size); }
  // The row handed over as the trade views do: on the board, its id on the bus.
  std::int64_t SendRow(const char* command, const void* record, int size) {
    const std::int64_t id = Put(record, size);
    Send(2, "TradeViews", command, "datapointer=" + std::to_string(id) + ";");
    return id;
  }

  PanelShell host;
  int quoteFrame = 0, tradeFrame = 0;  // the frames' window keys
  autoorder::ArbitrageSendOrderCtrl* panel = nullptr;
};

}  // namespace arbitrage_panel_test
