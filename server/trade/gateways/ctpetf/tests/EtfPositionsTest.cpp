// The stock-option adapter's position book: loaded positions before those
// opened today, partial closes with their close details and profits, and
// the memories that give a repeated delivery its earlier identity.
#include <gtest/gtest.h>

#include <cstring>

#include "EtfPositions.h"

using ctpetf::BookReport;
using ctpetf::PositionBook;
using gateway::copy_field;
using korvane::TMatch;
using korvane::TPosition;

namespace {

TPosition Position(const char* no, char direct, int qty, double openPrice, int ydQty, double deposit) {
  TPosition p{};
  copy_field(p.Sign, "S1");
  copy_field(p.Contract.ExchangeNo, "SSE");
  p.Contract.CommodityType = 'O';
  copy_field(p.Contract.CommodityNo, "510050M");
  copy_field(p.Contract.ContractNo1, "2306");
  copy_field(p.Contract.StrikePrice1, "02700");
  p.Contract.CallOrPutFlag1 = 'C';
  copy_field(p.PositionNo, no);
  copy_field(p.MatchNo, "20230530    7001B SS");
  p.Direct = direct;
  p.Hedge = 'T';
  p.PositionQty = qty;
  p.PrePositionQty = ydQty;
  p.OpenPrice = openPrice;
  p.Deposit = deposit;
  return p;
}

TMatch Fill(const char* no, char direct, char offset, int qty, double price) {
  TMatch m{};
  const TPosition shape = Position("", 'B', 0, 0, 0, 0);
  std::memcpy(&m, &shape, sizeof(gateway::SingleLeg));
  copy_field(m.MatchNo, no);
  m.Direct = direct;
  m.Offset = offset;
  m.Hedge = 'T';
  m.MatchQty = qty;
  m.MatchPrice = price;
  return m;
}

int Count(const std::vector<BookReport>& reports, BookReport::Kind kind) {
  int n = 0;
  for (const auto& r : reports) n += r.kind == kind;
  return n;
}

}  // namespace

TEST(EtfPositions, ClosesTakeLoadedPositionsFirstAndSplit) {
  PositionBook book;
  auto loaded = book.AddLoaded(Position("O2000100000001", 'B', 3, 0.10, 3, 0));
  EXPECT_EQ(Count(loaded, BookReport::kHisPosition), 1);
  EXPECT_EQ(Count(loaded, BookReport::kNotice), 1);
  // Opened today: 4 units with margin 400 (a sold one would carry it).
  TMatch open = Fill("20230601   9001B SS", 'B', 'O', 4, 0.12);
  TPosition today = Position("today", 'B', 4, 0.12, 0, 400);
  book.AddOpened(today, open, false);
  ASSERT_EQ(book.PositionCount(), 2u);

  // A sale of 5 closes the loaded 3, then 2 of today's 4.
  TMatch close = Fill("20230601   9002S SS", 'S', 'C', 5, 0.15);
  auto reports = book.Close(close, 0.11, 10000);
  ASSERT_EQ(Count(reports, BookReport::kClose), 2);
  std::vector<const BookReport*> closes, positions;
  for (const auto& r : reports) (r.kind == BookReport::kClose ? closes : positions).push_back(&r);
  EXPECT_EQ(+closes[0]->close.Value169, 3);
  EXPECT_EQ(+closes[1]->close.Value169, 2);
  EXPECT_EQ(book.PositionCount(), 1u);
  const TPosition& rest = reports[reports.size() - 2].position;  // the notice of the last change
  EXPECT_EQ(+rest.PositionQty, 2);
  EXPECT_DOUBLE_EQ(+rest.Deposit, 200.0);  // half of its margin stays
  // Loaded: by date against the settlement, by trade against the open price.
  double values[5];
  std::memcpy(values, closes[0]->close.Values200, sizeof values);
  EXPECT_NEAR(values[1], (0.15 - 0.11) * 3 * 10000, 1e-6);
  EXPECT_NEAR(values[3], (0.15 - 0.10) * 3 * 10000, 1e-6);
  EXPECT_NEAR(values[0], 3 * 0.15 * 10000, 1e-6);  // the premium of the closed option units
  EXPECT_NEAR(+close.MatchValue2, (0.15 - 0.11) * 3 * 10000 + (0.15 - 0.12) * 2 * 10000, 1e-6);
  EXPECT_NEAR(+close.MatchValue3, (0.15 - 0.10) * 3 * 10000 + (0.15 - 0.12) * 2 * 10000, 1e-6);
  EXPECT_STREQ(closes[0]->close.Text109, "20230601   9002S SS");

  // A close without a matching list changes nothing.
  TMatch stray = Fill("20230601   9003B SS", 'B', 'C', 1, 0.15);
  EXPECT_TRUE(book.Close(stray, 0.11, 10000).empty());
  EXPECT_EQ(+stray.MatchValue2, 0.0);
}

TEST(EtfPositions, RepeatedDeliveriesTakeTheirEarlierIdentity) {
  ctpetf::RecordMemory<TMatch> memory;
  TMatch first = Fill("first", 'B', 'O', 1, 0.1);
  first.MatchFee = 1;
  auto keepFee = [](const TMatch& fresh, TMatch& stored) { stored.MatchFee = fresh.MatchFee; };
  EXPECT_FALSE(memory.Take("k", first, keepFee));
  // Delivered again in the same login: remembered anew.
  TMatch again = Fill("again", 'B', 'O', 1, 0.1);
  EXPECT_FALSE(memory.Take("k", again, keepFee));
  EXPECT_STREQ(again.MatchNo, "again");
  // After the next login request both entries are free: a delivery takes them.
  memory.MarkFree();
  TMatch later = Fill("later", 'B', 'O', 1, 0.1);
  later.MatchFee = 2.5;
  EXPECT_TRUE(memory.Take("k", later, keepFee));
  EXPECT_STREQ(later.MatchNo, "again");  // the last free entry wins
  EXPECT_EQ(+later.MatchFee, 2.5);
}

TEST(EtfPositions, PositionsFromDetailsAndFills) {
  ctpetf::EtfContracts contracts;
  CThostFtdcInstrumentField option{};
  copy_field(option.ExchangeID, "SSE");
  copy_field(option.InstrumentID, "10005001");
  copy_field(option.InstrumentCode, "510050C2306M02700");
  contracts.AddInstrument(option);
  CThostFtdcInvestorPositionDetailField d{};
  copy_field(d.ExchangeID, "SSE");
  copy_field(d.InstrumentID, "10005001");
  copy_field(d.InvestorID, "20001");
  copy_field(d.OpenDate, "20230530");
  copy_field(d.TradingDay, "20230601");
  copy_field(d.TradeID, "7001");
  d.HedgeFlag = '4';
  d.Direction = '1';
  d.Volume = 2;
  d.OpenPrice = 0.2;
  d.LastSettlementPrice = 0.18;
  d.Margin = 4000;
  TPosition p{};
  ASSERT_TRUE(ctpetf::position_from_detail(d, p, contracts, "S1", 7, 10000));
  EXPECT_STREQ(p.PositionNo, "O2000100000007");
  EXPECT_EQ(p.Hedge, 'R');
  EXPECT_EQ(p.Direct, 'S');
  EXPECT_EQ(+p.PositionQty, 2);
  EXPECT_EQ(+p.PrePositionQty, 2);
  EXPECT_STREQ(p.Contract.CommodityNo, "510050M");
  // Opened today: the fills bring it.
  copy_field(d.OpenDate, "20230601");
  TPosition untouched{};
  EXPECT_FALSE(ctpetf::position_from_detail(d, untouched, contracts, "S1", 8, 10000));
  EXPECT_EQ(untouched.PositionNo[0], 0);

  TMatch m = Fill("m1", 'B', 'O', 1, 0.16);
  copy_field(m.SystemNo, "12345");
  copy_field(m.UserNo, "U1");
  copy_field(m.MatchDateTime, "2024-03-05 10:00:00");
  TPosition opened{};
  ctpetf::position_from_fill(m, opened, "10005001", false);
  EXPECT_STREQ(opened.PositionNo, "O2024-03-05   12345 U1 510050M2306C02700 B T");
  EXPECT_STREQ(opened.PositionText3, "10005001");
  EXPECT_STREQ(opened.OpenDate, "2024-03-05");
}
