// Commands on MainShell's bus reaching ClickTrader's receivers.
#include <cstring>

#include "ClickTraderFixture.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "platform/Profile.h"

namespace clicktest {
namespace {

using clicktrader::GetMouseLogic;

// Commands go out from sender_ and end up as messages recorded by client_. SetUp does not register
// client_, so each test registers the sinks it needs under the client number it is about.
class BusTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    // The address of sender_ is its identity on the bus; the value of the int is not used.
    shell_.bus.SetReceiver(&sender_, 0, nullptr);  // a sender in no group
  }
  void Send(const char* from, const char* command, const char* text) {
    shell_.SendCommand(&sender_, from, command, text);
  }
  // A 113-byte row of configuration list 1.
  static std::string QuantityRow(const std::string& commodity, std::uint32_t quantity) {
    // The name starts at byte 0 and the quantity takes four bytes at 101. The rest is zero, which
    // also ends the name. The offset is not a multiple of four, so the number is copied bytewise.
    std::string row(113, '\0');
    std::memcpy(row.data(), commodity.data(), commodity.size());
    std::memcpy(row.data() + 101, &quantity, 4);
    return row;
  }
  int sender_ = 0;
  RecordingSink client_;
};

TEST_F(BusTest, TradeParametersReachClientZeroOnly) {
  Send("TradeParam", "LotParam", "commodityno=SHFE|F|cu;lots=5;");
  EXPECT_TRUE(client_.got.empty());  // dropped while client 0 is not registered
  // The same kind of command that was dropped above is delivered from here on.
  GetMouseLogic().RegisterClient(0, &client_);
  struct Case {
    const char* command;
    const char* text;
    int msg;
    std::int64_t w;
    std::int32_t values[5];
  };
  // Each command has its own slots: StoplossParam leaves the first at 0 and fills the other four,
  // OverpriceParam puts the sell lots second. PriceSeekParam passes ctrl as w, 0 when it is
  // absent. A number that does not parse, buylots=x, becomes 0, and the last semicolon may be left
  // out.
  const Case cases[] = {
      {"LotParam", "commodityno=cu;lots=5;", clicktrader::kMsgLotParam, 0, {5, 0, 0, 0, 0}},
      {"PriceSeekParam", "commodityno=cu;dlmode=2;outtick=3;deeptick=4;ctrl=7;", clicktrader::kMsgPriceSeekParam, 7,
       {2, 3, 4, 0, 0}},
      {"PriceSeekParam", "commodityno=cu;dlmode=2;outtick=3;deeptick=4", clicktrader::kMsgPriceSeekParam, 0,
       {2, 3, 4, 0, 0}},
      {"StoplossParam", "commodityno=cu;loss=1;profit=2;float=3;keep=4;", clicktrader::kMsgStoplossParam, 0,
       {0, 1, 2, 3, 4}},
      {"OverpriceParam", "commodityno=cu;buylots=x;selllots=9;", clicktrader::kMsgOverpriceParam, 0, {0, 9, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    client_.got.clear();
    Send("TradeParam", c.command, c.text);
    ASSERT_EQ(client_.got.size(), 1u) << c.text;
    EXPECT_EQ(client_.got[0].msg, c.msg) << c.text;
    EXPECT_EQ(client_.got[0].w, c.w) << c.text;
    EXPECT_EQ(client_.got[0].commodity, "cu") << c.text;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client_.got[0].values[i], c.values[i]) << c.text << " value " << i + 1;
  }
  client_.got.clear();
  // Two parts where the table's StoplossParam has five: nothing is sent on, not even the loss that
  // was given.
  Send("TradeParam", "StoplossParam", "commodityno=cu;loss=1;");  // too few parts
  Send("TradeParam", "Unknown", "commodityno=cu;lots=5;");
  EXPECT_TRUE(client_.got.empty());
}

TEST_F(BusTest, ClosingOrdersTurnTheDirectionForHorizontalPanelsOnly) {
  RecordingSink self, horz;
  int selfWindow = 0, horzWindow = 0;
  GetMouseLogic().RegisterClient(5, &self, &selfWindow, 0);
  GetMouseLogic().RegisterClient(6, &horz, &horzWindow, 0);
  // One receiver window on the bus is enough: every one hands the command to all panels.
  GetMouseLogic().UnregisterClient(5, &self);
  // Client 5 comes back without a window, leaving that of client 6 as the one receiver. With both
  // on the bus each panel would get the command twice and the size checks below would fail.
  GetMouseLogic().RegisterClient(5, &self, nullptr, 0);
  SetBlock0(clicktrader::block0::kFillQtyByClkPos, 1, 2);  // keep the text's quantity
  struct Case {
    const char* offset;
    char self, horz;
  };
  // Client 6 is the horizontal panel. Offsets C and T turn its B into S, while O leaves it; client
  // 5 gets B in all three cases.
  const Case cases[] = {{"C", 'B', 'S'}, {"T", 'B', 'S'}, {"O", 'B', 'B'}};
  for (const Case& c : cases) {
    self.got.clear();
    horz.got.clear();
    // The position number and quantity are empty here, and the order's own qty=3 must still
    // arrive.
    const std::string text = std::string("contractid=SHFE|F|cu|2501;hedge=T;qty=3;direct=B;posno=;posqyt=;userno=10001;"
                                         "sign=S1;offset=") + c.offset + ";";
    Send("TradeViews", "SynOrder", text.c_str());
    ASSERT_EQ(self.Of(clicktrader::kMsgContractSelected).size(), 1u) << c.offset;
    ASSERT_EQ(horz.Of(clicktrader::kMsgContractSelected).size(), 1u) << c.offset;
    EXPECT_EQ(self.got[0].command.direction, c.self) << c.offset;
    EXPECT_EQ(horz.got[0].command.direction, c.horz) << c.offset;
    EXPECT_EQ(horz.got[0].command.quantity, "3");
    EXPECT_EQ(horz.got[0].command.user, "10001");
    EXPECT_EQ(horz.got[0].command.contract, "SHFE|F|cu|2501");
  }
}

TEST_F(BusTest, TradeViewsCommandsKeepToTheReceiversLinkGroup) {
  RecordingSink horz;
  int senderInGroup3 = 0, receiver = 0;
  // This sender belongs to group 3, unlike sender_, so the receiver's group decides who hears it.
  shell_.bus.SetReceiver(&senderInGroup3, 3, nullptr);
  const char* text = "contractid=SHFE|F|cu|2501;hedge=T;qty=3;direct=S;posno=1;posqyt=3;userno=10001;sign=S1;";
  struct Case {
    int receiverGroup;
    size_t heard;
  };
  // A receiver in group 5 hears nothing from group 3. One in group 0 is bound to no group and
  // hears it, as does one in group 3 itself.
  const Case cases[] = {{5, 0}, {0, 1}, {3, 1}};
  for (const Case& c : cases) {
    GetMouseLogic().RegisterClient(6, &horz, &receiver, c.receiverGroup);
    horz.got.clear();
    shell_.BroadcastCommand(&senderInGroup3, "TradeViews", "SynPos", text);
    EXPECT_EQ(horz.Of(clicktrader::kMsgContractSelected).size(), c.heard) << c.receiverGroup;
    // The client leaves at the end of each round so that the next one can register it with another
    // group.
    GetMouseLogic().UnregisterClient(6, &horz);
  }
}

TEST_F(BusTest, QuoteClicksFillPriceAndQuantityByTheirRules) {
  GetMouseLogic().RegisterClient(0, &client_);
  link_.AddContract("SHFE|F|cu|2501", 'F');
  link_.AddContract("SHFE|F|al|2501", 'F');
  // cu has a row of its own with 7. al has none and falls back to the "Default" row with 2.
  link_.SetConfigList(1, 113, {QuantityRow("Default", 2), QuantityRow("SHFE|F|cu", 7)});
  struct Case {
    std::uint16_t rule;
    const char* command;
    const char* text;
    const char* price;
    const char* quantity;
  };
  // With rule 1, field 19 takes the ask side, price 4 and quantity 5, and field 4 takes the last
  // price without a quantity. Rule 2 fills the price and leaves the quantity empty although BidV
  // is sent. With rule 0 the arrow keys give no price and the listed quantity. The star after 3500
  // is dropped.
  const Case cases[] = {
      {1, "PanelDepth", "contractid=SHFE|F|cu|2501;src=panel;price=3500*;qty=4", "3500", "4"},
      {1, "LButtonDown", "contractid=SHFE|F|cu|2501;field=19;src=grid;LastP=1;BidP=2;BidV=3;AskP=4;AskV=5;", "4", "5"},
      {1, "SetContract", "contractid=SHFE|F|cu|2501;field=4;src=grid;LastP=9;", "9", ""},
      {2, "LButtonDown", "contractid=SHFE|F|cu|2501;field=17;src=grid;LastP=1;BidP=2;BidV=3;", "2", ""},
      {0, "VK_UP", "contractid=SHFE|F|cu|2501;field=126;src=grid", "", "7"},
      {0, "VK_DOWN", "contractid=SHFE|F|al|2501;field=126;src=grid", "", "2"},
  };
  for (const Case& c : cases) {
    // The rule is set before each send, as it changes from case to case.
    SetBlock0(clicktrader::block0::kFillQtyByClkQte, c.rule, 2);
    client_.got.clear();
    Send("QuoteFrames", c.command, c.text);
    ASSERT_EQ(client_.got.size(), 1u) << c.text;
    EXPECT_EQ(client_.got[0].command.contract.substr(0, 7), "SHFE|F|") << c.text;
    EXPECT_EQ(client_.got[0].command.price, c.price) << c.text;
    EXPECT_EQ(client_.got[0].command.quantity, c.quantity) << c.text;
  }
  // Without any row (and no "Default"), the default quantity is the digit 0.
  link_.SetConfigList(1, 113, {});
  client_.got.clear();
  Send("QuoteFrames", "VK_UP", "contractid=SHFE|F|cu|2501;field=126;src=grid");
  ASSERT_EQ(client_.got.size(), 1u);
  EXPECT_EQ(client_.got[0].command.quantity, "0");
}

TEST_F(BusTest, SpreadAndMainCodesResolveToTheirContracts) {
  GetMouseLogic().RegisterClient(0, &client_);
  SetBlock0(clicktrader::block0::kFillQtyByClkQte, 1, 2);
  link_.AddContract("DCE|F|m|2505", 'F');
  link_.AddContract("DCE|F|m|2509", 'F');
  link_.AddContract("DCE|F|y|2505", 'F');
  link_.AddContract("DCE|S|m|2505|2509", 'S');
  link_.AddContract("DCE|M|m&y|2505", 'M');
  // A spread's code is found from its two legs and the formula A-B. Legs of one commodity lead to
  // the S contract, m|2505|2509; legs of two commodities lead to the M contract, m&y|2505. The
  // formula A+B leads to neither.
  link_.AddSpreadDef("SP m2505&m2509", "DCE|F|m|2505", "DCE|F|m|2509", "A-B");
  link_.AddSpreadDef("SPC m2505&y2505", "DCE|F|m|2505", "DCE|F|y|2505", "A-B");
  link_.AddSpreadDef("SP odd", "DCE|F|m|2505", "DCE|F|m|2509", "A+B");
  link_.SetVirtual("DCE|Z|m|MAIN", "DCE|F|m|2509");
  const std::pair<const char*, const char*> cases[] = {
      {"SP m2505&m2509", "DCE|S|m|2505|2509"},
      {"SPC m2505&y2505", "DCE|M|m&y|2505"},
      {"DCE|Z|m|MAIN", "DCE|F|m|2509"},
      {"SP odd", "SP odd"},  // no combination code: the text as sent, the rest empty
  };
  for (const auto& [sent, resolved] : cases) {
    client_.got.clear();
    const std::string text = std::string("contractid=") + sent + ";field=4;src=grid;LastP=7;";
    Send("QuoteFrames", "LButtonDown", text.c_str());
    ASSERT_EQ(client_.got.size(), 1u) << sent;
    EXPECT_EQ(client_.got[0].command.contract, resolved) << sent;
  }
  // got still holds the last case, "SP odd". Its text had field=4, yet the field number arrives
  // empty, as nothing but the contract is filled.
  EXPECT_EQ(client_.got[0].command.fieldNo, "");
}

TEST_F(BusTest, QuitNoticeWritesTheWindowSize) {
  GetMouseLogic().ShowClickOrderWindow();
  korvane::IBaseFrm* window = GetMouseLogic().ExistingOrderWindow();
  // The window must have been shown first; the steps below work on it directly.
  ASSERT_NE(window, nullptr);
  window->SetSize(800, 500);
  Send("MainShell", "QuitNotice", "");
  const std::string file = ConfigFile("DivezUziver.WndPos.pri");
  EXPECT_EQ(platform::ProfileGetString(file, "WndPos", "Xsize", ""), "800");
  EXPECT_EQ(platform::ProfileGetString(file, "WndPos", "Ysize", ""), "500");
  // "none" is the fallback value, so getting it back means that the key was not written.
  EXPECT_EQ(platform::ProfileGetString(file, "WndPos", "Xpos", "none"), "none");  // position not saved
  // With this option on, the next notice writes the position as well. The window is moved first so
  // that the numbers are known.
  SetBlock0(clicktrader::block0::kSaveClickTraderPos, 1, 1);
  window->SetPos(120, 80);
  Send("MainShell", "QuitNotice", "");
  EXPECT_EQ(platform::ProfileGetString(file, "WndPos", "Xpos", ""), "120");
  EXPECT_EQ(platform::ProfileGetString(file, "WndPos", "Ypos", ""), "80");
}

TEST_F(BusTest, CombinationQuotesAndErrorsReachClientZero) {
  GetMouseLogic().RegisterClient(0, &client_);
  Send("CombQuote", "SynContract", "contractid=DCE|S|m|2505|2509;direct=S;price=12;");
  Send("TradeViews", "ErrorText", "orderid=77;");
  // The command name matches the first one but the sender's name does not, so nothing arrives and
  // the count stays at 2.
  Send("Someone", "SynContract", "contractid=x;direct=S;price=12;");
  ASSERT_EQ(client_.got.size(), 2u);
  EXPECT_EQ(client_.got[0].msg, clicktrader::kMsgComboContract);
  EXPECT_EQ(client_.got[0].command.direction, 'S');
  EXPECT_EQ(client_.got[0].command.price, "12");
  EXPECT_EQ(client_.got[1].msg, clicktrader::kMsgOrderError);
  // The error's order id travels in the command's contract field.
  EXPECT_EQ(client_.got[1].command.contract, "77");
}

}  // namespace
}  // namespace clicktest
