// The click-order window's title bar: its private fund table and the
// filter it keeps on the chosen account and currency, the fund line taken
// from the table's first row (copied on ClientLink's thread, read by the
// UI after 1346), the account chooser with its lock and the tip about the
// current login, the glyphs and the drag; and the two settings windows it
// and the option page open.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <memory>
#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "ClickTraderFixture.h"
#include "CoverSet.h"
#include "GridChoosers.h"
#include "Helpers.h"
#include "MouseConfig.h"
#include "MouseLogic.h"
#include "MouseTitle.h"
#include "OptionSet.h"
#include "Painter.h"
#include "ScreenRects.h"
#include "TestForms.h"
#include "Theme.h"
#include "korvane/DataContainer.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeApi.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/vorn/VCButton.h"
#include "platform/Codepage.h"

namespace clicktest {
namespace {

using clicktrader::GetMouseContainer;
using clicktrader::GetMouseLogic;
using clicktrader::TMouseTitle;

std::string FundRowOf(std::uint8_t fill) { return std::string(clicktrader::kFundRowSize, char(fill)); }

class MouseTitleTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    link_.SetUser("10001", "S1", true);
    link_.SetUser("10002", "S2", true);
    GetMouseContainer().Refresh();
  }
  void TearDown() override {
    titles_.clear();
    if (frame_ != nullptr) {
      frame_->Destroy();  // frees the title it holds
      frame_ = nullptr;
    }
    ClickTraderTest::TearDown();
  }

  // A title on its own, without a frame (1346 then reaches no one).
  TMouseTitle* Bare() {
    titles_.push_back(std::make_unique<TMouseTitle>(L"Click Order"));
    return titles_.back().get();
  }
  // A title in a frame of FuncPanels, as MouseLogic makes the window.
  TMouseTitle* Framed(float width = 900) {
    frame_ = panels_.Api()->CreateBaseFrm(mainForm_, korvane::kFrameResizable);
    auto* title = new TMouseTitle(L"Click Order");
    frame_->SetTitleCtrl(title);
    title->SetFrame(frame_);
    frame_->SetPos(300, 200);
    frame_->SetSize(width, 300);
    frame_->Show();
    Pump();
    return title;
  }
  // A framed title showing `line` as its fund line, drawn and saved to
  // `png` in the installation folder: the title, its form and the title's
  // place in it.
  struct DrawnTitle {
    TMouseTitle* title = nullptr;
    VLForm* form = nullptr;
    float fx = 0, fy = 0;
    std::string shot;
  };
  DrawnTitle DrawFundLine(const std::wstring& line, const std::string& png, float width = 900) {
    views_.ScriptFundSummary(line);
    DrawnTitle d;
    d.title = Framed(width);
    Deliver(d.title, {FundRowOf(1)}, 0, 1, 1);
    d.title->RedrawLater();
    Pump();
    d.form = d.title->GetOwnerForm();
    if (d.form == nullptr || !d.title->GetFormPos(d.fx, d.fy)) d.form = nullptr;
    d.shot = vorntest::InstallDir() + "/" + png;
    if (d.form != nullptr) vorntest::BackBuffer(d.form)->SavePng(d.shot);
    return d;
  }

  // One delivery of the title's table from ClientLink's thread; a row "" is
  // a missing row pointer.
  void Deliver(TMouseTitle* title, const std::vector<std::string>& rows, std::int32_t first, std::uint32_t count,
               std::int32_t total) {
    korvane::TContainer container;
    for (const std::string& r : rows) container.Add(r.empty() ? nullptr : r.data());
    const std::string name = title->TableName();
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) {
      spi->OnTableData(name.c_str(), first, count, &container, total);
    });
    Pump();
  }

  std::vector<fakes::FakeClientLink::TableCall> Calls(const std::string& op, const TMouseTitle* title) const {
    std::vector<fakes::FakeClientLink::TableCall> out;
    for (const auto& c : link_.TableCalls()) {
      const std::size_t nameAt = c.op == "SetTableConfig" ? 0 : 1;
      if (c.op == op && c.bytes.size() > nameAt && std::string(c.bytes.c_str() + nameAt) == title->TableName())
        out.push_back(c);
    }
    return out;
  }
  // The two filter patterns of the title's last filter: user, currency.
  std::pair<std::string, std::string> LastFilter(const TMouseTitle* title) const {
    const auto configs = Calls("SetTableConfig", title);
    if (configs.empty()) return {"<none>", "<none>"};
    const std::string& b = configs.back().bytes;
    EXPECT_EQ(b.size(), 21u + 2 * 105u);
    std::uint32_t type1 = 0, type2 = 0;
    std::memcpy(&type1, b.data() + 21, 4);
    std::memcpy(&type2, b.data() + 21 + 105, 4);
    EXPECT_EQ(type1, 2u);
    EXPECT_EQ(type2, 12u);
    return {std::string(b.c_str() + 25), std::string(b.c_str() + 21 + 105 + 4)};
  }
  static void Choose(TMouseTitle* title, int index) {
    title->Chooser()->SetCurSel(index);
    title->OnMessage(1039, reinterpret_cast<std::int64_t>(title->Chooser()), 0);
  }
  static std::string ChosenUser(const TMouseTitle* title) {
    const clicktrader::TAccountChoice* c = title->ChosenAccount();
    return c != nullptr && c->user != nullptr ? std::string(c->user->User) : "";
  }
  static void Click(VCBaseCtrl* ctrl, const D2D_RECT_F& r, int button = 1) {
    const int x = int((r.left + r.right) / 2), y = int((r.top + r.bottom) / 2);
    ctrl->DoMsgMouseDown(static_cast<unsigned short>(button), x, y);
    ctrl->DoMsgMouseUp(static_cast<unsigned short>(button), x, y);
  }

  std::vector<std::unique_ptr<TMouseTitle>> titles_;
  korvane::IBaseFrm* frame_ = nullptr;
};

TEST_F(MouseTitleTest, TheTitleOpensItsOwnTableOnceAndFiltersItByTheChosenAccount) {
  TMouseTitle* title = Bare();
  ASSERT_EQ(title->Chooser()->Items().size(), 2u);
  EXPECT_EQ(std::wstring(title->Chooser()->Items()[0].text), L"10001");
  EXPECT_EQ(std::wstring(title->Chooser()->Items()[1].text), L"10002");
  EXPECT_EQ(ChosenUser(title), "10001");

  const auto opens = Calls("OpenTable", title);
  ASSERT_EQ(opens.size(), 1u);
  const std::string& open = opens[0].bytes;
  ASSERT_EQ(open.size(), 32u);
  EXPECT_EQ(std::uint8_t(open[0]), 17);
  std::int32_t sortColumn = 0, interval = 0;
  std::memcpy(&sortColumn, open.data() + 22, 4);
  std::memcpy(&interval, open.data() + 28, 4);
  EXPECT_EQ(sortColumn, 32);
  EXPECT_EQ(open[26], 0);
  EXPECT_EQ(open[27], 1);
  EXPECT_EQ(interval, 1000);
  EXPECT_EQ(LastFilter(title), (std::pair<std::string, std::string>{"^10001^", "^CNY^"}));
  const auto queries = Calls("QryTable", title);
  ASSERT_EQ(queries.size(), 1u);
  ASSERT_EQ(queries[0].bytes.size(), 30u);
  EXPECT_EQ(std::uint8_t(queries[0].bytes[0]), 17);
  std::int32_t p1 = -1, p2 = -1;
  std::memcpy(&p1, queries[0].bytes.data() + 22, 4);
  std::memcpy(&p2, queries[0].bytes.data() + 26, 4);
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(p2, 1);

  // Another account: filtered and asked again, never opened again.
  Choose(title, 1);
  EXPECT_EQ(ChosenUser(title), "10002");
  EXPECT_EQ(Calls("OpenTable", title).size(), 1u);
  EXPECT_EQ(LastFilter(title).first, "^10002^");
  EXPECT_EQ(Calls("QryTable", title).size(), 2u);
  // A reset of the table asks again.
  const std::string name = title->TableName();
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableClear(name.c_str()); });
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableClear("another"); });
  EXPECT_EQ(Calls("QryTable", title).size(), 3u);
}

TEST_F(MouseTitleTest, AnOpeningThatWasNotWrittenIsTriedAgainAtTheNextChoice) {
  link_.FailOrderActions("OpenTable", 1);
  TMouseTitle* title = Bare();
  EXPECT_TRUE(Calls("OpenTable", title).empty());
  Choose(title, 1);
  EXPECT_EQ(Calls("OpenTable", title).size(), 1u);
  Choose(title, 0);
  EXPECT_EQ(Calls("OpenTable", title).size(), 1u) << "opened once";
  EXPECT_EQ(LastFilter(title).first, "^10001^");
}

TEST_F(MouseTitleTest, EveryPrivateTableOfTheProcessHasItsOwnShortName) {
  const std::regex form("ct" + [] {
    char pid[16];
    std::snprintf(pid, sizeof pid, "%x", unsigned(::getpid()));
    return std::string(pid);
  }() + "_[0-9a-f]+");
  std::set<std::string> names;
  for (int i = 0; i < 3; ++i) names.insert(Bare()->TableName());
  char builder[21] = {};
  clicktrader::MakePrivateTableName(builder);  // what the combination builder names its table with
  names.insert(builder);
  EXPECT_EQ(names.size(), 4u);
  for (const std::string& n : names) {
    EXPECT_TRUE(std::regex_match(n, form)) << n;
    EXPECT_LE(n.size(), 20u) << n;
  }
}

TEST_F(MouseTitleTest, TheCurrencyFilterFollowsTheSignsListAndTheGateway) {
  struct Case {
    std::vector<std::string> currencies;
    const char* gateway;
    const char* pattern;
  };
  const Case cases[] = {
      {{"USD", "RMB", "CNY"}, "CtpGateway", "^CNY^"},
      {{"USD", "HKD"}, "CtpGateway", "^USD^"},
      {{"USD", "RMB"}, "CtpGateway", "^RMB^"},
      {{"RMB", "CNY", "Base"}, "CtpGateway", "^Base^"},
      {{}, "CindralGateway", "^Base^"},
      {{}, "CtpGateway", "^CNY^"},
      {{}, "OverseasGateway", "^CNY^"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string user = "2000" + std::to_string(n), sign = "Z" + std::to_string(n++);
    korvane::TLoginInfo login{};
    reinterpret_cast<std::uint8_t*>(&login)[202] = 1;
    std::strncpy(login.TradeApi, c.gateway, sizeof login.TradeApi - 1);
    link_.SetUserLogin(user, sign, login);
    link_.SetTradeCurrencies(sign, c.currencies);
    GetMouseContainer().Refresh();
    TMouseTitle* title = Bare();
    const auto& items = title->Chooser()->Items();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (std::wstring(items[i].text) == std::wstring(user.begin(), user.end())) Choose(title, int(i));
    ASSERT_EQ(ChosenUser(title), user);
    EXPECT_EQ(LastFilter(title), (std::pair<std::string, std::string>{"^" + user + "^", c.pattern})) << c.gateway;
  }
  EXPECT_EQ(clicktrader::ChooseCurrency("nobody"), "");
}

TEST_F(MouseTitleTest, TheFundLineShowsTheTablesRowZeroOnlyWhenADeliveryHoldsIt) {
  views_.ScriptFundSummary(L"Equity:1000.00 Available:800.00 ");
  TMouseTitle* title = Framed();
  struct Case {
    std::int32_t first;
    std::uint32_t count;
    std::int32_t total;
    bool shown;
    std::uint8_t fill;  // of the row shown
  };
  const Case cases[] = {
      {0, 1, 1, true, 1},     // row 0 of the first delivery
      {5, 10, 20, false, 0},  // rows 5..14: row 0 not among them
      {0, 1, 0, false, 0},    // an empty table
      {-2, 3, 5, true, 3},    // row 0 is the third delivered
      {1, 1, 2, false, 0},
      {-1, 1, 3, false, 0},   // rows -1..-1
  };
  for (const Case& c : cases) {
    std::vector<std::string> rows;
    for (std::uint32_t j = 0; j < c.count; ++j) rows.push_back(FundRowOf(std::uint8_t(j + 1)));
    Deliver(title, rows, c.first, c.count, c.total);
    ASSERT_EQ(title->HasFundRow(), c.shown) << c.first << " " << c.count << " " << c.total;
    if (!c.shown) {
      EXPECT_EQ(title->FundText(), L"");
      continue;
    }
    EXPECT_EQ(title->FundText(), L"Equity:1000.00 Available:800.00 ");
  }
  // A missing row pointer is a row of zeros; another table's rows are not taken.
  Deliver(title, {""}, 0, 1, 1);
  EXPECT_TRUE(title->HasFundRow());
  const std::string other = "someone-else";
  korvane::TContainer none;
  link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableData(other.c_str(), 5, 1, &none, 0); });
  Pump();
  EXPECT_TRUE(title->HasFundRow());
  // A count the rows do not hold (and no rows at all) gives zeros, no crash.
  Deliver(title, {}, 0, 4000000000u, 1);
  EXPECT_TRUE(title->HasFundRow());
  // Another account: the former account's line goes at once.
  Choose(title, 1);
  EXPECT_FALSE(title->HasFundRow());
  EXPECT_EQ(title->FundText(), L"");
}

// TradeLedger says a table's rows changed with a change notice, once after
// each query; the line follows the funds only when each notice asks row 0
// again and each page that comes back is drawn.
TEST_F(MouseTitleTest, EachChangeNoticeAsksRowZeroAgainAndEachPageRedrawsTheLine) {
  views_.ScriptFundSummary(L"Equity:{row0}0000.00 Margin:{row0}00.00 ");
  TMouseTitle* title = Framed();
  const std::string name = title->TableName();
  VLForm* form = title->GetOwnerForm();
  float fx = 0, fy = 0;
  ASSERT_TRUE(form != nullptr && title->GetFormPos(fx, fy));
  // The fund line's pixels as the form shows them now.
  auto drawn = [&] {
    std::vector<std::uint32_t> pixels;
    const D2D_RECT_F r = title->FundRect();
    for (int x = int(r.left); x < int(r.left) + 220; ++x)
      for (int y = int(r.top); y < int(r.bottom); ++y) pixels.push_back(vorntest::Pixel(form, int(fx) + x, int(fy) + y));
    return pixels;
  };
  auto notice = [&](const std::string& table) {
    korvane::TContainer keys;
    link_.PushTradeViews([&](korvane::ITradeViewsSpi* spi) { spi->OnTableChanged(table.c_str(), 0, &keys); });
    Pump();
  };
  Deliver(title, {FundRowOf(1)}, 0, 1, 1);
  ASSERT_EQ(title->FundText(), L"Equity:10000.00 Margin:100.00 ");
  const std::vector<std::uint32_t> first = drawn();
  std::vector<std::uint32_t> previous = first;
  for (std::uint8_t fill : {std::uint8_t(2), std::uint8_t(7), std::uint8_t(8)}) {
    SCOPED_TRACE(int(fill));
    const std::size_t asked = Calls("QryTable", title).size();
    notice(name);
    ASSERT_EQ(Calls("QryTable", title).size(), asked + 1) << "a change notice asks the row again";
    notice("someone-else");
    EXPECT_EQ(Calls("QryTable", title).size(), asked + 1) << "another table's notice asks nothing";
    Deliver(title, {FundRowOf(fill)}, 0, 1, 1);
    EXPECT_EQ(title->FundText(), L"Equity:" + std::to_wstring(fill) + L"0000.00 Margin:" + std::to_wstring(fill) +
                                     L"00.00 ");
    const std::vector<std::uint32_t> now = drawn();
    EXPECT_NE(now, previous) << "the page is drawn without anything else asking for a redraw";
    previous = now;
  }
  vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/mouse-title-followed.png");
}

TEST_F(MouseTitleTest, RowsWrittenOnTheReaderThreadAreReadWhole) {
  TMouseTitle* title = Framed();
  const std::string name = title->TableName();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    std::vector<std::string> rows(2);
    for (int k = 0; k < 400; ++k) {
      rows[0] = FundRowOf(std::uint8_t(k));
      rows[1] = FundRowOf(std::uint8_t(255 - k));
      korvane::TContainer container;
      for (const std::string& r : rows) container.Add(r.data());
      static_cast<korvane::ITradeViewsSpi*>(title)->OnTableData(name.c_str(), 0, 2, &container, 2);
    }
    done = true;
  });
  int taken = 0;
  while (!done || taken == 0) {
    title->OnUserMsg(1346, 0, 0);
    if (const auto row = title->FundRowCopy()) {
      ++taken;
      for (std::uint8_t b : *row) ASSERT_EQ(b, (*row)[0]);
    }
  }
  reader.join();
  Pump();
}

TEST_F(MouseTitleTest, LockingKeepsTheAccountAgainstLinkedWindows) {
  TMouseTitle* title = Framed();
  const std::wstring linked = L"10002";
  auto link = [&] { GetMouseLogic().Send(clicktrader::kClientTitle, 1327, 0, reinterpret_cast<std::int64_t>(linked.c_str())); };
  // Without bMultiAccountList nothing follows.
  link();
  EXPECT_EQ(ChosenUser(title), "10001");
  SetBlock0(clicktrader::block0::kMultiAccountList, 1, 1);
  Click(title, title->LockRect());
  EXPECT_TRUE(title->Locked());
  EXPECT_FALSE(title->Chooser()->GetEnabled());
  link();
  EXPECT_EQ(ChosenUser(title), "10001");
  Click(title, title->LockRect());
  EXPECT_FALSE(title->Locked());
  EXPECT_TRUE(title->Chooser()->GetEnabled());
  link();
  EXPECT_EQ(ChosenUser(title), "10002");
  EXPECT_EQ(LastFilter(title).first, "^10002^");
}

TEST_F(MouseTitleTest, ARepublishedAccountStaysChosenAndTheChoiceGoesToTheClient) {
  RecordingSink client;
  GetMouseLogic().RegisterClient(clicktrader::kClientOrderWindow, &client);
  TMouseTitle* title = Framed();
  Choose(title, 1);
  ASSERT_FALSE(client.Of(1225).empty());
  EXPECT_EQ(client.Of(1225).back().l, reinterpret_cast<std::int64_t>(title->ChosenAccount()));
  // A new copy of 10002's records, another account before it: 10002 is kept.
  link_.SetUser("10000", "S0", true);
  link_.SetUser("10002", "S2", true);
  GetMouseContainer().Refresh();
  title->OnUserMsg(1130, 0, 0);
  EXPECT_EQ(ChosenUser(title), "10002");
  EXPECT_EQ(title->Chooser()->Text, L"10002");
  // Logged out: the first account offered.
  link_.SetUser("10002", "S2", false);
  GetMouseContainer().Refresh();
  title->OnUserMsg(1130, 0, 0);
  ASSERT_EQ(title->Chooser()->Items().size(), 2u);
  EXPECT_EQ(title->Chooser()->CurSel, 0);
  EXPECT_EQ(ChosenUser(title), platform::FromWide(title->Chooser()->Items()[0].text));
  // None left: the chooser hides, no line.
  link_.SetUser("10000", "S0", false);
  link_.SetUser("10001", "S1", false);
  GetMouseContainer().Refresh();
  title->OnUserMsg(1130, 0, 0);
  EXPECT_EQ(title->ChosenAccount(), nullptr);
  EXPECT_FALSE(title->Chooser()->IsShow());
  EXPECT_EQ(client.Of(1225).back().l, 0);
  Deliver(title, {FundRowOf(1)}, 0, 1, 1);
  EXPECT_FALSE(title->HasFundRow());
}

TEST_F(MouseTitleTest, TheTipDescribesTheCurrentLogin) {
  for (int n : {146, 147, 148, 149, 150, 151, 152}) lang_.texts[501 + n] = L"<" + std::to_wstring(n) + L">";
  korvane::TSiteInfo site{};
  std::strcpy(site.CompanyNo, "C1");
  std::strcpy(site.SiteAddrNo, "A1");
  std::strcpy(reinterpret_cast<char*>(site.Reserved11), "Broker");
  std::strcpy(reinterpret_cast<char*>(site.Reserved83), "Main");
  std::strcpy(site.Address, "10.0.0.1");
  site.Port = 7001;
  std::strcpy(site.CloudAddress, "10.0.0.2");
  site.CloudPort = 7002;
  link_.AddTradeAddress(site);
  korvane::TLoginInfo login{};
  reinterpret_cast<std::uint8_t*>(&login)[202] = 1;
  std::strcpy(login.CompanyNo, "C1");
  std::strcpy(login.SiteAddrNo, "A1");
  login.IsLoginOk = 1;
  login.HasCloudText = 7;
  std::strcpy(login.CloudText, "refused");
  link_.SetUserLogin("10001", "S1", login);
  GetMouseContainer().Refresh();
  TMouseTitle* title = Bare();
  EXPECT_EQ(title->AccountInfoText(),
            L"<146>10001(10001)\n<147>10001\n<148>10.0.0.1 7001(Broker Main)\n<149>10.0.0.2 7002\n<150><151> : 7refused");
  // The login changes: ClientLink publishes new copies; the tip reads them
  // although the account list was not refreshed.
  login.IsCloud = 1;
  login.IsLoginOk = 0;
  link_.SetUserLogin("10001", "S1", login);
  EXPECT_EQ(title->AccountInfoText(), L"<146>10001(10001)\n<147>10001\n<148>\n<149>10.0.0.2 7002\n<150><152>");
}

TEST_F(MouseTitleTest, TheCompactGlyphTogglesTheReducedFormWhichDropsTheFundLine) {
  views_.ScriptFundSummary(L"Equity:1000.00 ");
  RecordingSink client;
  GetMouseLogic().RegisterClient(clicktrader::kClientOrderWindow, &client);
  TMouseTitle* title = Framed();
  Deliver(title, {FundRowOf(1)}, 0, 1, 1);
  ASSERT_EQ(title->FundText(), L"Equity:1000.00 ");
  Click(title, title->CompactRect());
  EXPECT_EQ(client.Of(1337).size(), 1u);
  clicktrader::GetMouseConfig().layout.compact = true;
  EXPECT_EQ(title->FundText(), L"");
  clicktrader::GetMouseConfig().layout.compact = false;
}

// The drawn bar: the accent face, the fund text in white right of the
// information glyph, and the reduced form's glyph in place of the line.
TEST_F(MouseTitleTest, TheBarIsDrawnWithItsGlyphsAndTheFundLine) {
  const DrawnTitle d =
      DrawFundLine(L"\x6743\x76ca:1000000.00 \x53ef\x7528:850000.00 \x4fdd\x8bc1\x91d1:150000.00 ", "mouse-title.png");
  ASSERT_NE(d.form, nullptr);
  TMouseTitle* title = d.title;
  VLForm* form = d.form;
  const float fx = d.fx, fy = d.fy;
  const std::string& shot = d.shot;
  const D3DCOLORVALUE accent = clicktrader::Theme(clicktrader::AccentColor);
  const D3DCOLORVALUE white = clicktrader::Theme(clicktrader::WhiteColor);
  EXPECT_TRUE(vorntest::ColorNear(vorntest::Pixel(form, int(fx) + 3, int(fy) + 3), accent)) << shot;
  // Some white of the fund text inside its rectangle.
  auto whiteIn = [&](const D2D_RECT_F& r) {
    int found = 0;
    for (int x = int(r.left); x < int(r.right); ++x)
      for (int y = int(r.top); y < int(r.bottom); ++y)
        if (vorntest::ColorNear(vorntest::Pixel(form, int(fx) + x, int(fy) + y), white, 60)) ++found;
    return found;
  };
  // The chooser starts after the title text, the fund line after the glyphs.
  float cx = 0, cy = 0;
  title->Chooser()->GetPos(cx, cy);
  EXPECT_GE(cx, 8 + korvane::kit::MeasureText(L"Click Order", korvane::kit::GetMouseIconFont()->Text15).width);
  const D2D_RECT_F fund = title->FundRect();
  EXPECT_GE(fund.left, title->InfoRect().right);
  EXPECT_GT(whiteIn({fund.left, fund.top, fund.left + 200, fund.bottom}), 20) << shot;
  EXPECT_GT(whiteIn(title->InfoRect()), 5) << shot;
  // The reduced form: no line, the other glyph.
  std::vector<std::uint32_t> full;
  const D2D_RECT_F a = title->CompactRect();
  for (int x = int(a.left); x < int(a.right); ++x)
    for (int y = int(a.top); y < int(a.bottom); ++y) full.push_back(vorntest::Pixel(form, int(fx) + x, int(fy) + y));
  clicktrader::GetMouseConfig().layout.compact = true;
  title->RedrawLater();
  Pump();
  vorntest::BackBuffer(form)->SavePng(vorntest::InstallDir() + "/mouse-title-reduced.png");
  std::vector<std::uint32_t> reduced;
  for (int x = int(a.left); x < int(a.right); ++x)
    for (int y = int(a.top); y < int(a.bottom); ++y) reduced.push_back(vorntest::Pixel(form, int(fx) + x, int(fy) + y));
  EXPECT_NE(full, reduced);
  EXPECT_EQ(whiteIn({fund.left, fund.top, fund.left + 200, fund.bottom}), 0);
  clicktrader::GetMouseConfig().layout.compact = false;
}

// The fund line of every item (the default) in either language at the
// click-order window's default width: one line in the title's own size,
// SimSun 15, in the bar's middle; what it shows are whole items from the
// first on (the last that fits ends the line), no text run is drawn cut,
// and a line that fits is drawn whole.
TEST_F(MouseTitleTest, TheDefaultFundLineShowsWholeItemsInTheTitleSizeInBothLanguages) {
  const std::wstring chinese =
      L"\x6743\x76ca:2000182.99 \x53ef\x7528:1882972.99 \x624b\x7eed\x8d39:17.01 \x51c0\x76c8\x4e8f:-17.01 "
      L"\x6536\x76ca\x7387:0.00% \x6d6e\x52a8\x76c8\x4e8f:7600.00 \x9010\x7b14\x6d6e\x76c8:7600.00 "
      L"\x5e73\x4ed3\x76c8\x4e8f:0.00 \x9010\x7b14\x5e73\x76c8:0.00 \x4fdd\x8bc1\x91d1:117210.00 "
      L"\x51bb\x7ed3\x4fdd\x8bc1\x91d1:0.00 \x51bb\x7ed3\x624b\x7eed\x8d39:0.00 \x98ce\x9669\x5ea6:5.86% "
      L"\x5165\x91d1:0.00 \x51fa\x91d1:0.00 ";
  const std::wstring english =
      L"Equity:2000182.99 Available:1882972.99 Fee:17.01 Net profit:-17.01 Return:0.00% Float profit:7600.00 "
      L"Float by trade:7600.00 Close profit:0.00 Close by trade:0.00 Margin:117210.00 Frozen margin:0.00 "
      L"Frozen fee:0.00 Risk:5.86% Cash in:0.00 Cash out:0.00 ";
  platform::gfx::TextFormat* title15 = korvane::kit::GetMouseIconFont()->Text15;
  for (const std::wstring& line : {chinese, english}) {
    // The click-order window's default width.
    platform::gfx::StartTextRunWatch();
    const DrawnTitle d =
        DrawFundLine(line, line == chinese ? "mouse-title-long.png" : "mouse-title-long-en.png", 1110);
    const std::vector<platform::gfx::CutTextRun> cut = platform::gfx::StopTextRunWatch();
    ASSERT_NE(d.form, nullptr);
    EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut) << d.shot;
    float w = 0, h = 0;
    d.title->GetSize(w, h);
    const D2D_RECT_F fund = d.title->FundRect();
    const float room = fund.right - fund.left;
    const TMouseTitle::FundFit fit = TMouseTitle::FitFundLine(line, room);
    EXPECT_EQ(fit.format, title15);
    // Several items show, each whole: the line ends after an item's value.
    ASSERT_GT(fit.length, 0u);
    EXPECT_LT(fit.length, line.size());
    EXPECT_EQ(line[fit.length], L' ');
    EXPECT_TRUE(std::iswdigit(line[fit.length - 1]) || line[fit.length - 1] == L'%');
    EXPECT_GE(std::count(line.begin(), line.begin() + long(fit.length), L':'), 4) << d.shot;
    EXPECT_LE(korvane::kit::MeasureText(line.substr(0, fit.length).c_str(), title15).width, room);
    // ... and the next item would not have fitted.
    const std::size_t next = line.find(L':', fit.length);
    ASSERT_NE(next, std::wstring::npos);
    EXPECT_GT(korvane::kit::MeasureText(line.substr(0, line.find(L' ', next)).c_str(), title15).width, room);
    // One line: its white lies about the bar's middle, within the bar.
    const D3DCOLORVALUE white = clicktrader::Theme(clicktrader::WhiteColor);
    int top = -1, bottom = -1;
    for (int y = 0; y < int(h); ++y)
      for (int x = int(fund.left); x < int(fund.right); ++x)
        if (vorntest::ColorNear(vorntest::Pixel(d.form, int(d.fx) + x, int(d.fy) + y), white, 60)) {
          if (top < 0) top = y;
          bottom = y;
        }
    ASSERT_GE(top, 0) << d.shot;
    EXPECT_LE(bottom - top, 18) << "one line " << d.shot;
    EXPECT_NEAR((top + bottom) / 2.0, h / 2.0, 4) << d.shot;
  }
}

// Short lines are drawn whole in the title's size.
TEST_F(MouseTitleTest, AShortFundLineIsDrawnWhole) {
  const std::wstring line = L"Equity:1000.00 ";
  const TMouseTitle::FundFit fit = TMouseTitle::FitFundLine(line, 600);
  EXPECT_EQ(fit.format, korvane::kit::GetMouseIconFont()->Text15);
  EXPECT_EQ(fit.length, line.size());
  // A room for no item draws none rather than a part of one.
  EXPECT_EQ(TMouseTitle::FitFundLine(line, 20).length, 0u);
}

TEST_F(MouseTitleTest, DraggingMovesTheWindowOnlyWithinTheVirtualScreen) {
  TMouseTitle* title = Framed();
  // Pressed on the lock glyph: a drag, which is no click on it.
  const D2D_RECT_F lock = title->LockRect();
  const int px = int((lock.left + lock.right) / 2), py = int((lock.top + lock.bottom) / 2);
  int x = 0, y = 0;
  frame_->GetPos(&x, &y);
  title->DoMsgMouseDown(1, px, py);
  title->DoMsgMouseMove(1, px + 20, py + 5);
  int nx = 0, ny = 0;
  frame_->GetPos(&nx, &ny);
  EXPECT_EQ(nx, x + 20);
  EXPECT_EQ(ny, y + 5);
  title->DoMsgMouseUp(1, px + 20, py + 5);
  EXPECT_FALSE(title->Locked()) << "the end of a drag is no click";
  RECT screen{};
  korvane::kit::GetVirtualScreenRect(&screen);
  frame_->SetPos(screen.right - 10, 200);
  frame_->GetPos(&x, &y);
  title->DoMsgMouseDown(1, 400, 10);
  title->DoMsgMouseMove(1, 430, 10);  // would leave the screen to the right
  frame_->GetPos(&nx, &ny);
  EXPECT_EQ(nx, x);
  title->DoMsgMouseMove(1, 390, 10);  // back left: inside again
  frame_->GetPos(&nx, &ny);
  EXPECT_EQ(nx, x - 10);
  title->DoMsgMouseUp(1, 390, 10);
}

// ---- The settings windows ----------------------------------------------------------

// Runs `work` on the window's page from inside its modal run.
struct TitleModalDriver final : VLForm {
  TitleModalDriver(int client, std::function<void(korvane::kit::baseproc*)> work)
      : VLForm(nullptr), client_(client), work_(std::move(work)) {}
  bool ran = false;
  void OnUserMsg(unsigned, std::uint64_t, std::uint64_t) override {
    korvane::kit::baseproc* page = GetMouseLogic().FirstSink(client_);
    if (page == nullptr || page->GetFrame() == nullptr) return;
    ran = true;
    work_(page);
    if (page->GetFrame() != nullptr && GetMouseLogic().FirstSink(client_) == page && page->GetFrame()->IsShow())
      page->GetFrame()->Hide();  // a case that leaves it open: the close mark
  }
  int client_;
  std::function<void(korvane::kit::baseproc*)> work_;
};

std::vector<unsigned> FundSummaryMessages(const fakes::FakeTradeViews& views) {
  std::vector<unsigned> out;
  for (const auto& m : views.Messages())
    if (m.viewType == korvane::kViewFundSummary) out.push_back(m.msg);
  return out;
}

TEST_F(MouseTitleTest, TheFundSummaryWindowForwardsItsButtonsAndOnlyOkSaves) {
  struct Case {
    std::vector<clicktrader::TFundSummarySet::Button> pressed;
    std::vector<unsigned> sent;  // after the skin message
    bool closedByButton;
  };
  using B = clicktrader::TFundSummarySet;
  const Case cases[] = {
      {{B::kUp, B::kDown, B::kOk}, {1244, 1245, 1246}, true},
      {{B::kDown, B::kCancel}, {1245}, true},
      {{B::kUp}, {1244}, false},
  };
  for (const Case& c : cases) {
    const std::size_t before = FundSummaryMessages(views_).size();
    bool hiddenByButton = false;
    auto* driver = new TitleModalDriver(clicktrader::kClientFundSummary, [&](korvane::kit::baseproc* page) {
      auto* set = dynamic_cast<clicktrader::TFundSummarySet*>(page);
      ASSERT_NE(set, nullptr);
      float w = 0, h = 0;
      set->GetSize(w, h);
      float bx = 0, by = 0;
      set->ButtonAt(B::kUp)->GetPos(bx, by);
      EXPECT_EQ(bx, w - 80);
      EXPECT_EQ(by, 50);
      VLCtrl* view = set->View()->GetCtrl();
      EXPECT_TRUE(view->IsShow());
      float vx = 0, vy = 0, vw = 0, vh = 0;
      view->GetPos(vx, vy);
      view->GetSize(vw, vh);
      EXPECT_EQ(vx, 7);
      EXPECT_EQ(vy, 15);
      EXPECT_EQ(vw, w - 104);
      EXPECT_EQ(vh, 320);
      if (c.pressed.size() == 3) {
        set->Redraw();
        vorntest::BackBuffer(set->GetOwnerForm())->SavePng(vorntest::InstallDir() + "/fund-summary-set.png");
      }
      for (B::Button b : c.pressed) set->ButtonAt(b)->DoMsgClick(1, 5, 5);
      hiddenByButton = !page->GetFrame()->IsShow();
    });
    driver->PostUserMsg(6001, 0, 0);
    clicktrader::OpenFundSummarySet(mainForm_);  // returns when the window is closed
    EXPECT_TRUE(driver->ran);
    driver->Close();
    Pump();
    EXPECT_EQ(hiddenByButton, c.closedByButton);
    std::vector<unsigned> sent = FundSummaryMessages(views_);
    sent.erase(sent.begin(), sent.begin() + std::ptrdiff_t(before));
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), korvane::kViewMsgApplySkin);
    sent.erase(sent.begin());
    EXPECT_EQ(sent, c.sent);
    EXPECT_FALSE(GetMouseLogic().HasClient(clicktrader::kClientFundSummary));
  }
  const auto calls = views_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateView 22"), 3);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "DestroyView 22"), 3);
}

TEST_F(MouseTitleTest, ARightClickOnTheFundLineOpensTheFundSummaryWindow) {
  views_.ScriptFundSummary(L"Equity:1.00 ");
  TMouseTitle* title = Framed();
  auto* driver = new TitleModalDriver(clicktrader::kClientFundSummary, [](korvane::kit::baseproc*) {});
  // Without a line: nothing opens.
  Click(title, title->FundRect(), 2);
  EXPECT_FALSE(driver->ran);
  Deliver(title, {FundRowOf(1)}, 0, 1, 1);
  driver->PostUserMsg(6001, 0, 0);
  Click(title, title->FundRect(), 2);  // returns when the window is closed
  EXPECT_TRUE(driver->ran);
  driver->Close();
  Pump();
  const auto calls = views_.Calls();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "CreateView 22"), 1);
}

TEST_F(MouseTitleTest, TheCoverWindowHostsTheCoverListAndGivesItBack) {
  auto* driver = new TitleModalDriver(2, [](korvane::kit::baseproc* page) {
    auto* set = dynamic_cast<clicktrader::TCoverSet*>(page);
    ASSERT_NE(set, nullptr);
    float w = 0, h = 0;
    set->GetSize(w, h);
    VLCtrl* view = set->View()->GetCtrl();
    float vx = 0, vy = 0, vw = 0, vh = 0;
    view->GetPos(vx, vy);
    view->GetSize(vw, vh);
    EXPECT_TRUE(view->IsShow());
    EXPECT_EQ(vx, 7);
    EXPECT_EQ(vy, 20);
    EXPECT_EQ(vw, w - 14);
    EXPECT_EQ(vh, 311);
    EXPECT_FALSE(set->CloseButton()->IsShow());
    set->Redraw();
    vorntest::BackBuffer(set->GetOwnerForm())->SavePng(vorntest::InstallDir() + "/cover-set.png");
    set->CloseButton()->DoMsgClick(1, 5, 5);  // its handler closes the window
    EXPECT_FALSE(page->GetFrame()->IsShow());
  });
  driver->PostUserMsg(6001, 0, 0);
  clicktrader::OpenCoverSet(mainForm_);
  EXPECT_TRUE(driver->ran);
  driver->Close();
  Pump();
  EXPECT_EQ(views_.Calls(), (std::vector<std::string>{"CreateView 19", "DestroyView 19"}));
  bool skinned = false;
  for (const auto& m : views_.Messages()) skinned |= m.viewType == korvane::kViewCoverCommodity && m.msg == 1243;
  EXPECT_TRUE(skinned);
}

}  // namespace
}  // namespace clicktest

namespace clicktest {
namespace {

// The option page's cover button opens the cover window (client 2) over its
// form; closing it gives the cover list back.
TEST_F(MouseTitleTest, TheOptionPagesCoverButtonOpensTheCoverWindow) {
  auto* page = new clicktrader::TOptionSet();
  mainForm_->AddInline(page);
  page->SetSize(600, 400);
  Pump();
  ASSERT_NE(page->coverButton, nullptr);
  bool cover = false;
  auto* driver = new TitleModalDriver(2, [&](korvane::kit::baseproc* opened) {
    auto* set = dynamic_cast<clicktrader::TCoverSet*>(opened);
    cover = set != nullptr;
    if (set != nullptr) set->CloseButton()->DoMsgClick(1, 5, 5);
  });
  driver->PostUserMsg(6001, 0, 0);
  page->coverButton->DoMsgClick(1, 5, 5);
  EXPECT_TRUE(driver->ran);
  EXPECT_TRUE(cover);
  driver->Close();
  Pump();
  EXPECT_EQ(views_.Calls(), (std::vector<std::string>{"CreateView 19", "DestroyView 19"}));
  mainForm_->DelInline(page);
  delete page;
}

}  // namespace
}  // namespace clicktest
