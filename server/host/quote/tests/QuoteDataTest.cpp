// Quote data requests and quote pushes against a real ServiceHost with a
// fake MarketFeed: base data paging, snapshots and the quote push record.
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/QuotePipeRecords.h>

#include "QuoteHostFixture.h"
#include "fakes/FakeQuoteData.h"

namespace servicehost::quotetest {
namespace {

class QuoteData : public QuoteHost {
 protected:
  void SetUp() override {
    QuoteHost::SetUp();
    Start({"MarketFeed", "AccessGateway"});
  }
};

TEST_F(QuoteData, ExchangesComeInOneFrame) {
  Send('Q', 0x1011, {0}, 1);
  Frame f = Read(kRequestChannel);
  EXPECT_EQ(f.header.ProtocolId, 0x1012);
  EXPECT_EQ(f.header.Kind, 'Q');
  EXPECT_EQ(f.header.RecordSize, 62);
  EXPECT_EQ(f.header.RecordCount, quotefake::kExchangeCount);
  EXPECT_EQ(f.header.MoreFollows, 0);
  EXPECT_EQ(f.header.Length, 31u + 62 * quotefake::kExchangeCount);
  for (int i = 0; i < quotefake::kExchangeCount; ++i) {
    EXPECT_EQ(f.Text(62 * i), quotefake::kExchanges[i]);
    EXPECT_EQ(f.Text(62 * i + 11), std::string("Exchange ") + quotefake::kExchanges[i]);
  }
}

// Each paged list by its request: frames in order, records in order, no
// record left out or repeated.
struct PagedCase {
  const char* name;
  uint16_t request;
  std::vector<uint8_t> body;
  uint16_t answer;
  uint16_t recordSize;
  std::vector<uint16_t> frameCounts;
  // The leading text of record i.
  std::string (*textOf)(int i);
  uint32_t textOffset;
};

std::string CommodityText(int i) { return quotefake::CommodityNo(i); }
std::string ContractText(int i) { return quotefake::ContractNo(i); }
std::string TimeTemplate(int i) { return quotefake::Keyed("T", i); }
std::string CommodityTemplate(int i) { return quotefake::Keyed("CT", i); }
std::string TempTemplate(int i) { return quotefake::Keyed("TT", i); }
std::string Indexed(int i) { return quotefake::Keyed("IX", i); }

TEST_F(QuoteData, PagedListsComeInOrderWithMoreFollowsOnAllButTheLastFrame) {
  const PagedCase cases[] = {
      {"commodities of an exchange", 0x1021, TextBody("SHFE", 11), 0x1022, 738, {50, 50, 20}, CommodityText, 426},
      {"contracts of a commodity", 0x1031, TextBody(quotefake::CommodityNo(0), 21), 0x1032, 122, {500, 500, 100},
       ContractText, 21},
      {"time templates", 0x1221, {0}, 0x1222, 17, {200, 200, 50}, TimeTemplate, 0},
      {"commodity templates", 0x1223, {0}, 0x1224, 32, {200, 50}, CommodityTemplate, 0},
      {"temporary templates", 0x1225, {0}, 0x1226, 40, {2000, 500}, TempTemplate, 0},
      {"indexed records", 0x1023, {0}, 0x1024, 42, {1, 2}, Indexed, 0},
  };
  for (const PagedCase& c : cases) {
    SCOPED_TRACE(c.name);
    Send('Q', c.request, c.body, static_cast<uint16_t>(c.body.size()));
    std::vector<Frame> frames = ReadAll(kRequestChannel);
    ASSERT_EQ(frames.size(), c.frameCounts.size());
    int next = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      const Frame& f = frames[i];
      EXPECT_EQ(f.header.ProtocolId, c.answer);
      EXPECT_EQ(f.header.RecordSize, c.recordSize);
      EXPECT_EQ(f.header.RecordCount, c.frameCounts[i]);
      EXPECT_EQ(f.header.Length, 31u + uint32_t(c.recordSize) * c.frameCounts[i]);
      EXPECT_EQ(f.header.MoreFollows, i + 1 < frames.size() ? 1 : 0);
      for (uint32_t r = 0; r < c.frameCounts[i]; ++r) {
        ASSERT_EQ(f.Text(r * c.recordSize + c.textOffset), c.textOf(next)) << "record " << next;
        ++next;
      }
    }
  }
}

TEST_F(QuoteData, CommodityRecordsAreConvertedAndAnEmptyListIsOneEmptyFrame) {
  Send('Q', 0x1021, TextBody("SHFE", 11), 11);
  std::vector<Frame> frames = ReadAll(kRequestChannel);
  ASSERT_FALSE(frames.empty());
  korvane::TCommodityInfo info{};
  std::memcpy(&info, frames[0].body(), sizeof(info));
  EXPECT_STREQ(info.Core.CommodityNo, quotefake::CommodityNo(0).c_str());
  EXPECT_STREQ(info.ExchangeNo, "SHFE");
  Send('Q', 0x1021, TextBody("DCE", 11), 11);
  Frame empty = Read(kRequestChannel);
  EXPECT_EQ(empty.header.RecordCount, 0);
  EXPECT_EQ(empty.header.MoreFollows, 0);
  EXPECT_EQ(empty.header.Length, 31u);
}

TEST_F(QuoteData, SnapshotOfAContractWithoutOneCarries951003) {
  Send('Q', 0x1037, TextBody(quotefake::ContractNo(1), 101), 101, 1, 40);
  Frame none = Read(kRequestChannel);
  EXPECT_EQ(none.header.ProtocolId, 0x1038);
  EXPECT_EQ(none.header.Sequence, 40u);
  EXPECT_EQ(none.header.ErrorCode, 951003);
  EXPECT_EQ(none.header.RecordSize, 1574);
  EXPECT_EQ(none.Text(0), quotefake::ContractNo(1));

  Send('Q', 0x1037, TextBody(quotefake::ContractNo(0), 101), 101);
  Frame found = Read(kRequestChannel);
  EXPECT_EQ(found.header.ErrorCode, 0);
  EXPECT_EQ(found.At<uint8_t>(101), 1);  // field 0 set
  EXPECT_EQ(found.At<double>(102), quotefake::kLastPrice);
  EXPECT_EQ(found.At<double>(1253), quotefake::kLastPrice - 1);  // best bid
  EXPECT_EQ(found.At<double>(1413), quotefake::kLastPrice + 1);  // best ask

  Send('Q', 0x1037, TextBody("NO|SUCH", 101), 101);
  EXPECT_EQ(Read(kRequestChannel).header.ErrorCode, 951003);
}

// A quote published between the snapshot copy and the depth copy: the answer
// still pairs one step's snapshot with the same step's depth.
TEST_F(QuoteData, ASnapshotAnswerNeverPairsOneStepsFieldsWithTheNextStepsDepth) {
  Send('Q', 0x1037, TextBody(quotefake::ContractNo(quotefake::kMovingContract), 101), 101);
  Frame f = Read(kRequestChannel);
  ASSERT_EQ(f.header.ErrorCode, 0);
  const double fieldBid = f.At<double>(101 + 9 * korvane::kFieldBidPrice + 1);
  EXPECT_EQ(fieldBid, quotefake::kLastPrice);  // the step after the move
  EXPECT_EQ(f.At<double>(1253), fieldBid);     // depth level 0 of the same step
}

TEST_F(QuoteData, ANewSubscriptionIsAnsweredAndItsQuotePushHasRecordSize1608PlusN) {
  std::vector<uint8_t> body = TextBody(quotefake::ContractNo(0), 101);
  const std::vector<uint8_t> second = TextBody(quotefake::ContractNo(4), 101);
  body.insert(body.end(), second.begin(), second.end());
  Send('Q', 0x1033, body, 101, 2, 55);
  Frame first = Read(kRequestChannel);
  EXPECT_EQ(first.header.ProtocolId, 0x1034);
  EXPECT_EQ(first.header.Sequence, 55u);
  EXPECT_EQ(first.header.Length, 1605u);
  EXPECT_EQ(first.header.MoreFollows, 1);
  EXPECT_EQ(first.At<char>(1573), 'Y');
  Frame last = Read(kRequestChannel);
  EXPECT_EQ(last.Text(0), quotefake::ContractNo(4));
  EXPECT_EQ(last.header.MoreFollows, 0);

  Frame push = Read(kQuoteChannel);
  EXPECT_EQ(push.header.ProtocolId, 0x1039);
  EXPECT_EQ(push.header.Kind, 'Q');
  EXPECT_EQ(push.header.Sequence, 0u);
  EXPECT_EQ(push.header.Channel, kQuoteChannel);
  EXPECT_EQ(push.header.RecordSize, 1608 + quotefake::kQuoteChangeFields);
  EXPECT_EQ(push.header.Length, 1639u + quotefake::kQuoteChangeFields);
  EXPECT_EQ(push.Text(0), quotefake::ContractNo(0));
  EXPECT_EQ(push.At<double>(102), quotefake::kLastPrice);
  EXPECT_EQ(push.At<uint32_t>(1573), uint32_t(quotefake::kQuoteChangeFields));
  for (int i = 0; i < quotefake::kQuoteChangeFields; ++i) EXPECT_EQ(push.At<uint8_t>(1577 + i), 10 + i);
  EXPECT_EQ(push.At<uint8_t>(1577 + quotefake::kQuoteChangeFields), 0);

  // Subscribed already: 'N' and the snapshot in the answer.
  Send('Q', 0x1033, TextBody(quotefake::ContractNo(0), 101), 101);
  Frame again = Read(kRequestChannel);
  EXPECT_EQ(again.At<char>(1573), 'N');
  EXPECT_EQ(again.At<double>(102), quotefake::kLastPrice);
}

TEST_F(QuoteData, QuoteAddressesAndMinutePointsAreReadAtOnce) {
  Send('Q', 0x1003, {0}, 1);
  Frame quote = Read(kRequestChannel);
  EXPECT_EQ(quote.header.ProtocolId, 0x1004);
  EXPECT_EQ(quote.header.RecordSize, 252);
  EXPECT_EQ(quote.At<uint16_t>(186), 7000);
  Send('H', 0x1007, {0}, 1);
  Frame his = Read(kRequestChannel);
  EXPECT_EQ(his.header.Kind, 'H');
  EXPECT_EQ(his.At<uint16_t>(186), 7001);

  korvane::TTimeLineQryReq req{};
  std::strcpy(req.ContractNo, quotefake::ContractNo(0).c_str());
  req.LineKind = 'T';
  req.LineFrom = 3;
  req.MaxCount = 5000;
  Send('H', 0x1214, Bytes(&req, sizeof(req)), sizeof(req));
  std::vector<Frame> frames = ReadAll(kRequestChannel);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].header.ProtocolId, 0x1215);
  EXPECT_EQ(frames[0].header.RecordCount, 800);
  EXPECT_EQ(frames[1].header.RecordCount, 200);
  EXPECT_EQ(frames[0].At<uint32_t>(0), 3u);
}

}  // namespace
}  // namespace servicehost::quotetest
