// Access and fast quote requests: the client's access data from
// AccessGateway, the quote login, the quote and history links and the
// history and minute-series requests that MarketFeed answers.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <korvane/AccessGatewayApi.h>
#include <korvane/QuotePipeRecords.h>
#include <korvane/TradeApi.h>
#include <platform/Sync.h>

#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "QuoteHandlers.h"
#include "ServerManager.h"

namespace servicehost {

namespace {

using korvane::kFrameHeaderSize;

// Offset of the first bar in a 0x1202 answer, where one THisPrefix with the contract and bar type
// stands between the frame header and the bars. The 0x1205 and 0x1212 answers carry no prefix and
// start their records at kFrameHeaderSize.
constexpr uint32_t kHisHead = kFrameHeaderSize + sizeof(korvane::THisPrefix);
// A full frame holds 800 x 96 = 76800 bytes of bars, or 800 x 72 = 57600 bytes of minute points. A
// larger count or record must still fit kFrameMaxLength.
constexpr uint32_t kBarsPerFrame = 800;

// An answer of one record built from the request.
void AnswerRecord(TServerManager& manager, const Request& r, char kind, uint16_t id, const void* record,
                  uint16_t size) {
  // The header is derived from the request's frame and the answer returns on the request's
  // channel. Exactly size bytes are read from record, so the caller's object must be at least that
  // long; it may be a local, as it is copied into the frame before Send.
  OutFrame frame;
  manager.BuildFrameHeader(frame.data(), r.frame, kind, id, 1, size, kFrameHeaderSize + size);
  std::memcpy(frame.body(), record, size);
  manager.Send(frame.data(), kFrameHeaderSize + size, r.header.Channel);
}

// The length is bounded at 100, so a field without a closing zero yields 100 characters instead of
// reading on. The bound also lets the text be copied back into a zeroed 101-byte field with its
// terminator intact.
std::string ContractText(const char* text101) { return std::string(text101, strnlen(text101, 100)); }

// Each half passes through uint32_t first, because a negative int32_t widened directly would fill
// the upper 32 bits with ones and spoil the high half. Low -1 and high 1 give 0x00000001FFFFFFFF.
uint64_t StartPoint(int32_t low, int32_t high) {
  return uint64_t{static_cast<uint32_t>(low)} | (uint64_t{static_cast<uint32_t>(high)} << 32);
}

// An access list: count, an array of that many records, the list call, and
// frames of perFrame records (0: all in one frame).
template <class List>
void SendAccessList(TServerManager& manager, const Request& r, uint16_t answerId, uint32_t size, int32_t count,
                    uint32_t perFrame, List list) {
  // A negative count is taken as an empty list; cast as it stands, -1 would ask for 4294967295
  // records.
  const uint32_t n0 = count > 0 ? static_cast<uint32_t>(count) : 0;
  // The extra byte keeps the buffer non-empty when the count is zero. Widening n0 to size_t before
  // the product keeps it from wrapping at 32 bits.
  std::vector<uint8_t> records(size_t{n0} * size + 1);
  int32_t filled = n0 > 0 ? list(records.data(), static_cast<int32_t>(n0)) : 0;
  // The list call reports how many records it filled, which may differ from the count taken before
  // it. Clamping to 0..n0 turns a negative result into an empty answer and keeps the sender inside
  // the buffer.
  uint32_t n = static_cast<uint32_t>(std::clamp<int32_t>(filled, 0, static_cast<int32_t>(n0)));
  const uint32_t room = (korvane::kFrameMaxLength - kFrameHeaderSize) / size;
  if (perFrame == 0) {
    // Only the single-frame form is cut to what fits behind the header, since it has no later
    // frame to carry the rest.
    if (n > room) {
      manager.log().LogFormat("协议 0x%04X 应答 %u 条，一帧只发送 %u 条", answerId, n, room);
      n = room;
    }
    // An empty list would otherwise make the page size 0.
    perFrame = std::max<uint32_t>(n, 1);
  }
  OutFrame frame;
  // Built with zero records and the bare header length, because the division into frames happens
  // only in SendRecordPages, which gets this frame and the offset of its first record.
  manager.BuildFrameHeader(frame.data(), r.frame, korvane::kKindAccess, answerId, 0, static_cast<uint16_t>(size),
                           kFrameHeaderSize);
  SendRecordPages(manager, frame, kFrameHeaderSize, records.data(), n, size, perFrame);
}

}  // namespace

// The handlers run after this function has returned, so they hold the manager, session, history
// and callbacks by pointer or reference, and those objects must outlive the handler table. Plug-in
// pointers are not captured: each request fetches them from the session and tests them for null.
void RegisterAccessHandlers(TServerManager& manager, QuoteCallbacks& quote) {
  HandlerTable& handlers = manager.handlers();
  QuoteSession& session = quote.session();
  HistoryBook& history = quote.history();
  TServerManager* m = &manager;
  QuoteCallbacks* q = &quote;

  // ClientReadyReq 0x0101 (fast-quote queue; only reached once the session
  // is open): a new quote source for the same session.
  handlers.Register(kFastQuoteQueue, 0x0101, [m, &session](const uint8_t* f) {
    Request r(f);
    const auto req = r.Read<TAccessReq>();
    m->StoreClientInfo(req);
    if (korvane::IVornApi* feed = session.plugins().marketFeed) {
      feed->SwitchSource(static_cast<char>(req.QuoteSourceType), m->productText().c_str(), req.LanguageId);
      // Nothing sets this local event, so Wait runs to its timeout and serves as a fixed pause
      // between the switch and RefreshCapacity. The handler blocks for that time and answers only
      // afterwards.
      platform::Event settle(true);
      settle.Wait(1000);
      // The capacity limits how many bars or points the history handlers below ask for, so it is
      // read again once the source has changed.
      session.RefreshCapacity();
    }
    // The one-byte zero answer is sent even when MarketFeed is not loaded and no switch took
    // place.
    const uint8_t zero = 0;
    AnswerRecord(*m, r, korvane::kKindAccess, 0x0102, &zero, 1);
  });

  // AccessInitReq 0x2001.
  handlers.Register(kAccessQueue, 0x2001, [m, &session](const uint8_t* f) {
    Request r(f);
    // A request without records is dropped with no answer, while the failures further down are
    // answered with a result code.
    if (r.header.RecordCount == 0) return;
    // The result stays 0 when quoteSourceType is not 0: the client gets a success answer although
    // neither plug-in was called.
    int32_t result = 0;
    if (m->quoteSourceType() == 0) {
      char code[11];
      r.Text(0, code, sizeof(code));
      m->SetPackageCode(code);
      m->log().WriteLog("调用接入初始化");
      const QuotePlugins& plugins = session.plugins();
      // The tests run in order: no AccessGateway gives 952001, a non-zero InitAccess gives 952002,
      // and only after InitAccess has returned 0 is MarketFeed opened. A missing MarketFeed does
      // not turn the result into a failure.
      if (plugins.accessGateway == nullptr) {
        result = 952001;
        m->log().WriteLog("接入插件加载失败");
      } else if (plugins.accessGateway->InitAccess(m->languageId(), code) != 0) {
        result = 952002;
        m->log().WriteLog("接入数据请求超时");
      } else {
        if (plugins.marketFeed != nullptr) plugins.marketFeed->Open(0, 0);
        m->log().WriteLog("接入初始化完成");
      }
    }
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), f, korvane::kKindAccess, 0x2002, 1, 4, kFrameHeaderSize + 4);
    std::memcpy(frame.body(), &result, 4);
    if (m->Send(frame.data(), kFrameHeaderSize + 4, r.header.Channel) < 0) {
      m->log().WriteLog("接入初始化完成、应答发送失败");
    }
  });

  // QuoteAuthLoginReq 0x2004: the password arrives encoded and is decoded
  // here; it is never written to a log.
  handlers.Register(kAccessQueue, 0x2004, [&session](const uint8_t* f) {
    Request r(f);
    auto auth = r.Read<korvane::TQuoteAuth>();
    // Both fields are read as C strings from here on, so they are closed at index 20 whatever the
    // client sent. That leaves at most 20 characters, the same length DecodeQuotePassword works on
    // in place.
    auth.UserNo[20] = '\0';
    auth.Password[20] = '\0';
    korvane::DecodeQuotePassword(auth.Password, 20);
    // Stored before the login and independently of it, so the session has the account even when
    // MarketFeed is not loaded.
    session.StoreQuoteAuth(auth.UserNo, auth.Password);
    if (korvane::IVornApi* feed = session.plugins().marketFeed) feed->Login(auth.UserNo, auth.Password);
    // Writing through a volatile pointer keeps the compiler from dropping the loop as dead stores,
    // since auth is not read again. It has to stay behind StoreQuoteAuth and Login, which both
    // take the password from this buffer.
    volatile char* wipe = auth.Password;
    for (size_t i = 0; i < sizeof(auth.Password); ++i) wipe[i] = 0;
  });

  // QuoteAuthLogoutReq 0x2006.
  handlers.Register(kAccessQueue, 0x2006, [m, &session](const uint8_t* f) {
    Request r(f);
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr) return;
    feed->Login("", "");
    OutFrame frame;
    // This answer is built as a notification, without the request's frame as a model. Its single
    // record is 25 bytes long, and the user text copied back from the request takes the first 21.
    BuildNotification(*m, frame, korvane::kKindAccess, 0x2007, 25, 1);
    r.Text(0, reinterpret_cast<char*>(frame.body()), 21);
    SendBuilt(*m, frame, kFrameHeaderSize + 25);
  });

  // QryPackageInfoReq 0x2011.
  handlers.Register(kAccessQueue, 0x2011, [m, &session](const uint8_t* f) {
    korvane::IAccessGateway* gateway = session.plugins().accessGateway;
    if (gateway == nullptr) return;
    // Zeroed first, so bytes that GetPackageInfo leaves alone go out as zeros.
    uint8_t info[korvane::kPackageInfoSize] = {};
    gateway->GetPackageInfo(info);
    AnswerRecord(*m, Request(f), korvane::kKindAccess, 0x2012, info, sizeof(info));
  });

  // The access lists.
  auto list = [m, &session](uint16_t requestId, auto handler) {
    m->handlers().Register(kAccessQueue, requestId, [m, &session, handler](const uint8_t* f) {
      korvane::IAccessGateway* gateway = session.plugins().accessGateway;
      if (gateway == nullptr) return;
      handler(*m, Request(f), gateway);
    });
  };
  // The count is taken first and sizes the buffer, then the lambda fills it; the cast only gives
  // the byte buffer the type the plug-in expects. 250 addresses go out in frames of 100, 100 and
  // 50.
  list(0x2031, [](TServerManager& mg, const Request& r, korvane::IAccessGateway* g) {
    SendAccessList(mg, r, 0x2032, sizeof(korvane::TQuoteAddr), g->GetQuoteAddrCount("", ""), 100,
                   [g](uint8_t* out, int32_t n) {
                     return g->GetQuoteAddrs("", "", reinterpret_cast<korvane::TQuoteAddr*>(out), n, 1);
                   });
  });
  list(0x2035, [](TServerManager& mg, const Request& r, korvane::IAccessGateway* g) {
    SendAccessList(mg, r, 0x2036, sizeof(korvane::TQuoteAddr), g->GetHisQuoteAddrCount("", ""), 100,
                   [g](uint8_t* out, int32_t n) {
                     return g->GetHisQuoteAddrs("", "", reinterpret_cast<korvane::TQuoteAddr*>(out), n, 1);
                   });
  });
  list(0x2041, [](TServerManager& mg, const Request& r, korvane::IAccessGateway* g) {
    SendAccessList(mg, r, 0x2042, korvane::kPlateInfoSize, g->GetPlateCount(), 100,
                   [g](uint8_t* out, int32_t n) { return g->GetPlates(out, n); });
  });
  list(0x2045, [](TServerManager& mg, const Request& r, korvane::IAccessGateway* g) {
    SendAccessList(mg, r, 0x2046, korvane::kPlateContractSize, g->GetPlateContractCount(), 100,
                   [g](uint8_t* out, int32_t n) { return g->GetPlateContracts(out, n); });
  });
  list(0x2051, [](TServerManager& mg, const Request& r, korvane::IAccessGateway* g) {
    SendAccessList(mg, r, 0x2052, sizeof(korvane::TSiteInfo), g->GetSiteCount("", ""), 100,
                   [g](uint8_t* out, int32_t n) {
                     return g->GetSites("", "", reinterpret_cast<korvane::TSiteInfo*>(out), n, 1);
                   });
  });
  // The one list with a page size of 0: the switches go out in a single frame, cut and logged if
  // they exceed its room.
  list(0x2061, [](TServerManager& mg, const Request& r, korvane::IAccessGateway* g) {
    SendAccessList(mg, r, 0x2062, korvane::kConfigSwitchSize, g->GetSwitchCount(), 0,
                   [g](uint8_t* out, int32_t n) { return g->GetSwitches(out, n, 1); });
  });
  list(0x2085, [](TServerManager& mg, const Request& r, korvane::IAccessGateway* g) {
    SendAccessList(mg, r, 0x2086, korvane::kCompanyInfoSize, g->GetCompanyCount(""), 100,
                   [g](uint8_t* out, int32_t n) { return g->GetCompanies("", out, n, 1); });
  });

  // QryQuoteRightsReq 0x2072: MarketFeed's text list, 200 per frame.
  handlers.Register(kAccessQueue, 0x2072, [m, &session](const uint8_t* f) {
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr) return;
    // A negative count is read as zero. The loop below still runs once then, so the client gets an
    // answer with no texts and MoreFollows off.
    const int32_t total = std::max(feed->GetTextListCount(), 0);
    OutFrame frame;
    int32_t sent = 0;
    for (;;) {
      // After the first page the start is one less than the number of texts sent. With 450 texts
      // and full pages the starts are 0, 199 and 399, and sent grows to 200, 400 and 450.
      const uint32_t start = sent == 0 ? 0 : static_cast<uint32_t>(sent - 1);
      // MarketFeed writes the texts straight into the frame body, 200 x 21 = 4200 bytes at most.
      // The header follows afterwards because its record count and length depend on n.
      int32_t n = feed->GetTextList(start, reinterpret_cast<char(*)[21]>(frame.body()), 200, true);
      n = std::clamp(n, 0, 200);
      sent += n;
      m->BuildFrameHeader(frame.data(), f, korvane::kKindQuote, 0x2073, static_cast<uint16_t>(n), 21,
                          kFrameHeaderSize + 21 * n);
      frame.SetMoreFollows(sent != total);
      m->Send(frame.data(), kFrameHeaderSize + 21 * n, Request(f).header.Channel);
      // The test for n == 0 ends the loop when the feed delivers fewer texts than it counted; sent
      // would otherwise never reach total.
      if (sent >= total || n == 0) break;
    }
  });

  // AccessQry2081Req 0x2081: AccessGateway's commodity detail, else one made
  // from MarketFeed's commodity; nothing when neither knows it.
  handlers.Register(kAccessQueue, 0x2081, [m, &session](const uint8_t* f) {
    Request r(f);
    const QuotePlugins& plugins = session.plugins();
    if (plugins.accessGateway == nullptr) return;
    char commodity[21];
    r.Text(0, commodity, sizeof(commodity));
    korvane::TCommodityDetail detail{};
    // A return of 0 means that AccessGateway has no detail, and only then is MarketFeed asked.
    // Otherwise the gateway's record is sent as it is.
    if (plugins.accessGateway->GetCommodityDetail(commodity, &detail) == 0) {
      if (plugins.marketFeed == nullptr) return;
      const korvane::TCommodity* found = nullptr;
      if (plugins.marketFeed->GetCommodities("", commodity, &found, 1, false) <= 0 || found == nullptr) return;
      // Cleared again, so nothing the failed gateway call may have written mixes with the fields
      // below. The copies that stop one byte short of their target also rely on these zeros for
      // their terminators.
      detail = korvane::TCommodityDetail{};
      const korvane::TCommodityCore& core = found->Core;
      std::strncpy(detail.Name, core.Name, sizeof(core.Name) - 1);
      const auto* raw = reinterpret_cast<const char*>(&core);
      // These two texts are taken by byte offset inside TCommodityCore, at 183 and 132, so a
      // change to that struct's layout has to be carried over to both numbers.
      std::memcpy(detail.Text101, raw + 183, sizeof(detail.Text101) - 1);
      std::memcpy(detail.Text152, raw + 132, sizeof(detail.Text152) - 1);
      std::strncpy(detail.CommodityNo, core.CommodityNo, sizeof(detail.CommodityNo) - 1);
      if (found->Exchange != nullptr) {
        std::strncpy(detail.ExchangeName, found->Exchange->Name, sizeof(detail.ExchangeName) - 1);
      }
      // Takes what follows the three characters that begin at the first bar. For "EXCH|F|CL" bar
      // points at "|F|CL", five characters long, and bar + 3 is "CL". With "EXCH|F|" the length is
      // just 3 and CodeTail stays empty.
      const char* bar = static_cast<const char*>(std::memchr(core.CommodityNo, '|', sizeof(core.CommodityNo)));
      if (bar != nullptr && std::strlen(bar) > 3) std::strncpy(detail.CodeTail, bar + 3, sizeof(detail.CodeTail) - 1);
      // Only commodities with a denominator below 2 get a price text; for the others PriceText
      // stays empty. The format is made first: precision 2 gives "%0.2f", which prints a tick size
      // of 0.01 as "0.01". The cap at 15 limits the digits printed.
      if (core.Denominator < 2) {
        const int decimals = std::min<int>(core.Precision, 15);
        char format[16];
        std::snprintf(format, sizeof(format), "%%0.%df", decimals);
        std::snprintf(detail.PriceText, sizeof(detail.PriceText), format, core.TickSize);
      }
    }
    AnswerRecord(*m, r, korvane::kKindAccess, 0x2082, &detail, sizeof(detail));
  });

  // SyncWatchListReq 0x2087 and CloudConfigSyncReq 0x208A.
  handlers.Register(kAccessQueue, 0x2087, [m, &session](const uint8_t* f) {
    korvane::IAccessGateway* gateway = session.plugins().accessGateway;
    if (gateway == nullptr) return;
    Request r(f);
    char text[21];
    r.Text(0, text, sizeof(text));
    const int32_t result = gateway->SyncWatchList(text, r.Read<uint8_t>(21));
    AnswerRecord(*m, r, korvane::kKindAccess, 0x2088, &result, 4);
  });
  handlers.Register(kAccessQueue, 0x208A, [m, &session](const uint8_t* f) {
    korvane::IAccessGateway* gateway = session.plugins().accessGateway;
    if (gateway == nullptr) return;
    Request r(f);
    // Answer layout: the text at 0, the byte from the request at 21 and the i32 result at 22, 26
    // bytes together. The result is copied with memcpy because offset 22 is not aligned for an
    // int32_t.
    uint8_t answer[26] = {};
    r.Text(0, reinterpret_cast<char*>(answer), 21);
    answer[21] = r.Read<uint8_t>(21);
    const int32_t result = gateway->SyncCloudConfig(reinterpret_cast<char*>(answer), answer[21]);
    std::memcpy(answer + 22, &result, 4);
    AnswerRecord(*m, r, korvane::kKindAccess, 0x208B, answer, sizeof(answer));
  });

  // QuoteLoginReq 0x1001 and HisQuoteLoginReq 0x1005.
  auto quoteLogin = [m, &session](const uint8_t* f, char link) {
    Request r(f);
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr || r.header.RecordCount == 0) return;
    const auto req = r.Read<korvane::TQuoteLoginReq>();
    // The copies below leave out the last byte of each text field, so this zeroing is what
    // terminates them, even if the client filled a field completely. They are sized by the target,
    // so each request field must be at least that long less one.
    korvane::TQuoteAddr address{};
    std::memcpy(address.CompanyNo, req.CompanyNo, sizeof(address.CompanyNo) - 1);
    std::memcpy(address.ClientUser, req.ClientUser, sizeof(address.ClientUser) - 1);
    address.LinkType = link;
    std::memcpy(address.Ip, req.Ip, sizeof(address.Ip) - 1);
    address.Port = req.Port;
    std::memcpy(address.SiteText, req.SiteText, sizeof(address.SiteText) - 1);
    std::memcpy(address.User, req.User, sizeof(address.User) - 1);
    std::memcpy(address.Password, req.Password, sizeof(address.Password) - 1);
    // Only a quote login with a non-zero quoteSourceType opens the address at once, and only there
    // is ConnectFlag passed on. History logins, and quote logins with type 0, just hand the
    // address over through SetQuoteAddr.
    if (link == 'Q' && m->quoteSourceType() != 0) {
      address.ConnectFlag = static_cast<char>(req.ConnectFlag);
      feed->OpenAddr(&address);
    } else {
      feed->SetQuoteAddr(&address);
    }
  };
  handlers.Register(kFastQuoteQueue, 0x1001, [quoteLogin](const uint8_t* f) { quoteLogin(f, 'Q'); });
  handlers.Register(kFastQuoteQueue, 0x1005, [quoteLogin](const uint8_t* f) { quoteLogin(f, 'H'); });

  // ReleaseQuoteReq 0x1035.
  handlers.Register(kFastQuoteQueue, 0x1035, [m, &session, q](const uint8_t* f) {
    Request r(f);
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr) return;
    const int64_t n = CheckedCount(*m, r, 0, 101, r.header.RecordCount);
    for (int64_t i = 0; i < n; ++i) {
      char text[101];
      r.Text(static_cast<uint32_t>(i * 101), text, sizeof(text));
      // An empty text stands for everything: the data subscriptions are dropped in one call and
      // the texts after it in the request are ignored.
      if (text[0] == '\0') {
        feed->UnsubscribeAll(q->dataSpi());
        return;
      }
      feed->UnsubscribeQuote(&text, 1, q->dataSpi());
    }
  });

  // QryHisQuoteReq 0x1201: answered now, or filed for MarketFeed's callback.
  handlers.Register(kFastQuoteQueue, 0x1201, [m, &session, &history, q](const uint8_t* f) {
    Request r(f);
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr || r.header.RecordCount == 0) return;
    const auto req = r.Read<korvane::THisQuoteReq>();
    const std::string contract = ContractText(req.ContractNo);
    // Both halves zero mean that no start point was given: the request is then for the newest
    // bars, limited by Count.
    const bool latest = req.StartLow == 0 && req.StartHigh == 0;
    const uint64_t start = latest ? 0 : StartPoint(req.StartLow, req.StartHigh);
    // Filed before the subscribe call, so the entry already exists if hisSpi is called before that
    // call returns. The handle is known only afterwards, so the token links the entry to Complete
    // or Drop.
    const uint64_t token = history.BeginHistory(
        contract, PendingHisRequest{0, r.header.Sequence, req.Count, req.KLineType, req.KLineSlice, start});
    int32_t handle = 0;
    const int32_t result =
        latest ? feed->SubscribeHisQuote(contract.c_str(), req.KLineType, req.KLineSlice, req.Count, &handle,
                                         q->hisSpi(), 0)
               : feed->SubscribeHisQuoteFrom(contract.c_str(), req.KLineType, start, &handle, q->hisSpi(), 0);
    // Result 1 leaves the answer to the callback. With any other result this handler removes the
    // filed entry and answers by itself from the bars MarketFeed can give now.
    if (result == 1) {
      history.Complete(token, handle);
    } else {
      history.Drop(token);
      const uint32_t capacity = session.capacity();
      // At least one element, so data() points at real storage even when the capacity is 0.
      std::vector<korvane::CltHisQuoteData> bars(std::max<uint32_t>(capacity, 1));
      int32_t max = static_cast<int32_t>(capacity);
      int32_t n = 0;
      // With a capacity of 5000 and a Count of 300 the newest-bars branch asks for 300. The branch
      // with a start point asks for up to the whole capacity.
      if (latest) {
        max = std::min(max, int32_t{req.Count});
        if (max > 0) n = feed->GetHisQuote(contract.c_str(), req.KLineType, req.KLineSlice, 1, 0, bars.data(), max, 1);
      } else if (max > 0) {
        n = feed->GetHisQuoteFrom(contract.c_str(), req.KLineType, start, 0, req.KLineSlice, 1, bars.data(), max, 1);
      }
      n = std::clamp(n, 0, std::max(max, 0));
      OutFrame frame;
      m->BuildFrameHeader(frame.data(), f, korvane::kKindHistory, 0x1202, 0, 96, kHisHead);
      korvane::THisPrefix prefix{};
      // ContractText limits the text to 100 characters, and the prefix is zeroed, so the copied
      // name keeps a closing zero.
      std::memcpy(prefix.ContractNo, contract.data(), contract.size());
      prefix.KLineType = req.KLineType;
      prefix.KLineSlice = req.KLineSlice;
      std::memcpy(frame.body(), &prefix, sizeof(prefix));
      SendRecordPages(*m, frame, kHisHead, bars.data(), static_cast<uint32_t>(n), 96, kBarsPerFrame);
    }
    // Reached on both paths: a client that asked to keep the series gets its push entry whether
    // the bars went out now or are still to come.
    if (req.Keep != 0) history.AddKLinePush(contract, req.KLineType, req.KLineSlice);
  });

  // QryHisQuote1204Req 0x1204 (quote queue): bars read at once.
  handlers.Register(kQuoteQueue, 0x1204, [m, &session](const uint8_t* f) {
    Request r(f);
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr) return;
    const auto req = r.Read<korvane::THisQuote1204Req>();
    // The client's field need not end in a zero: MarketFeed gets a copy that does.
    char contract[sizeof(req.ContractNo) + 1] = {};
    std::memcpy(contract, req.ContractNo, strnlen(req.ContractNo, sizeof(req.ContractNo) - 1));
    // The smaller of the capacity and the client's Count. If that is zero or less, MarketFeed is
    // not called and the answer carries no bars.
    const int32_t max = std::min(static_cast<int32_t>(session.capacity()), int32_t{req.Count});
    std::vector<korvane::CltHisQuoteData> bars(std::max(max, 1));
    int32_t n = max > 0 ? feed->GetHisQuote(contract, req.KLineType, req.KLineSlice, 1, req.First, bars.data(),
                                            max, 1)
                        : 0;
    n = std::clamp(n, 0, std::max(max, 0));
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), f, korvane::kKindHistory, 0x1205, 0, 96, kFrameHeaderSize);
    SendRecordPages(*m, frame, kFrameHeaderSize, bars.data(), static_cast<uint32_t>(n), 96, kBarsPerFrame);
  });

  // QryHisQuote1206Req 0x1206: ends kept history subscriptions.
  handlers.Register(kFastQuoteQueue, 0x1206, [m, &session, &history, q](const uint8_t* f) {
    Request r(f);
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr) return;
    const int64_t n = CheckedCount(*m, r, 0, 101, r.header.RecordCount);
    for (int64_t i = 0; i < n; ++i) {
      char text[101];
      r.Text(static_cast<uint32_t>(i * 101), text, sizeof(text));
      // An empty text ends the whole request: the contracts that RemoveKLinePushes hands back are
      // unsubscribed one by one, and texts further on are not looked at.
      if (text[0] == '\0') {
        for (const std::string& contract : history.RemoveKLinePushes("")) {
          feed->UnsubscribeHisQuote(contract.c_str(), q->hisSpi());
        }
        return;
      }
      feed->UnsubscribeHisQuote(text, q->hisSpi());
      history.RemoveKLinePushes(text);
    }
  });

  // QryHisQuote1211Req 0x1211: a minute series, now or later.
  handlers.Register(kFastQuoteQueue, 0x1211, [m, &session, &history, q](const uint8_t* f) {
    Request r(f);
    korvane::IVornApi* feed = session.plugins().marketFeed;
    if (feed == nullptr || r.header.RecordCount == 0) return;
    auto req = r.Read<korvane::THisQuoteReq>();
    req.StartLow = req.StartHigh = 0;  // the first 111 bytes are used
    const std::string contract = ContractText(req.ContractNo);
    const int32_t max = std::min(static_cast<int32_t>(session.capacity()), int32_t{req.Count});
    // Same order as in 0x1201: file the request, subscribe, then complete the entry with the
    // handle or drop it.
    const uint64_t token = history.BeginMinutes(
        contract, PendingHisRequest{0, r.header.Sequence, req.Count, req.KLineType, req.KLineSlice, 0});
    int32_t handle = 0;
    const int32_t result = feed->SubscribeTimeLine(contract.c_str(), req.KLineType, req.KLineSlice,
                                                   static_cast<uint32_t>(std::max(max, 0)), &handle, q->hisSpi());
    if (result == 1) {
      history.Complete(token, handle);
      // Unlike 0x1201, the push entry is made only when the subscription was accepted; a series
      // answered at once below is not kept.
      if (req.Keep != 0) history.AddTimeLinePush(contract, req.KLineType, req.KLineSlice);
      return;
    }
    history.Drop(token);
    std::vector<korvane::TTimeLinePoint> points(std::max(max, 1));
    // Read directly because no callback will answer. The result is clamped to 0..max, so a
    // negative return sends no points and a larger one cannot lead past the vector.
    int32_t n = max > 0 ? feed->GetTimeLine(contract.c_str(), req.KLineType, req.KLineSlice, 1, 0, 0, points.data(), max)
                        : 0;
    n = std::clamp(n, 0, std::max(max, 0));
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), f, korvane::kKindHistory, 0x1212, 0, 72, kFrameHeaderSize);
    SendRecordPages(*m, frame, kFrameHeaderSize, points.data(), static_cast<uint32_t>(n), 72, kBarsPerFrame);
  });
}

}  // namespace servicehost
