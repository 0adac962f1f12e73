// The helpers the stop and spread windows share: bounded formatting of
// language texts, the stop defaults of the trading settings, the
// trading-session check of a time trigger and the checks of price triggers.
#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <map>
#include <string>
#include <vector>

#include "Globals.h"
#include "SessionCheck.h"
#include "StopBlock.h"
#include "StopDefaults.h"
#include "TriggerChecks.h"
#include "WideFormat.h"

namespace {

using autoorder::TTrigger;

// The wmemset fills text and shortText with '#', so neither buffer holds a terminator beforehand;
// comparing them as whole strings passes only if the formatter wrote one right after the cut. The
// return value is the count of characters kept, without the terminator: 150 x's give 100 in the
// text buffer and 50 in the short one.
TEST(AutoOrderWideFormat, CutsToTheBufferAndTerminates) {
  const std::wstring longText(150, L'x');
  wchar_t text[autoorder::kTextSize];
  wchar_t shortText[autoorder::kShortTextSize];
  wchar_t path[autoorder::kPathTextSize];
  std::wmemset(text, L'#', autoorder::kTextSize);
  std::wmemset(shortText, L'#', autoorder::kShortTextSize);
  EXPECT_EQ(autoorder::FormatText(text, L"%s", {longText.c_str()}), 100);
  EXPECT_EQ(std::wstring(text), std::wstring(100, L'x'));
  EXPECT_EQ(autoorder::FormatShortText(shortText, L"%s", {longText.c_str()}), 50);
  EXPECT_EQ(std::wstring(shortText), std::wstring(50, L'x'));
  const std::wstring huge(3000, L'y');
  // 3000 characters are cut to 1023, which puts the terminator at index 1023.
  EXPECT_EQ(autoorder::FormatPathW(path, L"%s", {huge.c_str()}), 1023);
  EXPECT_EQ(path[1023], L'\0');
  // A null format gives -1 and still empties the buffer. The buffer holds 100 x's from the first
  // call, so the check on text[0] shows that old text does not survive a failed format.
  EXPECT_EQ(autoorder::FormatText(text, nullptr, {1}), -1);
  EXPECT_EQ(text[0], L'\0');
}

// Arguments carry their own type and are matched to the conversions in order. A conversion whose
// argument is missing or of another type is copied out as it stands and never reads the wrong kind
// of value.
TEST(AutoOrderWideFormat, FillsOnlyTheConversionsTheCallerNames) {
  wchar_t text[autoorder::kTextSize];
  EXPECT_GT(autoorder::FormatText(text, L"%d %s", {7, L"lots"}), 0);
  EXPECT_STREQ(text, L"7 lots");
  // A language file that swapped the conversions shows them as text.
  autoorder::FormatText(text, L"%s %d", {7, L"lots"});
  EXPECT_STREQ(text, L"%s %d");
  // %% prints a percent sign without using up an argument, so 5 goes to the first %d and the
  // second, with none left, stays as text.
  autoorder::FormatText(text, L"%d%% %d", {5});
  EXPECT_STREQ(text, L"5% %d");
  // A text that names fewer conversions still fills the ones it has.
  autoorder::FormatText(text, L"%5.1f|%-4d|", {2.25, 7, L"unused"});
  // 2.25 is exact in binary, so %.1f meets a true tie and rounds to the even digit, 2.2; width 5
  // then adds two blanks in front. The third argument has no conversion and is ignored.
  EXPECT_STREQ(text, L"  2.2|7   |");
}

// The block lives in global state, so the test resets it first to see the defaults and resets it
// last to leave no pairs behind for other tests. The four stored numbers all differ, so a mix-up
// of offsets between loss and profit, or between type and ticks, would show.
TEST(AutoOrderStopDefaults, PairsFromBlockFourAndTheirPriceModes) {
  autoorder::ResetGlobals();
  EXPECT_EQ(autoorder::StopLossDefault().priceMode, 'L');  // before any block
  EXPECT_EQ(autoorder::StopLossDefault().ticks, 0);
  autoorder_stop_test::StoreStopPairs(1, 3, 2, -4);
  EXPECT_EQ(autoorder::StopLossDefault().priceMode, 'M');
  EXPECT_EQ(autoorder::StopLossDefault().ticks, 3);
  EXPECT_EQ(autoorder::TakeProfitDefault().priceMode, 'Q');
  EXPECT_EQ(autoorder::TakeProfitDefault().ticks, -4);
  // Types outside 0 to 3, such as 4 and -1, fall back to 'L', the same mode as type 0.
  const std::map<int, char> modes = {{0, 'L'}, {1, 'M'}, {2, 'Q'}, {3, 'm'}, {4, 'L'}, {-1, 'L'}};
  for (const auto& [type, mode] : modes) EXPECT_EQ(autoorder::StopPriceModeOf(type), mode) << type;
  autoorder::ResetGlobals();
}

// ---- The session check ----

std::uint32_t At(int hh, int mm) { return autoorder::TimePoint(hh * 10000 + mm * 100); }

// One question to the session check. The points are session bounds in pairs, opening then closing:
// in the day template 9:00 to 10:15 is the first session and 10:15 to 10:30 a break.
struct SessionCase {
  const char* name;
  std::vector<std::uint32_t> points;
  int now, trigger;  // HHMMSS
  bool gtc;
  // 0 lets the order go on, 1 means question 1932 (time already passed) was declined, and -1 means
  // question 1931 (time outside the sessions) was declined.
  int expected;
  std::vector<unsigned> asked;
  int answer;  // to every question: 0 confirm, 1 decline
};

TEST(AutoOrderSessionCheck, TriggerTimesAgainstDayAndNightTemplates) {
  const std::vector<std::uint32_t> day = {At(9, 0), At(10, 15), At(10, 30), At(11, 30), At(13, 30), At(15, 0)};
  const std::vector<std::uint32_t> night = {At(21, 0), At(2, 30), At(9, 0), At(10, 15), At(10, 30), At(11, 30),
                                            At(13, 30), At(15, 0)};
  // Rows that expect no question still answer 1, so an unwanted question would also spoil the
  // result. In the night template 21:00 opens the trading day: at 10:00 a trigger at 22:00 counts
  // as passed and asks 1932, while at 16:00, after the close, the same trigger lies ahead. At
  // 23:00 a trigger at 01:00 is ahead too, though its number is smaller. GTC drops question 1932
  // but not 1931.
  const SessionCase cases[] = {
      {"ahead in the current session", day, 100000, 101000, false, 0, {}, 1},
      {"passed in the current session, declined", day, 100000, 95000, false, 1, {1932}, 1},
      {"passed in the current session, confirmed", day, 100000, 95000, false, 0, {1932}, 0},
      {"in a later session", day, 100000, 140000, false, 0, {}, 1},
      {"between sessions, declined", day, 100000, 120000, false, -1, {1931}, 1},
      {"between sessions, confirmed", day, 100000, 120000, false, 0, {1931}, 0},
      {"after the close: tomorrow's morning", day, 160000, 93000, false, 0, {}, 1},
      {"passed earlier in the day", day, 140000, 93000, false, 1, {1932}, 1},
      {"GTC inside a session", day, 100000, 95000, true, 0, {}, 1},
      {"GTC outside every session still asks", day, 100000, 120000, true, -1, {1931}, 1},
      {"night session tonight while the day runs", night, 100000, 220000, false, 1, {1932}, 1},
      {"night session after the day closed", night, 160000, 220000, false, 0, {}, 1},
      {"after midnight from the evening", night, 230000, 10000, false, 0, {}, 1},
      {"passed after midnight", night, 20000, 10000, false, 1, {1932}, 1},
      {"no template", {}, 100000, 101000, false, -1, {1931}, 1},
  };
  for (const SessionCase& c : cases) {
    std::vector<unsigned> asked;
    autoorder::TTimeCheck check;
    check.commodity = "SHFE|F|CU";
    check.commodityType = 'F';
    check.goodTillCancelled = c.gtc;
    check.now = c.now;
    check.trigger = c.trigger;
    auto points = [&](const std::string&) { return c.points; };
    auto ask = [&](unsigned text) { return asked.push_back(text), c.answer; };
    EXPECT_EQ(autoorder::CheckTriggerTime(check, points, ask), c.expected) << c.name;
    EXPECT_EQ(asked, c.asked) << c.name;
  }
}

// The points lambda knows only the two futures commodities, so a spread's own text finds nothing
// and the check has to derive a futures text from it: S becomes F for "ZCE|S|SR", and "DCE|M|A&M"
// takes its first leg, A.
TEST(AutoOrderSessionCheck, SpreadsFallBackToTheirFuturesCommodity) {
  const std::vector<std::uint32_t> day = {At(9, 0), At(11, 30), At(13, 30), At(15, 0)};
  std::vector<std::string> looked;
  auto points = [&](const std::string& commodity) {
    looked.push_back(commodity);
    return commodity == "ZCE|F|SR" || commodity == "DCE|F|A" ? day : std::vector<std::uint32_t>();
  };
  std::vector<unsigned> asked;
  auto ask = [&](unsigned text) { return asked.push_back(text), 1; };
  autoorder::TTimeCheck check;
  check.commodity = "ZCE|S|SR";
  check.commodityType = 'S';
  check.now = 100000;
  check.trigger = 120000;
  EXPECT_EQ(autoorder::CheckTriggerTime(check, points, ask), -1);  // checked against SR's sessions
  // The -1 alone would not prove the fallback, since a commodity without sessions gives it too;
  // the order of the lookups does.
  EXPECT_EQ(looked, (std::vector<std::string>{"ZCE|S|SR", "ZCE|F|SR"}));
  EXPECT_EQ(asked, std::vector<unsigned>{1931});
  check.commodity = "DCE|M|A&M";
  check.commodityType = 'M';
  check.trigger = 140000;
  looked.clear();
  // 14:00 lies in the 13:30 to 15:00 session, so 0 without a question is possible only with A's
  // sessions found.
  EXPECT_EQ(autoorder::CheckTriggerTime(check, points, ask), 0);
  EXPECT_EQ(looked.back(), "DCE|F|A");
  // Texts that name no futures commodity are not checked.
  for (const char* text : {"SR", "DCE|M|AM"}) {
    check.commodity = text;
    asked.clear();
    EXPECT_EQ(autoorder::CheckTriggerTime(check, points, ask), 0) << text;
    EXPECT_TRUE(asked.empty()) << text;
  }
  // Without the fallback a spread without sessions asks 1931.
  check.commodity = "ZCE|S|SR";
  // The calls above pass no rules and do fall back. With the fallback off, 14:00 is refused
  // although SR's futures sessions contain it.
  autoorder::TTimeCheckRules rules;
  rules.spreadFallback = false;
  EXPECT_EQ(autoorder::CheckTriggerTime(check, points, ask, rules), -1);
  // With this rule a good-till-cancelled order passes without any question, where the default
  // still asks 1931 outside the sessions.
  rules.goodTillCancelledSkips = true;
  check.goodTillCancelled = true;
  asked.clear();
  EXPECT_EQ(autoorder::CheckTriggerTime(check, points, ask, rules), 0);
  EXPECT_TRUE(asked.empty());
}

// ---- Price triggers ----

struct Prompts {
  std::vector<unsigned> errors, asked;
  bool answer = true;
  // The callbacks hold a pointer to this object, so it must outlive them and stay in place. Both
  // record the text number; the second also returns the answer.
  autoorder::TCheckPrompts Make() {
    return {[this](unsigned t) { errors.push_back(t); }, [this](unsigned t) { return asked.push_back(t), answer; }};
  }
};

// A band holds if at least one price on the tick grid meets both conditions. Capitals include
// their own price, small letters do not: above 100 and below 101 with tick 1 leaves nothing, below
// 102 leaves 101. Two conditions in the same direction, as G 100 with G 101, form no band.
TEST(AutoOrderTriggerChecks, BandsOfTwoTriggersOnOnePrice) {
  struct Case {
    char c1;
    double p1;
    char c2;
    double p2;
    double tick;
    bool holds;
  } cases[] = {
      {'G', 100, 'L', 99, 1, false},  {'g', 100, 'l', 101, 1, false}, {'g', 100, 'l', 102, 1, true},
      {'L', 100, 'G', 99, 1, true},   {'l', 100, 'g', 99, 1, false},  {'G', 100, 'G', 101, 1, false},
      {'G', 100, 'L', 100, 1, true},  {'g', 100, 'L', 100.5, 0.5, true}, {'g', 100, 'l', 100.5, 0.5, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(autoorder::BandHolds({'L', c.c1, c.p1}, {'L', c.c2, c.p2}, c.tick), c.holds)
        << c.c1 << c.p1 << " " << c.c2 << c.p2;
  }
}

// The first letter picks the price: L the first of the three, B the second, A the third. The
// second letter is the comparison, where L means at or below, so 'L' has a different meaning in
// each place. Condition N does not fire.
TEST(AutoOrderTriggerChecks, FiresNowReadsThePriceItWatches) {
  const autoorder::TPriceSource prices{3500, 3499, 3501};
  autoorder::TCommodityTraits futures;
  struct Case {
    TTrigger trigger;
    int expected;
  } cases[] = {
      {{'L', 'G', 3500}, 1}, {{'L', 'g', 3500}, 0}, {{'B', 'L', 3499}, 1}, {{'B', 'l', 3499}, 0},
      {{'A', 'G', 3502}, 0}, {{'A', 'l', 3502}, 1}, {{'L', 'N', 1}, 0},
  };
  for (const Case& c : cases) {
    Prompts p;
    EXPECT_EQ(autoorder::FiresNow(c.trigger, prices, futures, p.Make()), c.expected)
        << c.trigger.mode << c.trigger.condition;
    EXPECT_TRUE(p.errors.empty() && p.asked.empty());
  }
}

TEST(AutoOrderTriggerChecks, MissingPricesAndCombinationCommodities) {
  Prompts p;
  autoorder::TCommodityTraits futures, spread, comboWithOffset;
  spread.combo = true;
  comboWithOffset.combo = comboWithOffset.hasOffset = true;
  const autoorder::TPriceSource none{};
  p.answer = false;
  // A price of 0 counts as missing for a futures contract: question 645 comes first, and declining
  // it gives -1.
  EXPECT_EQ(autoorder::FiresNow({'B', 'G', 3500}, none, futures, p.Make()), -1);
  EXPECT_EQ(p.asked, std::vector<unsigned>{645});
  p.answer = true;
  EXPECT_EQ(autoorder::FiresNow({'B', 'G', 3500}, none, futures, p.Make()), 0);
  p.asked.clear();
  // For a spread 0 is a usable price, and 0 <= 3500 fires.
  EXPECT_EQ(autoorder::FiresNow({'B', 'L', 3500}, none, spread, p.Make()), 1);  // silently for a spread
  EXPECT_TRUE(p.asked.empty());
  // A combination with its own offset refuses mode L with error 646, although 5 >= 1 would fire;
  // mode A is compared as usual.
  EXPECT_EQ(autoorder::FiresNow({'L', 'G', 1}, {5, 5, 5}, comboWithOffset, p.Make()), -1);
  EXPECT_EQ(p.errors, std::vector<unsigned>{646});
  EXPECT_EQ(autoorder::FiresNow({'A', 'G', 1}, {5, 5, 5}, comboWithOffset, p.Make()), 1);
}

// The question comes only when the first trigger exists and no given trigger is unmet; the answer
// is set to decline, so -1 with 1930 shows it was asked. A band that cannot hold, at or above 3600
// and at or below 3520 on one price, stops with error 1860 before any question.
TEST(AutoOrderTriggerChecks, TheWholeCheckAsksOnceWhenEveryShownTriggerHolds) {
  const autoorder::TPriceSource prices{3500, 3499, 3501};
  autoorder::TCommodityTraits t;
  t.tick = 1;
  const TTrigger met{'L', 'L', 3520}, unmet{'L', 'G', 3600}, bidMet{'B', 'G', 3400}, askUnmet{'A', 'G', 3600};
  struct Case {
    const char* name;
    const TTrigger *first, *second;
    int expected;
    std::vector<unsigned> asked, errors;
  } cases[] = {
      {"first met, no second", &met, nullptr, -1, {1930}, {}},
      {"first unmet", &unmet, nullptr, 0, {}, {}},
      {"first met, second on another price met", &met, &bidMet, -1, {1930}, {}},
      {"first met, second unmet", &met, &askUnmet, 0, {}, {}},
      {"no band on one price", &unmet, &met, -1, {}, {1860}},
      {"second alone (time condition)", nullptr, &met, 0, {}, {}},
  };
  for (const Case& c : cases) {
    Prompts p;
    p.answer = false;
    EXPECT_EQ(autoorder::CheckTriggers(c.first, c.second, prices, t, p.Make()), c.expected) << c.name;
    EXPECT_EQ(p.asked, c.asked) << c.name;
    EXPECT_EQ(p.errors, c.errors) << c.name;
  }
}

}  // namespace
