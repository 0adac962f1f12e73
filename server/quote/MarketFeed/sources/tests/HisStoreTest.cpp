// Source 0's history store: what a subscription asks the history server
// for, the pages of its answers (more pages, the alternative code, the
// exhausted series), live updates with their notices, and the lock rule
// (subscribers are called with no lock of the store held).
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <optional>
#include <mutex>
#include <thread>

#include "HisStore.h"
#include "HisTemplates.h"
#include "LateCalls.h"

namespace marketfeed {
namespace {

using korvane::CltHisQuoteData;
using namespace histest;
using namespace std::chrono_literals;

struct Sent {
  std::uint16_t command;
  std::int32_t id;
  HisRequestBody body;
};

struct Notice {
  std::string key;
  char kind;
  std::int32_t id;
};

struct Recorder : korvane::IVHisQuoteSpi {
  std::mutex mutex;
  std::vector<Notice> notices;
  struct From {
    std::string key;
    char kind;
    std::uint64_t start, end;
    std::int32_t id;
  };
  std::vector<From> froms;
  void OnHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t end, std::int32_t id) override {
    std::lock_guard<std::mutex> l(mutex);
    froms.push_back({key, kind, start, end, id});
  }
  std::function<void(const char*, char, std::int32_t)> inside;  // runs in the callback
  void OnHisQuote(const char* key, char kind, std::int32_t id) override {
    if (inside) inside(key, kind, id);
    std::lock_guard<std::mutex> l(mutex);
    notices.push_back({key, kind, id});
  }
};

class HisStoreTest : public ::testing::Test {
 public:  // the lock-order cases reach the fixture from their lambdas
  HisStoreTest() : store_(MakeHooks(), 100000) {}

  THisStore::Hooks MakeHooks() {
    THisStore::Hooks h;
    h.send = [this](std::uint16_t command, std::int32_t id, const std::uint8_t* body) {
      Sent s{command, id, {}};
      HisRequestBody::Read(body, kHisRequestSize, &s.body);
      std::lock_guard<std::mutex> l(sentMutex_);
      sent_.push_back(s);
      return true;
    };
    h.serverCode = [](const std::string& key) { return key == kCopper ? std::string("cu2405") : key; };
    h.alternativeCode = [this](const std::string&) { return alternative_; };
    h.now = [] { return static_cast<std::time_t>(1709251200); };  // 2024-03-01 08:00 local
    h.transform = [this](const std::string& key, const std::string& answerKey, CltHisQuoteData*, std::size_t n,
                         bool range) {
      std::lock_guard<std::mutex> l(sentMutex_);
      transformed_.push_back(key + " " + answerKey + " " + std::to_string(n) + (range ? " range" : ""));
    };
    h.snapshot = [this](const std::string&, korvane::TQuoteSnapshot* out) {
      if (!snapshot_) return false;
      *out = *snapshot_;
      return true;
    };
    return h;
  }

  std::vector<Sent> Sends() {
    std::lock_guard<std::mutex> l(sentMutex_);
    return sent_;
  }

  // An answer page of n minute bars, newest first, ending one minute before
  // `before` (a date-time) or at 15:00 of 2024-03-01.
  void AnswerMinutes(std::int32_t id, const char* key, char kind, int n) {
    std::vector<std::uint8_t> body(kHisRecordsHead + 96 * n, 0);
    std::memcpy(body.data(), key, std::strlen(key));
    body[51] = static_cast<std::uint8_t>(kind);
    for (int i = 0; i < n; ++i) {
      CltHisQuoteData b{};
      const std::uint32_t index = static_cast<std::uint32_t>(--nextIndex_);
      b.Index = index;
      b.TradeDate = 20240301;
      b.DateTimeStamp = 20240301 * kDateScale + tmpl_->Minutes[index].End;
      b.Close = b.Open = b.High = b.Low = 70000 + index;
      b.Qty = 1;
      std::memcpy(body.data() + kHisRecordsHead + 96 * i, &b, 96);
    }
    store_.OnBars(id, body.data(), body.size(), 96, static_cast<std::uint16_t>(n));
  }
  void EndPage(std::int32_t id, const char* key, char kind) {
    std::uint8_t body[72] = {};
    std::memcpy(body + 4, key, std::strlen(key));
    body[55] = static_cast<std::uint8_t>(kind);
    store_.OnPageEnd(id, body, sizeof body);
  }

  // The snapshot of a contract that traded `volume` lots by `stamp`, last at `last`.
  static korvane::TQuoteSnapshot Traded(std::uint64_t volume, double last, std::uint64_t stamp) {
    return Snap()
        .Qty(korvane::kFieldTotalQty, volume)
        .Qty(korvane::kFieldPositionQty, 900)
        .Price(korvane::kFieldLast, last)
        .Qty(korvane::kFieldUpdateTime, stamp)
        .s;
  }

  static constexpr const char* kCopper = "SHFE|F|CU|2405";
  std::unique_ptr<korvane::TTimeTemplate> tmpl_ = DayTemplate();
  THisStore::Contract domestic_{tmpl_.get(), true, 1};
  THisStore::Contract foreign_{tmpl_.get(), false, 1};
  std::string alternative_;
  std::optional<korvane::TQuoteSnapshot> snapshot_;
  int nextIndex_ = 225;  // minutes of the day template
  std::mutex sentMutex_;
  std::vector<Sent> sent_;
  std::vector<std::string> transformed_;  // key, answer key, bars, "range"
  THisStore store_;
};

TEST_F(HisStoreTest, RecordsWantedBySliceAndCount) {
  struct Case {
    char kind;
    std::int32_t slice, count;
    std::uint32_t wanted;
  } cases[] = {{'M', 5, 300, 1500}, {'T', 5, 300, 6000}, {'D', 0, 250, 250}, {'M', 0, 200000, 100000}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string key = "SHFE|F|CU|24" + std::to_string(++n);
    Recorder r;
    std::int32_t id = 0;
    ASSERT_EQ(store_.Subscribe(key, c.kind, c.slice, c.count, foreign_, &r, &id, false), 1);
    const Sent s = Sends().back();
    EXPECT_EQ(s.command, kHisRequest);
    EXPECT_EQ(s.id, id);
    EXPECT_EQ(s.body.wanted, c.wanted) << c.kind << c.slice << " " << c.count;
    EXPECT_EQ(s.body.kind, c.kind);
    EXPECT_EQ(s.body.end, 0u);
    store_.Unsubscribe(key, &r);
  }
  // Request ids start at 2 and grow.
  EXPECT_EQ(Sends().front().id, 2);
  EXPECT_EQ(Sends().back().id, 5);
}

TEST_F(HisStoreTest, PagesUntilTheWantedCountThenOneNotice) {
  Recorder a, b;
  std::int32_t id = 0, second = 0;
  ASSERT_EQ(store_.Subscribe(kCopper, 'M', 0, 5, foreign_, &a, &id, false), 1);
  EXPECT_EQ(Sends()[0].body.code, "cu2405");
  // A second subscriber of a series in progress: the same id.
  ASSERT_EQ(store_.Subscribe(kCopper, 'M', 0, 5, foreign_, &b, &second, false), 1);
  EXPECT_EQ(second, id);
  EXPECT_EQ(Sends().size(), 1u);
  AnswerMinutes(id, "cu2405", 'M', 3);
  EXPECT_EQ(transformed_, std::vector<std::string>{std::string(kCopper) + " cu2405 3"});  // K-line bars
  EndPage(id, "cu2405", 'M');
  ASSERT_EQ(Sends().size(), 2u);  // two more, from the oldest held
  EXPECT_EQ(Sends()[1].id, id);
  EXPECT_EQ(Sends()[1].body.wanted, 2u);
  EXPECT_EQ(Sends()[1].body.end, 20240301 * kDateScale + tmpl_->Minutes[222].End);
  EXPECT_TRUE(a.notices.empty());
  AnswerMinutes(id, "cu2405", 'M', 2);
  EndPage(id, "cu2405", 'M');
  ASSERT_EQ(a.notices.size(), 1u);
  EXPECT_EQ(a.notices[0].kind, 'M');
  EXPECT_EQ(a.notices[0].id, id);
  EXPECT_EQ(b.notices.size(), 1u);
  EXPECT_EQ(store_.SeriesRequestId(kCopper, 'M'), 0);
  CltHisQuoteData out[10];
  ASSERT_EQ(store_.GetHisQuote(kCopper, 'M', 1, 0, out, 10, false), 5);
  EXPECT_EQ(+out[0].Index, 224u);  // newest first
  EXPECT_EQ(+out[4].Index, 220u);
  // Enough held: complete at once.
  EXPECT_EQ(store_.Subscribe(kCopper, 'M', 0, 4, foreign_, &a, &second, false), 2);
  // Answers under an id no longer running change nothing.
  AnswerMinutes(id, "cu2405", 'M', 2);
  EXPECT_EQ(store_.SeriesSize(kCopper, 'M'), 5u);
}

TEST_F(HisStoreTest, EmptyPageRetriesTheAlternativeCodeOnceThenExhausts) {
  alternative_ = "cu2405.alt";
  Recorder r;
  std::int32_t id = 0;
  ASSERT_EQ(store_.Subscribe(kCopper, 'D', 0, 100, foreign_, &r, &id, false), 1);
  EndPage(id, "cu2405", 'D');
  ASSERT_EQ(Sends().size(), 2u);
  EXPECT_EQ(Sends()[1].body.code, "cu2405.alt");
  EXPECT_EQ(Sends()[1].id, id);
  EXPECT_TRUE(r.notices.empty());
  EndPage(id, "cu2405.alt", 'D');
  EXPECT_EQ(Sends().size(), 2u);
  ASSERT_EQ(r.notices.size(), 1u);  // told all the same
  EXPECT_EQ(store_.SeriesRequestId(kCopper, 'D'), -1);
  // Exhausted: a larger count asks nothing more.
  EXPECT_EQ(store_.Subscribe(kCopper, 'D', 0, 500, foreign_, &r, &id, false), 2);
  EXPECT_EQ(Sends().size(), 2u);
  // Without an alternative code: exhausted at the first empty page.
  alternative_.clear();
  ASSERT_EQ(store_.Subscribe(kCopper, 'T', 0, 100, foreign_, &r, &id, false), 1);
  EndPage(id, "cu2405", 'T');
  EXPECT_EQ(store_.SeriesRequestId(kCopper, 'T'), -1);
  EXPECT_EQ(Sends().size(), 3u);
}

TEST_F(HisStoreTest, AuctionKindSubscribesTenAuctionBarsOnDomesticContractsOnly) {
  Recorder r;
  std::int32_t id = 0;
  ASSERT_EQ(store_.Subscribe(kCopper, 'B', 0, 50, domestic_, &r, &id, false), 1);
  auto sends = Sends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].body.kind, 'B');
  EXPECT_EQ(sends[0].body.wanted, 10u);
  EXPECT_EQ(sends[1].body.kind, 'M');
  EXPECT_EQ(sends[1].body.wanted, 50u);
  EXPECT_EQ(id, sends[1].id);
  ASSERT_EQ(store_.Subscribe("CME|F|ES|2403", 'B', 0, 50, foreign_, &r, &id, false), 1);
  sends = Sends();
  ASSERT_EQ(sends.size(), 3u);
  EXPECT_EQ(sends[2].body.kind, 'M');
}

TEST_F(HisStoreTest, ZceAuctionRecordAt0859IsDroppedWithTwoPreOpenPeriods) {
  Recorder r;
  std::int32_t id = 0;
  const THisStore::Contract zce{tmpl_.get(), true, 2};
  ASSERT_EQ(store_.Subscribe("ZCE|F|SR|405", 'B', 0, 1, zce, &r, &id, false), 1);
  const std::int32_t auctionId = Sends()[0].id;
  std::vector<std::uint8_t> body(kHisRecordsHead + 96 * 2, 0);
  body[51] = 'B';
  CltHisQuoteData b{};
  b.TradeDate = 20240301;
  b.DateTimeStamp = At(20240301, 85900);
  std::memcpy(body.data() + kHisRecordsHead, &b, 96);
  b.DateTimeStamp = At(20240301, 90000);
  std::memcpy(body.data() + kHisRecordsHead + 96, &b, 96);
  store_.OnBars(auctionId, body.data(), body.size(), 96, 2);
  EXPECT_EQ(store_.SeriesSize("ZCE|F|SR|405", 'B'), 1u);
}

TEST_F(HisStoreTest, ZceDayBarsReachFiveYearsBack) {
  Recorder r;
  std::int32_t id = 0;
  ASSERT_EQ(store_.Subscribe("ZCE|F|SR|405", 'D', 0, 100, foreign_, &r, &id, false), 1);
  EXPECT_EQ(Sends()[0].body.start, 20190303ull * kDateScale);  // 5 x 365 days before 2024-03-01
  ASSERT_EQ(store_.Subscribe(kCopper, 'D', 0, 100, foreign_, &r, &id, false), 1);
  EXPECT_EQ(Sends()[1].body.start, 0u);
}

TEST_F(HisStoreTest, MalformedAnswersChangeNothing) {
  Recorder r;
  std::int32_t id = 0;
  ASSERT_EQ(store_.Subscribe(kCopper, 'M', 0, 5, foreign_, &r, &id, false), 1);
  std::vector<std::uint8_t> body(kHisRecordsHead + 96, 0);
  body[51] = 'M';
  store_.OnBars(id, body.data(), body.size(), 96, 2);  // two records announced, one present
  store_.OnBars(id, body.data(), body.size(), 40, 1);  // records shorter than a bar
  store_.OnBars(id, body.data(), 20, 96, 0);
  store_.OnPageEnd(id, body.data(), 30);
  EXPECT_EQ(store_.SeriesSize(kCopper, 'M'), 0u);
  EXPECT_EQ(store_.SeriesRequestId(kCopper, 'M'), id);
}

TEST_F(HisStoreTest, LiveQuotesUpdateAnsweredSeriesAndTellAuctionBeforeKindZero) {
  Recorder r;
  std::int32_t id = 0;
  ASSERT_EQ(store_.Subscribe(kCopper, 'M', 0, 5, domestic_, &r, &id, false), 1);
  EndPage(id, "cu2405", 'M');  // nothing: the series may now grow live
  store_.Subscribe(kCopper, 'B', 0, 5, domestic_, &r, &id, false);
  EndPage(Sends().back().id, "cu2405", 'B');
  r.notices.clear();
  store_.OnQuote(kCopper, At(20240304, 85700), 7, Snap().Price(korvane::kFieldLast, 70000).s);
  ASSERT_EQ(r.notices.size(), 2u);
  EXPECT_EQ(r.notices[0].kind, 'B');
  EXPECT_EQ(r.notices[1].kind, 0);
  EXPECT_EQ(store_.SeriesSize(kCopper, 'M'), 1u);
  EXPECT_EQ(store_.SeriesSize(kCopper, 'B'), 1u);
  // Far from any period: only the tick series would grow, nobody is told.
  r.notices.clear();
  store_.OnQuote(kCopper, At(20240304, 120000), 9, Snap().Price(korvane::kFieldLast, 70000).s);
  EXPECT_TRUE(r.notices.empty());
}

TEST_F(HisStoreTest, UnsubscribeDropsTheEntryWithTheLastSubscriber) {
  Recorder a, b;
  std::int32_t id = 0;
  store_.Subscribe(kCopper, 'M', 0, 5, foreign_, &a, &id, false);
  store_.Subscribe(kCopper, 'M', 0, 5, foreign_, &b, &id, false);
  EXPECT_FALSE(store_.Unsubscribe(kCopper, &a));
  EXPECT_TRUE(store_.HasEntry(kCopper));
  EXPECT_TRUE(store_.Unsubscribe(kCopper, &b));
  EXPECT_FALSE(store_.HasEntry(kCopper));
  AnswerMinutes(id, "cu2405", 'M', 1);  // a late answer finds nothing
  EndPage(id, "cu2405", 'M');
  EXPECT_TRUE(b.notices.empty());
}

TEST_F(HisStoreTest, RequestHisDataEmptiesAndAsksAgain) {
  Recorder r;
  std::int32_t id = 0, again = 0;
  EXPECT_EQ(store_.RequestHisData(kCopper, 'M', &again), 0);
  store_.Subscribe(kCopper, 'M', 0, 3, foreign_, &r, &id, false);
  AnswerMinutes(id, "cu2405", 'M', 3);
  EndPage(id, "cu2405", 'M');
  ASSERT_EQ(store_.RequestHisData(kCopper, 'M', &again), 1);
  EXPECT_NE(again, id);
  EXPECT_EQ(store_.SeriesSize(kCopper, 'M'), 0u);
  EXPECT_EQ(Sends().back().body.wanted, 3u);
  EXPECT_EQ(Sends().back().body.end, 0u);
  AnswerMinutes(id, "cu2405", 'M', 1);  // the old request's late answer
  EXPECT_EQ(store_.SeriesSize(kCopper, 'M'), 0u);
}

TEST_F(HisStoreTest, DayRequestEndRefreshesTheNewestDayBarFromTheSnapshot) {
  snapshot_ = Traded(120, 70100, At(20240304, 101000));
  Recorder r;
  std::int32_t id = 0;
  ASSERT_EQ(store_.Subscribe(kCopper, 'D', 0, 10, foreign_, &r, &id, false), 1);
  EndPage(id, "cu2405", 'D');  // nothing from the server
  CltHisQuoteData out[2];
  ASSERT_EQ(store_.GetHisQuote(kCopper, 'D', 1, 0, out, 2, false), 1);
  EXPECT_EQ(+out[0].TradeDate, 20240304u);
  EXPECT_EQ(+out[0].TotalQty, 120u);
  EXPECT_DOUBLE_EQ(+out[0].Close, 70100);
  EXPECT_DOUBLE_EQ(+out[0].Open, 70100);  // a new bar of the merge: open = high = low = close
  EXPECT_DOUBLE_EQ(+out[0].Low, 70100);
  // Without a last price the snapshot is not used.
  snapshot_->Fields[korvane::kFieldLast].Set = 0;
  ASSERT_EQ(store_.Subscribe("DCE|F|A|2405", 'D', 0, 10, foreign_, &r, &id, false), 1);
  EndPage(id, "DCE|F|A|2405", 'D');
  EXPECT_EQ(store_.SeriesSize("DCE|F|A|2405", 'D'), 0u);
}

// A trade quoted while the tick request waits for its answer (the answer
// was made before it) is in the series once the answer ends; before the
// day's first trade (no volume) no tick is made up.
TEST_F(HisStoreTest, TickRequestEndTakesTheTradeQuotedWhileItWaited) {
  struct Case {
    const char* key;
    std::uint64_t volume;
    std::size_t ticks;
  } cases[] = {{kCopper, 5, 1}, {"DCE|F|A|2405", 0, 0}};
  for (const Case& c : cases) {
    snapshot_ = Traded(c.volume, 70010, At(20240301, 100000));
    Recorder r;
    std::int32_t id = 0;
    ASSERT_EQ(store_.Subscribe(c.key, 'T', 0, 10, foreign_, &r, &id, false), 1);
    store_.OnQuote(c.key, At(20240301, 100000), c.volume, *snapshot_);
    EXPECT_EQ(store_.SeriesSize(c.key, 'T'), 0u) << c.key;  // waiting: left alone
    EndPage(id, c.key == kCopper ? "cu2405" : c.key, 'T');  // the answer holds none
    CltHisQuoteData out[2];
    ASSERT_EQ(store_.GetHisQuote(c.key, 'T', 0, 0, out, 2, false), static_cast<std::int32_t>(c.ticks)) << c.key;
    if (c.ticks == 0) continue;
    EXPECT_DOUBLE_EQ(+out[0].Close, 70010);
    EXPECT_EQ(+out[0].TotalQty, 5u);
  }
}

// The same for the minute series a time-sharing chart reads: the trade
// quoted while its request waited is the newest minute once the answer
// ends, after the older days the answer holds; no minute is made up before
// the day's first trade nor for a quote outside the sessions.
TEST_F(HisStoreTest, MinuteRequestEndTakesTheTradeQuotedWhileItWaited) {
  struct Case {
    const char* key;
    int answered;  // minute bars of 2024-03-01 in the answer
    std::uint64_t volume, stamp;
    std::int32_t bars;
  } cases[] = {{kCopper, 0, 5, At(20240304, 100010), 1},
               {"SHFE|F|CU|2406", 2, 5, At(20240304, 100010), 3},
               {"DCE|F|A|2405", 2, 0, At(20240304, 100010), 2},
               {"DCE|F|B|2405", 2, 5, At(20240304, 120010), 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " answered " + std::to_string(c.answered));
    nextIndex_ = 225;
    snapshot_ = Traded(c.volume, 70010, c.stamp);
    Recorder r;
    std::int32_t id = 0;
    ASSERT_EQ(store_.Subscribe(c.key, 'M', 0, 10, foreign_, &r, &id, false), 1);
    store_.OnQuote(c.key, c.stamp, c.volume, *snapshot_);
    EXPECT_EQ(store_.SeriesSize(c.key, 'M'), 0u);  // waiting: left alone
    const char* answerKey = c.key == kCopper ? "cu2405" : c.key;
    if (c.answered > 0) {
      AnswerMinutes(id, answerKey, 'M', c.answered);
      EndPage(id, answerKey, 'M');  // fewer than wanted: asked for more
      EXPECT_EQ(store_.SeriesSize(c.key, 'M'), std::size_t(c.answered));
    }
    EndPage(id, answerKey, 'M');  // nothing more
    CltHisQuoteData out[4];
    ASSERT_EQ(store_.GetHisQuote(c.key, 'M', 1, 0, out, 4, false), c.bars);
    if (c.bars == c.answered) {
      EXPECT_EQ(+out[0].TradeDate, 20240301u);
      continue;
    }
    EXPECT_EQ(+out[0].TradeDate, 20240304u);
    EXPECT_EQ(+out[0].DateTimeStamp, At(20240304, 100100));  // stamped at its minute's end
    EXPECT_DOUBLE_EQ(+out[0].Close, 70010);
    EXPECT_EQ(+out[0].TotalQty, 5u);
    EXPECT_EQ(+out[0].Qty, 5u);
  }
}

TEST_F(HisStoreTest, SpreadsSubscribeTheirLegsAndComposeBars) {
  THisStore::Spread spread;
  spread.key = "SPD|S|CU|2405-2406";
  spread.legs[0] = kCopper;
  spread.legs[1] = "SHFE|F|CU|2406";
  spread.legCount = 2;
  spread.formula = [](const double* v) { return v[0] - v[1]; };
  spread.tmpl = tmpl_.get();
  spread.legContracts[0] = spread.legContracts[1] = foreign_;
  Recorder r;
  std::int32_t id = 0;
  ASSERT_EQ(store_.SubscribeSpread(spread, 'B', 0, 3, &r, &id, false), 1);
  auto sends = Sends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].body.kind, 'M');  // 'B' is asked as minutes for legs
  EXPECT_EQ(id, sends[1].id);
  for (int j = 0; j < 2; ++j) {
    nextIndex_ = 225;
    AnswerMinutes(sends[j].id, "x", 'M', 3);
    EndPage(sends[j].id, "x", 'M');
  }
  // Each leg's end: the leg's own notice and the spread's.
  std::vector<std::string> told;
  for (const auto& n : r.notices) told.push_back(n.key);
  EXPECT_EQ(told, (std::vector<std::string>{kCopper, spread.key, "SHFE|F|CU|2406", spread.key}));
  CltHisQuoteData out[5];
  ASSERT_EQ(store_.GetSpreadHisQuote(spread, 'M', 1, 0, out, 5, false), 3);
  EXPECT_DOUBLE_EQ(+out[0].Close, 0);  // both legs answered the same bars
  EXPECT_EQ(+out[0].Index, 224u);
  ASSERT_EQ(store_.GetSpreadHisQuote(spread, 'M', 1, 1, out, 5, false), 2);
  EXPECT_EQ(+out[0].Index, 223u);
  EXPECT_EQ(store_.SubscribeSpread(spread, 'M', 0, 3, &r, &id, false), 2);
  // Asked again by its formula: each held leg's series goes out anew.
  const std::size_t before = Sends().size();
  std::int32_t again = 0;
  ASSERT_EQ(store_.RequestHisData(std::string(kCopper) + "-SHFE|F|CU|2406", 'M', &again), 1);
  sends = Sends();
  ASSERT_EQ(sends.size(), before + 2);
  EXPECT_EQ(sends[before].body.code, "cu2405");
  EXPECT_EQ(sends[before + 1].body.code, "SHFE|F|CU|2406");
  EXPECT_EQ(again, sends[before + 1].id);
  EXPECT_EQ(store_.SeriesSize(kCopper, 'M'), 0u);
  EXPECT_EQ(store_.RequestHisData("SHFE|F|CU|2499-SHFE|F|CU|2498", 'M', &again), 0);  // no leg held
  EXPECT_EQ(Sends().size(), before + 2);
  store_.UnsubscribeSpread(spread, &r);
  EXPECT_FALSE(store_.HasEntry(kCopper));
  EXPECT_EQ(store_.GetSpreadHisQuote(spread, 'M', 1, 0, out, 5, false), 0);
}

// A subscriber holding a leg both itself and through a spread keeps it
// until it has given up both.
TEST_F(HisStoreTest, ALegStaysWhileItsSubscriberStillHoldsItAnotherWay) {
  THisStore::Spread spread;
  spread.key = "SPD|S|CU|2405-2406";
  spread.legs[0] = kCopper;
  spread.legs[1] = "SHFE|F|CU|2406";
  spread.legCount = 2;
  spread.formula = [](const double* v) { return v[0] - v[1]; };
  spread.tmpl = tmpl_.get();
  spread.legContracts[0] = spread.legContracts[1] = foreign_;
  struct Order {
    bool spreadFirst;
  } orders[] = {{true}, {false}};
  for (const Order& o : orders) {
    SCOPED_TRACE(o.spreadFirst);
    Recorder r;
    std::int32_t id = 0;
    ASSERT_EQ(store_.Subscribe(kCopper, 'M', 0, 3, foreign_, &r, &id, false), 1);
    ASSERT_GE(store_.SubscribeSpread(spread, 'M', 0, 3, &r, &id, false), 1);
    if (o.spreadFirst) {
      store_.UnsubscribeSpread(spread, &r);
      EXPECT_TRUE(store_.HasEntry(kCopper));  // still held directly
      EXPECT_FALSE(store_.HasEntry("SHFE|F|CU|2406"));
      EXPECT_TRUE(store_.Unsubscribe(kCopper, &r));
    } else {
      EXPECT_FALSE(store_.Unsubscribe(kCopper, &r));
      EXPECT_TRUE(store_.HasEntry(kCopper));  // still a leg of the spread
      store_.UnsubscribeSpread(spread, &r);
    }
    EXPECT_FALSE(store_.HasEntry(kCopper));
    EXPECT_FALSE(store_.HasEntry("SHFE|F|CU|2406"));
  }
}

TEST_F(HisStoreTest, RangesOfMinutesWithTheirAuctionBars) {
  Recorder r;
  std::int32_t id = 0;
  const std::uint64_t start = At(20240301, 90000), end = At(20240301, 150000);
  ASSERT_EQ(store_.SubscribeRange(kCopper, start, end, domestic_, &r, &id), 1);
  auto sends = Sends();
  ASSERT_EQ(sends.size(), 2u);
  EXPECT_EQ(sends[0].body.kind, 'B');
  EXPECT_EQ(sends[0].body.start, At(20240301, 80000));  // an hour earlier for the auction bars
  EXPECT_EQ(sends[1].body.kind, 'M');
  EXPECT_EQ(sends[1].body.start, start);
  // The server sends what lies before the end it is given: the range asks
  // up to just past its own end, whose bar (the session's last minute) it holds.
  EXPECT_EQ(sends[0].body.end, end + 1);
  EXPECT_EQ(sends[1].body.end, end + 1);
  EXPECT_EQ(sends[1].body.wanted, 0u);
  EXPECT_EQ(id, sends[1].id);
  // Minutes back to 09:01, still after the start: on from there; an empty
  // page then ends the range.
  nextIndex_ = 2;
  AnswerMinutes(id, "cu2405", 'M', 2);
  EndPage(id, "cu2405", 'M');
  // Bars under the server's code go through the price transformation.
  EXPECT_EQ(transformed_, std::vector<std::string>{std::string(kCopper) + " cu2405 2 range"});
  ASSERT_EQ(Sends().size(), 3u);
  EXPECT_EQ(Sends()[2].id, id);
  EXPECT_EQ(Sends()[2].body.end, At(20240301, 90100));
  EXPECT_TRUE(r.froms.empty());
  EndPage(id, "cu2405", 'M');
  EndPage(sends[0].id, "cu2405", 'B');  // no auction bars: exhausted, told all the same
  ASSERT_EQ(r.froms.size(), 2u);
  for (const auto& f : r.froms) {
    EXPECT_EQ(f.key, kCopper);
    EXPECT_EQ(f.start, start);  // the caller's start, also for the auction bars
    EXPECT_EQ(f.end, end);
  }
  EXPECT_TRUE(r.notices.empty());
  CltHisQuoteData out[5];
  ASSERT_EQ(store_.GetHisQuoteRange(kCopper, start, end, 1, out, 5), 2);
  EXPECT_EQ(+out[0].Index, 1u);
  EXPECT_EQ(store_.SubscribeRange(kCopper, start, end, domestic_, &r, &id), 2);
  store_.UnsubscribeRange(kCopper, start, end, &r);
  EXPECT_EQ(store_.GetHisQuoteRange(kCopper, start, end, 1, out, 5), 0);
}

// A subscriber that, inside its callback, waits for another thread's
// subscribe or read returns: the store holds none of its locks there.
TEST_F(HisStoreTest, CallbacksRunWithoutTheStoresLocks) {
  struct Case {
    const char* name;
    std::function<void(HisStoreTest&, std::int32_t id)> raise;
  } cases[] = {
      {"page end", [](HisStoreTest& t, std::int32_t id) { t.EndPage(id, "cu2405", 'M'); }},
      {"live auction and kind 0",
       [](HisStoreTest& t, std::int32_t) {
         t.store_.OnQuote(kCopper, At(20240304, 85700), 7, Snap().Price(korvane::kFieldLast, 70000).s);
       }},
  };
  for (const Case& c : cases) {
    HisStoreTest::sent_.clear();
    Recorder r;
    std::int32_t id = 0;
    const std::string other = std::string("DCE|F|A|2405") + c.name;
    ASSERT_EQ(store_.Subscribe(kCopper, 'M', 0, 5, domestic_, &r, &id, false), 1);
    if (std::string(c.name) != "page end") EndPage(id, "cu2405", 'M');
    std::atomic<int> waited{0};
    std::vector<std::thread> workers;  // joined once the callbacks have returned
    r.inside = [&](const char*, char, std::int32_t) {
      auto done = std::make_shared<std::promise<void>>();
      std::future<void> finished = done->get_future();
      workers.emplace_back([&, done] {
        Recorder x;
        std::int32_t xid = 0;
        store_.Subscribe(other, 'M', 0, 5, foreign_, &x, &xid, false);
        CltHisQuoteData out[5];
        store_.GetHisQuote(kCopper, 'M', 1, 0, out, 5, false);
        store_.Unsubscribe(other, &x);
        done->set_value();
      });
      if (finished.wait_for(10s) == std::future_status::ready) ++waited;
      else ADD_FAILURE() << c.name << ": another thread's subscribe or read did not return";
    };
    c.raise(*this, id);
    for (std::thread& w : workers) w.join();
    EXPECT_GT(waited.load(), 0) << c.name;
    r.inside = nullptr;
    store_.Unsubscribe(kCopper, &r);
  }
}

// Live quotes keep calling the subscribers from another thread; each round
// a subscriber unsubscribes while a pass that copied it runs, and is freed
// at once: no call may reach it after its unsubscription returned.
TEST_F(HisStoreTest, ASubscriberFreedRightAfterUnsubscribingIsNotCalledAgain) {
  Recorder keeper;
  std::int32_t id = 0;
  ASSERT_EQ(store_.Subscribe(kCopper, 'M', 0, 5, domestic_, &keeper, &id, false), 1);
  EndPage(id, "cu2405", 'M');
  LateCalls calls;
  keeper.inside = [&](const char*, char, std::int32_t) { calls.HoldPass(); };
  std::atomic<bool> stop{false};
  std::thread storm([&] {
    for (std::uint64_t volume = 8; !stop; ++volume) {
      store_.OnQuote(kCopper, At(20240304, 85700), volume, Snap().Price(korvane::kFieldLast, 70000).s);
      std::this_thread::sleep_for(100us);
    }
  });
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(calls.Round(
        [&](LateCalls::Freed* spi) {
          std::int32_t again = 0;
          store_.Subscribe(kCopper, 'M', 0, 5, domestic_, spi, &again, false);
        },
        [&](LateCalls::Freed* spi) { store_.Unsubscribe(kCopper, spi); }))
        << round;
  }
  stop = true;
  storm.join();
  EXPECT_EQ(calls.Late(), 0);
  keeper.inside = nullptr;
}

}  // namespace
}  // namespace marketfeed
