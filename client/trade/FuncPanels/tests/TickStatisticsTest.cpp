// The tick statistics dialog: rows from another thread while it paints, the
// interval taken from flagged rows and handed to the range callback on the
// UI thread, the user's own interval and query, one dialog for the process
// (a second owner closes it for the first), and calls after the close.
#include <atomic>
#include <cstring>
#include <thread>

#include "Factory.h"
#include "Harness.h"
#include "TickStatistics.h"
#include "Utf16Field.h"

namespace {

using funcpanels::TickStatistics;

korvane::TickStatRow Row(std::uint64_t stamp, int price, int volume, std::uint8_t kind) {
  korvane::TickStatRow r{};
  r.Time = stamp;
  auto put = [](void* field, const std::string& text) { funcpanels::WriteUtf16(field, 21, {text.begin(), text.end()}); };
  put(r.Price, std::to_string(price) + ".0");
  put(r.Volume, std::to_string(volume));
  put(r.OpenInterestChange, "0");
  r.Kind = kind;
  r.PriceDirection = '0';
  r.VolumeDirection = '1';
  return r;
}

// Rows from 09:00:00.000 on 2024-03-01, `stepMs` apart.
std::vector<korvane::TickStatRow> Rows(int n, int stepMs = 1000) {
  std::vector<korvane::TickStatRow> rows;
  for (int i = 0; i < n; ++i) {
    const std::uint64_t ms = std::uint64_t(9) * 3600000 + std::uint64_t(i) * std::uint64_t(stepMs);
    const std::uint64_t time = ms / 3600000 * 10000000 + ms / 60000 % 60 * 100000 + ms % 60000;
    rows.push_back(Row(20240301ull * 1000000000ull + time, 3000 + i % 7, 1 + i % 5, std::uint8_t('0' + i % 9)));
  }
  return rows;
}

// What the link is told, and on which thread.
struct Link {
  int closes = 0, queries = 0, ranges = 0;
  std::thread::id rangeThread;
  SYSTEMTIME start{}, end{};
  std::int64_t value = -1;
  std::uint16_t writeYear = 0;  // a date the range callback puts on the times
};

void Bind(korvane::ITickStatistics* d, Link* link) {
  d->SetCloseCallback(link, [](void* user, int flag) { static_cast<Link*>(user)->closes += flag != 0; });
  d->SetQueryCallback(link, [](void* user, int flag) { static_cast<Link*>(user)->queries += flag != 0; });
  d->SetRangeCallback(link, [](void* user, SYSTEMTIME* start, SYSTEMTIME* end, std::int64_t value) {
    auto* l = static_cast<Link*>(user);
    ++l->ranges;
    l->rangeThread = std::this_thread::get_id();
    l->start = *start;
    l->end = *end;
    l->value = value;
    if (l->writeYear != 0) start->wYear = end->wYear = l->writeYear;
  });
}

class TickStatisticsTest : public fptest::Test {
 protected:
  void TearDown() override {
    // The test's receivers are gone: none may hear the close.
    TickStatistics::Instance().SetCloseCallback(nullptr, nullptr);
    if (!TickStatistics::Instance().Closed()) TickStatistics::Instance().CloseByUser();
    fptest::Test::TearDown();
  }
  static bool RowsAre(void* arg) {
    auto* want = static_cast<std::pair<size_t, const Link*>*>(arg);
    return TickStatistics::Instance().Rows().size() == want->first && want->second->ranges > 0;
  }
};

TEST_F(TickStatisticsTest, HundredThousandRowsFromAnotherThreadWhileItPaintsReachTheUiThreadWhole) {
  korvane::ITickStatistics* d = funcpanels::Factory()->CreateTickStatistics(nullptr);
  ASSERT_NE(d, nullptr);
  Link link;
  Bind(d, &link);
  d->SetTitle(L"cu2309 ticks");
  d->SetFuturesFlag(1);
  d->SetTotalQty(600000);
  d->Show();
  const std::vector<korvane::TickStatRow> rows = Rows(100000, 100);  // to 11:46:39.900
  std::atomic<bool> done{false};
  std::thread reader([&] {
    // Smaller answers first, each replacing the last; then the whole day.
    d->SetTicks(rows.data(), 10, 1);
    d->SetTicks(rows.data() + 10, 5, 0);
    d->SetTicks(rows.data(), int(rows.size()), 1);
    done = true;
  });
  while (!done) {
    TickStatistics::Instance().Form()->Redraw();  // paints while the rows come
    vorntest::RunUntilIdle();
  }
  reader.join();
  std::pair<size_t, const Link*> want{rows.size(), &link};
  ASSERT_TRUE(vorntest::RunUntil(RowsAre, &want));
  const TickStatistics& t = TickStatistics::Instance();
  EXPECT_EQ(std::memcmp(t.Rows().data(), rows.data(), rows.size() * sizeof rows[0]), 0) << "rows copied whole";
  EXPECT_EQ(link.rangeThread, std::this_thread::get_id()) << "the range callback runs on the UI thread";
  EXPECT_EQ(link.start.wHour, 9);
  EXPECT_EQ(link.start.wYear, 2024);
  EXPECT_EQ(link.end.wHour, 11);
  EXPECT_EQ(link.end.wMinute, 46);
  EXPECT_EQ(link.end.wSecond, 39);
  EXPECT_EQ(link.value, std::int64_t(rows.size()));
  EXPECT_EQ(t.Shown().size(), rows.size());
  fptest::Shot(TickStatistics::Instance().Form(), "tick-statistics");
}

TEST_F(TickStatisticsTest, TheUsersIntervalIsDatedByTheLinkFiltersTheRowsAndQueries) {
  korvane::ITickStatistics* d = funcpanels::Factory()->CreateTickStatistics(nullptr);
  Link link;
  Bind(d, &link);
  d->SetFuturesFlag(1);
  d->Show();
  const std::vector<korvane::TickStatRow> rows = Rows(600);  // 09:00:00 .. 09:09:59
  d->SetTicks(rows.data(), int(rows.size()), 1);
  vorntest::RunUntilIdle();
  ASSERT_EQ(link.ranges, 1);
  struct Case {
    std::wstring from, to;
    size_t shown;
    int queries;
  };
  const Case cases[] = {
      {L"09:01:00", L"09:01:59", 60, 1},
      {L"09:05:30", L"09:20:00", 270, 2},
      {L"9h", L"09:02:00", 270, 2},  // not a time: nothing changes, nothing is asked
  };
  link.writeYear = 2024;
  for (const Case& c : cases) {
    TickStatistics::Instance().Query(c.from, c.to);
    EXPECT_EQ(TickStatistics::Instance().Shown().size(), c.shown) << std::string(c.from.begin(), c.from.end());
    EXPECT_EQ(link.queries, c.queries);
  }
  // A later flagged answer keeps the user's interval.
  d->SetTicks(rows.data(), int(rows.size()), 1);
  vorntest::RunUntilIdle();
  EXPECT_EQ(TickStatistics::Instance().Shown().size(), 270u);
  fptest::Shot(TickStatistics::Instance().Form(), "tick-statistics-interval");
  // The form's own buttons: Query reads the two fields.
  funcpanels::TickStatForm* form = TickStatistics::Instance().Form();
  form->StartField()->SetText(L"09:00:00");
  form->EndField()->SetText(L"09:00:09");
  fptest::Click(form->QueryButton());
  vorntest::RunUntilIdle();
  EXPECT_EQ(TickStatistics::Instance().Shown().size(), 10u);
  EXPECT_NE(form->Summary().find(L"10"), std::wstring::npos);
  fptest::Click(form->CloseButton());
  vorntest::RunUntilIdle();
  EXPECT_EQ(link.closes, 1);
  EXPECT_TRUE(TickStatistics::Instance().Closed());
}

TEST_F(TickStatisticsTest, ASecondOwnerClosesItForTheFirstOnceThenOnlyItsOwnCallbacksRun) {
  korvane::ITickStatistics* a = funcpanels::Factory()->CreateTickStatistics(nullptr);
  Link first, second;
  Bind(a, &first);
  a->Show();
  vorntest::RunUntilIdle();
  korvane::ITickStatistics* b = funcpanels::Factory()->CreateTickStatistics(vorntest::KeepAliveForm());
  EXPECT_EQ(b, a) << "one dialog for the process";
  EXPECT_EQ(first.closes, 1);
  Bind(b, &second);
  b->Show();
  const std::vector<korvane::TickStatRow> rows = Rows(20);
  b->SetTicks(rows.data(), 20, 1);
  vorntest::RunUntilIdle();
  TickStatistics::Instance().CloseByUser();
  vorntest::RunUntilIdle();
  EXPECT_EQ(first.closes, 1);
  EXPECT_EQ(first.ranges, 0);
  EXPECT_EQ(second.ranges, 1);
  EXPECT_EQ(second.closes, 1);
}

TEST_F(TickStatisticsTest, CallsAfterTheCloseAreIgnoredFromAnyThread) {
  korvane::ITickStatistics* d = funcpanels::Factory()->CreateTickStatistics(nullptr);
  Link link;
  Bind(d, &link);
  d->Show();
  const std::vector<korvane::TickStatRow> rows = Rows(50);
  d->SetTicks(rows.data(), 50, 1);  // posted, not yet taken
  TickStatistics::Instance().CloseByUser();
  std::thread late([&] {
    d->SetTicks(rows.data(), 50, 1);
    d->SetTicks(nullptr, 3, 1);
    d->SetTicks(rows.data(), -4, 0);
  });
  late.join();
  d->SetTitle(L"late");
  d->SetTotalQty(5);
  d->Show();
  vorntest::RunUntilIdle();  // the form goes; the relay's message finds it closed
  EXPECT_EQ(link.closes, 1);
  EXPECT_EQ(link.ranges, 0);
  EXPECT_EQ(TickStatistics::Instance().Form(), nullptr);
  // Reused: a fresh dialog with none of the old rows.
  d = funcpanels::Factory()->CreateTickStatistics(nullptr);
  EXPECT_TRUE(TickStatistics::Instance().Rows().empty());
  d->SetTicks(nullptr, 7, 1);  // null rows read as none
  vorntest::RunUntilIdle();
  EXPECT_TRUE(TickStatistics::Instance().Rows().empty());
}

}  // namespace
