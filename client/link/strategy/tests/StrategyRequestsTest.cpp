// Strategy-order requests as they reach the server end of the management
// pipe: every record slot's frame, the deletion record's own length, the
// header-only query, the automatic-order head with its key count, the
// request numbers handed back, and the arguments refused before sending.
#include <gtest/gtest.h>

#include <unistd.h>

#include <functional>

#include <korvane/StrategyOrderRecords.h>

#include "DataManager.h"
#include "LinkTestSupport.h"

namespace clientlink {
namespace {

using test::Bytes;

struct RecordSlot {
  const char* name;
  std::uint16_t id;
  std::uint16_t size;
  std::function<int(TDataManagerApi&, const void*)> call;
};

template <class T>
auto Typed(int (TDataManagerApi::*slot)(const T*)) {
  return [slot](TDataManagerApi& link, const void* record) { return (link.*slot)(static_cast<const T*>(record)); };
}

const std::vector<RecordSlot>& RecordSlots() {
  using L = TDataManagerApi;
  static const std::vector<RecordSlot> slots = {
      {"InsertConditionOrder", 0x6100, 429, Typed(&L::InsertConditionOrder)},
      {"ModifyConditionOrder", 0x6102, 362, Typed(&L::ModifyConditionOrder)},
      {"InsertCloudOrder", 0x6106, 959, Typed(&L::InsertCloudOrder)},
      {"CancelCloudOrder", 0x6108, 4, Typed(&L::CancelCloudOrder)},
      {"InsertStopLossOrder", 0x610A, 440, Typed(&L::InsertStopLossOrder)},
      {"InsertStopOrder", 0x6110, 458, Typed(&L::InsertStopOrder)},
      {"BatchOrderGroupClear", 0x6112, 23, Typed(&L::BatchOrderGroupClear)},
      {"Req6120", 0x6120, 8, Typed(&L::Req6120)},
      {"InsertAutoOrder6210", 0x6210, 202, Typed(&L::InsertAutoOrder6210)},
      {"AutoOrderOp6212", 0x6212, 25, Typed(&L::AutoOrderOp6212)},
      {"AutoOrderOp6214", 0x6214, 25, Typed(&L::AutoOrderOp6214)},
      {"ModifyAutoOrder6216", 0x6216, 206, Typed(&L::ModifyAutoOrder6216)},
      {"AutoOrderOp6221", 0x6221, 16, Typed(&L::AutoOrderOp6221)},
      {"AutoOrderOp6218", 0x6218, 25, Typed(&L::AutoOrderOp6218)},
      {"AutoOrderOp621A", 0x621A, 4, Typed(&L::AutoOrderOp621A)},
      {"QryAutoOrders621E", 0x621E, 102, Typed(&L::QryAutoOrders621E)},
      {"InsertAutoOrder6230", 0x6230, 193, Typed(&L::InsertAutoOrder6230)},
      {"AutoOrderOp6232", 0x6232, 122, Typed(&L::AutoOrderOp6232)},
      {"AutoOrderOp6234", 0x6234, 122, Typed(&L::AutoOrderOp6234)},
      {"AutoOrderOp6238", 0x6238, 145, Typed(&L::AutoOrderOp6238)},
      {"AutoOrderOp623A", 0x623A, 169, Typed(&L::AutoOrderOp623A)},
      {"AutoOrderOp623C", 0x623C, 149, Typed(&L::AutoOrderOp623C)},
      {"AutoOrderOp623E", 0x623E, 165, Typed(&L::AutoOrderOp623E)},
      {"InsertSpreadOrder", 0x6250, 887, Typed(&L::InsertSpreadOrder)},
      {"CancelSpreadOrder", 0x6253, 4, Typed(&L::CancelSpreadOrder)},
      {"SpreadOrderOp6258", 0x6258, 25, Typed(&L::SpreadOrderOp6258)},
      {"SpreadOrderOp625A", 0x625A, 25, Typed(&L::SpreadOrderOp625A)},
      {"SpreadOrderOp625C", 0x625C, 16, Typed(&L::SpreadOrderOp625C)},
      {"QrySpreadOrders", 0x6255, 101, Typed(&L::QrySpreadOrders)},
      {"Req6263", 0x6263, 617,
       [](L& link, const void* record) {
         std::uint32_t id = 0;
         return link.Req6263(record, &id);
       }},
      {"Req6265", 0x6265, 617,
       [](L& link, const void* record) {
         std::uint32_t id = 0;
         return link.Req6265(record, &id);
       }},
  };
  return slots;
}

Bytes Pattern(std::size_t size) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 1);
  return b;
}

class StrategyRequests : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<test::FakeServer>(install.root);
    link = std::make_unique<TDataManagerApi>(TLinkOptions{.clientFolder = install.root});
    ASSERT_EQ(link->Start(false), 0);
    const Bytes access = server->ReadFrame();
    ASSERT_EQ(test::IdOf(access), 0x0001);
    lastSequence = test::SequenceOf(access);
  }
  void TearDown() override {
    link.reset();
    server.reset();
  }
  // The next frame, checked to be the next request of this family.
  Bytes Next(std::uint16_t id, std::uint16_t recordSize, std::uint16_t recordCount, std::uint32_t bodySize) {
    const Bytes frame = server->ReadFrame();
    EXPECT_FALSE(frame.empty());
    if (frame.empty()) return frame;
    const korvane::TFrameHeader h = test::HeaderOf(frame);
    EXPECT_EQ(+h.Magic, '#');
    EXPECT_EQ(+h.Length, 31 + bodySize);
    EXPECT_EQ(frame.size(), 31 + bodySize);
    EXPECT_EQ(+h.Version, 1);
    EXPECT_EQ(+h.Kind, 'T');
    EXPECT_EQ(+h.ProtocolId, id) << std::hex << h.ProtocolId;
    EXPECT_EQ(+h.Sequence, lastSequence + 1);
    EXPECT_EQ(+h.ClientProcessId, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(+h.Channel, 5u);
    EXPECT_EQ(+h.MoreFollows, 0);
    EXPECT_EQ(+h.RecordSize, recordSize);
    EXPECT_EQ(+h.RecordCount, recordCount);
    EXPECT_EQ(+h.ErrorCode, 0);
    lastSequence = h.Sequence;
    return frame;
  }
  std::string Log() { return test::DataLogText(install.root); }

  test::TempInstall install;
  std::unique_ptr<test::FakeServer> server;
  std::unique_ptr<TDataManagerApi> link;
  std::uint32_t lastSequence = 0;
};

TEST_F(StrategyRequests, EveryRecordSlotSendsTheCallersRecordAsOneFrame) {
  const Bytes record = Pattern(1024);
  for (const RecordSlot& slot : RecordSlots()) {
    SCOPED_TRACE(slot.name);
    ASSERT_EQ(slot.call(*link, record.data()), 0);
    const Bytes frame = Next(slot.id, slot.size, 1, slot.size);
    EXPECT_EQ(test::BodyOf(frame), Bytes(record.begin(), record.begin() + slot.size));
  }
}

TEST_F(StrategyRequests, ANullRecordIsRefusedWithMinusOneAndUsesNoRequestNumber) {
  for (const RecordSlot& slot : RecordSlots()) EXPECT_EQ(slot.call(*link, nullptr), -1) << slot.name;
  EXPECT_EQ(link->DeleteConditionOrders(nullptr), -1);
  EXPECT_EQ(link->AutoOrderOp6236(nullptr, 1, nullptr), -1);
  std::uint32_t id = 0;
  EXPECT_EQ(link->Req6263(nullptr, &id), -1);
  // Nothing went out and the counter did not move: the next request is the
  // very next frame with the very next number.
  ASSERT_EQ(link->QryAutoOrders621C(), 0);
  Next(0x621C, 1, 0, 0);
  EXPECT_NE(Log().find("参数无效,不发送 InsertConditionOrder 协议号:0x6100"), std::string::npos) << Log();
}

TEST_F(StrategyRequests, AZeroOrderIdOrAMissingRequestIdOutIsRefused) {
  const std::uint32_t zero = 0;
  EXPECT_EQ(link->CancelCloudOrder(&zero), -1);
  EXPECT_EQ(link->CancelSpreadOrder(&zero), -1);
  std::uint32_t id = 99;
  EXPECT_EQ(link->Req6260(0, &id), -1);
  EXPECT_EQ(id, 99u);
  EXPECT_EQ(link->Req6260(42, nullptr), -1);
  const Bytes record = Pattern(617);
  EXPECT_EQ(link->Req6263(record.data(), nullptr), -1);
  EXPECT_EQ(link->Req6265(record.data(), nullptr), -1);
  ASSERT_EQ(link->QryAutoOrders621C(), 0);
  Next(0x621C, 1, 0, 0);
}

TEST_F(StrategyRequests, DeletionRecordSendsItsOwnIdsWithRecordSize29) {
  struct Case {
    std::int32_t n;
    int result;
  };
  const Case cases[] = {{3, 0}, {0, 0}, {32753, 0}, {-1, -1}, {32754, -1}, {1 << 30, -1}};
  Bytes record = Pattern(25 + 4 * 32753);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    std::memcpy(record.data() + 21, &c.n, 4);
    ASSERT_EQ(link->DeleteConditionOrders(record.data()), c.result);
    if (c.result != 0) continue;
    const std::uint32_t body = 25 + 4 * static_cast<std::uint32_t>(c.n);
    const Bytes frame = Next(0x6104, 29, 1, body);
    EXPECT_EQ(test::BodyOf(frame), Bytes(record.begin(), record.begin() + body));
  }
  EXPECT_NE(Log().find("编号个数无效,不发送 DeleteConditionOrders 协议号:0x6104 个数:-1"), std::string::npos);
  ASSERT_EQ(link->QryAutoOrders621C(), 0);
  Next(0x621C, 1, 0, 0);
}

TEST_F(StrategyRequests, AutoOrderQuerySendsAHeaderOnly) {
  ASSERT_EQ(link->QryAutoOrders621C(), 0);
  Next(0x621C, 1, 0, 0);
}

TEST_F(StrategyRequests, AutoOrderOp6236SendsTheRecordThenTheValueAsTheKeyCount) {
  Bytes record = Pattern(145);
  std::memcpy(record.data(), "ZCE\0\0\0\0\0\0\0\0F", 12);
  std::memcpy(record.data() + 12, "AP\0\0\0\0\0\0\0\0\0", 11);
  std::memcpy(record.data() + 23, "605\0\0\0\0\0\0\0\0", 11);
  int ignored = 0;
  ASSERT_EQ(link->AutoOrderOp6236(&ignored, 0x01020304, record.data()), 0);
  const Bytes frame = Next(0x6236, 69, 1, 149);
  const Bytes body = test::BodyOf(frame);
  ASSERT_EQ(body.size(), 149u);
  // Golden bytes: the head key at 0, the caller's bytes to 144, the count
  // little-endian at 145.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data())), "ZCE");
  EXPECT_EQ(body[11], 'F');
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data() + 12)), "AP");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.data() + 23)), "605");
  EXPECT_EQ(Bytes(body.begin() + 34, body.begin() + 145), Bytes(record.begin() + 34, record.end()));
  EXPECT_EQ(Bytes(body.begin() + 145, body.end()), (Bytes{0x04, 0x03, 0x02, 0x01}));
  korvane::TAutoOrder6236Body read;
  std::memcpy(&read, body.data(), sizeof read);
  EXPECT_EQ(+read.KeyCount, 0x01020304);
  EXPECT_EQ(std::string(read.HeadKey.ContractNo1), "605");
}

TEST_F(StrategyRequests, SpreadOrderRequestsHandBackTheFrameNumberBeforeWriting) {
  std::uint32_t id = 0;
  ASSERT_EQ(link->Req6260(42, &id), 0);
  Bytes frame = Next(0x6260, 4, 1, 4);
  EXPECT_EQ(id, test::SequenceOf(frame));
  EXPECT_EQ(test::BodyOf(frame), (Bytes{42, 0, 0, 0}));

  const Bytes record = Pattern(617);
  ASSERT_EQ(link->Req6263(record.data(), &id), 0);
  frame = Next(0x6263, 617, 1, 617);
  EXPECT_EQ(id, test::SequenceOf(frame));
  ASSERT_EQ(link->Req6265(record.data(), &id), 0);
  frame = Next(0x6265, 617, 1, 617);
  EXPECT_EQ(id, test::SequenceOf(frame));
}

TEST(AutoOrder6236Records, LayoutAndTheKeysABodyHolds) {
  korvane::TAutoOrder6236Head head{};
  head.KeyCount = 0x0A0B0C0D;
  std::memcpy(head.HeadKey.ExchangeNo, "DCE", 3);
  Bytes b = test::RecordBytes(head);
  ASSERT_EQ(b.size(), 153u);
  EXPECT_EQ(b[0], 'D');
  EXPECT_EQ(Bytes(b.begin() + 149, b.end()), (Bytes{0x0D, 0x0C, 0x0B, 0x0A}));

  struct Case {
    std::int32_t count;
    std::uint32_t bodySize;
    std::uint16_t stride;
    std::uint32_t present;
  };
  const Case cases[] = {
      {3, 149 + 3 * 69, 69, 3},      // exactly three keys
      {5, 149 + 3 * 69, 69, 3},      // asks for more than the body holds
      {2, 149 + 3 * 69, 69, 2},      // fewer asked than present
      {3, 149 + 2 * 80 + 69, 80, 3}, // wider stride, the last key needs only 69 bytes
      {3, 149 + 2 * 80 + 68, 80, 2}, // the third key is cut short
      {-1, 149 + 69, 69, 0},         // a negative count
      {1, 149 + 68, 69, 0},          // not one whole key
      {3, 149 + 3 * 69, 68, 0},      // overlapping keys
      {0, 149 + 69, 69, 0},
      {1, 0, 69, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(korvane::AutoOrder6236KeysPresent(c.count, c.bodySize, c.stride), c.present)
        << c.count << " " << c.bodySize << " " << c.stride;
  }
  EXPECT_EQ(korvane::AutoOrder6236KeyOffset(2, 80), 149u + 160u);
}

}  // namespace
}  // namespace clientlink
