// The trade state bar over ClientLink's shared fake (behind a double that
// records the quote subscriptions), LangPack's real tables, the bar drawn on
// a shown form, its files in a folder of the case's own, and the clock and
// the alarm sound injected.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "AutoOrderTestStubs.h"
#include "RadarFixture.h"
#include "TradeStateBar.h"
#include "Utilities.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/vorn/VCMenu.h"
#include "korvane/vorn/VCMenuView.h"
#include "platform/Profile.h"

namespace {

using autoorder::StateEntry;
using autoorder::TAlarmInfo;
using autoorder::TradeStateBarCtrl;

// Test clock in seconds. It moves only when a test assigns it, so a second passes for the bar
// exactly when the test says so.
std::time_t g_now = 0;
std::time_t Now() { return g_now; }

// Builds a local time. struct tm counts years from 1900 and months from 0, so May 2024 goes in as
// 124 and 4. The -1 lets mktime decide itself whether daylight saving applies; a fixed 0 could
// shift the result by an hour in some time zones.
std::time_t At(int y, int mo, int d, int h, int mi, int s) {
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = mo - 1, t.tm_mday = d, t.tm_hour = h, t.tm_min = mi, t.tm_sec = s;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// ClientLink as the bar sees it: the fake's reference data and names, the
// quote subscriptions recorded.
class StateLink final : public korvane::stubs::IClientLinkStub {
 public:
  // The inner link is borrowed, not owned, and must outlive this double.
  explicit StateLink(korvane::IClientLink* inner) : inner_(inner) {}
  // One element per QrySnapshots call, holding that call's keys in order, so size() counts the
  // subscriptions and the index tells which one is meant.
  std::vector<std::vector<std::string>> subscribed;
  int unsubscribed = 0;
  korvane::ISwtQuoteSpi* quoteSpi = nullptr;
  int RegisterSpi(int category, void* spi) override { return inner_->RegisterSpi(category, spi); }
  int UnregisterSpi(int category, void* spi) override { return inner_->UnregisterSpi(category, spi); }
  int GetContracts(const char* commodity, const char* from, const korvane::TContractEntry** out, int max,
                   bool next) override {
    return inner_->GetContracts(commodity, from, out, max, next);
  }
  int GetContractDisplayName(const char* code, char* out101) override {
    return inner_->GetContractDisplayName(code, out101);
  }
  // The codes arrive as one flat block of 101-byte fields, so key i starts at byte 101 * i, and
  // strnlen keeps a field without a terminator from running into the next. The call is recorded
  // and not passed to the inner link, so no quote follows from it; tests hand quotes to OnQuote
  // themselves.
  int QrySnapshots(const char* codes, int n, korvane::ISwtQuoteSpi* spi, std::uint32_t* sequence) override {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.emplace_back(codes + 101 * i, strnlen(codes + 101 * i, 101));
    subscribed.push_back(keys);
    quoteSpi = spi;
    if (sequence != nullptr) *sequence = 1;
    return n;
  }
  // Returns the running total, so the first call gives 1 and the second 2.
  int UnsubscribeAllQuotes(korvane::ISwtQuoteSpi*) override { return ++unsubscribed; }

 private:
  korvane::IClientLink* inner_;
};

// A quote record: the code, then the flagged slots given.
std::string Quote(const std::string& code, std::initializer_list<std::pair<int, double>> slots) {
  // Layout: a 101-byte code, then 128 slots of 9 bytes, each a flag byte followed by an 8-byte
  // double, 1253 bytes in all. Slot 4 has its flag at 101 + 36 = 137 and its value from 138. Slots
  // not listed keep flag 0, which is how a test sends a quote that carries only some fields.
  std::string r(101 + 9 * 128, '\0');
  // At most 100 bytes are copied, so the code's field keeps its terminating zero.
  std::memcpy(r.data(), code.data(), std::min<std::size_t>(code.size(), 100));
  for (const auto& [k, v] : slots) {
    r[101 + 9 * k] = 1;
    // The value follows a single flag byte and may sit at an unaligned address, so it is copied by
    // bytes and not stored through a double pointer.
    std::memcpy(r.data() + 101 + 9 * k + 1, &v, sizeof v);
  }
  return r;
}

// The record starts zeroed and each copy stops one byte short of its field, so every text stays
// terminated even when it is too long.
korvane::TExchangeStateData StateRecord(const char* exchange, const char* exchangeTime, const char* localTime,
                                        char state) {
  korvane::TExchangeStateData r{};
  std::strncpy(r.ExchangeNo, exchange, sizeof r.ExchangeNo - 1);
  std::strncpy(r.StateTime, exchangeTime, sizeof r.StateTime - 1);
  std::strncpy(r.LocalTime, localTime, sizeof r.LocalTime - 1);
  r.State = state;
  return r;
}

// The bar's mouse, as the form's input reaches it.
class Bar final : public TradeStateBarCtrl {
 public:
  using TradeStateBarCtrl::TradeStateBarCtrl;
  using TradeStateBarCtrl::MsgMouseUp;
};

// Owns the recording link and the bar under test. A case usually writes its files with Lines, then
// calls MakeBar and Start, since the bar takes its mode and contracts from the files when it
// starts.
class AutoOrderStateBar : public autoorder_radar_test::RadarFixture {
 protected:
  // The base comes first, because the link used below is its own. The last argument of
  // AddCommodity is the number of decimals: the 2 given to the index commodities comes back as
  // Entry(0).Precision.
  void SetUp() override {
    RadarFixture::SetUp();
    link.AddCommodity("SSE|T|INDEX", "\xc9\xcf\xd6\xa4", 2);
    link.AddCommodity("SZSE|T|INDEX", "\xc9\xee\xd6\xa4", 2);
    link.AddCommodity("SHFE|F|CU", "\xcd\xad", 0);
    for (const char* c : {"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|CU|2311", "SHFE|F|CU|2312", "SHFE|F|CU|2401",
                          "SHFE|F|CU|2402"})
      link.AddContract(c);
    state = std::make_unique<StateLink>(link.Api());
    // The recording link has to be in place before a bar starts, or the bar's first subscription
    // would miss it. The services hold a bare pointer; the fixture keeps the object.
    autoorder::GetServices().clientLink = state.get();
    autoorder::SetClockSource(&Now);
    g_now = At(2024, 5, 6, 9, 30, 0);  // a Monday
  }
  // The bar leaves the form before it is deleted, so the form is not left holding a dead pointer.
  // Clearing the pointer lets this run again, which happens when a case calls TearDown by hand,
  // and lets cases that delete the bar themselves skip this step.
  void TearDown() override {
    if (bar != nullptr) {
      form->DelInline(bar);
      delete bar;
      bar = nullptr;
    }
    autoorder::SetClockSource(nullptr);
    RadarFixture::TearDown();
  }
  // Kept out of SetUp so that a case can start the bar while the link does not list the indices
  // yet.
  void KnowIndices() {
    link.AddContract("SSE|T|INDEX|000001");
    link.AddContract("SZSE|T|INDEX|399001");
  }
  // Creates the bar without starting it, so a case can still act before Start. An earlier bar must
  // be off the form and deleted first, because the pointer is simply overwritten. The sound player
  // only records paths, so a test run makes no noise.
  Bar* MakeBar() {
    bar = new Bar(folder.string());
    bar->SetPos(10, 650);
    form->AddInline(bar);
    bar->SetSoundPlayer([this](const std::wstring& path) { played.push_back(path); });
    return bar;
  }
  // Writes one contract per line and the mode: "1" starts the bar with quotes, "0" with clocks. An
  // empty list leaves an empty contract file, which is not the same as the missing file of a first
  // start.
  void Lines(const std::vector<std::string>& codes, const char* showType = "1") {
    std::string text;
    for (const std::string& c : codes) text += c + "\n";
    WriteFile("DavevudiDezid.StateContract.pri", text);
    platform::ProfileWriteString(ConfigFile("DavevudiDezid.Config.pri"), "StateConfig", "ShowType", showType);
  }
  // Keeps order, duplicates and blank lines as they are in the file. A missing file gives an empty
  // list.
  std::vector<std::string> FileLines() {
    std::vector<std::string> out;
    std::ifstream in(ConfigFile("DavevudiDezid.StateContract.pri"));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  void Draw() {
    form->Show();
    vorntest::RunUntilIdle();
    form->Redraw();
  }

  std::unique_ptr<StateLink> state;
  // Deleted by the fixture or by the case itself; null means there is no bar to remove.
  Bar* bar = nullptr;
  std::vector<std::wstring> played;
};

// ---- Files ----

TEST_F(AutoOrderStateBar, TheFirstStartWritesBothFilesAndShowsTheIndicesClientLinkLists) {
  // The indices are written to the contract file in both passes. Whether the link lists them
  // decides only whether they become items and get subscribed.
  for (bool known : {false, true}) {
    SCOPED_TRACE(known ? "indices listed" : "indices unknown");
    // gtest has already run SetUp once. Rebuilding here gives each pass a StateLink with an empty
    // record and removes the bar of the pass before, which MakeBar would otherwise lose track of.
    TearDown();
    SetUp();
    if (known) KnowIndices();
    MakeBar()->Start();
    EXPECT_TRUE(std::filesystem::exists(ConfigFile("DavevudiDezid.Config.pri")));
    EXPECT_EQ(platform::ProfileGetString(ConfigFile("DavevudiDezid.Config.pri"), "StateConfig", "ShowType", ""), "1");
    EXPECT_EQ(FileLines(), (std::vector<std::string>{"SSE|T|INDEX|000001", "SZSE|T|INDEX|399001"}));
    EXPECT_TRUE(bar->QuoteMode());
    EXPECT_EQ(std::string(bar->Entry(0).Contract), known ? "SSE|T|INDEX|000001" : "");
    EXPECT_EQ(std::string(bar->Entry(1).Contract), known ? "SZSE|T|INDEX|399001" : "");
    EXPECT_EQ(bar->Entry(0).Precision, known ? 2 : 0);
    if (known) {
      ASSERT_EQ(state->subscribed.size(), 1u);
      EXPECT_EQ(state->subscribed[0], (std::vector<std::string>{"SSE|T|INDEX|000001", "SZSE|T|INDEX|399001"}));
    } else {
      EXPECT_TRUE(state->subscribed.empty());
    }
    // A second start reads nothing again.
    bar->Start();
    // The bound covers both passes: 0 subscriptions with the indices unknown, 1 with them listed.
    // A second start that subscribed again would make it 2 in the listed pass.
    EXPECT_LE(state->subscribed.size(), 1u);
  }
}

TEST_F(AutoOrderStateBar, SixValidLinesShowFourItemsAndAllSixGoBack) {
  // Eight lines: one is empty, one names a contract the link does not list, and six are valid. The
  // unlisted 9999 stands before the third valid line, so the test also shows that it takes up none
  // of the four places.
  Lines({"SHFE|F|CU|2309", "", "SHFE|F|CU|2310", "SHFE|F|CU|9999", "SHFE|F|CU|2311", "SHFE|F|CU|2312",
         "SHFE|F|CU|2401", "SHFE|F|CU|2402"});
  MakeBar()->Start();
  const char* shown[] = {"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|CU|2311", "SHFE|F|CU|2312"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(bar->Entry(i).Contract), shown[i]) << i;
  ASSERT_EQ(state->subscribed.size(), 1u);
  // Only the contracts on display are subscribed, not all six valid ones.
  EXPECT_EQ(state->subscribed[0].size(), 4u);
  bar->SaveSettings();
  // Saving writes the whole list in its old order, including the two valid contracts beyond the
  // fourth item, so a limit on what is shown does not shorten the user's file.
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|CU|9999",
                                                   "SHFE|F|CU|2311", "SHFE|F|CU|2312", "SHFE|F|CU|2401",
                                                   "SHFE|F|CU|2402"}))
      << "the empty line goes, the contract ClientLink does not list yet stays";
}

// A contract ClientLink lists only after the bar started (its base data
// came later) is taken in at the next step and kept in the file meanwhile.
TEST_F(AutoOrderStateBar, AContractListedAfterTheStartIsTakenInLater) {
  // SetUp lists the copper contracts only, so the second line has no entry at first.
  Lines({"SHFE|F|CU|2309", "SHFE|F|AL|2309"});
  MakeBar()->Start();
  EXPECT_EQ(std::string(bar->Entry(1).Contract), "");
  // The price serves as a marker: if a tick with nothing new rebuilt the entries, the 68000 would
  // be lost.
  const std::string quote = Quote("SHFE|F|CU|2309", {{4, 68000}});
  bar->OnQuote(quote.data(), 1);
  bar->Tick();
  EXPECT_EQ(bar->Entry(0).LastPrice, 68000) << "nothing new listed: the entries stay";
  EXPECT_EQ(state->subscribed.size(), 1u);
  link.AddContract("SHFE|F|AL|2309");
  bar->Tick();
  EXPECT_EQ(std::string(bar->Entry(1).Contract), "SHFE|F|AL|2309");
  ASSERT_EQ(state->subscribed.size(), 2u);
  // The second subscription carries the full list, not just the newcomer.
  EXPECT_EQ(state->subscribed[1], (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|AL|2309"}));
  bar->Tick();
  EXPECT_EQ(state->subscribed.size(), 2u);
  bar->SaveSettings();
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|AL|2309"}));
}

TEST_F(AutoOrderStateBar, ABarThatNeverStartedLeavesTheFilesAlone) {
  // Mode "0" differs from the "1" of a first start, so a save that wrote defaults over the file
  // would show up below.
  Lines({"SHFE|F|CU|2309"}, "0");
  MakeBar();
  bar->SaveSettings();
  // Deleting the bar before the files are read covers its destructor as well as the explicit save.
  form->DelInline(bar);
  delete bar;
  bar = nullptr;
  EXPECT_EQ(FileLines(), (std::vector<std::string>{"SHFE|F|CU|2309"}));
  EXPECT_EQ(platform::ProfileGetString(ConfigFile("DavevudiDezid.Config.pri"), "StateConfig", "ShowType", ""), "0");
}

TEST_F(AutoOrderStateBar, ModeContractsAndAlarmsComeBackAfterARestart) {
  KnowIndices();
  MakeBar()->Start();
  bar->OnMenuCommand(0);  // to clock mode
  korvane::SelContractItem items[2] = {};
  for (int i = 0; i < 2; ++i) items[i].IsSpread = 1;
  std::strcpy(items[0].Code, "SHFE|F|CU|2311");
  std::strcpy(items[1].Code, "SHFE|F|CU|2309");
  bar->OnCodeSelected(items, 2);
  // A new choice first drops the old quotes. The subscription at index 0 is that of the two
  // indices at the start, so the choice is at index 1.
  EXPECT_EQ(state->unsubscribed, 1);
  ASSERT_EQ(state->subscribed.size(), 2u);
  EXPECT_EQ(state->subscribed[1], (std::vector<std::string>{"SHFE|F|CU|2311", "SHFE|F|CU|2309"}));
  TAlarmInfo alarm{};
  // Alarm times are written as the digits HHMMSS: 91500 is 09:15:00 and 145930 is 14:59:30. Slots
  // far apart are filled, so that the save has to keep each time in its own place.
  alarm.AlarmTime[0] = 91500;
  alarm.AlarmTime[11] = 145930;
  const std::u16string path = u"/\u884c\u60c5/\u63d0\u9192.wav";
  // No terminator is copied; the zeroed structure supplies it.
  std::copy(path.begin(), path.end(), alarm.SoundPath);
  bar->SetAlarmInfo(&alarm);
  bar->SaveSettings();
  form->DelInline(bar);
  delete bar;
  bar = nullptr;

  MakeBar()->Start();
  EXPECT_FALSE(bar->QuoteMode());
  EXPECT_EQ(bar->StateContracts(), (std::vector<std::string>{"SHFE|F|CU|2311", "SHFE|F|CU|2309"}));
  TAlarmInfo back{};
  bar->GetAlarmInfo(&back);
  // Compares the whole structure, so the unused alarm slots must come back as zero too.
  EXPECT_EQ(std::memcmp(&back, &alarm, sizeof alarm), 0);
  char codes[4][101] = {};
  // The first argument is a position in the contract list, counted from 0: 1 gives the second
  // contract, and 3, past a list of two, gives none.
  EXPECT_EQ(bar->GetSelectedCodes(1, codes, 4), 1);
  EXPECT_STREQ(codes[0], "SHFE|F|CU|2309");
  EXPECT_EQ(bar->GetSelectedCodes(3, codes, 4), 0);
}

// ---- Clocks ----

TEST_F(AutoOrderStateBar, EachClockRunsFromItsOwnExchangesRecord) {
  Lines({}, "0");
  MakeBar()->Start();
  Draw();
  bar->Tick();
  EXPECT_EQ(bar->ClockLine(), L"") << "no record yet: the background alone";
  EXPECT_TRUE(vorntest::TextRunsOfFullDraw(form).empty());

  // GFEX's exchange clock 65 s ahead of the server's local time.
  const auto gfex = StateRecord("GFEX", "2024-05-06 09:31:05", "2024-05-06 09:30:00", '3');
  link.PushFromThread([&] { bar->OnExchangeState(&gfex, 1, 0); });
  bar->Tick();
  const std::wstring trading = autoorder::GetLangText(254);
  // The template takes a time and a state text for each of six clocks. A clock without a record
  // shows dashes and no state, so one record fills just the last pair.
  EXPECT_EQ(bar->ClockLine(), autoorder::FormatChecked(autoorder::GetLangText(258),
                                                       {L"--:--:--", L"", L"--:--:--", L"", L"--:--:--", L"",
                                                        L"--:--:--", L"", L"--:--:--", L"", L"09:31:05",
                                                        trading.c_str()}));
  // This exchange runs 10 s behind the local time, the opposite direction from GFEX.
  const auto shfe = StateRecord("SHFE", "2024-05-06 09:29:50", "2024-05-06 09:30:00", '1');
  link.PushFromThread([&] { bar->OnExchangeState(&shfe, 1, 0); });
  // Another exchange's record and a count of 0 move no clock.
  const auto other = StateRecord("HKEX", "2024-05-06 11:00:00", "2024-05-06 09:30:00", '3');
  link.PushFromThread([&] {
    bar->OnExchangeState(&other, 1, 0);
    bar->OnExchangeState(&gfex, 0, 0);
  });
  // Each clock is the current time plus its own offset. At 09:30:10, GFEX's 65 s give 09:31:15 and
  // SHFE's minus 10 s give 09:30:00.
  g_now += 10;
  bar->Tick();
  const std::wstring line = bar->ClockLine();
  EXPECT_NE(line.find(L"09:31:15 " + trading), std::wstring::npos) << autoorder::WStringToUtf8(line);
  EXPECT_NE(line.find(L"09:30:00 " + autoorder::TradeStateText('1')), std::wstring::npos)
      << autoorder::WStringToUtf8(line);
  // The HKEX record would have put an 11 o'clock time in the line.
  EXPECT_EQ(line.find(L"11:"), std::wstring::npos);
  // Drawn whole in the bar.
  Draw();
  const auto cut = vorntest::CutTextsOfFullDraw(form);
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
}

TEST_F(AutoOrderStateBar, TradingStateTexts) {
  // Several codes share one text, for instance '1' and '2' or '5' and '9'. A code outside the
  // table, such as 'X', gives an empty text.
  const struct {
    char code;
    unsigned text;
  } rows[] = {{'N', 249}, {'I', 250}, {'R', 251}, {'0', 252}, {'1', 253}, {'2', 253}, {'3', 254},
              {'4', 255}, {'6', 255}, {'5', 256}, {'9', 256}, {'7', 257}, {'8', 257}};
  for (const auto& r : rows) {
    EXPECT_EQ(autoorder::TradeStateText(r.code), autoorder::GetLangText(r.text)) << r.code;
    EXPECT_FALSE(autoorder::TradeStateText(r.code).empty()) << r.code;
  }
  EXPECT_EQ(autoorder::TradeStateText('X'), L"");
  EXPECT_EQ(autoorder::ParseDateTimeText("2024-05-06"), g_now) << "one part: now";
  // A third part makes the text unreadable as a date and time, so the result is the current time.
  // The clock stands at 09:30:00, so 09:31:05 being read after all would be noticed.
  EXPECT_EQ(autoorder::ParseDateTimeText("2024-05-06 09:31:05 x"), g_now);
  EXPECT_EQ(autoorder::ParseDateTimeText("2024-05-06 09:31:05"), At(2024, 5, 6, 9, 31, 5));
}

// ---- Quotes and the mouse ----

TEST_F(AutoOrderStateBar, QuotesReachOnlyTheFirstItemOfTheirContract) {
  Lines({"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|CU|2309"});
  MakeBar()->Start();
  // Slot 4 is the last price, 112 the change and 113 the change ratio.
  const std::string full = Quote("SHFE|F|CU|2309", {{4, 68010}, {112, 120}, {113, 0.18}});
  // With only slot 4 flagged, the change of 120 and the ratio of 0.18 from the record before must
  // stay as they are.
  const std::string lastOnly = Quote("SHFE|F|CU|2309", {{4, 67990}});
  // The link lists this contract but no item shows it, so its values must appear nowhere.
  const std::string other = Quote("SHFE|F|CU|2402", {{4, 1}, {112, 1}, {113, 1}});
  link.PushFromThread([&] {
    bar->OnQuote(full.data(), 1);
    bar->OnQuote(lastOnly.data(), 1);
    bar->OnQuote(other.data(), 1);
  });
  const StateEntry first = bar->Entry(0);
  EXPECT_EQ(first.LastPrice, 67990);
  EXPECT_EQ(first.Change, 120);
  EXPECT_DOUBLE_EQ(first.ChangeRatio, 0.18);
  EXPECT_EQ(bar->Entry(1).LastPrice, 0);
  EXPECT_EQ(bar->Entry(2).LastPrice, 0) << "the contract's second item gets no quotes";
  EXPECT_EQ(std::string(bar->Entry(2).Contract), "SHFE|F|CU|2309");
}

TEST_F(AutoOrderStateBar, AClickInsideAnItemOpensItsChartAndItsEdgeNothing) {
  Lines({"SHFE|F|CU|2309", "SHFE|F|CU|2310"});
  MakeBar()->Start();
  Draw();
  const D2D_RECT_F first = bar->ItemRect(0), second = bar->ItemRect(1);
  ASSERT_GT(first.right, first.left);
  // The second item starts at the first one's width cut to a whole pixel.
  EXPECT_EQ(second.left, float(int(first.right - first.left)));
  // Both clicks land exactly on an item's left edge, which does not count as inside.
  bar->MsgMouseUp(1, int(second.left), 10);
  bar->MsgMouseUp(1, int(first.left), 10);
  EXPECT_TRUE(radarShell.sent.empty());
  // Five pixels further in is inside the second item, and the message carries that item's
  // contract.
  bar->MsgMouseUp(1, int(second.left) + 5, 10);
  ASSERT_EQ(radarShell.sent.size(), 1u);
  EXPECT_EQ(radarShell.sent[0].sender, "CRadarResult");
  EXPECT_EQ(radarShell.sent[0].command, "TLINE");
  EXPECT_EQ(radarShell.sent[0].text, "SHFE|F|CU|2310");
  // A click past the items opens nothing.
  bar->MsgMouseUp(1, 740, 10);
  EXPECT_EQ(radarShell.sent.size(), 1u);
  const auto cut = vorntest::CutTextsOfFullDraw(form);
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
}

TEST_F(AutoOrderStateBar, TheRightClickMenuByModeAndWhereItOpens) {
  Lines({"SHFE|F|CU|2309"});
  MakeBar()->Start();
  Draw();
  int fx = 0, fy = 0;
  form->GetPos(fx, fy);
  const float itemHeight = VCMenuTheme::GetMenuTheme(VC_MENUTEMP_0)->GetItemHeight();
  // The order matters: the bar starts with quotes, and the first pass ends by toggling the mode,
  // which is the state the second pass expects.
  for (bool quotes : {true, false}) {
    SCOPED_TRACE(quotes ? "quote mode" : "clock mode");
    bar->MsgMouseUp(2, 300, 12);
    vorntest::RunUntilIdle();
    VCMenu* menu = bar->Menu();
    ASSERT_NE(menu, nullptr);
    // Quote mode adds a second entry to the mode switch; clock mode has the switch alone.
    const unsigned count = quotes ? 2 : 1;
    ASSERT_EQ(menu->GetCount(), count);
    wchar_t text[64];
    menu->GetMenuName(0, text, 64);
    EXPECT_EQ(std::wstring(text), autoorder::GetLangText(quotes ? 443 : 442));
    if (quotes) {
      menu->GetMenuName(1, text, 64);
      EXPECT_EQ(std::wstring(text), autoorder::GetLangText(606));
    }
    ASSERT_NE(menu->GetView(), nullptr);
    int mx = 0, my = 0;
    menu->GetView()->GetOwnerForm()->GetPos(mx, my);
    // The menu moves left by one item height per entry. The 10 here and the 650 below are the
    // bar's position from MakeBar, and fx and fy take the result to the screen. With an item
    // height of 24 and two entries, x would be 300 - 48 + 10 = 262 plus fx.
    EXPECT_EQ(mx, int(300 - itemHeight * float(count) + 10) + fx);
    EXPECT_EQ(my, 12 + 650 + fy);
    menu->DoMsgCommand(0);  // toggles the mode
    vorntest::RunUntilIdle();
    EXPECT_EQ(bar->QuoteMode(), !quotes);
  }
}

// ---- Alarms ----

TEST_F(AutoOrderStateBar, AnAlarmSoundsOnceTheClockHasPassedIt) {
  std::filesystem::create_directories(folder / "server/config/SharedServices");
  // The alarm below names no sound, so this file is the one to be played. The stream is a
  // temporary and closes at the end of the statement, so the file is complete before the bar looks
  // for it.
  std::ofstream(folder / "server/config/SharedServices/Alarm.wav") << "RIFF";
  Lines({});
  MakeBar()->Start();
  TAlarmInfo alarm{};
  alarm.AlarmTime[3] = 91500;
  bar->SetAlarmInfo(&alarm);
  const std::wstring fallback = autoorder::Utf8ToWString((folder / "server/config/SharedServices/Alarm.wav").string());
  // An alarm sounds at the check where the clock has gone strictly past it since the check before.
  // At 09:15:00 it is merely reached, at 09:15:01 it is passed, and by 09:15:02 the previous check
  // already lies beyond it.
  const struct {
    std::time_t at;
    std::size_t sounds;
  } checks[] = {{At(2024, 5, 6, 9, 14, 59), 0},   // the first check never sounds
                {At(2024, 5, 6, 9, 15, 0), 0},    // not below now yet
                {At(2024, 5, 6, 9, 15, 1), 1},
                {At(2024, 5, 6, 9, 15, 2), 1}};
  for (const auto& c : checks) {
    g_now = c.at;
    bar->Tick();
    EXPECT_EQ(played.size(), c.sounds) << c.at;
  }
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0], fallback);
  // After SetAlarmInfo the first check is silent again, on a check past it.
  bar->SetAlarmInfo(&alarm);
  // The check at 09:14 is the silent one. The next comes two minutes later and still sounds, so
  // checks need not fall near the alarm's second.
  g_now = At(2024, 5, 7, 9, 14, 0);
  bar->Tick();
  g_now = At(2024, 5, 7, 9, 16, 0);
  bar->Tick();
  EXPECT_EQ(played.size(), 2u) << "the next day's pass sounds";
  // Saturday and Sunday never.
  for (int day : {11, 12}) {
    // Setting the alarm anew and checking on both sides of 09:15 repeats the steps that would
    // sound on a weekday, so only the day can keep it quiet.
    bar->SetAlarmInfo(&alarm);
    for (int second : {59, 1}) {
      g_now = second == 59 ? At(2024, 5, day, 9, 14, 59) : At(2024, 5, day, 9, 15, 1);
      bar->Tick();
    }
  }
  EXPECT_EQ(played.size(), 2u);
}

TEST_F(AutoOrderStateBar, TheAlarmSoundFallsBackToTheShippedOneAndWithoutItNothingPlays) {
  const std::filesystem::path shipped = folder / "server/config/SharedServices/Alarm.wav";
  const std::filesystem::path own = folder / "\xe6\x8f\x90\xe9\x86\x92.wav";  // non-ASCII: its own bytes
  const std::filesystem::path mp3 = folder / "ring.mp3";
  std::filesystem::create_directories(shipped.parent_path());
  std::ofstream(own) << "RIFF";
  std::ofstream(mp3) << "ID3";
  const std::wstring shippedW = autoorder::Utf8ToWString(shipped.string());
  const struct {
    const char* why;
    std::string configured;
    bool shippedThere;
    // The mp3 row names a file that does exist, so its fallback comes from the name and not from a
    // missing file. In the last row both files are absent.
    std::wstring expected;
  } rows[] = {{"its own file", own.string(), true, autoorder::Utf8ToWString(own.string())},
              {"a missing file", (folder / "gone.wav").string(), true, shippedW},
              {"no .wav in the path", mp3.string(), true, shippedW},
              {"empty", "", true, shippedW},
              {"neither there", (folder / "gone.wav").string(), false, L""}};
  Lines({});
  MakeBar()->Start();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.why);
    // The shipped file is written or removed for each row, so no row depends on the one before.
    // Removing a file that is not there is no error.
    if (r.shippedThere)
      std::ofstream(shipped) << "RIFF";
    else
      std::filesystem::remove(shipped);
    played.clear();
    TAlarmInfo alarm{};
    alarm.AlarmTime[0] = 100000;
    const std::wstring wide = autoorder::Utf8ToWString(r.configured);
    // Copied unit by unit because wchar_t may be wider than char16_t. The zeroed structure ends
    // the text.
    for (std::size_t i = 0; i < wide.size(); ++i) alarm.SoundPath[i] = char16_t(wide[i]);
    bar->SetAlarmInfo(&alarm);
    // The clock goes back from 10:00:01 in the row before. SetAlarmInfo has made the next check a
    // silent first one, so that jump plays nothing.
    g_now = At(2024, 5, 6, 9, 59, 59);
    bar->Tick();
    g_now = At(2024, 5, 6, 10, 0, 1);
    bar->Tick();
    if (r.expected.empty()) {
      EXPECT_TRUE(played.empty());
    } else {
      ASSERT_EQ(played.size(), 1u);
      EXPECT_EQ(played[0], r.expected);
    }
  }
}

// The longest line of each language fits the bar: six clocks in their
// longest state texts, and four quote items.
TEST_F(AutoOrderStateBar, TheLongestClockLineOfEachLanguageFitsTheBar) {
  for (int language : {2052, 1028, 1033}) {
    SCOPED_TRACE(language);
    table.SetLanguage(language);
    table.Load(std::string(KORVANE_DIST) + "/config/LangPack");
    // The bar's width differs by language, so each pass builds a new bar after the table is
    // loaded.
    if (bar != nullptr) {
      form->DelInline(bar);
      delete bar;
      bar = nullptr;
    }
    // Removes whatever an earlier pass left in the settings; Lines would replace the mode key
    // alone.
    std::filesystem::remove(ConfigFile("DavevudiDezid.Config.pri"));
    Lines({}, "0");
    MakeBar()->Start();
    float w = 0, h = 0;
    bar->GetSize(w, h);
    // Language 1033 gets a wider bar, 880 against 750.
    EXPECT_EQ(w, language == 1033 ? 880 : 750);
    char longest = 'N';
    // Measured in characters of the loaded language, so the code chosen can differ between passes.
    // On a tie the earlier one stays.
    for (char c : std::string("NIR0123456789"))
      if (autoorder::TradeStateText(c).size() > autoorder::TradeStateText(longest).size()) longest = c;
    for (const char* exchange : TradeStateBarCtrl::kExchanges) {
      const auto r = StateRecord(exchange, "2024-05-06 23:59:58", "2024-05-06 09:30:00", longest);
      bar->OnExchangeState(&r, 1, 0);
    }
    bar->Tick();
    Draw();
    Shot(form, "clocks-" + std::to_string(language));
    const auto runs = vorntest::TextRunsOfFullDraw(form);
    // The whole clock line is drawn as one text, so the right edge of its ink is the edge of all
    // six clocks.
    ASSERT_EQ(runs.size(), 1u);
    float bx = 0, by = 0;
    bar->GetFormPos(bx, by);
    EXPECT_LE(runs[0].ink.right, bx + w) << autoorder::WStringToUtf8(bar->ClockLine());
    const auto cut = vorntest::CutTextsOfFullDraw(form);
    EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  }
  // The loop ends on 1033, so the table is put back to 2052.
  table.SetLanguage(2052);
  table.Load(std::string(KORVANE_DIST) + "/config/LangPack");
}

TEST_F(AutoOrderStateBar, FourQuoteItemsDrawnInTheirColours) {
  // The literal is split before the digits because a hex escape takes in every hex digit that
  // follows it.
  link.SetContractTexts("SHFE|F|CU|2309", "\xbb\xa6\xcd\xad" "2309", "cu2309");
  Lines({"SHFE|F|CU|2309", "SHFE|F|CU|2310", "SHFE|F|CU|2311", "SHFE|F|CU|2312"});
  MakeBar()->Start();
  const std::string up = Quote("SHFE|F|CU|2309", {{4, 68010}, {112, 120}, {113, 0.18}});
  const std::string down = Quote("SHFE|F|CU|2310", {{4, 67500}, {112, -80}, {113, -0.12}});
  bar->OnQuote(up.data(), 1);
  bar->OnQuote(down.data(), 1);
  Draw();
  Shot(form, "quotes");
  const auto cut = vorntest::CutTextsOfFullDraw(form);
  EXPECT_TRUE(cut.empty()) << vorntest::DescribeCutTexts(cut);
  const D2D_RECT_F last = bar->ItemRect(3);
  EXPECT_LE(last.right, 750.f);
  float bx = 0, by = 0;
  bar->GetFormPos(bx, by);
  // Item rectangles are relative to the bar, so the bar's place on the form is added before pixels
  // are counted.
  const D2D_RECT_F a = bar->ItemRect(0), b = bar->ItemRect(1), c = bar->ItemRect(2);
  // A rise is drawn in entry 59, a fall in 60. The third item has received no quote, so its change
  // is 0 and it uses entry 40.
  EXPECT_GT(Count(form, int(bx + a.left), int(by), int(bx + a.right), int(by + 20), autoorder::ThemeColors::Color(59)), 0);
  EXPECT_GT(Count(form, int(bx + b.left), int(by), int(bx + b.right), int(by + 20), autoorder::ThemeColors::Color(60)), 0);
  EXPECT_GT(Count(form, int(bx + c.left), int(by), int(bx + c.right), int(by + 20), autoorder::ThemeColors::Color(40)), 0);
}

// Exchange states and quotes from a reader thread while the UI thread ticks,
// draws and takes a new contract list.
TEST_F(AutoOrderStateBar, ReaderThreadsWhileTheUiThreadTicksAndDraws) {
  Lines({"SHFE|F|CU|2309", "SHFE|F|CU|2310"}, "0");
  MakeBar()->Start();
  Draw();
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (int i = 0; i < 300; ++i) {
      const auto r = StateRecord(i % 2 ? "SHFE" : "GFEX", "2024-05-06 09:31:05", "2024-05-06 09:30:00", '3');
      bar->OnExchangeState(&r, 1, 0);
      // The change runs from -3 to 3, so the item keeps switching between falling, unchanged and
      // rising while it is drawn.
      const std::string q = Quote("SHFE|F|CU|2310", {{4, 67000.0 + i}, {112, double(i % 7) - 3}, {113, 0.1}});
      bar->OnQuote(q.data(), 1);
    }
    done = true;
  });
  korvane::SelContractItem items[1] = {};
  items[0].IsSpread = 1;
  std::strcpy(items[0].Code, "SHFE|F|CU|2310");
  // Until the reader is done and the choice of round 20 has been made (a
  // reader that ends first must not leave the choice out).
  for (int round = 0; !done || round <= 20; ++round) {
    bar->Tick();
    form->Redraw();
    // Toggles at rounds 5, 15 and so on. The loop runs at least 21 rounds, so both the clocks and
    // the quotes are drawn.
    if (round % 10 == 5) bar->OnMenuCommand(0);
    if (round == 20) bar->OnCodeSelected(items, 1);
  }
  // After the join no older quote can arrive late and overwrite the price checked below.
  reader.join();
  // The choice stands, and a quote after it reaches its item.
  EXPECT_EQ(std::string(bar->Entry(0).Contract), "SHFE|F|CU|2310");
  const std::string last = Quote("SHFE|F|CU|2310", {{4, 68123.0}});
  bar->OnQuote(last.data(), 1);
  bar->Tick();
  EXPECT_EQ(bar->Entry(0).LastPrice, 68123.0);
}

// Menu command 1: FuncPanels' contract selection over the bar's list; the
// confirmed choice becomes the items and is subscribed.
TEST_F(AutoOrderStateBar, TheMenusContractChoiceReplacesTheItems) {
  ShipExchanges({"SHFE"});
  Lines({"SHFE|F|CU|2309"});
  MakeBar()->Start();
  auto* selector = funcs.OfferSelContract();
  // Set before the menu command, which runs it while the selection is open. Each field is filled
  // before the event that follows it, so the handler finds the new state.
  selector->whileModal = [&](fakes::FakeSelContract& s) {
    s.selectedKey = "SHFE|F|CU";
    s.selectedLevel = 2;
    s.parentKey = "SHFE";
    s.Fire(0);
    // Positions count from 0, so 1 is the second copper contract, 2310. It is added to the 2309
    // the bar already had.
    s.checkedList = {1};
    s.Fire(2);
    s.Fire(1);
  };
  bar->OnMenuCommand(1);
  // Checked with no tick in between: the choice is in force once the command returns.
  EXPECT_EQ(bar->StateContracts(), (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|CU|2310"}));
  EXPECT_EQ(std::string(bar->Entry(1).Contract), "SHFE|F|CU|2310");
  EXPECT_EQ(state->unsubscribed, 1);
  ASSERT_EQ(state->subscribed.size(), 2u);
  EXPECT_EQ(state->subscribed[1], (std::vector<std::string>{"SHFE|F|CU|2309", "SHFE|F|CU|2310"}));
}

}  // namespace
