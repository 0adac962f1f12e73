/*
 * Reads the memory that ClientLink's callbacks hand over, so that a wrong pointer, count or size
 * fails inside the callback that received it. The subscriber classes reduce their arguments to a
 * pointer and a byte size and pass them to Touch or a helper built on it. Touch compares them with
 * the frame being handled, which the fuzz target sets through SetCurrentFrame around each handler
 * call, then reads every byte. SubscriberOf ties one static object to each callback category, and
 * the register and unregister functions walk the same categories, so both see the same pointers.
 */
#include "Subscribers.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <korvane/ClientLinkRefData.h>
#include <korvane/DataContainer.h>
#include <korvane/ExtendedPipeRecords.h>
#include <korvane/PipeRecords.h>
#include <korvane/QuoteHubApi.h>
#include <korvane/TradeRequestRecords.h>
#include <korvane/VornApi.h>

#include "LocalSettings.h"
#include "tables/TableIds.h"

namespace clientlink::fuzz {

namespace {

using namespace korvane;

// Record sizes the callbacks document: the shared records where both ends
// declare them, else the wire sizes.
constexpr std::size_t kTradeErrorSize = sizeof(TTradeErrorNtf);
constexpr std::size_t kChangePasswordSize = sizeof(TChangePswRsp);
constexpr std::size_t kBillHeadSize = sizeof(TBillNtfHead);
constexpr std::size_t kBillLengthAt = offsetof(TBillNtfHead, TextLength);
constexpr std::size_t kTrade30B0LengthAt = kTrade30B0LengthOffset;
// This size and the other literal ones are byte counts on the wire. Where SeedCorpus.cpp builds a
// record for the same callback, its literal has to change together with the one here.
constexpr std::size_t kBankBalanceSize = 338;
constexpr std::size_t kBankTransferSize = 386;
constexpr std::size_t kExchangeStateSize = sizeof(TExchangeStateData);
constexpr std::size_t kTrade30D0Size = 244;
constexpr std::size_t kVerificationCodeSize = 55;
constexpr std::size_t kQRCodeSize = 243;
constexpr std::size_t kTradeNtf3181Size = 247;
constexpr std::size_t kNoticeHeadSize = 33;
constexpr std::size_t kSpreadKeySize = 101;
constexpr std::size_t kSpreadLegSize = 220;
constexpr std::size_t kSpreadOrderSize = 1042;

// Gives the record size for a trade event kind. Zero means the kind is unknown, and OnTradeEvent
// turns that into a failure, so a new kind needs a case here before it can be delivered.
std::size_t TradeEventSize(std::uint8_t kind) {
  switch (kind) {
    case 1: return 57;   // futures market monitoring token
    case 2: return 248;  // direct query
    case 3: return 272;
    case 4: return 195;
    case 5: return 244;
    case 6: return 248;
    default: return 0;
  }
}

// Borrowed, not owned: it points at the frame of the running handler and is null between handlers.
// Code here must therefore cope with null, and no callback may keep the pointer after it returns.
const TFrame* g_frame = nullptr;
// Collects the sums of the bytes read. Being volatile, it forces the result to be used, so the
// optimizer cannot drop the reads that Touch exists for.
volatile std::uint32_t g_sink = 0;
// CLIENTLINK_FUZZ_TRACE set: each callback names itself on stderr (to check
// that the seeds reach their subscribers).
const bool g_trace = std::getenv("CLIENTLINK_FUZZ_TRACE") != nullptr;

// Prints the callback, the reason and the frame id (0 outside a handler), then aborts, which makes
// libFuzzer report the current input as a crash.
[[noreturn]] void Fail(const char* what, const char* detail) {
  std::fprintf(stderr, "clientlink_intake_fuzz: %s: %s (frame 0x%04X)\n", what, detail,
               g_frame ? unsigned(g_frame->Id()) : 0u);
  std::abort();
}

// Reads size bytes at p; a pointer into the current frame must end inside
// its body.
void Touch(const char* what, const void* p, std::size_t size) {
  // Traced before the checks, so a callback that fails below has already named itself.
  if (g_trace) std::fprintf(stderr, "0x%04X %s %zu\n", g_frame ? unsigned(g_frame->Id()) : 0u, what, size);
  // A size of zero passes before the null test, so a null pointer with nothing to read is
  // accepted.
  if (size == 0) return;
  if (!p) Fail(what, "null record with a non-zero size");
  const auto* b = static_cast<const std::uint8_t*>(p);
  // A delivery can hold several frames in one buffer, so a record that runs into the next frame
  // would still read allocated memory. This test finds that case; a pointer outside the current
  // frame, such as one to a copy, skips it and relies on the read loop.
  if (g_frame) {
    const std::uint8_t* frameStart = reinterpret_cast<const std::uint8_t*>(g_frame->head);
    const std::uint8_t* bodyEnd = g_frame->body + g_frame->bodySize;
    // The end of the body counts as inside, so a record that starts exactly there fails as well.
    // With a 100-byte body, a 20-byte record at offset 90 fails because 20 > 10. Comparing with
    // the bytes left avoids adding an untrusted size to a pointer.
    if (b >= frameStart && b < bodyEnd + 1 && size > std::size_t(bodyEnd - b)) Fail(what, "record runs past the frame");
  }
  std::uint32_t sum = 0;
  // Each byte is read, not just the first and last, so a memory checker sees any gap or freed part
  // in between.
  for (std::size_t i = 0; i < size; ++i) sum += b[i];
  // Written out in full because compound assignment to a volatile is deprecated in C++20. The
  // unsigned sum may wrap without harm.
  g_sink = g_sink + sum;
}

void TouchRecords(const char* what, const void* records, std::size_t count, std::size_t size) {
  // With no records the pointer is not looked at, so a handler may pass null or the end of the
  // body.
  if (count == 0) return;
  Touch(what, records, count * size);
}

// A text handed as a C string: read up to and with its terminator.
void TouchText(const char* what, const char* text) {
  // A null text is accepted, unlike a null record.
  if (!text) return;
  // strlen looks for the terminator before Touch knows the length. If it lies beyond the body, the
  // size comes out larger than the bytes left and Touch fails. The "hello" at offset 33 of a
  // 39-byte body needs 6 bytes and just fits.
  Touch(what, text, std::strlen(text) + 1);
}

void TouchContainer(const char* what, IDataContainer* rows, std::size_t rowSize) {
  // A missing list is an error, while an empty one is fine and reads nothing.
  if (!rows) Fail(what, "null row list");
  const int n = rows->Count();
  // Rows are fetched one by one through At, so they need not lie next to each other. A rowSize of
  // zero makes Touch return at once, and the rows are then counted but not read.
  for (int i = 0; i < n; ++i) Touch(what, rows->At(static_cast<std::uint32_t>(i)), rowSize);
}

// OnTableData is not told how long a row is, so the size is looked up from the id of the current
// frame. The result is 0 outside a handler or for an id that is no table answer, and the row
// contents then go unread.
std::size_t TableAnswerRowSize() {
  if (!g_frame) return 0;
  if (g_frame->Id() == tables::kExtraTableAnswer) return tables::kExtraTableRowSize;
  for (const auto& kind : tables::kTableKinds)
    if (kind.answer == g_frame->Id()) return kind.rowSize;
  return 0;
}

class EventSpi final : public IClientEventSpi {
 public:
  void OnQuoteLogin(std::uint8_t, std::int32_t error) override { g_sink = g_sink + std::uint32_t(error); }
  void OnNotify(std::uint8_t kind, const void* data) override {
    switch (kind) {
      // The size of this record comes from the frame header, so outside a handler nothing is read.
      case 1: Touch("OnNotify(1)", data, g_frame ? g_frame->RecordSize() : 0); break;
      case 2: Touch("OnNotify(2)", data, sizeof(TCommodityF10)); break;
      case 3: case 4: Touch("OnNotify(3/4)", data, 4); break;
      // Other kinds are ignored here, whereas OnTradeEvent fails on a kind it does not know.
      default: break;
    }
  }
};

class TradeSpi final : public IClientTradeSpi {
 public:
  // sizeof does not evaluate its operand, so a null login reaches Touch and is reported there
  // instead of crashing here.
  void OnLoginStateNotice(const TLoginInfo* login) override { Touch("OnLoginStateNotice", login, sizeof *login); }
  void OnError(const void* body) override { Touch("OnError", body, kTradeErrorSize); }
  void OnChangePassword(const void* body) override { Touch("OnChangePassword", body, kChangePasswordSize); }
  void OnBills(const void* bills) override {
    // The fixed head is checked first because the length is read from it. The second Touch then
    // covers head and text together, so a 5-byte text extends the read to kBillHeadSize + 5 bytes.
    Touch("OnBills", bills, kBillHeadSize);
    std::uint32_t length;
    // memcpy, since the length field need not be aligned: the bill seed puts it at offset 55.
    std::memcpy(&length, static_cast<const std::uint8_t*>(bills) + kBillLengthAt, 4);
    Touch("OnBills", bills, kBillHeadSize + length);
  }
  void OnTrade30B0(const void* record, std::uint32_t) override {
    Touch("OnTrade30B0", record, kTrade30B0HeadSize);
    std::int32_t length;
    std::memcpy(&length, static_cast<const std::uint8_t*>(record) + kTrade30B0LengthAt, 4);
    // The length is signed. It has to be tested before the cast to size_t, where -1 would turn
    // into a huge value and hide the real cause.
    if (length < 0) Fail("OnTrade30B0", "negative length handed over");
    Touch("OnTrade30B0", record, kTrade30B0HeadSize + std::size_t(length));
  }
  void OnBankBalance(const void* body) override { Touch("OnBankBalance", body, kBankBalanceSize); }
  void OnBankTransfer(const void* record, std::uint16_t, std::uint32_t) override {
    Touch("OnBankTransfer", record, kBankTransferSize);
  }
  void OnExchangeState(const void* records, std::uint16_t count, std::uint32_t) override {
    // The interface is part of the name because SwtTradeSpi has a callback of the same name, and
    // the trace has to tell them apart. OnMoney is handled the same way.
    TouchRecords("IClientTradeSpi::OnExchangeState", records, count, kExchangeStateSize);
  }
  void OnTrade30D0(const void* body, std::uint16_t count, std::uint32_t) override {
    TouchRecords("OnTrade30D0", body, count, kTrade30D0Size);
  }
  void OnVerificationCode(const void* body) override { Touch("OnVerificationCode", body, kVerificationCodeSize); }
  void OnQRCode(const void* body) override { Touch("OnQRCode", body, kQRCodeSize); }
  void OnMoney(const void* record) override { Touch("IClientTradeSpi::OnMoney", record, sizeof(TMoneyData)); }
  void OnTradeNtf3181(const void* body) override { Touch("OnTradeNtf3181", body, kTradeNtf3181Size); }
  void OnTrade3196(const void* body, std::uint16_t count, std::uint32_t, bool) override {
    TouchRecords("OnTrade3196", body, count, sizeof(TTrade3196Data));
  }
  void OnTradeEvent(std::uint8_t kind, const void* record) override {
    const std::size_t size = TradeEventSize(kind);
    // Without this test an unknown kind would give size 0, and Touch would let it pass unread.
    if (size == 0) Fail("OnTradeEvent", "unknown kind");
    Touch("OnTradeEvent", record, size);
  }
};

// Callbacks that carry a page key check it as a C string first and then the records behind it.
// Those that hand over only a key and plain values have just the key to read.
class QuoteSpi final : public IQuoteDataCenterSpi {
 public:
  void OnGridRows(const char* key, const void* rows, std::uint32_t n) override {
    TouchText("OnGridRows", key);
    TouchRecords("OnGridRows", rows, n, sizeof(TSortRow));
  }
  void OnGridCells(const char* key, const void* cells, std::uint32_t n, bool) override {
    TouchText("OnGridCells", key);
    TouchRecords("OnGridCells", cells, n, sizeof(TGridCell));
  }
  void OnOptionCells(const char* key, const void* cells, std::uint32_t n, bool) override {
    TouchText("OnOptionCells", key);
    TouchRecords("OnOptionCells", cells, n, sizeof(TGridCell));
  }
  void OnOptionPageInfo(const char* key, const void* record) override {
    TouchText("OnOptionPageInfo", key);
    Touch("OnOptionPageInfo", record, sizeof(TOptionPageInfo));
  }
  void OnOptionRows(const char* key, const void* rows, std::uint32_t n) override {
    TouchText("OnOptionRows", key);
    TouchRecords("OnOptionRows", rows, n, sizeof(TOptionRow));
  }
  void OnKLine(const char* key, std::int32_t, bool, const void* bars, std::uint32_t n) override {
    TouchText("OnKLine", key);
    TouchRecords("OnKLine", bars, n, sizeof(CltHisQuoteData));
  }
  void OnKLineSnapshot(const char* key, const void* record) override {
    TouchText("OnKLineSnapshot", key);
    Touch("OnKLineSnapshot", record, kChartSnapshotSize);
  }
  void OnDealStat(const char* key, const void* record) override {
    TouchText("OnDealStat", key);
    Touch("OnDealStat", record, kDealStatSize);
  }
  void OnDealTicks(const char* key, const void* ticks, std::uint32_t n, bool, bool, std::int32_t) override {
    TouchText("OnDealTicks", key);
    TouchRecords("OnDealTicks", ticks, n, kDealTickSize);
  }
  void OnPageNotice(std::uint8_t, const char* key, const char* text) override {
    TouchText("OnPageNotice", key);
    TouchText("OnPageNotice", text);
  }
  void OnPageItems(const char* key, const void* items, std::uint32_t n) override {
    TouchText("OnPageItems", key);
    // The slots themselves have to be checked before the loop below copies them.
    TouchRecords("OnPageItems", items, n, sizeof(TPageItemSlot));
    for (std::uint32_t i = 0; i < n; ++i) {
      TPageItemSlot slot;
      // Each slot is copied out, so its address needs no particular alignment. The index is
      // widened first, which keeps the byte offset from wrapping at 32 bits.
      std::memcpy(&slot, static_cast<const std::uint8_t*>(items) + std::size_t(i) * sizeof slot, sizeof slot);
      std::uint32_t subCount;
      // The number of sub-records is stored inside the item at offset 165, not passed as an
      // argument. The 0x501A seed writes its count at 21 + 165 for this reason.
      std::memcpy(&subCount, slot.Item + 165, 4);
      // A null SubRecords pointer is skipped whatever the count says.
      if (slot.SubRecords) TouchRecords("OnPageItems sub-records", slot.SubRecords, subCount, kChartPositionItemSize);
    }
  }
  void OnPageData501B(const char* key, const void* records, std::uint32_t n) override {
    TouchText("OnPageData501B", key);
    TouchRecords("OnPageData501B", records, n, kChartMarkSize);
  }
  void OnTimeLine(const char* key, bool, const void* points, std::uint32_t n) override {
    TouchText("OnTimeLine", key);
    TouchRecords("OnTimeLine", points, n, sizeof(TTimeLinePoint));
  }
  void OnHubData5507(const char* key, const void* items, std::uint32_t n) override {
    TouchText("OnHubData5507", key);
    TouchRecords("OnHubData5507", items, n, kPriceLevelSize);
  }
  void OnHubData5508(const char* key, const void* record) override {
    TouchText("OnHubData5508", key);
    Touch("OnHubData5508", record, kDealSummarySize);
  }
  void OnHisQuoteFromRsp(const char* key, std::uint64_t, std::uint64_t, std::int32_t, std::uint32_t) override {
    TouchText("OnHisQuoteFromRsp", key);
  }
  void OnReviewTrades(const char* key, const void* records, std::uint32_t n) override {
    TouchText("OnReviewTrades", key);
    TouchRecords("OnReviewTrades", records, n, kReviewTradeSize);
  }
  void OnReviewOrders(const char* key, const void* records, std::uint32_t n) override {
    TouchText("OnReviewOrders", key);
    TouchRecords("OnReviewOrders", records, n, kReviewOrderSize);
  }
  void OnReviewState(const char* key, std::uint32_t) override { TouchText("OnReviewState", key); }
  void OnReviewNtf5B23(const char* key, double) override { TouchText("OnReviewNtf5B23", key); }
  void OnReviewStat(const char* key, const void* record) override {
    TouchText("OnReviewStat", key);
    Touch("OnReviewStat", record, kReviewStatSize);
  }
  void OnReviewBarCount(const char* key, std::uint32_t) override { TouchText("OnReviewBarCount", key); }
  void OnReviewOrderRsp(const char* key, std::uint8_t) override { TouchText("OnReviewOrderRsp", key); }
  void OnReviewRsp5B13(const char* key, std::uint32_t, std::uint64_t) override { TouchText("OnReviewRsp5B13", key); }
};

class ViewsSpi final : public ITradeViewsSpi {
 public:
  void OnTableClear(const char* table) override { TouchText("OnTableClear", table); }
  void OnTableData(const char* table, std::int32_t, std::uint32_t rowCount, IDataContainer* rows,
                   std::int32_t) override {
    TouchText("OnTableData", table);
    // A null list skips this comparison and is then reported by TouchContainer.
    if (rows && std::uint32_t(rows->Count()) != rowCount) Fail("OnTableData", "row count differs from the list");
    TouchContainer("OnTableData", rows, TableAnswerRowSize());
  }
  void OnTableChanged(const char* table, std::uint32_t, IDataContainer* rows) override {
    TouchText("OnTableChanged", table);
    // Pushed rows have the record size given in the frame header, 959 bytes in the seeds, so no
    // lookup by id is needed.
    TouchContainer("OnTableChanged", rows, g_frame ? g_frame->RecordSize() : 0);
  }
  void OnTableNtf4140(const void* body) override { Touch("OnTableNtf4140", body, tables::kTableNtf4140Size); }
  void OnTableNtf4146(const void* body) override { Touch("OnTableNtf4146", body, tables::kTableNtf4146Size); }
};

class ConfigSpi final : public IConfigSpi {
 public:
  void OnConfigBlock(std::uint8_t type, const void* block) override {
    // Has to come before the size tables are indexed with type.
    if (type >= clientlink::kConfigBlockCount) Fail("OnConfigBlock", "unknown block type");
    // Blocks with a client tail are handed over whole, the others as the
    // server sends them.
    const bool tail = type == tables::kBaseTradeBlock || type == tables::kBaseQuoteBlock;
    Touch("OnConfigBlock", block, tail ? clientlink::kConfigBlockSize[type] : clientlink::kConfigBlockServerSize[type]);
  }
  void OnSpreadConfigResult(const void* data, std::uint8_t kind, std::uint32_t) override {
    // Kind 'a' carries a whole configuration, kind 'd' just the 101-byte key. Any other kind
    // fails.
    if (kind == 'a') Touch("OnSpreadConfigResult(a)", data, sizeof(TSpreadConfig));
    else if (kind == 'd') Touch("OnSpreadConfigResult(d)", data, kSpreadKeySize);
    else Fail("OnSpreadConfigResult", "unknown kind");
  }
};

class CommonSpi final : public ICommonSpi {
 public:
  void OnFunctionRights(std::uint32_t rights) override { g_sink = g_sink + rights; }
};

class AlertSpi final : public IClientPriceAlertSpi {
 public:
  void OnAlertNtf5A21(const void* body) override { Touch("OnAlertNtf5A21", body, 109); }
  void OnPriceAlerts(const void* records, std::uint16_t count) override {
    TouchRecords("OnPriceAlerts", records, count, 351);
  }
  void OnPriceAlertsDeleted(const void* records, std::uint16_t count) override {
    // Confirms that the whole array is readable, so the terminator search below stays within
    // checked memory.
    TouchRecords("OnPriceAlertsDeleted", records, count, 101);
    // Each key must end inside its own 101 bytes; otherwise reading it as a string would run on
    // into the next key. Key 2, for example, starts at byte 202 and needs a zero before byte 303.
    for (std::uint16_t i = 0; i < count; ++i)
      if (!std::memchr(static_cast<const char*>(records) + std::size_t(i) * 101, 0, 101))
        Fail("OnPriceAlertsDeleted", "key without its terminator");
  }
  void OnAlertMessages(const void* records, std::uint16_t count) override {
    TouchRecords("OnAlertMessages", records, count, sizeof(TAlertMessage));
  }
  void OnAlertMessagesRemoved(const void* keys, std::uint16_t count) override {
    TouchRecords("OnAlertMessagesRemoved", keys, count, 402);
  }
  void OnAlertNtf5A1B(const void* body) override { Touch("OnAlertNtf5A1B", body, 353); }
  void OnAlertNtf5A1C(const void* body) override { Touch("OnAlertNtf5A1C", body, 226); }
};

class CommonUISpi final : public ICommonUISpi {
 public:
  void OnCommonNtf6502(const void* body) override { Touch("OnCommonNtf6502", body, 237); }
  void OnCommonNtf6512(const void* body) override { Touch("OnCommonNtf6512", body, 146); }
  void OnCommonNtf6522(const void* body) override { Touch("OnCommonNtf6522", body, 170); }
  void OnCommonNtf6532(const void* body) override { Touch("OnCommonNtf6532", body, 739); }
  void OnCommonNtf6542(const void* body6542, const void* body6545) override {
    // Either body may be null, but not both, and each one present is read with its own size.
    if (!body6542 && !body6545) Fail("OnCommonNtf6542", "neither body");
    if (body6542) Touch("OnCommonNtf6542", body6542, 182);
    if (body6545) Touch("OnCommonNtf6542(6545)", body6545, 125);
  }
  // The value is the address of a notice: a 33-byte head, then its text.
  void OnCommonUI(std::uint64_t value) override {
    // The integer goes through uintptr_t before it becomes a pointer. A value of 0 gives null,
    // which the first Touch reports.
    const auto* notice = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(value));
    // The head is checked on its own before the text address behind it is used.
    Touch("OnCommonUI", notice, kNoticeHeadSize);
    TouchText("OnCommonUI", notice + kNoticeHeadSize);
  }
  void OnOrderInsertEx(const void* record, std::uint32_t, std::uint32_t, const char* text) override {
    // 437 bytes is the record part of the 0x6151 seed; OnOrderCheck below reads 447, as in 0x6154.
    Touch("OnOrderInsertEx", record, 437);
    TouchText("OnOrderInsertEx", text);
  }
  void OnCommonNtf6574(const void* body) override { Touch("OnCommonNtf6574", body, 195); }
  void OnOrderCheck(const void* record, std::uint32_t, std::uint32_t, const void* data) override {
    Touch("OnOrderCheck", record, 447);
    // Declared as plain data but read as a C string, so it must be terminated; null is accepted.
    TouchText("OnOrderCheck", static_cast<const char*>(data));
  }
  void OnSpreadOrder(const char* key, IDataContainer* records, std::uint32_t) override {
    // Despite its char type, key is read as a block of fixed size and not up to a terminator. The
    // rows of the list are checked separately, 220 bytes each.
    Touch("OnSpreadOrder", key, kSpreadOrderSize);
    TouchContainer("OnSpreadOrder", records, kSpreadLegSize);
  }
};

class SwtTradeSpi final : public ISwtTradeSpi {
 public:
  void OnLogin(const TLoginInfo* login) override { Touch("OnLogin", login, sizeof *login); }
  void OnUserInfo(const char* user, const char* sign) override {
    TouchText("OnUserInfo", user);
    TouchText("OnUserInfo", sign);
  }
  void OnOrder(const void* records, std::uint16_t count, std::uint32_t, bool) override {
    TouchRecords("OnOrder", records, count, sizeof(TOrderData));
  }
  void OnMatch(const void* records, std::uint16_t count, std::uint32_t, bool) override {
    TouchRecords("OnMatch", records, count, sizeof(TMatchData));
  }
  void OnPosition(const void* records, std::uint16_t count, std::uint32_t, bool) override {
    TouchRecords("OnPosition", records, count, sizeof(TPositionData));
  }
  void OnExchangeState(const void* records, std::uint16_t count, std::uint32_t, bool) override {
    TouchRecords("ISwtTradeSpi::OnExchangeState", records, count, kExchangeStateSize);
  }
  void OnMoney(const void* records, std::uint16_t count, std::uint32_t, bool) override {
    TouchRecords("ISwtTradeSpi::OnMoney", records, count, sizeof(TMoneyData));
  }
  void OnCalcParam(const void* record, std::uint16_t count, std::uint32_t, bool) override {
    TouchRecords("OnCalcParam", record, count, sizeof(TCalcParamData));
  }
};

// These objects hold no data of their own and have static storage, so they outlive each link and
// can be registered again with the next one.
EventSpi g_event;
TradeSpi g_trade;
QuoteSpi g_quote;
ViewsSpi g_views;
ConfigSpi g_config;
CommonSpi g_common;
AlertSpi g_alert;
CommonUISpi g_commonUI;
SwtTradeSpi g_swtTrade;

// Each object is converted to its interface type before it becomes void*. Whoever casts the
// pointer back must use that same interface, so the cast and the category have to match.
void* SubscriberOf(int category) {
  switch (category) {
    case kSpiClientEvent: return static_cast<IClientEventSpi*>(&g_event);
    case kSpiClientTrade: return static_cast<IClientTradeSpi*>(&g_trade);
    case kSpiQuoteDataCenter: return static_cast<IQuoteDataCenterSpi*>(&g_quote);
    case kSpiTradeViews: return static_cast<ITradeViewsSpi*>(&g_views);
    case kSpiConfig: return static_cast<IConfigSpi*>(&g_config);
    case kSpiCommon: return static_cast<ICommonSpi*>(&g_common);
    case kSpiPriceAlert: return static_cast<IClientPriceAlertSpi*>(&g_alert);
    case kSpiCommonUI: return static_cast<ICommonUISpi*>(&g_commonUI);
    case kSpiSwtTrade: return static_cast<ISwtTradeSpi*>(&g_swtTrade);
    // A category without a subscriber yields null, which the loops below pass on as it is.
    default: return nullptr;
  }
}

}  // namespace

// Called with the frame before a handler runs and with null after it. Leaving the old pointer in
// place would make later checks compare against a frame that may be gone.
void SetCurrentFrame(const TFrame* frame) { g_frame = frame; }

void RegisterSubscribers(korvane::IClientLink& link) {
  for (int c = 0; c < kSpiCategoryCount; ++c) link.RegisterSpi(c, SubscriberOf(c));
}

// Passes the same pointer per category as the registration did. The fuzz target calls this before
// it destroys a link.
void UnregisterSubscribers(korvane::IClientLink& link) {
  for (int c = 0; c < kSpiCategoryCount; ++c) link.UnregisterSpi(c, SubscriberOf(c));
}

}  // namespace clientlink::fuzz
