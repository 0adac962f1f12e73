// The fast order window: the real window on a 1000 x 800 main form at
// (0, 0) of a shell double whose command bus is MainShell stand-in's own and
// which keeps the hot keys registered with it, over ClientLink's shared fake
// (accounts, contracts and their texts, the reference replies pushed from
// its own thread) and LangPack's real tables over the installation's texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "FastWindowFixture.h"
#include "AutoOrder.h"
#include "ChurningHotKey.h"
#include "CodeEditFixture.h"
#include "Commands.h"
#include "CommandBus.h"
#include "FakeTradeViews.h"
#include "FastOrder.h"
#include "Globals.h"
#include "HotKeyTable.h"
#include "Palette.h"
#include "ThemeColors.h"
#include "WindowSlots.h"
#include "platform/Profile.h"
#include "platform/gfx/Gfx.h"

namespace {

using namespace fastwin_test;


// ---- Title parts, from scripted records ----

korvane::TContractData FastRecord(unsigned longQty, unsigned shortQty, double longFigure = 0, double shortFigure = 0) {
  // Value-initialised, so the working and maximum quantities start at zero and a case sets just
  // the ones it looks at. The two averages differ (5000 and 4990) so that a title shows which side
  // it took its price from.
  korvane::TContractData r{};
  std::strcpy(r.Key.Tag, autoorder::kFastRequester);
  r.Key.Hedge = 'N';
  r.LongQty = longQty;
  r.ShortQty = shortQty;
  r.LongAvgPrice = 5000;
  r.ShortAvgPrice = 4990;
  r.LongFigure = longFigure;
  r.ShortFigure = shortFigure;
  return r;
}

// FastOrderTitle works from the record alone, so no window is made here. The expected strings are
// built from the same language texts, which ties the case to text numbers and arguments, not to
// wording.
TEST_F(AutoOrderFastWindow, TitlePartsFollowPositionAndWorkingOrders) {
  using autoorder::FastOrderTitle;
  const std::wstring head = Text(901) + L"  ";
  const auto fmt = [](unsigned n, std::initializer_list<korvane::common::FormatArg> a) {
    return korvane::common::FormatChecked(autoorder::GetLangText(n), a);
  };
  // A record without working orders still ends in this part: text 971 with a count of 0.
  const std::wstring none = L"  " + fmt(971, {0});
  // With both sides held the title shows the net quantity at the larger side's average and the sum
  // of the two figures: 3 long and 1 short give 2 at 5000 with 10 + 2.5 = 12.5, while 1 and 4 give
  // 3 at 4990. Equal sides have no net, so the sum stands without a price. A position on one side
  // alone uses texts 1085 and 1086 instead of 966 and 967.
  struct Case {
    korvane::TContractData record;
    std::wstring position;
  } cases[] = {
      {FastRecord(3, 1, 10, 2.5), fmt(966, {2, 5000.0, 12.5})},
      {FastRecord(1, 4, 10, 2.5), fmt(967, {3, 4990.0, 12.5})},
      {FastRecord(2, 2, 10, 2.5), Text(968) + L",+12.5"},
      {FastRecord(2, 0, 7), fmt(1085, {2, 5000.0, 7.0})},
      {FastRecord(0, 5, 0, 3), fmt(1086, {5, 4990.0, 3.0})},
      {FastRecord(0, 0), Text(899)},
  };
  for (const Case& c : cases) EXPECT_EQ(FastOrderTitle(c.record), head + c.position + none);
  EXPECT_NE(fmt(966, {2, 5000.0, 12.5}).find(L"5000.00"), std::wstring::npos) << "the long average shows";

  // The working part depends on which sides have orders: buys alone take text 969, sells alone
  // 970, and both together 971 with their sum, here 2 + 3 = 5.
  korvane::TContractData r = FastRecord(0, 0);
  r.WorkingBuyQty = 2;
  EXPECT_EQ(FastOrderTitle(r), head + Text(899) + L"  " + fmt(969, {2}));
  r.WorkingSellQty = 3;
  EXPECT_EQ(FastOrderTitle(r), head + Text(899) + L"  " + fmt(971, {5}));
  r.WorkingBuyQty = 0;
  EXPECT_EQ(FastOrderTitle(r), head + Text(899) + L"  " + fmt(970, {3}));
  r.Key.Hedge = 'T';
  // Hedge 'T' changes the leading text and appends part 972. The two maxima differ so that the
  // part's 0 cannot have come from the buy side's 7.
  r.MaxBuyQty = 7;
  r.MaxSellQty = 0;
  EXPECT_EQ(FastOrderTitle(r), Text(1814) + L"  " + Text(899) + L"  " + fmt(970, {3}) + L"  " + fmt(972, {0}));
  r.Key.Hedge = 'B';
  // rfind with start 0 can match at the front alone, so this is a prefix test.
  EXPECT_EQ(FastOrderTitle(r).rfind(Text(1815), 0), 0u);
}

TEST_F(AutoOrderFastWindow, ReferenceRepliesFromTheReaderThreadReachTheTitle) {
  Shown();
  Quote(kFastCu);
  korvane::TContractData other = FastRecord(9, 0);
  std::strcpy(other.Key.Tag, "SomeoneElse");
  const std::wstring before = win->Title();
  // The tag is what sets this record apart as another requester's. Its 9 long would show in the
  // title if it were taken.
  link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&other); });
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Title(), before) << "a record of another requester changes nothing";

  korvane::TContractData mine = FastRecord(2, 0, 7);
  std::strcpy(mine.Key.UserNo, "10001");
  // Pushes from the fake's thread while the UI thread reads the record.
  for (int i = 0; i < 20; ++i) {
    // Cycles through 0, 1 and 2 so that successive records differ. The last round, i = 19, leaves
    // 1, and that is the record the final title is compared with.
    mine.WorkingBuyQty = unsigned(i % 3);
    link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&mine); });
    // Read before the UI queue has run: the record has to be in place once the push returns, while
    // the title may wait for RunUntilIdle.
    EXPECT_EQ(win->Reference().LongQty, 2u);
  }
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Title(), autoorder::FastOrderTitle(mine));
}

TEST_F(AutoOrderFastWindow, RefusalIsShownInABoxOnTheUiThread) {
  Shown();
  char text[201] = "no money";
  link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnOrderCheck(nullptr, 1, 0, text); });
  vorntest::RunUntilIdle();
  EXPECT_TRUE(funcs.BoxTexts().empty()) << "code 0 is no refusal";
  // Same text as in the first push, so the non-zero code alone decides that a box appears.
  link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnOrderCheck(nullptr, 1, 7, text); });
  vorntest::RunUntilIdle();
  EXPECT_EQ(funcs.BoxTexts(), std::vector<std::wstring>{L"no money"});
}

// The settings page as the window hands it a fast-key block.
class FastBlockPage final : public autoorder::ChurningHotKeyRole {
 public:
  VLForm* Form() override { return nullptr; }
  void ApplyTheme() override {}
  VLCtrl* Page() override { return nullptr; }
  int OpenCloseKey() override { return 0; }
  void EnablePage(bool) override {}
  void SetFastOrder(autoorder::FastOrderRole*) override {}
  void SetListener(autoorder::IGridDataUpdate*) override {}
  void ClearListener() override {}
  void ApplyFastKeyConfig(const void* block) override {
    // The length is given because a block may hold zero bytes, which would end a plain C string
    // early. Whoever calls this must pass at least 89 bytes.
    blocks.emplace_back(static_cast<const char*>(block), 89);
    // Kept so that the case can tell which thread made the call, not merely that it came.
    threads.push_back(std::this_thread::get_id());
  }
  int GetProfitN() override { return 0; }
  int KeyCodeOfIndex(int) override { return 0; }
  int IndexOfKeyCode(int) override { return 0; }
  void CollectUsedKeyNames(std::set<std::wstring>&) override {}
  std::vector<std::string> blocks;
  std::vector<std::thread::id> threads;
};

TEST_F(AutoOrderFastWindow, FastKeyBlocksFromTheReaderThreadReachThePageOnTheUiThread) {
  Make();
  FastBlockPage page;
  autoorder::SetSlot(autoorder::Window::kChurningHotKey, &page);
  std::string block(89, '\0');
  block[autoorder::kQuickOpenQtyTypeAt] = 2;
  link.PushConfigBlock(1, block.data());
  // A block of type 4 must not reach the page; the single entry expected below proves that it was
  // dropped.
  link.PushConfigBlock(4, block.data());
  EXPECT_TRUE(page.blocks.empty()) << "not on the reader thread";
  vorntest::RunUntilIdle();
  EXPECT_EQ(page.blocks, std::vector<std::string>{block});
  EXPECT_EQ(page.threads, std::vector<std::thread::id>{std::this_thread::get_id()});
  // The page is a local and is gone before TearDown runs, so the slot must let go of it here.
  autoorder::SetSlot(autoorder::Window::kChurningHotKey, nullptr);
}

// ---- Showing and the saved position ----

TEST_F(AutoOrderFastWindow, WithoutLoginAsksForOneAndStaysHidden) {
  Make();
  win->ShowWin();
  vorntest::RunUntilIdle();
  // Hear joins sender, command and text with bars; the trailing bar is the command's empty text.
  EXPECT_EQ(fastShell.heard, std::vector<std::string>{"ClickTrader|ShowLoginDesk|"});
  EXPECT_FALSE(win->IsShown());
}

TEST_F(AutoOrderFastWindow, FirstShowCentresOnTheMainFormOrTakesTheSavedPlace) {
  win = nullptr;
  Shown();
  EXPECT_TRUE(win->IsShown());
  // Centring on the 1000 x 800 form at (0, 0): a 392 x 40 window lands at (1000 - 392) / 2 = 304
  // and (800 - 40) / 2 = 380.
  EXPECT_EQ(Pos(), std::make_pair(304, 380));
  delete win;
  win = nullptr;
  autoorder::ClearSlots();

  const std::string file = autoorder::HotKeySettingsFile();
  std::filesystem::remove(file);
  Make();
  win->SavePos();
  EXPECT_FALSE(std::filesystem::exists(file)) << "nothing is saved before the first show";
  delete win;
  win = nullptr;

  platform::ProfileWriteString(file, autoorder::kFastWinSection, "Left", "100");
  platform::ProfileWriteString(file, autoorder::kFastWinSection, "Top", "100");
  // Block 0 with byte 61 set goes in together with the stored Left and Top, before the window is
  // made. The first part of the case supplied neither and got the centred place.
  std::uint8_t block[92] = {};
  block[61] = 1;
  link.SetConfigBlock(0, block, sizeof block);
  Make();
  win->ShowWin();
  vorntest::RunUntilIdle();
  EXPECT_EQ(Pos(), std::make_pair(100, 100));
  win->SetPos(120, 130);
  win->SavePos();
  EXPECT_EQ(platform::ProfileGetInt(file, autoorder::kFastWinSection, "Left", 0), 120);
  EXPECT_EQ(platform::ProfileGetInt(file, autoorder::kFastWinSection, "Top", 0), 130);
}

// ---- Following the quote board and the position lists ----

TEST_F(AutoOrderFastWindow, QuoteBoardWhileHiddenAppliesTheLastAtTheNextShow) {
  // Shown() is taken apart here because the quotes have to arrive after the accounts are loaded
  // but before the window is visible.
  Account("10001", "sim");
  Make();
  win->Post(autoorder::kMsgUserInfo);
  vorntest::RunUntilIdle();
  Quote(kFastM);
  Quote(kFastCu);
  EXPECT_EQ(win->Contract(), "");
  win->ShowWin();
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Contract(), kFastCu);
  EXPECT_STREQ(win->Ui().name->GetText(), L"cu2309 copper");
  // The list holds one request, so the first quote, overtaken while the window was hidden, was
  // never asked for.
  EXPECT_EQ(References(), std::vector<std::string>{std::string("Req6530 AOFastOrder|10001|sim|") + kFastCu + "|T|27"});
}

TEST_F(AutoOrderFastWindow, QuoteBoardMessagesThatChangeNothing) {
  Shown();
  Quote(kFastCu);
  // Quote sends three items (contractid, field and src); this text leaves out src and must
  // therefore be passed over.
  fastShell.Broadcast("QuoteFrames", "SetContract", std::string("contractid=") + kFastM + ";field=126;");
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Contract(), kFastCu) << "two items are ignored";
  Quote("SHFE|F|CU|9999");
  EXPECT_EQ(win->Contract(), kFastCu) << "an unknown code";
  Quote("SHFE|Z|CU|MAIN", "LButtonDown");
  EXPECT_EQ(win->Contract(), kFastCu) << "a virtual code gives its real contract";
  Quote(kFastM, "VK_DOWN");
  EXPECT_EQ(win->Contract(), kFastM);

  win->OnButtonClick(win->Ui().link, 1, 0, 0);
  EXPECT_TRUE(win->Unlinked());
  Quote(kFastCu);
  EXPECT_EQ(win->Contract(), kFastM) << "unlinked";
  // Counted while unlinked, after the copper quote was ignored. An unchanged count after relinking
  // shows that the missed quote is not caught up.
  const std::size_t asked = References().size();
  win->OnButtonClick(win->Ui().link, 1, 0, 0);
  EXPECT_FALSE(win->Unlinked());
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Contract(), kFastM) << "relinking fetches nothing";
  EXPECT_EQ(References().size(), asked);
}

TEST_F(AutoOrderFastWindow, PositionOfAnUnlistedAccountChangesNothing) {
  Shown();
  Quote(kFastCu);
  const std::size_t asked = References().size();
  // Ends in an open userno= so that the two broadcasts differ in the account alone: 20002 was
  // never given to the link, 10001 was by Shown().
  const std::string pos = std::string("contractid=") + kFastM + ";hedge=T;qty=5;direct=S;posno=;posqyt=5;userno=";
  fastShell.Broadcast("TradeViews", "SynPos", pos + "20002;sign=sim;");
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Contract(), kFastCu);
  EXPECT_STREQ(win->Ui().name->GetText(), L"cu2309 copper");
  EXPECT_EQ(References().size(), asked);
  fastShell.Broadcast("TradeViews", "SynPos", pos + "10001;sign=sim;");
  vorntest::RunUntilIdle();
  EXPECT_EQ(win->Contract(), kFastM);
  EXPECT_STREQ(win->Ui().name->GetText(), L"m2309 meal");
  EXPECT_EQ(References().back(), std::string("Req6530 AOFastOrder|10001|sim|") + kFastM + "|T|26");
}

// ---- Mode and quantity cells ----

TEST_F(AutoOrderFastWindow, ModeAndQuantityCells) {
  Shown();
  // The counter is shared state outside the window, and the fixture puts it back to 0 for the next
  // case. Here it is 2 before any contract arrives.
  autoorder::FastModeCounter() = 2;
  Quote(kFastAu);
  EXPECT_TRUE(win->NoOffset());
  EXPECT_STREQ(win->Ui().mode->GetText(), Text(896).c_str()) << "no offset whatever the counter";
  // The 5 comes from the fixture's config value for the contract, which holds an int32 of 5 at
  // offset 101.
  EXPECT_STREQ(win->Ui().qty->GetText(), L"5*");

  Quote(kFastCu);
  EXPECT_FALSE(win->NoOffset());
  // The counter is still 2 and now takes effect, since this contract's cover mode is 'T' and not
  // 'N'.
  EXPECT_STREQ(win->Ui().mode->GetText(), Text(898).c_str());
  EXPECT_STREQ(win->Ui().qty->GetText(), L"5*");
  struct Case {
    std::uint16_t type;
    std::wstring qty;
  } cases[] = {{0, L"5*"}, {1, Text(1084) + L"*"}, {2, Text(964) + L"*"}, {3, L""}};
  // The quantity type is read from the stored block 1. Type 0 shows the contract's own 5, types 1
  // and 2 show texts, and a type outside these leaves the cell empty.
  for (const Case& c : cases) {
    std::uint8_t block[89] = {};
    std::memcpy(block + autoorder::kQuickOpenQtyTypeAt, &c.type, 2);
    autoorder::StoreConfigBlock(1, block);
    EXPECT_TRUE(win->UpdateModeText(1));
    EXPECT_STREQ(win->Ui().mode->GetText(), Text(897).c_str());
    EXPECT_EQ(win->Ui().qty->GetText(), c.qty) << c.type;
  }
}

// ---- Ratio ----

TEST_F(AutoOrderFastWindow, RatioWheelKeysAndTheirReplacement) {
  EXPECT_EQ(autoorder::NextRatio(1, 1, -120), 1) << "below the step gives the step";
  // 99.5 + 1 would be 100.5, so the result is held at the upper bound of 100. The case above is
  // the lower end: 1 - 1 = 0 is raised to the step.
  EXPECT_EQ(autoorder::NextRatio(99.5, 1, 120), 100);
  EXPECT_EQ(autoorder::NextRatio(2, 0.5, 120), 2.5);
  EXPECT_EQ(autoorder::NextRatio(2, 0.5, -120), 1.5);

  const std::string file = autoorder::HotKeySettingsFile();
  // Entries are key code=ratio, each closed by a semicolon. They are registered as soon as the
  // window is made, before it is shown.
  platform::ProfileWriteString(file, autoorder::kFastOrderSection, "RatioInfo", "97=2.5;98=150.0;");
  Make();
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrder::OnHotKey), (std::set<int>{97, 98}));
  win->ReplaceRatioKeys({{99, 3.0}}, 0.5);
  EXPECT_EQ(win->RatioKeys().size(), 2u) << "kept until the controls exist";
  delete win;
  win = nullptr;
  // Emptied so that the next window's registrations are seen by themselves.
  fastShell.hotKeys.clear();

  Shown();
  EXPECT_TRUE(autoorder::FastOrder::OnHotKey(0, 0, 0, 97));
  EXPECT_NEAR(win->GetRatio(), 2.5, 1e-9);
  EXPECT_FALSE(autoorder::FastOrder::OnHotKey(0, 0, 0, 96));
  for (int i = 0; i < 40; ++i) win->StepRatio(1);
  // 40 steps of 1 from 2.5.
  EXPECT_EQ(win->GetRatio(), 42.5);
  autoorder::FastOrder::OnHotKey(0, 0, 0, 98);
  EXPECT_EQ(win->GetRatio(), 150) << "a ratio key has no bounds";
  // A step up from 150 goes through the bounds again and comes back to 100, although the ratio key
  // itself could set 150.
  win->StepRatio(1);
  wchar_t text[21] = {};
  win->Ui().ratio->GetText(text, 20);
  EXPECT_STREQ(text, L"100.0");

  win->ReplaceRatioKeys({{99, 3.0}, {100, 4.0}}, 0.5);
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrder::OnHotKey), (std::set<int>{99, 100}));
  EXPECT_EQ(win->Ui().ratio->GetStep(), 0.5);
  // Two steps of 0.5 cannot lead from 100 to 0.5, so StepRatio(0) has to bring the ratio down to a
  // small value first. From there the steps down stop at the step, 0.5.
  win->StepRatio(0);
  win->StepRatio(-1);
  win->StepRatio(-1);
  EXPECT_EQ(win->GetRatio(), 0.5);

  fastShell.hotKeys.clear();
  // Action 0 registers with the second modifier set and goes to FastOrderHotKey; action 3 has no
  // modifiers and goes to OnHotKey. Action 4 comes with a false flag and leaves no registration.
  win->OnHotKeyChanged(0, 0, 70, true);
  win->OnHotKeyChanged(3, 0, 71, true);
  win->OnHotKeyChanged(4, 0, 72, false);
  EXPECT_EQ(fastShell.hotKeys, (std::set<HotKeyReg>{{0, 1, 0, 70, &autoorder::FastOrderHotKey},
                                                    {0, 0, 0, 71, &autoorder::FastOrder::OnHotKey}}));
  // A new code of 0 means the action has no key any more: the old code 71 is taken off and nothing
  // replaces it.
  win->OnHotKeyChanged(3, 71, 0, true);
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrder::OnHotKey), std::set<int>{});
}

TEST_F(AutoOrderFastWindow, KeysReachNoWindowOnceItIsGone) {
  const std::string file = autoorder::HotKeySettingsFile();
  platform::ProfileWriteString(file, autoorder::kFastOrderSection, "RatioInfo", "97=2.5;");
  platform::ProfileWriteString(file, autoorder::kFastOrderSection, autoorder::HotKeyActionAt(3).name, "66");
  Shown();
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrder::OnHotKey), (std::set<int>{66, 97}));
  win->UnregisterKeys();
  EXPECT_EQ(fastShell.Codes(&autoorder::FastOrder::OnHotKey), std::set<int>{}) << "taken off at the plug-in's end";
  delete win;
  win = nullptr;
  // OnHotKey is static and can still be called after the window is deleted; it must then answer
  // false, even for a code that was a ratio key.
  EXPECT_FALSE(autoorder::FastOrder::OnHotKey(0, 0, 0, 97));
}

// ---- Fold button ----

TEST_F(AutoOrderFastWindow, FoldButtonStoresTheStateAndResizes) {
  // Has to be set before Shown(), because the window creates its order view from this service
  // while it is being brought up.
  autoorder::GetServices().tradeViews = views.Api();
  Shown();
  ASSERT_NE(win->Ui().view, nullptr);
  EXPECT_EQ(views.Calls(), std::vector<std::string>{"CreateView 1"});
  EXPECT_EQ(views.Sizes(), std::vector<std::string>{"1 388x200"}) << "the view lays itself out at its place";
  EXPECT_FALSE(win->Ui().view->IsShow());
  EXPECT_TRUE(win->Folded());
  win->OnButtonClick(win->Ui().fold, 1, 0, 0);
  vorntest::RunUntilIdle();
  const std::string file = autoorder::HotKeySettingsFile();
  EXPECT_EQ(platform::ProfileGetInt(file, autoorder::kFastOrderSection, "PullDownMenu", -1), 1);
  EXPECT_EQ(win->Height(), autoorder::kFastUnfoldedHeight);
  EXPECT_TRUE(win->Ui().view->IsShow());
  Quote(kFastCu);
  std::vector<std::string> filters;
  for (const auto& m : views.Messages())
    if (m.msg == 1525) filters.push_back(m.key);
  // Stops the case here if no filter was sent, since back() on an empty vector is undefined.
  ASSERT_FALSE(filters.empty());
  EXPECT_EQ(filters.back(), "10001|cu2309") << "the account and the short code TradeViews filters by";
  win->OnButtonClick(win->Ui().fold, 1, 0, 0);
  EXPECT_EQ(platform::ProfileGetInt(file, autoorder::kFastOrderSection, "PullDownMenu", -1), 0);
  EXPECT_TRUE(win->Folded());
  EXPECT_FALSE(win->Ui().view->IsShow());
  // Deleted here and not in TearDown so that the view's destruction can still be checked.
  delete win;
  win = nullptr;
  EXPECT_EQ(views.Calls().back(), "DestroyView 1");
}

}  // namespace

namespace {

// The bar as drawn: the name, mode and quantity cells carry their texts
// inside their own rectangles (ink in each, none spilling between them).
TEST_F(AutoOrderFastWindow, BarDrawsItsCellsInTheirPlaces) {
  Shown();
  Quote(kFastCu);
  korvane::TContractData mine = FastRecord(2, 0, 7);
  link.PushCommonUI([&](korvane::ICommonUISpi* spi) { spi->OnCommonNtf6532(&mine); });
  vorntest::RunUntilIdle();
  win->Redraw();
  vorntest::RunUntilIdle();
  D3DCOLORVALUE back{};
  autoorder::GetBkColor(back);
  const auto ink = [&](int x0, int x1) {
    // The factor 18 is the height of the rows counted below, 18 to 36, and must change with them.
    // Ink is whatever in that area does not match the background colour.
    const int area = (x1 - x0) * 18;
    return area - Count(win, x0, 18, x1, 36, back, 24);
  };
  // Bar at (2, 15): name 105-195, mode 222-257, quantity 259-299.
  EXPECT_GT(ink(109, 195), 20) << "the name";
  EXPECT_GT(ink(226, 257), 20) << "the mode";
  EXPECT_GT(ink(265, 299), 10) << "the quantity";
  // Straddles the gap between the mode cell's end at 257 and the quantity cell's start at 259, so
  // text running over either edge would show up.
  EXPECT_EQ(ink(258, 260), 0) << "mode and quantity apart";
  // The title sits in its 15-unit strip above the bar: its text reaches the
  // strip's upper half, not only the rows the bar then covers.
  autoorder_controls_test::Box title;
  EXPECT_GT(Count(win, 20, 0, 300, 15, autoorder::ThemeColors::Color(1), 60, &title), 20) << "the title";
  EXPECT_LE(title.top, 6) << "the title's text starts in the strip's upper half";
  Shot(win, "bar");
}

// The ink box of one glyph of the icon font, drawn black on white at 32 px.
struct FastGlyphBox {
  int width = 0, height = 0;
};
FastGlyphBox FastIconInk(wchar_t glyph) {
  constexpr int kSide = 48;
  namespace gfx = platform::gfx;
  // At 96 dpi one drawing unit is one pixel, so the measured box is in the same units as the font
  // size. The 48 px side leaves room around a 32 px glyph.
  auto target = gfx::RenderTarget::CreateImageTarget(kSide, kSide, 96, 96);
  target->BeginDraw();
  target->Clear({1, 1, 1, 1});
  gfx::TextFormat format(L"iconfont", DWRITE_FONT_WEIGHT_NORMAL, gfx::FontStyle::Normal, gfx::FontStretch::Normal, 32,
                         L"en-us");
  target->DrawText(std::wstring(1, glyph), format, {0, 0, float(kSide), float(kSide)}, gfx::SolidBrush({0, 0, 0, 1}));
  target->EndDraw();
  // The limits start crossed over. If no pixel is dark, right stays at -1, below left at 48, and
  // the function returns a 0 x 0 box.
  int left = kSide, right = -1, top = kSide, bottom = -1;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Black on white has equal colour channels, so red is enough; pixels of 128 and above, the
      // light edge of the smoothing, do not count as ink.
      if (gfx::PixelR(target->ReadPixel(x, y)) >= 128) continue;
      left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
  // Both limits are inclusive, hence the + 1: ink from column 8 to column 39 is 32 wide.
  return right < left ? FastGlyphBox{} : FastGlyphBox{right - left + 1, bottom - top + 1};
}

// The bar's glyphs (title, linked and unlinked, folded and unfolded) are
// the installation's icon font's own: none draws as the substitute's box
// of a code point the font lacks (U+E000).
TEST_F(AutoOrderFastWindow, BarGlyphsAreInTheIconFont) {
  Shown();
  const FastGlyphBox missing = FastIconInk(L'\xE000');
  // An empty reference box would make the comparison below pass for nearly any glyph, so the case
  // must not go on without one.
  ASSERT_GT(missing.width, 0) << "the substitute draws a box";
  for (const wchar_t glyph : {L'\xE68F', L'\xE64E', L'\xE64F', L'\xE620', L'\xE68E'}) {
    const FastGlyphBox box = FastIconInk(glyph);
    // A difference above 2 px in either direction is enough. Against a 20 x 28 box, 21 x 27 counts
    // as the same and 24 x 28 as different. The comparison looks at size alone, so a real glyph as
    // large as the box would fail as well.
    EXPECT_TRUE(std::abs(box.width - missing.width) > 2 || std::abs(box.height - missing.height) > 2)
        << std::hex << int(glyph) << std::dec << ": " << box.width << "x" << box.height << " as the missing glyph's "
        << missing.width << "x" << missing.height;
  }
}

}  // namespace
