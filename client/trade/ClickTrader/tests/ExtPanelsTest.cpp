// The extended and horizontal order panels and the self-defined order page
// that hosts them: the request bytes their sends put through ClientLink,
// their layouts and boxes, the horizontal panel's title, and the page's
// account chooser with the "FilterUser" record it hands to its link group.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClickTraderFixture.h"
#include "Edits.h"
#include "Globals.h"
#include "GridChoosers.h"
#include "HorzOrder.h"
#include "LangTable.h"
#include "MouseLogic.h"
#include "Painter.h"
#include "SelfOrder.h"
#include "SmallCtrls.h"
#include "SpinEdits.h"
#include "TestForms.h"
#include "Theme.h"
#include "ThreeOrderEx.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/vorn/VCButton.h"

namespace clicktest {
namespace {

using clicktrader::THorzOrder;
using clicktrader::ThreeOrderEx;
using clicktrader::TMouseLang;
using korvane::TOrderInsertExReq;

std::wstring ExtText(int n) { return L"#" + std::to_wstring(501 + n); }

template <class Ctrl>
std::wstring ExtTextOf(const Ctrl* ctrl) {
  wchar_t buf[128] = {};
  ctrl->GetText(buf, 128);
  return buf;
}

std::uint32_t ExtU32At(const TOrderInsertExReq& r, size_t offset) {
  std::uint32_t v = 0;
  std::memcpy(&v, reinterpret_cast<const char*>(&r) + offset, 4);
  return v;
}

bool ExtSameColour(const D3DCOLORVALUE& a, const D3DCOLORVALUE& b) {
  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

class ExtPanelsTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    link_.AddExchange("DCE", "Dalian");
    link_.AddCommodity("DCE|F|M", 'F', "Soybean meal");
    link_.AddCommodity("DCE|F|P", 'F', "Palm oil");
    for (const char* key : {"DCE|F|M", "DCE|F|P"}) {
      link_.AddGroupMember("SIM", "DCE", key);
      link_.SetCommodityTerms(key, 0, 1.0, 1.0f, 10.0, 1);
      const korvane::TCommodityEntry* commodity = nullptr;
      link_.Api()->GetCommodities("", key, &commodity, 1, false);
      ASSERT_NE(commodity, nullptr);
      // Soybean meal opens and closes; palm oil has no cover mode.
      const_cast<korvane::TCommodityEntry*>(commodity)->Core.CoverMode = key[6] == 'M' ? 'C' : 'N';
    }
    for (const char* code : {"DCE|F|M|2309", "DCE|F|P|2309"}) {
      link_.AddContract(code);
      link_.SetContractTexts(code, std::string(code + 6), std::string(code + 6));
    }
    link_.SetUser("10001", "SIM", true);
    link_.SetUser("10002", "SIM", true);
    const void* record = nullptr;
    link_.Api()->GetUsers("10001", "SIM", &record, 1, false);
    account_ = {1, static_cast<const korvane::TUserRecord*>(record), nullptr};
  }

  template <class Panel>
  Panel* Place(Panel* panel, float w, float h) {
    mainForm_->AddInline(panel);
    panel->SetSize(w, h);
    return panel;
  }
  // The panel's contract data as ClientLink pushes it, taken as its host does.
  void Push(clicktrader::ThreeBtnOrder* panel, const char* contract, double last, std::uint32_t longQty = 0,
            std::uint32_t shortQty = 0) {
    korvane::TContractData d{};
    std::strncpy(d.Key.Tag, panel->Tag().c_str(), 20);
    std::strcpy(d.Key.UserNo, "10001");
    std::strcpy(d.Key.Sign, "SIM");
    std::strcpy(d.Key.ContractNo, contract);
    d.Key.Hedge = 'T';
    d.Last = {1, last};
    d.Bid = {1, last - 1};
    d.Ask = {1, last + 1};
    d.LongQty = longQty;
    d.ShortQty = shortQty;
    d.MaxBuyQty = 40;
    d.MaxSellQty = 30;
    link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
    panel->OnHostMessage(clicktrader::kMsgPanelData, 0, 0);
  }
  std::vector<TOrderInsertExReq> Sent() const {
    std::vector<TOrderInsertExReq> out;
    for (const auto& order : link_.SentOrders()) {
      TOrderInsertExReq r;
      std::memcpy(&r, order.bytes.data(), sizeof r);
      out.push_back(r);
    }
    return out;
  }

  clicktrader::TAccountChoice account_{};
};

// ---- Extended panel ---------------------------------------------------------------------

TEST_F(ExtPanelsTest, EachKindPutsItsTypeAndFieldsIntoTheRequest) {
  struct Case {
    int kind;
    const wchar_t *price, *trigger, *first, *second;
    char orderType;
    double orderPrice, triggerPrice;
    std::uint32_t at289, at285;
  };
  const Case cases[] = {
      {1, L"3050", L"", L"", L"", 'A', 3050, 0, 0, 0},
      {2, L"3050", L"", L"7", L"3", '9', 3050, 0, 7, 3},
      // Market stop: the price box holds the trigger, the button trades at market.
      {3, L"3052", L"", L"", L"", '3', 0, 3052, 0, 0},
      {4, L"3050", L"3040", L"", L"", '4', 3050, 3040, 0, 0},
      {5, L"3050", L"", L"", L"", 'B', 3050, 0, 0, 0},
  };
  auto* panel = Place(new ThreeOrderEx(clicktrader::kClientOrderWindow), 344, 480);
  panel->SetUser(&account_);
  panel->SetContract("DCE|F|M|2309", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    panel->SetKind(c.kind, ExtText(130));
    panel->PriceSpin()->SetText(c.price);
    panel->TriggerSpin()->SetText(c.trigger);
    panel->FirstQuantity()->SetText(c.first);
    panel->SecondQuantity()->SetText(c.second);
    panel->QuantityBox()->SetText(L"2");
    panel->RefreshButtonPrices();
    const size_t before = Sent().size();
    panel->Button(clicktrader::OrderButton::Buy)->DoMsgClick(0, 3, 3);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), before + 1);
    const TOrderInsertExReq& r = sent.back();
    EXPECT_EQ(r.Insert.OrderType, c.orderType);
    EXPECT_EQ(r.Insert.Direct, 'B');
    EXPECT_EQ(r.Insert.OrderQty, 2);
    EXPECT_DOUBLE_EQ(r.Insert.OrderPrice, c.orderPrice);
    EXPECT_DOUBLE_EQ(r.Insert.TriggerPrice, c.triggerPrice);
    EXPECT_EQ(ExtU32At(r, 289), c.at289);
    EXPECT_EQ(ExtU32At(r, 285), c.at285);
    EXPECT_EQ(r.SendFlags & korvane::kSendFlagCheck, korvane::kSendFlagCheck);
  }
}

TEST_F(ExtPanelsTest, AStopWithoutATriggerPriceIsRefused) {
  auto* panel = Place(new ThreeOrderEx(clicktrader::kClientOrderWindow), 344, 480);
  panel->SetUser(&account_);
  panel->SetContract("DCE|F|M|2309", false);
  panel->SetKind(4, ExtText(132));
  panel->PriceSpin()->SetText(L"3050");
  panel->TriggerSpin()->SetText(L"");
  panel->QuantityBox()->SetText(L"1");
  panel->RefreshButtonPrices();
  panel->Button(clicktrader::OrderButton::Buy)->DoMsgClick(0, 3, 3);
  EXPECT_TRUE(Sent().empty());
  ASSERT_FALSE(panels_.BoxTexts().empty());
  EXPECT_EQ(panels_.BoxTexts().back(), ExtText(451));
}

TEST_F(ExtPanelsTest, KindsShowTheirSecondRowAndMoveTheGrid) {
  auto* panel = Place(new ThreeOrderEx(clicktrader::kClientSelfOrder), 344, 480);
  EXPECT_EQ(panel->BandHeight(), 30);
  panel->SetContract("DCE|F|M|2309", false);
  panel->SetKind(2, ExtText(130));
  EXPECT_EQ(panel->PriceGridTop(), 30 + 213 + 35);
  EXPECT_EQ(panel->ButtonRowTop(), 30 + 151 + 35);
  EXPECT_TRUE(panel->FirstQuantity()->IsShow());
  EXPECT_TRUE(panel->SecondQuantity()->IsShow());
  EXPECT_FALSE(panel->TriggerSpin()->IsShow());
  EXPECT_EQ(panel->KindTitle(), ExtText(130));
  float x = 0, y = 0, w = 0, h = 0;
  panel->SecondQuantity()->GetPos(x, y);
  panel->SecondQuantity()->GetSize(w, h);
  EXPECT_EQ(x, 165 + 39 + 4);
  EXPECT_EQ(w, 97);
  panel->SetKind(4, ExtText(132));
  EXPECT_TRUE(panel->TriggerSpin()->IsShow());
  EXPECT_FALSE(panel->FirstQuantity()->IsShow());
  panel->SetKind(3, ExtText(133));
  EXPECT_EQ(panel->PriceGridTop(), 30 + 213);
  EXPECT_TRUE(panel->TriggerCaption()->IsShow());
  EXPECT_FALSE(panel->TriggerSpin()->IsShow());
  // Back to a plain order: both quantity boxes go, the grid returns to 213.
  panel->SetKind(2, ExtText(130));
  panel->SetKind(0, ExtText(116));
  EXPECT_EQ(panel->PriceGridTop(), 213);
  EXPECT_EQ(panel->ButtonRowTop(), 151);
  for (VLCtrl* c : {static_cast<VLCtrl*>(panel->FirstQuantity()), static_cast<VLCtrl*>(panel->SecondQuantity()),
                    static_cast<VLCtrl*>(panel->KindCaption()), static_cast<VLCtrl*>(panel->TriggerCaption())})
    EXPECT_FALSE(c->IsShow());
  EXPECT_TRUE(panel->KindTitle().empty());
  // Another panel id draws no band.
  auto* other = Place(new ThreeOrderEx(clicktrader::kClientGridOrder), 344, 480);
  EXPECT_EQ(other->BandHeight(), 0);
  EXPECT_EQ(other->PriceGridTop(), 213);
}

TEST_F(ExtPanelsTest, NodeTextsNameTheKinds) {
  const std::pair<int, int> cases[] = {{116, 0}, {131, 1}, {130, 2}, {133, 3}, {132, 4}, {136, 5}, {137, -1}};
  for (const auto& [text, kind] : cases) EXPECT_EQ(ThreeOrderEx::KindOfNodeText(ExtText(text)), kind) << text;
}

TEST_F(ExtPanelsTest, AnEmptyTriggerBoxTakesTheLastPriceOnFocus) {
  auto* panel = Place(new ThreeOrderEx(clicktrader::kClientOrderWindow), 344, 480);
  panel->SetUser(&account_);
  panel->SetContract("DCE|F|M|2309", false);
  // Without a quote the kind leaves the box empty.
  panel->SetKind(4, ExtText(132));
  EXPECT_EQ(ExtTextOf(panel->TriggerSpin()->Edit), L"");
  Push(panel, "DCE|F|M|2309", 3071);
  EXPECT_EQ(panel->KindTitle(), ExtText(132));  // the band keeps the kind's title when data comes
  panel->TriggerSpin()->Edit->DoMsgSetFocus();
  EXPECT_EQ(ExtTextOf(panel->TriggerSpin()->Edit), L"3071");
  // A price already there stays.
  panel->TriggerSpin()->SetText(L"3060");
  Push(panel, "DCE|F|M|2309", 3080);
  panel->TriggerSpin()->Edit->DoMsgSetFocus();
  EXPECT_EQ(ExtTextOf(panel->TriggerSpin()->Edit), L"3060");
  // With a quote the kind fills the box of its stop price at once.
  panel->SetKind(0, ExtText(116));
  panel->PriceSpin()->SetText(L"");
  panel->SetKind(3, ExtText(133));
  EXPECT_EQ(ExtTextOf(panel->PriceSpin()->Edit), L"3080");
}

// A stock at the market price type on a plain order: the contract row goes
// up into the band with its limit labels, marks and glyphs; the trigger row
// of the protection price sits under the price row; the order buttons, their
// figures, the view row, the title, the quote box and the message list keep
// clear of it and of one another, as drawn with the shipped texts. Another
// price type takes it all back to the plain panel's places.
class StockRowTest : public ExtPanelsTest {
 protected:
  void SetUp() override {
    ExtPanelsTest::SetUp();
    link_.AddExchange("SSE", "Shanghai");
    link_.AddCommodity("SSE|T|A", 'T', "A shares");
    link_.AddGroupMember("SIM", "SSE", "SSE|T|A");
    link_.SetCommodityTerms("SSE|T|A", 2, 0.01, 1.0f, 1.0, 1);
    link_.AddContract("SSE|T|A|600000");
    link_.SetContractTexts("SSE|T|A|600000", "600000", "600000");
  }
  struct Placed {
    std::string name;
    D2D_RECT_F rect;  // panel pixels
  };
  static D2D_RECT_F Local(ThreeOrderEx* panel, VLCtrl* c) {
    float px = 0, py = 0, x = 0, y = 0, w = 0, h = 0;
    panel->GetFormPos(px, py);
    c->GetFormPos(x, y);
    c->GetSize(w, h);
    return {x - px, y - py, x - px + w, y - py + h};
  }
  static bool Shown(VLCtrl* c) {
    for (VLCtrl* p = c; p != nullptr; p = p->GetParentCtrl())
      if (!p->IsShow()) return false;
    return true;
  }
  // Every control and drawn area the trader sees, where it lies.
  static std::vector<Placed> Layout(ThreeOrderEx* panel) {
    std::vector<Placed> out;
    auto control = [&](const char* name, VLCtrl* c) {
      if (c != nullptr && Shown(c)) out.push_back({name, Local(panel, c)});
    };
    control("contract caption", panel->ContractCaption());
    control("contract box", panel->ContractBox());
    control("limit-up label", panel->LimitUpLabel());
    control("limit-down label", panel->LimitDownLabel());
    control("price caption", panel->PriceCaption());
    control("price box", panel->PriceSpin());
    control("quantity caption", panel->QuantityCaption());
    control("quantity box", panel->QuantityBox());
    control("trigger caption", panel->TriggerCaption());
    control("trigger box", panel->TriggerSpin());
    control("options box", panel->OptionsBox());
    control("auction box", panel->AuctionBox());
    control("buy", panel->Button(clicktrader::OrderButton::Buy));
    control("sell", panel->Button(clicktrader::OrderButton::Sell));
    control("close", panel->Button(clicktrader::OrderButton::Close));
    control("view row", panel->ViewButton(0)->GetParentCtrl());
    control("tool row", panel->ToolButton(0)->GetParentCtrl());
    control("message list", panel->NoticeList());
    out.push_back({"search glyph", panel->SearchArea()});
    out.push_back({"lock glyph", panel->LockArea()});
    out.push_back({"limit-up mark", panel->UpMarkArea()});
    out.push_back({"limit-down mark", panel->DownMarkArea()});
    out.push_back({"button figures", panel->FigureStrip()});
    out.push_back({"title", panel->TitleArea()});
    for (int column = 0; column < 3; ++column) {
      // The column's captions left of its cells, both rows.
      const D2D_RECT_F top = panel->QuoteCell(column, true), bottom = panel->QuoteCell(column, false);
      out.push_back({"quote column " + std::to_string(column), {top.left - 32, top.top, top.right, bottom.bottom}});
    }
    return out;
  }
  static bool Overlap(const D2D_RECT_F& a, const D2D_RECT_F& b) {
    return std::min(a.right, b.right) > std::max(a.left, b.left) &&
           std::min(a.bottom, b.bottom) > std::max(a.top, b.top);
  }
  static void ExpectApart(const std::vector<Placed>& placed) {
    for (std::size_t i = 0; i < placed.size(); ++i)
      for (std::size_t j = i + 1; j < placed.size(); ++j) {
        const D2D_RECT_F &a = placed[i].rect, &b = placed[j].rect;
        EXPECT_FALSE(Overlap(a, b)) << placed[i].name << " (" << a.left << "," << a.top << ")-(" << a.right << ","
                                    << a.bottom << ") covers " << placed[j].name << " (" << b.left << "," << b.top
                                    << ")-(" << b.right << "," << b.bottom << ")";
      }
  }
  static D2D_RECT_F Find(const std::vector<Placed>& placed, const std::string& name) {
    for (const Placed& p : placed)
      if (p.name == name) return p.rect;
    ADD_FAILURE() << name << " not shown";
    return {};
  }
  // The stock's quote as ClientLink pushes it, the market price type chosen.
  ThreeOrderEx* StockPanel(float x) {
    auto* panel = Place(new ThreeOrderEx(clicktrader::kClientOrderWindow), 344, 480);
    panel->SetPos(x, 0);
    panel->SetUser(&account_);
    panel->SetContract("SSE|T|A|600000", false);
    Push(panel, "SSE|T|A|600000", 10.5);
    panel->SetKind(0, lang_.texts[TMouseLang::TextNumber("SelfDefine", 116)]);
    panel->PriceSpin()->SetText(L"");
    panel->SetPriceType(4);
    return panel;
  }
};

TEST_F(StockRowTest, TheStockRowKeepsEveryControlApartAndItsContractRowTogether) {
  UseShippedTexts(0);
  ThreeOrderEx* panel = StockPanel(0);
  ASSERT_TRUE(panel->stockRow);
  // The stock at a limit price beside it, for the places a plain order keeps.
  ThreeOrderEx* plain = StockPanel(360);
  plain->SetPriceType(0);
  ASSERT_FALSE(plain->stockRow);
  mainForm_->SetSize(720, 500);
  mainForm_->Show();
  Pump();
  mainForm_->Redraw();
  Pump();
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/order-panel-stock-row.png");

  EXPECT_TRUE(panel->TriggerCaption()->IsShow());
  EXPECT_TRUE(panel->TriggerSpin()->IsShow());
  const std::vector<Placed> placed = Layout(panel);
  ExpectApart(placed);
  // The contract row: caption, box, limit labels and marks, search and lock
  // glyphs share the contract box's row, where the plain panel has it.
  const D2D_RECT_F box = Find(placed, "contract box");
  EXPECT_EQ(box.top, Find(Layout(plain), "contract box").top);
  for (const char* name : {"contract caption", "limit-up label", "limit-down label", "search glyph", "lock glyph",
                           "limit-up mark", "limit-down mark"}) {
    const D2D_RECT_F r = Find(placed, name);
    EXPECT_GE(r.top, box.top - 4) << name;
    EXPECT_LE(r.bottom, box.bottom + 3) << name;
  }
  // Down the panel in order: the trigger row, the buttons, their figures,
  // the view row, the title, the quote box, the message list.
  const std::vector<std::string> column = {"trigger box", "buy", "button figures", "view row", "title",
                                           "quote column 0", "message list"};
  for (std::size_t i = 1; i < column.size(); ++i)
    EXPECT_GE(Find(placed, column[i]).top, Find(placed, column[i - 1]).bottom) << column[i];
  // The order buttons' figures are drawn under the buttons: right below them.
  EXPECT_EQ(Find(placed, "button figures").top, Find(placed, "buy").bottom);
  // The search and lock glyphs are drawn, as glyphs of the icon font.
  const D3DCOLORVALUE back = clicktrader::PageTheme(clicktrader::PageBack);
  for (const D2D_RECT_F& area : {panel->SearchArea(), panel->LockArea()}) {
    const GlyphInk ink = InkOfGlyph(mainForm_, OnForm(panel, area), back);
    EXPECT_TRUE(ink.Real()) << "pixels " << ink.pixels << (ink.boxed ? " boxed" : "");
  }

  // A limit price type: the plain panel's places again, without the trigger row.
  panel->SetPriceType(0);
  ASSERT_FALSE(panel->stockRow);
  EXPECT_FALSE(panel->TriggerCaption()->IsShow());
  EXPECT_FALSE(panel->TriggerSpin()->IsShow());
  mainForm_->Redraw();  // the drawing places the options box after its summary
  Pump();
  const std::vector<Placed> back0 = Layout(panel), plain0 = Layout(plain);
  ASSERT_EQ(back0.size(), plain0.size());
  for (std::size_t i = 0; i < back0.size(); ++i) {
    EXPECT_EQ(back0[i].name, plain0[i].name);
    EXPECT_EQ(back0[i].rect.top, plain0[i].rect.top) << back0[i].name;
    EXPECT_EQ(back0[i].rect.left, plain0[i].rect.left) << back0[i].name;
  }
}

// ---- Horizontal panel ------------------------------------------------------------------

class HorzOrderTest : public ExtPanelsTest {
 protected:
  void SetUp() override {
    ExtPanelsTest::SetUp();
    panel_ = Place(new THorzOrder(), 600, 194);
    panel_->SetUser(&account_);
  }
  std::wstring Side(int n) const { return TMouseLang::GetText("OrderButton", n); }
  std::wstring Offset(int n) const { return TMouseLang::GetText("OffsetType", n); }
  float ColumnWidth(int i) const {
    float w = 0, h = 0;
    panel_->Columns()[i]->GetSize(w, h);
    return w;
  }
  THorzOrder* panel_ = nullptr;
};

TEST_F(HorzOrderTest, ASendPlacesOneLimitOrderFromTheBoxes) {
  panel_->SetContract("DCE|F|M|2309", false);
  struct Case {
    const char* name;
    bool sell, close;
    char direct, offset;
  };
  const Case cases[] = {
      {"buy open", false, false, 'B', 'O'},
      {"sell open", true, false, 'S', 'O'},
      {"sell close", true, true, 'S', 'C'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first character cell of a caption picks the first text, elsewhere the second.
    panel_->SideCaption()->DoMsgMouseUp(0, c.sell ? 30 : 5, 5);
    panel_->OffsetCaption()->DoMsgMouseUp(0, c.close ? 30 : 5, 5);
    panel_->PriceSpin()->SetText(L"3050");
    panel_->QuantityBox()->SetText(L"3");
    const size_t before = Sent().size();
    panel_->SendButton()->DoMsgClick(0, 3, 3);
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), before + 1);
    const korvane::TOrderInsertReq& r = sent.back().Insert;
    EXPECT_STREQ(r.UserNo, "10001");
    EXPECT_STREQ(r.Sign, "SIM");
    EXPECT_STREQ(r.ContractNo, "DCE|F|M|2309");
    EXPECT_EQ(r.OrderWay, 'H');
    EXPECT_EQ(r.OrderType, '2');
    EXPECT_EQ(r.ValidType, '0');
    EXPECT_EQ(r.Direct, c.direct);
    EXPECT_EQ(r.Offset, c.offset);
    EXPECT_EQ(r.Hedge, 'N');
    EXPECT_DOUBLE_EQ(r.OrderPrice, 3050);
    EXPECT_EQ(r.OrderQty, 3);
    EXPECT_EQ(r.AddOneIsValid, 'D');
    EXPECT_EQ(sent.back().SendFlags & korvane::kSendFlagCheck, korvane::kSendFlagCheck);
  }
}

TEST_F(HorzOrderTest, AnEmptyOrZeroQuantitySendsNothing) {
  panel_->SetContract("DCE|F|M|2309", false);
  panel_->PriceSpin()->SetText(L"3050");
  for (const wchar_t* quantity : {L"0", L""}) {
    panel_->QuantityBox()->Edit->SetText(quantity);
    const size_t boxes = panels_.BoxTexts().size();
    panel_->Send();
    EXPECT_TRUE(Sent().empty()) << int(quantity[0]);
    ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1);
    EXPECT_EQ(panels_.BoxTexts().back(), ExtText(21));
  }
}

TEST_F(HorzOrderTest, AnEmptyPriceBoxTradesAtItsPriceType) {
  panel_->SetContract("DCE|F|M|2309", false);
  Push(panel_, "DCE|F|M|2309", 3050);
  panel_->QuantityBox()->SetText(L"1");
  struct Case {
    int type;
    bool sell;
    char orderType;
    double price;
  };
  const Case cases[] = {
      {1, false, '2', 3049}, {1, true, '2', 3051},  // queue: bid to buy, ask to sell
      {2, false, '2', 3051}, {2, true, '2', 3049},  // opposite
      {4, false, '1', 0},    {4, true, '1', 0},     // market
      {5, false, '2', 3050},                        // last
      {6, false, '2', 3050}, {6, true, '2', 3050},  // one tick inside
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type * 10 + c.sell);
    panel_->SetPriceType(c.type);
    panel_->SideCaption()->DoMsgMouseUp(0, c.sell ? 30 : 5, 5);
    const size_t before = Sent().size();
    panel_->Send();
    const auto sent = Sent();
    ASSERT_EQ(sent.size(), before + 1);
    EXPECT_EQ(sent.back().Insert.OrderType, c.orderType);
    EXPECT_DOUBLE_EQ(sent.back().Insert.OrderPrice, c.price);
  }
}

TEST_F(HorzOrderTest, APriceTypeWithoutAQuoteIsRefused) {
  // No data for the contract: the quote gives 0, which is never sent as a price.
  panel_->SetContract("DCE|F|M|2309", false);
  panel_->QuantityBox()->SetText(L"1");
  for (int type : {1, 2, 3, 5, 6}) {
    panel_->SideCaption()->DoMsgMouseUp(0, 5, 5);  // buy: one tick over nothing is no price
    panel_->SetPriceType(type);
    const size_t boxes = panels_.BoxTexts().size();
    panel_->Send();
    EXPECT_TRUE(Sent().empty()) << type;
    ASSERT_EQ(panels_.BoxTexts().size(), boxes + 1) << type;
    EXPECT_EQ(panels_.BoxTexts().back(), ExtText(451));
  }
  // Data for another contract is no quote of this one either.
  Push(panel_, "DCE|F|P|2309", 7000);
  panel_->SetPriceType(5);
  panel_->Send();
  EXPECT_TRUE(Sent().empty());
  Push(panel_, "DCE|F|M|2309", 3050);
  panel_->SetPriceType(5);  // the first data of a contract applies the chooser's type
  panel_->Send();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_DOUBLE_EQ(Sent()[0].Insert.OrderPrice, 3050);
}

TEST_F(HorzOrderTest, WithoutCoverModeThereIsNoOffsetColumnOffsetOrHedge) {
  panel_->SetContract("DCE|F|P|2309", false);
  EXPECT_EQ(ColumnWidth(2), 0);
  EXPECT_FALSE(panel_->OffsetCaption()->IsShow());
  panel_->OffsetCaption()->DoMsgMouseUp(0, 30, 5);
  panel_->PriceSpin()->SetText(L"7000");
  panel_->QuantityBox()->SetText(L"1");
  panel_->Send();
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].Insert.Offset, 'N');
  Push(panel_, "DCE|F|P|2309", 7000, 2, 0);
  const std::wstring title = panel_->GetTitleText();
  EXPECT_EQ(title, ExtText(390) + L" 40  " + ExtText(394) + L" 2 ");
  // With cover mode the offset column is there and the hedge is told.
  panel_->SetContract("DCE|F|M|2309", false);
  EXPECT_EQ(ColumnWidth(2), 57);
  EXPECT_TRUE(panel_->OffsetCaption()->IsShow());
  Push(panel_, "DCE|F|M|2309", 3050, 2, 0);
  EXPECT_EQ(panel_->GetTitleText(),
            ExtText(390) + L" 40  " + ExtText(394) + L" 2 " + TMouseLang::GetText("HedgeType", 0));
}

TEST_F(HorzOrderTest, ColumnsLieInOneRowWithTheirEditWidths) {
  panel_->SetContract("DCE|F|M|2309", false);
  const float widths[5] = {116, 57, 57, 126 + 2, 77};
  float x = 5;
  for (int i = 0; i < 5; ++i) {
    float cx = 0, cy = 0, w = 0, h = 0;
    panel_->Columns()[i]->GetPos(cx, cy);
    panel_->Columns()[i]->GetSize(w, h);
    EXPECT_EQ(cx, x) << i;
    EXPECT_EQ(cy, 0) << i;
    EXPECT_EQ(w, widths[i]) << i;
    EXPECT_EQ(h, 51) << i;
    x += w + 10;
  }
  float bx = 0, by = 0, bw = 0, bh = 0;
  panel_->SendButton()->GetPos(bx, by);
  panel_->SendButton()->GetSize(bw, bh);
  EXPECT_EQ(bx, x);
  EXPECT_EQ(by, 20);
  EXPECT_EQ(bw, 70);
  EXPECT_EQ(bh, 28);
  // The boxes lay out their own parts: the price box's edit and arrows.
  float pw = 0, ph = 0;
  panel_->PriceSpin()->Edit->GetSize(pw, ph);
  EXPECT_EQ(pw, 126 - 17);
  EXPECT_EQ(ph, 28 - 2);
  float ex = 0, ey = 0, ew = 0, eh = 0;
  panel_->SideBox()->GetPos(ex, ey);
  panel_->SideBox()->GetSize(ew, eh);
  EXPECT_EQ(ey, 20);
  EXPECT_EQ(eh, 28);
}

TEST_F(HorzOrderTest, ADoubleClickAlternatesTheSideAndItsColour) {
  EXPECT_EQ(ExtTextOf(panel_->SideBox()), Side(7));
  const std::pair<const wchar_t*, clicktrader::ThemeColor> expected[] = {
      {nullptr, clicktrader::GreenColor}, {nullptr, clicktrader::RedColor}, {nullptr, clicktrader::GreenColor}};
  for (int i = 0; i < 3; ++i) {
    panel_->SideBox()->DoMsgMouseDbClk(0, 3, 3);
    EXPECT_EQ(ExtTextOf(panel_->SideBox()), Side(i % 2 == 0 ? 8 : 7)) << i;
    D3DCOLORVALUE colour{};
    panel_->SideBox()->GetTextColor(colour, VC_STATUS_NORMAL);
    EXPECT_TRUE(ExtSameColour(colour, clicktrader::Theme(expected[i].second))) << i;
  }
  // The offset box the same way, a text outside its list going to the first.
  panel_->OffsetBox()->SetText(ExtText(377).c_str());
  panel_->OffsetBox()->DoMsgMouseDbClk(0, 3, 3);
  EXPECT_EQ(ExtTextOf(panel_->OffsetBox()), Offset(0));
  panel_->OffsetBox()->DoMsgMouseDbClk(0, 3, 3);
  EXPECT_EQ(ExtTextOf(panel_->OffsetBox()), Offset(1));
}

TEST_F(HorzOrderTest, TheTitleTellsTheLargestQuantityAndTheNetPosition) {
  panel_->SetContract("DCE|F|M|2309", false);
  EXPECT_TRUE(panel_->GetTitleText().empty());  // no data yet
  struct Case {
    std::uint32_t longQty, shortQty;
    int text;
    std::uint32_t value;
  };
  const Case cases[] = {
      {5, 2, 392, 3}, {5, 0, 394, 5},  // S < L
      {2, 5, 393, 3}, {0, 4, 395, 4},  // L < S
      {3, 3, 396, 3},                  // L = S > 0
      {0, 0, 253, 0},                  // none
  };
  const std::wstring hedge = TMouseLang::GetText("HedgeType", 0);
  for (const Case& c : cases) {
    Push(panel_, "DCE|F|M|2309", 3050, c.longQty, c.shortQty);
    EXPECT_EQ(panel_->GetTitleText(),
              ExtText(390) + L" 40  " + ExtText(c.text) + L" " + std::to_wstring(c.value) + L" " + hedge)
        << c.longQty << "/" << c.shortQty;
  }
  // The sell side tells the largest sell quantity.
  panel_->SideBox()->DoMsgMouseDbClk(0, 3, 3);
  EXPECT_EQ(panel_->GetTitleText().substr(0, ExtText(391).size() + 3), ExtText(391) + L" 30");
}

TEST_F(HorzOrderTest, ACommandSetsTheSideAndOffset) {
  clicktrader::LinkCommand command;
  command.contract = "DCE|F|M|2309";
  command.direction = 'S';
  command.offset = 'C';
  command.price = "3050";
  panel_->ApplyCommand(command);
  EXPECT_EQ(ExtTextOf(panel_->SideBox()), Side(8));
  EXPECT_EQ(ExtTextOf(panel_->OffsetBox()), Offset(1));
  command.direction = 'B';
  command.offset = 'X';  // left as it is
  panel_->ApplyCommand(command);
  EXPECT_EQ(ExtTextOf(panel_->SideBox()), Side(7));
  EXPECT_EQ(ExtTextOf(panel_->OffsetBox()), Offset(1));
}

TEST_F(HorzOrderTest, TheLockKeepsTheContractBoxFromEdits) {
  EXPECT_FALSE(panel_->Locked());
  panel_->ToggleLock();
  EXPECT_TRUE(panel_->Locked());
  EXPECT_FALSE(panel_->ContractBox()->GetEnabled());
  panel_->ToggleLock();
  EXPECT_TRUE(panel_->ContractBox()->GetEnabled());
}

// ---- Self-defined order page ---------------------------------------------------------------

// What the views of the page's link group receive with "FilterUser": the
// text, and the account record it names on the board at that moment.
struct FilterSeen {
  std::string text;
  korvane::TAccountFilterRecord record;
  int size;
};
std::vector<FilterSeen>* g_filters = nullptr;
mainshell::Board* g_board = nullptr;

void OnGroupCommand(void*, void*, const char* sender, const char* command, const char* text) {
  if (g_filters == nullptr || std::strcmp(sender, "SelfOrder") != 0 || std::strcmp(command, "FilterUser") != 0)
    return;
  FilterSeen seen{text, {}, -1};
  const long long id = std::atoll(text);
  if (id > 0) seen.size = g_board->Get(id, &seen.record, int(sizeof seen.record));
  g_filters->push_back(seen);
}

class SelfOrderTest : public ExtPanelsTest {
 protected:
  static constexpr int kGroup = 3;
  void SetUp() override {
    ExtPanelsTest::SetUp();
    clicktrader::GetMouseContainer().Refresh();
    g_filters = &filters_;
    g_board = &shell_.board;
    shell_.bus.SetReceiver(&viewWindow_, kGroup, &OnGroupCommand);
  }
  void TearDown() override {
    shell_.bus.RemoveReceiver(&viewWindow_);
    g_filters = nullptr;
    g_board = nullptr;
    ExtPanelsTest::TearDown();
  }
  clicktrader::TSelfOrder* Open(int kind) {
    auto* zone = new clicktrader::TSelfOrder(kind, kGroup);
    zone->SetZoneSize(620, 230);
    mainForm_->AddInline(zone->GetCtrl());
    return zone;
  }
  std::vector<std::wstring> ChooserTexts(clicktrader::TSelfOrder* zone) const {
    std::vector<std::wstring> out;
    for (const auto& item : zone->Chooser()->Items()) out.push_back(item.text);
    return out;
  }
  void Choose(clicktrader::TSelfOrder* zone, int index) {
    zone->Chooser()->SetCurSel(index);
    zone->OnMessage(1039, reinterpret_cast<std::int64_t>(zone->Chooser()), 0);
  }
  std::string PanelUser(clicktrader::TSelfOrder* zone) const { return zone->Panel()->UserNo(); }

  std::vector<FilterSeen> filters_;
  int viewWindow_ = 0;
};

TEST_F(SelfOrderTest, EachKindBuildsItsPanelAtTheFirstBinding) {
  struct Case {
    int kind;
    const wchar_t* name;
    int caption;
    float width;
  };
  const Case cases[] = {{clicktrader::kClientSelfOrder, L"SelfOrder", 0, 344},
                        {clicktrader::kClientHorzOrder, L"HorzOrder", 387, 600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* zone = new clicktrader::TSelfOrder(c.kind, kGroup);
    EXPECT_EQ(zone->Panel(), nullptr);  // nothing before it is on a form
    mainForm_->AddInline(zone->GetCtrl());
    ASSERT_NE(zone->Panel(), nullptr);
    EXPECT_STREQ(zone->GetZoneName(), c.name);
    EXPECT_EQ(zone->Caption(), ExtText(c.caption));
    EXPECT_TRUE(clicktrader::GetMouseLogic().IsRegistered(c.kind, zone));
    float x = 0, y = 0, w = 0, h = 0;
    zone->Panel()->GetPos(x, y);
    zone->Panel()->GetSize(w, h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 26);
    EXPECT_EQ(w, c.width);
    EXPECT_EQ(h, 194);
    if (c.kind == clicktrader::kClientSelfOrder) {
      auto* ex = dynamic_cast<ThreeOrderEx*>(zone->Panel());
      ASSERT_NE(ex, nullptr);
      EXPECT_EQ(ex->Kind(), 0);
      EXPECT_EQ(ex->PriceGridTop(), 213);
    } else {
      EXPECT_NE(dynamic_cast<THorzOrder*>(zone->Panel()), nullptr);
    }
  }
}

// The account chooser starts right of the page's own caption in every
// language, so neither page's title is covered by it.
TEST_F(SelfOrderTest, TheChooserStartsRightOfThePagesOwnCaption) {
  for (int type : {0, 2}) {
    UseShippedTexts(type);
    for (int kind : {clicktrader::kClientSelfOrder, clicktrader::kClientHorzOrder}) {
      SCOPED_TRACE(testing::Message() << "language " << type << " kind " << kind);
      auto* zone = Open(kind);
      ASSERT_NE(zone->Chooser(), nullptr);
      korvane::kit::MouseIconFont* font = korvane::kit::GetMouseIconFont();
      const float caption = korvane::kit::MeasureText(zone->Caption().c_str(), font->Text15).width;
      float x = 0, y = 0;
      zone->Chooser()->GetPos(x, y);
      EXPECT_GE(x, 20 + caption) << "the caption is drawn from x 20";
      mainForm_->DelInline(zone->GetCtrl());
      delete zone;
    }
  }
}

TEST_F(SelfOrderTest, TheChosenAccountReachesThePanelAndTheGroupsViewsByBoardRecord) {
  auto* zone = Open(clicktrader::kClientSelfOrder);
  EXPECT_EQ(ChooserTexts(zone), (std::vector<std::wstring>{L"10001", L"10002"}));
  EXPECT_TRUE(zone->Chooser()->IsShow());
  float cw = 0, ch = 0;
  zone->Chooser()->GetSize(cw, ch);
  EXPECT_GT(cw, 23 + 30);  // fitted to the whole user number
  EXPECT_EQ(PanelUser(zone), "10001");
  ASSERT_EQ(filters_.size(), 1u);
  EXPECT_EQ(filters_[0].size, int(korvane::kAccountFilterHead));
  EXPECT_EQ(filters_[0].record.Kind, 0);
  EXPECT_STREQ(filters_[0].record.User, "10001");
  EXPECT_STREQ(filters_[0].record.Sign, "SIM");
  Choose(zone, 1);
  EXPECT_EQ(PanelUser(zone), "10002");
  ASSERT_EQ(filters_.size(), 2u);
  EXPECT_EQ(filters_[1].record.Kind, 0);  // one account
  EXPECT_STREQ(filters_[1].record.User, "10002");
  // The text is a board id, never an address; the record is gone once sent.
  EXPECT_GT(std::atoll(filters_[1].text.c_str()), 0);
  EXPECT_EQ(shell_.board.Count(), 0u);
  // A login list change keeps 10002 while it is offered, else takes the first.
  clicktrader::GetMouseLogic().Notify(clicktrader::kClientSelfOrder, clicktrader::kMsgUsersChanged, 0, 0);
  Pump();
  EXPECT_EQ(PanelUser(zone), "10002");
  link_.SetUser("10002", "SIM", false);
  clicktrader::GetMouseContainer().Refresh();
  clicktrader::GetMouseLogic().Notify(clicktrader::kClientSelfOrder, clicktrader::kMsgUsersChanged, 0, 0);
  Pump();
  EXPECT_EQ(PanelUser(zone), "10001");
  EXPECT_STREQ(filters_.back().record.User, "10001");
}

// The chooser has no drop button: a click on the box opens its list, and a
// click on a row of the list picks that account.
TEST_F(SelfOrderTest, AClickOnTheChooserOpensItsListAndARowPicksTheAccount) {
  for (int kind : {clicktrader::kClientSelfOrder, clicktrader::kClientHorzOrder}) {
    SCOPED_TRACE(kind);
    auto* zone = Open(kind);
    mainForm_->Show();
    Pump();
    clicktrader::TLegelCombox* chooser = zone->Chooser();
    float x = 0, y = 0, w = 0, h = 0;
    chooser->GetFormPos(x, y);
    chooser->GetSize(w, h);
    vorntest::MouseMove(mainForm_, int(x + w / 2), int(y + h / 2));
    vorntest::MouseDown(mainForm_, int(x + w / 2), int(y + h / 2));
    vorntest::MouseUp(mainForm_, int(x + w / 2), int(y + h / 2));
    Pump();
    ASSERT_TRUE(chooser->IsDown());
    clicktrader::TLegelList* list = chooser->List();
    VLForm* down = chooser->GetDownForm();
    float lx = 0, ly = 0;
    list->GetFormPos(lx, ly);
    const int rowX = int(lx + 20), rowY = int(ly + clicktrader::TLegelList::kSearchBand + 25 + 12);
    vorntest::MouseMove(down, rowX, rowY);
    vorntest::MouseDown(down, rowX, rowY);
    vorntest::MouseUp(down, rowX, rowY);
    Pump();
    EXPECT_FALSE(chooser->IsDown());
    EXPECT_EQ(PanelUser(zone), "10002");
    mainForm_->DelInline(zone->GetCtrl());
    delete zone;
  }
}

TEST_F(SelfOrderTest, WithoutAccountsTheChooserHidesAndTheFilterIsZero) {
  clicktrader::GetMouseContainer().ResetForTest();
  auto* zone = Open(clicktrader::kClientHorzOrder);
  EXPECT_FALSE(zone->Chooser()->IsShow());
  EXPECT_EQ(zone->Account(), nullptr);
  EXPECT_EQ(zone->Panel()->UserNo(), "");
  ASSERT_EQ(filters_.size(), 1u);
  EXPECT_EQ(filters_[0].text, "0");
}

TEST_F(SelfOrderTest, OnlyCommandsForThisWindowReachItsPanel) {
  auto* zone = Open(clicktrader::kClientHorzOrder);
  auto* other = Open(clicktrader::kClientHorzOrder);
  clicktrader::LinkCommand command;
  command.contract = "DCE|F|M|2309";
  command.direction = 'S';
  command.window = static_cast<VLCtrlZone*>(other);
  zone->OnMessage(clicktrader::kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(&command));
  EXPECT_EQ(zone->Panel()->contract, "");
  command.window = static_cast<VLCtrlZone*>(zone);
  zone->OnMessage(clicktrader::kMsgContractSelected, 0, reinterpret_cast<std::int64_t>(&command));
  EXPECT_EQ(zone->Panel()->contract, "DCE|F|M|2309");
  EXPECT_EQ(ExtTextOf(static_cast<THorzOrder*>(zone->Panel())->SideBox()), TMouseLang::GetText("OrderButton", 8));
  EXPECT_EQ(other->Panel()->contract, "");
}

// A depth click names the price and quantity the page takes at once; a
// contract link without a quote field only brings its contract.
TEST_F(SelfOrderTest, ADepthClickTakesItsPriceAndQuantityAContractLinkOnlyItsContract) {
  struct Case {
    int kind;
    int msg;
    bool takesPrice;
  };
  const Case cases[] = {{clicktrader::kClientSelfOrder, clicktrader::kMsgDepthClick, true},
                        {clicktrader::kClientHorzOrder, clicktrader::kMsgDepthClick, true},
                        {clicktrader::kClientSelfOrder, clicktrader::kMsgContractSelected, false},
                        {clicktrader::kClientHorzOrder, clicktrader::kMsgContractSelected, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.kind) + " " + std::to_string(c.msg));
    auto* zone = Open(c.kind);
    zone->Panel()->PriceSpin()->SetText(L"");
    zone->Panel()->QuantityBox()->SetText(L"1");
    clicktrader::LinkCommand command;
    command.contract = "DCE|F|M|2309";
    command.price = "3051";
    command.quantity = "3";
    command.window = static_cast<VLCtrlZone*>(zone);
    zone->OnMessage(c.msg, 0, reinterpret_cast<std::int64_t>(&command));
    EXPECT_EQ(zone->Panel()->contract, "DCE|F|M|2309");
    const double price = std::wcstod(ExtTextOf(zone->Panel()->PriceSpin()->Edit).c_str(), nullptr);
    if (c.takesPrice) {
      EXPECT_EQ(price, 3051);
      EXPECT_EQ(ExtTextOf(zone->Panel()->QuantityBox()->Edit), L"3");
    } else {
      EXPECT_NE(price, 3051);
    }
  }
}

// Configuration block 0 reaches the horizontal pages only: each takes the
// watch again, the self-defined pages do nothing.
TEST_F(SelfOrderTest, ABlockZeroChangeReachesOnlyTheHorizontalPages) {
  auto* self = Open(clicktrader::kClientSelfOrder);
  auto* horz = Open(clicktrader::kClientHorzOrder);
  for (auto* zone : {self, horz}) zone->Panel()->SetContract("DCE|F|M|2309", false);
  Pump();
  const auto watches = [&](clicktrader::TSelfOrder* zone) {
    const std::string key = "Req6530 " + zone->Panel()->Tag() + "|";
    int n = 0;
    for (const std::string& call : link_.PanelCalls()) n += call.rfind(key, 0) == 0 ? 1 : 0;
    return n;
  };
  const int selfBefore = watches(self);
  const int horzBefore = watches(horz);
  ASSERT_GT(horzBefore, 0);
  // Both pages hear the post on their form.
  clicktrader::GetMouseLogic().Notify(clicktrader::kClientHorzOrder, clicktrader::kMsgBlock0Changed, 0, 0);
  Pump();
  EXPECT_EQ(watches(self), selfBefore);
  EXPECT_EQ(watches(horz), horzBefore + 1);
}

TEST_F(SelfOrderTest, TheLockDisablesTheChooser) {
  auto* zone = Open(clicktrader::kClientSelfOrder);
  mainForm_->Show();
  Pump();
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/self-order.png");
  const D2D_RECT_F lock = zone->LockArea();
  ASSERT_GT(lock.right, lock.left);
  zone->DoMsgMouseUp(0, int(lock.left + 5), int(lock.top + 10));
  EXPECT_TRUE(zone->Locked());
  EXPECT_FALSE(zone->Chooser()->GetEnabled());
  zone->DoMsgMouseUp(0, int(lock.left + 5), int(lock.top + 10));
  EXPECT_FALSE(zone->Locked());
  EXPECT_TRUE(zone->Chooser()->GetEnabled());
}

TEST_F(SelfOrderTest, ThePanelsOwnPostsReachItThroughThePage) {
  auto* zone = Open(clicktrader::kClientHorzOrder);
  auto* panel = static_cast<THorzOrder*>(zone->Panel());
  panel->SetContract("DCE|F|M|2309", false);
  korvane::TContractData d{};
  std::strncpy(d.Key.Tag, panel->Tag().c_str(), 20);
  std::strcpy(d.Key.UserNo, "10001");
  std::strcpy(d.Key.Sign, "SIM");
  std::strcpy(d.Key.ContractNo, "DCE|F|M|2309");
  d.Last = {1, 3050};
  d.LongQty = 4;
  d.MaxBuyQty = 40;
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnCommonNtf6532(&d); });
  Pump();  // the data message posted to the page's form
  EXPECT_EQ(panel->GetTitleText().substr(0, ExtText(390).size()), ExtText(390));
  mainForm_->Show();
  Pump();
  EXPECT_FALSE(zone->InfoText().empty());
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/horz-order.png");
}

// Two pages on one form each hear every post made under their kind: the
// check's answer still makes exactly one final send, from the page that
// sent the check.
TEST_F(SelfOrderTest, TwoPagesOnOneFormPlaceOneOrderPerCheckedSend) {
  auto* first = Open(clicktrader::kClientHorzOrder);
  auto* second = Open(clicktrader::kClientHorzOrder);
  auto* panel = static_cast<THorzOrder*>(first->Panel());
  panel->SetContract("DCE|F|M|2309", false);
  panel->PriceSpin()->SetText(L"3050");
  panel->QuantityBox()->SetText(L"2");
  panel->Send();
  auto sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 1u);
  TOrderInsertExReq echoed;
  std::memcpy(&echoed, sent[0].bytes.data(), sizeof echoed);
  ASSERT_EQ(echoed.SendFlags, korvane::kSendFlagCheck);
  echoed.SendFlags = 0;  // the check passed: the server's echo clears it
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&echoed, sent[0].requestId, 0, ""); });
  Pump();
  sent = link_.SentOrders();
  ASSERT_EQ(sent.size(), 2u);
  TOrderInsertExReq final;
  std::memcpy(&final, sent[1].bytes.data(), sizeof final);
  EXPECT_EQ(final.SendFlags, 0u);
  EXPECT_EQ(std::memcmp(&final.Insert, &echoed.Insert, sizeof final.Insert), 0);
  EXPECT_EQ(final.Insert.OrderWay, 'H');
  link_.PushCommonUI([&](korvane::ICommonUISpi* s) { s->OnOrderInsertEx(&final, sent[1].requestId, 0, ""); });
  Pump();
  EXPECT_EQ(link_.SentOrders().size(), 2u);
  EXPECT_EQ(panel->ReplyBox().PendingCount(), 0u);
  EXPECT_EQ(second->Panel()->ReplyBox().PendingCount(), 0u);
}

// The texts the three panels and the page draw, in the shipped language file
// in all three languages.
const int kDrawnTexts[] = {0,   20,  21,  100, 116, 130, 131, 132, 133, 134, 135, 136, 174, 175, 253, 315, 377,
                           384, 385, 386, 387, 388, 389, 390, 391, 392, 393, 394, 395, 396, 451, 458, 459, 489};

TEST(ClickTraderLanguageFile, HoldsEveryTextOfTheExtendedAndHorizontalPanels) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  for (int n : kDrawnTexts) {
    const int number = TMouseLang::TextNumber("SelfDefine", n);
    for (int type = 0; type < 3; ++type)
      EXPECT_STRNE(table.Text(base, number, type), L"") << "SelfDefine " << n << " (" << number << ") type " << type;
  }
  for (const auto& [section, n] : std::vector<std::pair<const char*, int>>{
           {"OrderButton", 7}, {"OrderButton", 8}, {"OffsetType", 0}, {"OffsetType", 1}, {"HedgeType", 0},
           {"HedgeType", 1}})
    for (int type = 0; type < 3; ++type)
      EXPECT_STRNE(table.Text(base, TMouseLang::TextNumber(section, n), type), L"") << section << " " << n;
}

// Both pages drawn with the shipped Simplified Chinese texts: every column,
// the send button and the chooser lie inside their page, side by side.
TEST_F(SelfOrderTest, BothPagesDrawnWithTheShippedTextsFitTheirPlaces) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  for (int number = 0; number < 1200; ++number) {
    const wchar_t* text = table.Text(base, number, 0);
    if (text[0] != L'\0') lang_.texts[number] = text;
  }
  auto* horz = Open(clicktrader::kClientHorzOrder);
  horz->GetCtrl()->SetPos(0, 0);
  auto* self = Open(clicktrader::kClientSelfOrder);
  self->GetCtrl()->SetPos(0, 240);
  self->SetZoneSize(360, 230);
  auto* panel = static_cast<THorzOrder*>(horz->Panel());
  link_.SetContractTexts("DCE|F|M|2309", "m2309", "m2309");  // ClientLink's display code
  panel->SetContract("DCE|F|M|2309", false);
  Push(panel, "DCE|F|M|2309", 3050, 3, 1);
  self->Panel()->SetContract("DCE|F|M|2309", false);
  Push(self->Panel(), "DCE|F|M|2309", 3050, 3, 1);
  // The extended panel of the click-order window at its iceberg and limit-stop kinds.
  ThreeOrderEx* kinds[2] = {};
  for (int i = 0; i < 2; ++i) {
    kinds[i] = Place(new ThreeOrderEx(clicktrader::kClientOrderWindow), 344, 480);
    kinds[i]->SetPos(float(380 + 360 * i), 0);
    kinds[i]->SetUser(&account_);
    kinds[i]->SetContract("DCE|F|M|2309", false);
    Push(kinds[i], "DCE|F|M|2309", 3050, 3, 1);
    kinds[i]->SetKind(i == 0 ? 2 : 4, lang_.texts[TMouseLang::TextNumber("SelfDefine", i == 0 ? 130 : 132)]);
  }
  mainForm_->SetSize(1100, 500);
  mainForm_->Show();
  Pump();
  vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/self-order-pages.png");
  // No text of the two pages is drawn cut off: the red side and offset words
  // in their 28-pixel boxes (SimSun 20 draws with a taller line than the
  // box's inside), the captions, the contract code, the title.
  {
    std::vector<platform::gfx::CutTextRun> cut;
    for (const platform::gfx::CutTextRun& run : vorntest::CutTextsOfFullDraw(mainForm_))
      // The pages, not the extended kinds; the expand arrow's square reaches
      // past the panel's right edge where the panel's layout puts it.
      if ((run.ink.left < 360 || run.ink.top < 230) && !(run.text.size() == 1 && run.ink.left >= 344 - 22))
        cut.push_back(run);
    EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  }
  // The second row sits inside the price panel, clear of the order buttons.
  for (ThreeOrderEx* ex : kinds) {
    float qx = 0, qy = 0, qw = 0, qh = 0;
    VLCtrl* box = ex->Kind() == 2 ? static_cast<VLCtrl*>(ex->SecondQuantity()) : static_cast<VLCtrl*>(ex->TriggerSpin());
    ASSERT_TRUE(box->GetFormPos(qx, qy));
    box->GetSize(qw, qh);
    float bx = 0, by = 0;
    ASSERT_TRUE(ex->Button(clicktrader::OrderButton::Buy)->GetFormPos(bx, by));
    EXPECT_LT(qy + qh, by) << ex->Kind();
    EXPECT_LE(qx + qw - float(ex->Kind() == 2 ? 380 : 740), 330) << ex->Kind();
  }
  float right = 0;
  for (korvane::kit::TLabel* column : panel->Columns()) {
    float x = 0, y = 0, w = 0, h = 0;
    column->GetPos(x, y);
    column->GetSize(w, h);
    EXPECT_GE(x, right);
    right = x + w;
  }
  float bx = 0, by = 0, bw = 0, bh = 0;
  panel->SendButton()->GetPos(bx, by);
  panel->SendButton()->GetSize(bw, bh);
  EXPECT_GE(bx, right);
  EXPECT_LE(bx + bw, 600);
  for (clicktrader::TSelfOrder* page : {horz, self}) {
    float cx = 0, cy = 0, cw = 0, ch = 0;
    page->Chooser()->GetPos(cx, cy);
    page->Chooser()->GetSize(cw, ch);
    EXPECT_GE(cx, 20 + korvane::kit::MeasureText(page->Caption().c_str(),
                                                  korvane::kit::GetMouseIconFont()->Text15).width);
    EXPECT_LE(cy + ch, 26);
  }
}

// The horizontal order page as a trader sees it in each language and skin:
// the captions, the contract code, the red and green side and offset words
// (SimSun 20 in 28-pixel boxes), the price box and the title all show whole.
TEST_F(SelfOrderTest, TheHorizontalPageShowsEveryTextWholeInEachLanguageAndSkin) {
  link_.SetContractTexts("DCE|F|M|2309", "m2309", "m2309");
  struct Case {
    const char* name;
    int type, skin;
  } cases[] = {{"Chinese, light", 0, 0}, {"Chinese, dark", 0, 1}, {"English, light", 2, 0}, {"English, dark", 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseShippedTexts(c.type);
    UseSkin(c.skin);
    auto* horz = Open(clicktrader::kClientHorzOrder);
    horz->GetCtrl()->SetPos(0, 0);
    auto* panel = static_cast<THorzOrder*>(horz->Panel());
    panel->SetContract("DCE|F|M|2309", false);
    Push(panel, "DCE|F|M|2309", 3050, 3, 1);
    // Both words of each box: the side and offset words alternate on a double click.
    for (int shown = 0; shown < 2; ++shown) {
      mainForm_->SetSize(700, 260);
      mainForm_->Show();
      Pump();
      const auto cut = vorntest::CutTextsOfFullDraw(mainForm_);
      EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
      vorntest::BackBuffer(mainForm_)->SavePng(vorntest::InstallDir() + "/horizontal-page-" + std::to_string(c.type) +
                                               "-" + std::to_string(c.skin) + "-" + std::to_string(shown) + ".png");
      clicktrader::LinkCommand command;
      command.contract = "DCE|F|M|2309";
      command.direction = shown == 0 ? 'S' : 'B';
      command.offset = shown == 0 ? 'C' : 'O';
      command.price = "3050";
      panel->ApplyCommand(command);
    }
    mainForm_->DelInline(horz->GetCtrl());
    delete horz;
    Pump();
  }
  UseShippedTexts(0);
  UseSkin(0);
}

// The horizontal page's send button and the risk page's save button were
// one text: each reads its own word now, in every language.
TEST_F(SelfOrderTest, TheHorizontalSendButtonReadsSendNotTheRiskPagesSave) {
  runtime::LangTable table;
  table.Load(CLICKTRADER_LANGUAGE_FOLDER);
  const int base = table.SectionBase(TMouseLang::ModuleName());
  ASSERT_GE(base, 0);
  const int save = TMouseLang::TextNumber("SelfDefine", 100);
  const int send = TMouseLang::TextNumber("SelfDefine", 489);
  for (int type = 0; type < 3; ++type) {
    EXPECT_STRNE(table.Text(base, send, type), L"") << type;
    EXPECT_STRNE(table.Text(base, send, type), table.Text(base, save, type)) << type;
  }
  for (int type : {0, 2}) {
    UseShippedTexts(type);
    auto* panel = static_cast<THorzOrder*>(Open(clicktrader::kClientHorzOrder)->Panel());
    EXPECT_EQ(ExtTextOf(panel->SendButton()), std::wstring(table.Text(base, send, type))) << type;
  }
}

// The self-defined page's panel is 344 x 194: its rows keep clear of one
// another and lie inside it, in either language; a quote box that would
// be cut at the panel's foot is left out whole.
TEST_F(SelfOrderTest, TheSelfDefinedPanelShowsOnlyRowsThatFitWhole) {
  for (int type : {0, 2}) {
    SCOPED_TRACE(type);
    UseShippedTexts(type);
    auto* zone = Open(clicktrader::kClientSelfOrder);
    zone->GetCtrl()->SetPos(0, 0);
    clicktrader::ThreeBtnOrder* panel = zone->Panel();
    ASSERT_NE(panel, nullptr);
    panel->SetUser(&account_);
    panel->SetContract("DCE|F|M|2309", false);
    Push(panel, "DCE|F|M|2309", 3050, 3, 1);
    mainForm_->Show();
    Pump();
    float pw = 0, ph = 0, px = 0, py = 0;
    panel->GetSize(pw, ph);
    ASSERT_EQ(ph, 194);
    ASSERT_TRUE(panel->GetFormPos(px, py));
    float vx = 0, vy = 0, vw = 0, vh = 0;
    ASSERT_TRUE(panel->ViewButton(4)->GetParentCtrl()->IsShow());
    ASSERT_TRUE(panel->ViewButton(4)->GetFormPos(vx, vy));
    panel->ViewButton(4)->GetSize(vw, vh);
    EXPECT_LE(vx + vw - px, pw);
    EXPECT_LE(vy + vh - py, ph);
    // The view row is drawn, not covered by the tool row's panel.
    const std::uint32_t face = vorntest::Pixel(mainForm_, int(vx) + 2, int(vy) + 2);
    EXPECT_FALSE(vorntest::ColorNear(face, clicktrader::PageTheme(clicktrader::PageBack), 4))
        << vorntest::Describe(face);
    if (panel->ToolButton(0)->GetParentCtrl()->IsShow()) {
      float tx = 0, ty = 0;
      panel->ToolButton(0)->GetFormPos(tx, ty);
      EXPECT_GE(ty, vy + vh);
    }
    // Taller, but not tall enough for both rows of quote cells: none of
    // the quote box is drawn (its first column, left of the tool row).
    zone->SetZoneSize(620, 300);
    panel->SetSize(344, 230);
    mainForm_->Redraw();
    Pump();
    const D2D_RECT_F cell = panel->QuoteCell(0, true);
    int stray = 0;
    for (int y = int(cell.top) - 1; y < 230; ++y)
      for (int x = 10; x < 112; ++x)
        stray += vorntest::ColorNear(vorntest::Pixel(mainForm_, int(px) + x, int(py) + y),
                                     clicktrader::PageTheme(clicktrader::PageBack), 24)
                     ? 0
                     : 1;
    EXPECT_EQ(stray, 0);
    zone->GetCtrl()->Hide();
  }
}

}  // namespace
}  // namespace clicktest
