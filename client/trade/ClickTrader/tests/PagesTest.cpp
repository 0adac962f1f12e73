// The parameter pages' commodity field and pickers, and the order-limit
// window, on the FuncPanels and TradeViews fakes.
#include <cstring>

#include "ClickTraderFixture.h"
#include "Globals.h"
#include "MouseLogic.h"
#include "OrderLimit.h"
#include "ParamSet.h"
#include "TestForms.h"
#include "korvane/vorn/VCDropDown.h"
#include "platform/Codepage.h"
#include "platform/window/Window.h"

namespace clicktest {
namespace {

using clicktrader::TParamSet;

// UTF-8 bytes (narrow literals are GBK in this build).
std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// A parameter page as the pages are made: a control with the page base.
class TestParamPage final : public VCBaseCtrl, public TParamSet {};

class ParamPageTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    form_ = new VLForm(nullptr);
    form_->SetPos(200, 120);
    form_->SetSize(500, 300);
    form_->AddInline(&page_);
    page_.SetPos(30, 40);
    page_.SetSize(400, 200);
    box_ = page_.CreateCommodityBox(&page_);
    box_->SetPos(100, 20);
    box_->SetSize(170, 25);
  }
  void TearDown() override {
    form_->DelInline(&page_);
    form_->Close();
    ClickTraderTest::TearDown();
  }
  std::wstring BoxText() {
    wchar_t text[260] = {};
    box_->GetText(text, 260);
    return text;
  }
  // The picker opened by the last call, checked to be the only new one.
  fakes::FakeTradeSelContract* LastSelector(std::size_t before) {
    const auto all = panels_.TradeSelectors();
    EXPECT_EQ(all.size(), before + 1);
    return all.size() == before + 1 ? all.back() : nullptr;
  }

  VLForm* form_ = nullptr;
  TestParamPage page_;
  VCDownBox* box_ = nullptr;
};

TEST_F(ParamPageTest, ADoubleClickOpensTheNarrowPickerUnderTheBoxWithoutAUser) {
  form_->Show();
  Pump();
  float bx = 0, by = 0;
  ASSERT_TRUE(box_->GetFormPos(bx, by));
  vorntest::MouseDown(form_, int(bx) + 5, int(by) + 5, 1, 2);
  vorntest::MouseUp(form_, int(bx) + 5, int(by) + 5);
  Pump();
  fakes::FakeTradeSelContract* picker = LastSelector(0);
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->kind, 1);
  EXPECT_EQ(picker->owner, form_);
  EXPECT_EQ(picker->shown, 1);
  int fx = 0, fy = 0;
  form_->GetPos(fx, fy);
  EXPECT_EQ(picker->shownX, fx + int(bx));
  EXPECT_EQ(picker->shownY, fy + int(by) + 25);  // the lower left corner of the box
  EXPECT_EQ(page_.pickerSink.text, "");  // no user: no trading site
  EXPECT_EQ(page_.pickerSink.selector, picker);
  EXPECT_EQ(page_.pickerSink.spreads, 1);
  EXPECT_EQ(page_.pickerSink.built, 1);

  // With a user, the picker lists that user's trading site.
  link_.SetUser("10001", "SIMSIGN", true);
  const void* record = nullptr;
  ASSERT_EQ(link_.Api()->GetUsers("10001", "SIMSIGN", &record, 1, false), 1);
  page_.user = static_cast<const korvane::TUserRecord*>(record);
  page_.OpenCommodityPicker();
  EXPECT_EQ(page_.pickerSink.text, "SIMSIGN");
  page_.user = nullptr;

  // The second picker: the wide selector, its own sink.
  page_.OpenSecondPicker();
  fakes::FakeTradeSelContract* second = LastSelector(2);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->kind, 0);
  EXPECT_EQ(page_.secondSink.selector, second);
  EXPECT_EQ(page_.secondSink.skipCombos, 1);
  EXPECT_EQ(second->treeEnds, 1);  // filled as the contract selector's contents
  EXPECT_EQ(second->shown, 1);
}

TEST_F(ParamPageTest, ThePickerListsExchangesThatHaveCommoditiesByTypeRules) {
  // Names as ClientLink hands them out: GBK.
  link_.AddExchange("DCE", platform::Utf8ToGbk(U8(u8"大商所")));
  link_.AddCommodity("DCE|F|m", 'F', platform::Utf8ToGbk(U8(u8"豆粕")));
  link_.AddCommodity("DCE|O|m", 'O', platform::Utf8ToGbk(U8(u8"豆粕期权")));
  link_.AddCommodity("DCE|S|m", 'S', platform::Utf8ToGbk(U8(u8"豆粕跨期")));
  link_.AddCommodity("DCE|E|m", 'E', platform::Utf8ToGbk(U8(u8"豆粕期权组合")));
  link_.AddExchange("XYZ", "only combinations");
  link_.AddCommodity("XYZ|D|q", 'D', "q");
  link_.AddCommodity("XYZ|U|q", 'U', "q");
  // The page user's trading site offers all of them.
  link_.SetUser("10001", "SIMSIGN", true);
  for (const char* c : {"DCE|F|m", "DCE|O|m", "DCE|S|m", "DCE|E|m"}) link_.AddGroupMember("SIMSIGN", "DCE", c);
  for (const char* c : {"XYZ|D|q", "XYZ|U|q"}) link_.AddGroupMember("SIMSIGN", "XYZ", c);
  const void* record = nullptr;
  ASSERT_EQ(link_.Api()->GetUsers("10001", "SIMSIGN", &record, 1, false), 1);
  page_.user = static_cast<const korvane::TUserRecord*>(record);
  using Node = fakes::FakeTradeSelContract::Node;
  struct Case {
    std::int32_t pickerFlag;
    std::vector<std::string> data;  // level-2 data, in the type order
  };
  const Case cases[] = {
      {1, {"DCE|F|m", "DCE|S|m", "DCE|O|m"}},
      {0, {"DCE|F|m", "DCE|O|m"}},  // spreads only when the page asks for them
  };
  for (const Case& c : cases) {
    page_.pickerFlag = c.pickerFlag;
    const std::size_t before = panels_.TradeSelectors().size();
    page_.OpenCommodityPicker();
    fakes::FakeTradeSelContract* picker = LastSelector(before);
    ASSERT_NE(picker, nullptr);
    ASSERT_FALSE(picker->tree.empty());
    const Node& exchange = picker->tree.front();
    EXPECT_EQ(exchange.level, 1);
    EXPECT_EQ(exchange.text, L"DCE[大商所]");
    EXPECT_EQ(exchange.data, "");
    std::vector<std::string> data;
    for (const Node& n : picker->tree)
      if (n.level == 2) data.push_back(n.data);
    EXPECT_EQ(data, c.data) << c.pickerFlag;
    EXPECT_EQ(picker->tree.at(1).text, L"m[豆粕]");
    for (const Node& n : picker->tree) EXPECT_EQ(n.text.find(L"XYZ"), std::wstring::npos);
    EXPECT_EQ(picker->treeEnds, 1);
  }
  page_.user = nullptr;
}

TEST_F(ParamPageTest, AChosenCommodityShowsItsNameAndCodeInTheBox) {
  // Names as ClientLink hands them out: GBK.
  link_.AddExchange("DCE", platform::Utf8ToGbk(U8(u8"大商所")));
  link_.AddCommodity("DCE|F|m", 'F', platform::Utf8ToGbk(U8(u8"豆粕")));
  page_.OpenCommodityPicker();
  fakes::FakeTradeSelContract* picker = LastSelector(0);
  ASSERT_NE(picker, nullptr);
  // Events other than a chosen node, and no node, change nothing.
  picker->selectedData = "DCE|F|m";
  EXPECT_FALSE(picker->Fire(8));
  picker->selectedData.clear();
  EXPECT_FALSE(picker->Fire(0));
  EXPECT_EQ(page_.commodity, "");
  picker->selectedData = "DCE|F|m";
  EXPECT_TRUE(picker->Fire(0));  // the picker hides
  EXPECT_EQ(page_.commodity, "DCE|F|m");
  EXPECT_STREQ(page_.commodityText, L"DCE|F|m");
  EXPECT_EQ(BoxText(), L"豆粕(DCE|F|m)");
}

TEST_F(ParamPageTest, SetCommodityNamesByShortNameThenCommodityRecord) {
  link_.AddCommodity("DCE|F|m", 'F', platform::Utf8ToGbk(U8(u8"豆粕")));
  link_.SetContractTexts("DCE|F|a", "黄大豆一号", "a");
  struct Case {
    const char* code;
    const wchar_t* box;
  };
  const Case cases[] = {
      {"DCE|F|a", L"a(DCE|F|a)"},          // ClientLink's short name
      {"DCE|F|m", L"豆粕(DCE|F|m)"},        // the commodity record's name
      {"DCE|F|zz", L"(DCE|F|zz)"},          // neither
  };
  for (const Case& c : cases) {
    page_.SetCommodity(c.code);
    EXPECT_EQ(page_.commodity, c.code);
    EXPECT_EQ(BoxText(), c.box) << c.code;
  }
}

// ---- The order-limit window ------------------------------------------------------

class OrderLimitTest : public ClickTraderTest {
 protected:
  void TearDown() override {
    platform::window::SetMonitorLayout({});
    ClickTraderTest::TearDown();
  }
  static platform::window::MonitorInfo Display(int left, int top, int right, int bottom) {
    platform::window::MonitorInfo m{};
    m.monitor = RECT{left, top, right, bottom};
    m.work = RECT{left, top, right, bottom - 40};
    return m;
  }
};

TEST_F(OrderLimitTest, TheWindowHoldsTheHiddenViewCentredOnTheDisplayUnderThePointer) {
  if (ComGetDPIMulti(1) != 1.0) GTEST_SKIP() << "the desktop is not at 96 dpi";
  Start();
  platform::window::SetMonitorLayout({Display(0, 0, 1920, 1080), Display(1920, 0, 4480, 1440)});
  ASSERT_TRUE(platform::window::SetCursorPos(3000, 700));
  korvane::IBaseFrm* frame = clicktrader::MakeOrderLimitWindow();
  ASSERT_NE(frame, nullptr);
  int x = 0, y = 0, w = 0, h = 0;
  frame->GetPos(&x, &y);
  frame->GetSize(&w, &h);
  EXPECT_EQ(w, 320);
  EXPECT_EQ(h, 400);
  // The whole display, taskbar included: (1920 + (2560 - 320) / 2, (1440 - 400) / 2).
  EXPECT_EQ(x, 1920 + 1120);
  EXPECT_EQ(y, 520);
  EXPECT_EQ(lang_.texts.count(clicktrader::TMouseLang::TextNumber("SelfDefine", 324)), 1u);
  EXPECT_TRUE(clicktrader::GetMouseLogic().HasClient(clicktrader::kClientSettingsPage));

  const auto calls = views_.Calls();
  ASSERT_EQ(calls, std::vector<std::string>{"CreateView 20"});
  const auto messages = views_.Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].viewType, 20);
  EXPECT_EQ(messages[0].msg, korvane::kViewMsgApplySkin);
  EXPECT_EQ(messages[0].data, 0);
  EXPECT_EQ(messages[0].object, 0);

  frame->Destroy();
  Pump();
  EXPECT_EQ(views_.Calls(), (std::vector<std::string>{"CreateView 20", "DestroyView 20"}));
  EXPECT_FALSE(clicktrader::GetMouseLogic().HasClient(clicktrader::kClientSettingsPage));
}

TEST_F(OrderLimitTest, ThePageShowsTheViewAtItsPlaceAndLivesWithoutTradeViews) {
  Start();
  {
    clicktrader::TOrderLimit page;
    ASSERT_NE(page.View(), nullptr);
    VLCtrl* view = page.View()->GetCtrl();
    EXPECT_FALSE(view->IsShow());  // made hidden
    EXPECT_EQ(view->GetParentCtrl(), &page);
    page.SetSize(302, 372);
    EXPECT_TRUE(view->IsShow());
    float vx = 0, vy = 0, vw = 0, vh = 0;
    view->GetPos(vx, vy);
    view->GetSize(vw, vh);
    EXPECT_EQ(vx, 10);
    EXPECT_EQ(vy, 10);
    EXPECT_EQ(vw, 298);
    EXPECT_EQ(vh, 350);
  }
  views_.RefuseType(korvane::kViewOrderLimit);
  clicktrader::TOrderLimit empty;
  EXPECT_EQ(empty.View(), nullptr);
  empty.SetSize(302, 372);  // nothing to place
}

TEST_F(OrderLimitTest, OpeningRunsTheFrameModallyAndFreesItWhenClosed) {
  Start();
  // Closes the page's frame from inside its modal run, as its close mark would.
  struct Closer final : VLForm {
    Closer() : VLForm(nullptr) {}
    bool closed = false;
    void OnUserMsg(unsigned, std::uint64_t, std::uint64_t) override {
      korvane::kit::baseproc* page = clicktrader::GetMouseLogic().FirstSink(clicktrader::kClientSettingsPage);
      if (page == nullptr || page->GetFrame() == nullptr) return;
      closed = page->GetFrame()->IsShow();
      page->GetFrame()->Hide();
    }
  };
  auto* closer = new Closer();
  closer->PostUserMsg(6001, 0, 0);
  clicktrader::OpenOrderLimitWindow();  // returns when the frame is closed
  EXPECT_TRUE(closer->closed);
  Pump();
  EXPECT_EQ(views_.Calls(), (std::vector<std::string>{"CreateView 20", "DestroyView 20"}));
  EXPECT_FALSE(clicktrader::GetMouseLogic().HasClient(clicktrader::kClientSettingsPage));
  closer->Close();
}

TEST_F(OrderLimitTest, WithoutFuncPanelsNothingOpens) {
  loader_.apis[L"FuncPanels"] = nullptr;
  Start();
  loader_.apis.erase(L"FuncPanels");
  clicktrader::GetMouseGlobals().funcPanels = nullptr;
  EXPECT_EQ(clicktrader::MakeOrderLimitWindow(), nullptr);
  clicktrader::OpenOrderLimitWindow();
  EXPECT_TRUE(views_.Calls().empty());
}

}  // namespace
}  // namespace clicktest
