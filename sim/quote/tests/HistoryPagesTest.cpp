// simfront's history and sort pages: seeded bars that end at the reference
// price and repeat on every start, the day's minute bars and ticks from the
// price walk, paging and page ends, and the sorted rows.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <tuple>

#include "HistoryPages.h"
#include "Net.h"
#include "QuoteServer.h"

namespace simquote {
namespace {

// A market with three listed futures and no prices until a test fills in states. Tests own and
// change it directly, and HistoryPages sees those changes through the interface on its next call.
struct FakeMarket : simfront::MarketSource {
  std::vector<simfront::ListedContract> listed;
  std::map<std::string, simfront::PriceState> states;
  // Minutes since midnight. The third period runs from 21:00 to 01:00: an end below its start lies
  // past midnight. The three hold 75, 60 and 240 minutes.
  std::vector<simfront::TradingPeriod> periods{{9 * 60, 10 * 60 + 15}, {10 * 60 + 30, 11 * 60 + 30}, {21 * 60, 60}};
  simfront::SimClock clock;
  int TradingDay() const override { return 20230601; }
  std::vector<simfront::ListedContract> Contracts() const override { return listed; }
  // A contract with no entry in states returns false and leaves out untouched, which is how a
  // listed contract that has not traded yet looks here.
  bool Snapshot(const std::string& id, simfront::PriceState* out) const override {
    auto it = states.find(id);
    if (it == states.end()) return false;
    *out = it->second;
    return true;
  }
  std::vector<simfront::TradingPeriod> TradingPeriods(const std::string&) const override { return periods; }
  simfront::SessionMode Sessions() const override { return simfront::SessionMode{}; }
  const simfront::SimClock& Clock() const override { return clock; }
  // The listener is dropped, so no price reaches HistoryPages by itself: a test that wants a walk
  // has to call OnPrices.
  int AddListener(simfront::PriceListener*) override { return 1; }
  void RemoveListener(int) override {}

  FakeMarket() {
    for (auto [id, code, base] : {std::tuple{"cu2309", "SHFE|F|CU|2309", 68000.0}, std::tuple{"ag2309", "SHFE|F|AG|2309", 5500.0},
                                  std::tuple{"au2309", "SHFE|F|AU|2309", 450.0}}) {
      simfront::ListedContract c;
      c.instrumentId = id;
      c.quoteCode = code;
      c.productClass = '1';
      c.priceTick = 10;
      // The reference price that the seeded history has to end at: 68000 for cu2309.
      c.preSettlement = base;
      listed.push_back(c);
    }
  }
};

// Builds the 72-byte request: wanted count at 0, code at 4, kind at 55, end stamp at 64. The zero
// fill also terminates the code, which is copied without its NUL. A wanted count of 0 sets no
// limit, and an end of 0 starts from the newest record.
std::vector<std::uint8_t> Request(const char* code, char kind, std::uint32_t wanted, std::uint64_t end = 0) {
  std::vector<std::uint8_t> body(72, 0);
  std::memcpy(body.data(), &wanted, 4);
  std::memcpy(body.data() + 4, code, std::strlen(code));
  body[55] = static_cast<std::uint8_t>(kind);
  std::memcpy(body.data() + 64, &end, 8);
  return body;
}

// Reads a value by memcpy because the packets are unaligned, with doubles at offset 7 for
// instance. The offset is not checked against the size, so assert the body's size or record count
// first.
template <typename T>
T At(const std::vector<std::uint8_t>& b, std::size_t offset) {
  T v;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

// volume is the day's running total, not the size of one trade: a trade's size is the difference
// from the update before. hhmmss is a plain number, so 90010 is 09:00:10.
simfront::PriceUpdate Update(const char* id, int hhmmss, double last, std::int64_t volume, double bid, double ask) {
  simfront::PriceUpdate u{};
  u.instrumentId = id;
  u.state.last = last;
  u.state.volume = volume;
  u.state.openInterest = 300;
  u.state.levels = 1;
  u.state.bid[0] = bid;
  u.state.ask[0] = ask;
  u.state.stamp.date = 20230601;
  u.state.stamp.hhmmss = hhmmss;
  return u;
}

TEST(HistoryPages, DayBarsReachFiveYearsBackAndEndAtTheReferencePrice) {
  FakeMarket market;
  HistoryPages pages(market, 7);
  std::vector<HisPacket> out;
  // More bars than five years hold, so the answer is limited by the history and not by the
  // request.
  const auto request = Request("SHFE|F|CU|2309", 'D', 5000);
  ASSERT_TRUE(pages.Answer(2836, 42, request.data(), request.size(), &out));
  ASSERT_GE(out.size(), 2u);
  std::size_t bars = 0;
  // Stops one short of the end because the last packet carries no bars, only the close of the
  // answer.
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    EXPECT_EQ(out[i].command, 2834);
    EXPECT_EQ(out[i].requestId, 42u);
    EXPECT_LE(out[i].recordCount, HistoryPages::kBarsPerPage);
    // A page is a 52-byte head, with the code at 0 and the kind at 51, then 96 bytes a bar. Within
    // a bar the trade date is at 4 and the close at 32.
    EXPECT_EQ(out[i].body.size(), 52u + 96u * out[i].recordCount);
    EXPECT_EQ(out[i].body[51], 'D');
    bars += out[i].recordCount;
  }
  EXPECT_GT(bars, 1250u);  // about 261 weekdays a year
  EXPECT_LT(bars, 1320u);
  const HisPacket& end = out.back();
  EXPECT_EQ(end.command, 2833);
  EXPECT_EQ(end.body, request);  // key at 4, kind at 55
  // Newest first: the weekday before the trading day, closing at its
  // reference price; the oldest within five years.
  EXPECT_EQ(At<std::uint32_t>(out[0].body, 52 + 4), 20230531u);
  EXPECT_DOUBLE_EQ(At<double>(out[0].body, 52 + 32), 68000);
  // The packet before the end is the last page, and its last record is the oldest bar of all.
  const HisPacket& last = out[out.size() - 2];
  EXPECT_GE(At<std::uint32_t>(last.body, 52 + 96 * (last.recordCount - 1) + 4), 20180602u);
  // The same seed gives the same history; another seed another.
  HistoryPages again(market, 7), other(market, 8);
  std::vector<HisPacket> a, b;
  again.Answer(2836, 42, request.data(), request.size(), &a);
  other.Answer(2836, 42, request.data(), request.size(), &b);
  // Compares the second page of bars. More than 1250 bars at 300 a page fill at least five pages,
  // so index 1 is never the end packet, which echoes the request and would be equal under any
  // seed.
  EXPECT_EQ(a[1].body, out[1].body);
  EXPECT_NE(b[1].body, out[1].body);
  // The day's bar joins the seeded ones once the contract trades.
  market.states["cu2309"].last = 68100;
  market.states["cu2309"].volume = 12;
  // OnPrices was never called here, so today's bar can only come from the market's snapshot, read
  // when the bars are asked for and not when pages was built.
  const auto today = pages.Bars("SHFE|F|CU|2309", 'D', 0, 0, 2);
  ASSERT_EQ(today.size(), 2u);
  EXPECT_EQ(today[0].tradeDate, 20230601u);
  EXPECT_DOUBLE_EQ(today[0].close, 68100);
}

TEST(HistoryPages, TheDaysMinutesAndTicksComeFromTheWalk) {
  FakeMarket market;
  HistoryPages pages(market, 7);
  // The running volumes 5, 8, 8, 11 make trades of 5, 3, 0 and 3 lots. The repeated 8 must add
  // neither quantity nor a tick.
  const simfront::PriceUpdate walk[] = {Update("cu2309", 90010, 68010, 5, 68000, 68010),
                                        Update("cu2309", 90040, 68030, 8, 68010, 68030),
                                        Update("cu2309", 90040, 68030, 8, 68010, 68030),  // no trade
                                        Update("cu2309", 90105, 68020, 11, 68020, 68030)};
  pages.OnPrices(walk, 4);
  const auto minutes = pages.Bars("SHFE|F|CU|2309", 'M', 0, 0, 3);
  // Two minutes have traded, so the third bar asked for has to come from the seeded history: the
  // walk and the seeded bars join without a gap.
  ASSERT_EQ(minutes.size(), 3u);
  // The night period comes first: 21:00-01:00 is 240 minutes, 09:00 is position 240.
  EXPECT_EQ(minutes[0].index, 241u);
  // A bar is stamped with the end of its minute, down to milliseconds: the trade at 09:01:05
  // belongs to the bar of 09:02, at position 241 counted from 0.
  EXPECT_EQ(minutes[0].stamp, 20230601090200000ull);
  EXPECT_DOUBLE_EQ(minutes[0].close, 68020);  // the live last price
  EXPECT_EQ(minutes[0].qty, 3u);
  EXPECT_EQ(minutes[1].stamp, 20230601090100000ull);
  // Both trades of the 09:00 minute, 5 + 3. The bar above holds the remaining 11 - 8 = 3.
  EXPECT_EQ(minutes[1].qty, 8u);
  EXPECT_DOUBLE_EQ(minutes[1].high, 68030);
  EXPECT_DOUBLE_EQ(minutes[1].open, 68010);
  // Before the walk: the seeded minutes of the previous day, ending at the
  // reference price at its last minute (11:30).
  EXPECT_EQ(minutes[2].tradeDate, 20230531u);
  EXPECT_EQ(minutes[2].stamp, 20230531113000000ull);
  EXPECT_DOUBLE_EQ(minutes[2].close, 68000);
  const auto ticks = pages.Bars("SHFE|F|CU|2309", 'T', 0, 0, 0);
  ASSERT_EQ(ticks.size(), 3u);
  EXPECT_EQ(ticks[0].index, 3u);
  // Only the low 32 bits of a tick's qty are compared with the trade's size; the mask keeps the
  // upper half out of the check.
  EXPECT_EQ(ticks[0].qty & 0xFFFFFFFFu, 3u);
  // Sides: 5 split 2/3 (outer/inner), 3 at the ask (outer), 3 between (split 1/2).
  EXPECT_EQ(ticks[0].outer, 2u + 3u + 1u);
  // The sides are running totals, so 6 + 5 gives the day's volume of 11. The expected split fits
  // the quote before each trade: the first has none before it and is divided, 68030 is above the
  // earlier ask of 68010, and 68020 lies between 68010 and 68030.
  EXPECT_EQ(ticks[0].inner, 3u + 2u);
  std::uint8_t record[96];
  // The written record puts inner at 80 before outer at 88, so swapping the two would show here
  // although the fields above are right.
  ticks[0].Write(record);
  std::uint64_t inner, outer;
  std::memcpy(&inner, record + 80, 8);
  std::memcpy(&outer, record + 88, 8);
  EXPECT_EQ(inner, 5u);
  EXPECT_EQ(outer, 6u);
  // A page request continues below the oldest record held.
  const auto older = pages.Bars("SHFE|F|CU|2309", 'M', 0, minutes[1].stamp, 2);
  // The end stamp is exclusive: the bar that carries it is not sent again, and the page goes
  // straight on into the previous day's seeded minutes.
  ASSERT_EQ(older.size(), 2u);
  EXPECT_EQ(older[0].stamp, minutes[2].stamp);
}

TEST(HistoryPages, UnknownCodesAndTimeLinesEndWithoutRecords) {
  FakeMarket market;
  HistoryPages pages(market, 7);
  std::vector<HisPacket> out;
  auto request = Request("SHFE|F|XX|2309", 'M', 10);
  ASSERT_TRUE(pages.Answer(2836, 5, request.data(), request.size(), &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, 2833);
  out.clear();
  // Twenty bytes stop inside the code, before the kind at 55 and the end stamp at 64.
  ASSERT_TRUE(pages.Answer(2836, 5, request.data(), 20, &out));  // short: only the end
  ASSERT_EQ(out.size(), 1u);
  out.clear();
  ASSERT_TRUE(pages.Answer(2848, 6, request.data(), request.size(), &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, 2849);
  EXPECT_EQ(out[0].requestId, 6u);
  // False means the command is not one for these pages, unlike a known command with no data, which
  // returns true and still sends its end. 2816 is answered by QuoteFeed::HandleHistory.
  EXPECT_FALSE(pages.Answer(2816, 6, request.data(), request.size(), &out));
}

// An option's time line: per traded minute its newest trade, valued with
// the quote feed's fixed model, paged as 72-byte points under the request
// id; 'T' and 'D' one point for the day; a page request continues below the
// oldest point held, and a future has none.
TEST(HistoryPages, AnOptionsTimeLinePointsAreItsTradesPerMinute) {
  FakeMarket market;
  simfront::ListedContract option;
  option.instrumentId = "cu2309P60000";
  option.quoteCode = "SHFE|O|CU|2309P60000";
  option.productClass = '2';
  option.callPut = 'P';
  option.strike = 60000;
  option.priceTick = 2;
  market.listed.push_back(option);
  HistoryPages pages(market, 7);
  // The running volumes 2, 5, 5, 9, 12 make four trades. The one at 15:30 lies outside the trading
  // periods, so it gets no minute point but still counts for the day's 'T' and 'D' points.
  const simfront::PriceUpdate walk[] = {Update("cu2309P60000", 90010, 120, 2, 118, 122),
                                        Update("cu2309P60000", 90040, 124, 5, 122, 126),
                                        Update("cu2309P60000", 90050, 124, 5, 122, 126),  // no trade
                                        Update("cu2309P60000", 90205, 118, 9, 116, 120),
                                        Update("cu2309P60000", 153000, 130, 12, 128, 132),  // between sessions
                                        Update("cu2309", 90300, 68010, 5, 68000, 68010)};
  pages.OnPrices(walk, 6);
  std::vector<HisPacket> out;
  auto request = Request("SHFE|O|CU|2309P60000", 'M', 0);
  ASSERT_TRUE(pages.Answer(2848, 12, request.data(), request.size(), &out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].command, 2850);
  EXPECT_EQ(out[0].requestId, 12u);
  EXPECT_EQ(out[0].recordSize, 72);
  ASSERT_EQ(out[0].recordCount, 2);
  ASSERT_EQ(out[0].body.size(), 52u + 72u * 2);
  EXPECT_STREQ(reinterpret_cast<const char*>(out[0].body.data()), "SHFE|O|CU|2309P60000");
  EXPECT_EQ(out[0].body[51], 'M');
  EXPECT_EQ(out[1].command, 2849);
  EXPECT_EQ(out[1].requestId, 12u);
  EXPECT_EQ(out[1].body, request);
  // In the 09:00 minute 124 replaces 120, leaving one point at 240. Nothing traded in the 09:01
  // minute, so position 241 is skipped and not filled in; 09:02:05 gives 242, stamped 09:03.
  struct Expected {
    std::uint32_t index;
    std::uint64_t stamp;
    double value;
  };
  // Newest first; 09:00 is position 240 after the night's 240 minutes.
  const Expected expected[] = {{242, 20230601090300000ull, 118}, {240, 20230601090100000ull, 124}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const std::size_t at = 52 + 72 * i;
    EXPECT_EQ(At<std::uint32_t>(out[0].body, at), expected[i].index);
    EXPECT_EQ(At<std::uint32_t>(out[0].body, at + 4), 20230601u);
    EXPECT_EQ(At<std::uint64_t>(out[0].body, at + 8), expected[i].stamp);
    EXPECT_DOUBLE_EQ(At<double>(out[0].body, at + 16), expected[i].value);
    EXPECT_DOUBLE_EQ(At<double>(out[0].body, at + 24), 20.0);
    EXPECT_DOUBLE_EQ(At<double>(out[0].body, at + 32), -0.5);  // a put
    EXPECT_DOUBLE_EQ(At<double>(out[0].body, at + 64), 0.02);
  }
  // Below the oldest point held: nothing more, only the end.
  out.clear();
  request = Request("SHFE|O|CU|2309P60000", 'M', 0, expected[1].stamp);
  ASSERT_TRUE(pages.Answer(2848, 13, request.data(), request.size(), &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, 2849);
  const auto older = pages.Points("SHFE|O|CU|2309P60000", 'M', expected[0].stamp, 0);
  ASSERT_EQ(older.size(), 1u);
  EXPECT_EQ(older[0].stamp, expected[1].stamp);
  // 'T': the day's newest trade counting the trades; 'D': dated at the day.
  const auto ticks = pages.Points("SHFE|O|CU|2309P60000", 'T', 0, 0);
  ASSERT_EQ(ticks.size(), 1u);
  EXPECT_EQ(ticks[0].index, 4u);
  // A 'T' point keeps the trade's own time, where a minute point carries the end of its minute.
  EXPECT_EQ(ticks[0].stamp, 20230601153000000ull);
  EXPECT_DOUBLE_EQ(ticks[0].value, 130);
  const auto days = pages.Points("SHFE|O|CU|2309P60000", 'D', 0, 0);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days[0].index, 0u);
  EXPECT_EQ(days[0].stamp, 20230601000000000ull);
  EXPECT_DOUBLE_EQ(days[0].value, 130);
  // The day's point is stamped at midnight, and an end equal to that stamp already excludes it.
  EXPECT_TRUE(pages.Points("SHFE|O|CU|2309P60000", 'D', days[0].stamp, 0).empty());
  // A future that trades has no time line.
  EXPECT_TRUE(pages.Points("SHFE|F|CU|2309", 'M', 0, 0).empty());
  EXPECT_TRUE(pages.Points("SHFE|O|CU|2309C60000", 'M', 0, 0).empty());  // not listed
}

TEST(HistoryPages, SortRowsByChangeRate) {
  FakeMarket market;
  market.states["cu2309"].preSettlement = 68000;
  market.states["cu2309"].last = 68680;  // +1 %
  market.states["ag2309"].preSettlement = 5500;
  market.states["ag2309"].last = 5390;  // -2 %
  market.states["au2309"].preSettlement = 450;
  market.states["au2309"].last = 459;  // +2 %
  HistoryPages pages(market, 7);
  // One byte for the sort kind, a 16-bit count at 1, then 51 bytes for each code, whose zero fill
  // terminates it.
  std::vector<std::uint8_t> body(3 + 51 * 3, 0);
  body[0] = '5';
  const std::uint16_t n = 3;
  std::memcpy(body.data() + 1, &n, 2);
  const char* codes[] = {"SHFE|F|CU|2309", "SHFE|F|AG|2309", "SHFE|F|AU|2309"};
  for (int i = 0; i < 3; ++i) std::memcpy(body.data() + 3 + 51 * i, codes[i], std::strlen(codes[i]));
  std::vector<HisPacket> out;
  ASSERT_TRUE(pages.AnswerSort(2880, 77, body.data(), body.size(), &out));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].command, 2881);
  // Rows carry the request id at byte 22 of the header, where bar pages have it at 18.
  EXPECT_EQ(out[0].requestIdAt, 22);
  EXPECT_EQ(out[0].lastFlag, '0');
  // The row count is at 5 and rows start at 7, each 59 bytes: the rate as a double, then a 51-byte
  // code. Rows run from the highest rate to the lowest.
  ASSERT_EQ(At<std::uint16_t>(out[0].body, 5), 3);
  const char* order[] = {"SHFE|F|AU|2309", "SHFE|F|CU|2309", "SHFE|F|AG|2309"};
  for (int i = 0; i < 3; ++i)
    EXPECT_STREQ(reinterpret_cast<const char*>(out[0].body.data() + 7 + 59 * i + 8), order[i]);
  EXPECT_NEAR(At<double>(out[0].body, 7), 2.0, 1e-9);
  out.clear();
  // Forty bytes do not hold even the first code, which ends at 54. The answer is still sent, with
  // no rows.
  ASSERT_TRUE(pages.AnswerSort(2880, 78, body.data(), 40, &out));  // three codes announced, fewer present
  EXPECT_EQ(At<std::uint16_t>(out[0].body, 5), 0);
}

// Over a real socket: a bar request on the history port comes back as
// pages under its request id and an end; a sort request on the quote port
// as rows with the id at byte 22.
TEST(HistoryPagesServer, AnswersArriveUnderTheRequestId) {
  FakeMarket market;
  QuoteServerSettings settings;
  // Port 0 lets the system pick a free port, so test runs do not collide; Start reports the ports
  // chosen.
  settings.quotePort = 0;
  settings.historyPort = 0;
  settings.market = &market;
  settings.seed = 7;
  QuoteServers servers(settings);
  int quotePort = 0, historyPort = 0;
  std::string error;
  ASSERT_TRUE(servers.Start(&quotePort, &historyPort, &error)) << error;
  // Sends one request and gathers the payloads, without their 4-byte prefix, until one with the
  // command until arrives. It returns a value, so ASSERT macros cannot be used inside; a failure
  // shows in the caller's size checks.
  auto exchange = [&](int port, std::uint16_t command, const std::vector<std::uint8_t>& body, std::uint16_t until) {
    const int fd = sim::ConnectTcp("127.0.0.1", port, false, 5000, &error);
    EXPECT_GE(fd, 0) << error;
    std::vector<std::uint8_t> frame(4 + 56 + body.size(), 0);
    frame[0] = 'C';
    frame[1] = '1';
    // The length counts the 56-byte header and the body but not the 4-byte prefix, so the body
    // starts at 60.
    const std::uint16_t length = static_cast<std::uint16_t>(56 + body.size());
    std::memcpy(frame.data() + 2, &length, 2);
    frame[4] = 4;
    std::memcpy(frame.data() + 4 + 16, &command, 2);
    const std::uint32_t id = 901;
    std::memcpy(frame.data() + 4 + 18, &id, 4);
    std::memcpy(frame.data() + 60, body.data(), body.size());
    EXPECT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    std::vector<std::vector<std::uint8_t>> payloads;
    std::vector<std::uint8_t> buffer;
    while (true) {
      pollfd ready{fd, POLLIN, 0};
      // Ten seconds of silence end the wait, so a missing end packet fails the test and does not
      // hang it.
      if (::poll(&ready, 1, 10000) <= 0) break;
      std::uint8_t chunk[65536];
      const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
      if (n <= 0) break;
      buffer.insert(buffer.end(), chunk, chunk + n);
      bool done = false;
      // TCP keeps no frame borders: one read may bring part of a frame or several, so only whole
      // frames are taken and the rest waits for the next read.
      while (buffer.size() >= 4) {
        std::uint16_t len;
        std::memcpy(&len, buffer.data() + 2, 2);
        if (buffer.size() < 4u + len) break;
        payloads.emplace_back(buffer.begin() + 4, buffer.begin() + 4 + len);
        buffer.erase(buffer.begin(), buffer.begin() + 4 + len);
        done = done || At<std::uint16_t>(payloads.back(), 16) == until;
      }
      if (done) break;
    }
    ::close(fd);
    return payloads;
  };
  const auto bars = exchange(historyPort, 2836, Request("SHFE|F|CU|2309", 'D', 400), 2833);
  ASSERT_EQ(bars.size(), 3u);  // 300 + 100 bars, then the end
  EXPECT_EQ(At<std::uint16_t>(bars[0], 16), 2834);
  EXPECT_EQ(At<std::uint32_t>(bars[0], 18), 901u);
  EXPECT_EQ(At<std::uint16_t>(bars[0], 27), 96);
  EXPECT_EQ(At<std::uint16_t>(bars[0], 29), 300);
  EXPECT_EQ(At<std::uint16_t>(bars[1], 29), 100);
  EXPECT_EQ(bars[1].size(), 56u + 52u + 96u * 100u);
  EXPECT_EQ(At<std::uint16_t>(bars[2], 16), 2833);
  EXPECT_EQ(At<std::uint32_t>(bars[2], 18), 901u);
  std::vector<std::uint8_t> sort(3 + 51, 0);
  // The low byte of the 16-bit count at 1: a single code.
  sort[1] = 1;
  std::memcpy(sort.data() + 3, "SHFE|F|CU|2309", 14);
  const auto rows = exchange(quotePort, 2880, sort, 2881);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(At<std::uint32_t>(rows[0], 22), 901u);
  EXPECT_EQ(rows[0][26], '0');
  // 56 header bytes, then the row count at 5 of the body.
  EXPECT_EQ(At<std::uint16_t>(rows[0], 61), 1);
  servers.Stop();
}

}  // namespace
}  // namespace simquote
