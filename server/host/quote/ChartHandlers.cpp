// Quote-page, chart, review and price-alert requests of the quote queue:
// those that QuoteHub or PriceWatch serve with one call (answered with the
// common result answer or nothing) and those with answers of their own.
// Texts and bodies handed to a plug-in are copied into zeroed buffers first,
// so a plug-in never reads past the frame the client sent.
#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <korvane/PriceWatchApi.h>
#include <korvane/QuoteHubApi.h>

#include "PartialGathering.h"
#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "QuoteHandlers.h"
#include "ServerManager.h"
#include "records/ExtendedConvert.h"

namespace servicehost {

namespace {

using korvane::kFrameHeaderSize;

// At 96 bytes a bar this is 9600000 bytes, which is why ChartState holds one such buffer and
// reuses it instead of allocating it for each request.
constexpr uint32_t kPageBarCapacity = 100000;  // the 0x5400 answer buffer


// Answers with the request's own body under the next protocol id, for example 0x5A00 with 0x5A01.
// The copy stops at the shorter of size and the received body, so a short request is not read past
// its end. A failure shows only as error code 1 in the header.
void Echo(TServerManager& manager, const Request& r, uint16_t size, bool failed) {
  OutFrame frame;
  manager.BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, static_cast<uint16_t>(r.header.ProtocolId + 1), 1,
                           size, kFrameHeaderSize + size);
  std::memcpy(frame.body(), r.body, std::min<uint32_t>(size, r.bodySize));
  if (failed) frame.SetErrorCode(1);
  SendBuilt(manager, frame, kFrameHeaderSize + size);
}

// State of the quote queue's own handlers; only that thread touches it.
struct ChartState {
  // Contract texts of sort requests, by request Sequence.
  PartialGathering<std::array<char, 101>> sortParts{"排序合约", 8, 65536, std::chrono::seconds(60)};
  std::vector<korvane::CltHisQuoteData> pageBars;                     // allocated on first use
};

}  // namespace

// The handlers that need ChartState copy the shared_ptr, so the state lives as long as they stay
// registered. The manager and the session are held by pointer and reference and must outlive the
// handler table.
void RegisterChartHandlers(TServerManager& manager, QuoteCallbacks& quote) {
  QuoteSession& session = quote.session();
  TServerManager* m = &manager;
  auto state = std::make_shared<ChartState>();

  // Wraps a body for one QuoteHub request. The plug-in is looked up when the request arrives, and
  // without it the request is dropped unanswered. Texts passed as RequestText(...).c_str() are
  // temporaries that last only until the plug-in call returns.
  auto hub = [m, &session](uint16_t id, auto body) {
    m->handlers().Register(kQuoteQueue, id, [m, &session, body](const uint8_t* f) {
      korvane::QuoteHubAPI* api = session.plugins().quoteHub;
      if (api == nullptr) return;
      body(Request(f), api);
    });
  };
  // Turns the plug-in's true into result 0 and false into 1.
  auto boolResult = [m](const Request& r, bool ok) { m->AnswerResult(r.frame, ok ? 0 : 1); };

  hub(0x5000, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->CreatePage(r.Read<char>(0), RequestText(r, 1, 20).c_str());
  });
  hub(0x5002, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->FreePage(r.Read<char>(0), RequestText(r, 1, 20).c_str());
  });
  // ResetPages gives no result that is looked at, so the answer is 0 whenever QuoteHub is loaded.
  hub(0x5004, [m](const Request& r, korvane::QuoteHubAPI* api) {
    api->ResetPages(r.Read<uint8_t>(0));
    m->AnswerResult(r.frame, 0);
  });

  // Page lists: key at 0, i32 count at 21, items at 25, all inside the body.
  auto pageList = [m](const Request& r, uint32_t itemSize) -> int64_t {
    const int32_t count = r.Read<int32_t>(21);
    if (count < 0 || r.bodySize < 25) {
      m->log().LogFormat("协议 0x%04X 记录数 %d 无效，请求丢弃", r.header.ProtocolId, count);
      return -1;
    }
    return CheckedCount(*m, r, 25, itemSize, static_cast<uint32_t>(count));
  };
  hub(0x5006, [pageList](const Request& r, korvane::QuoteHubAPI* api) {
    const int64_t n = pageList(r, 1);
    // The fields are passed as a pointer into the request frame, valid only during the call, and
    // the checked n is their bound. A count of zero still reaches QuoteHub.
    if (n >= 0) api->SetPageFields(RequestText(r, 0, 20).c_str(), r.body + 25, static_cast<int32_t>(n));
  });
  hub(0x5008, [pageList](const Request& r, korvane::QuoteHubAPI* api) {
    const int64_t n = pageList(r, sizeof(korvane::TPageRow));
    if (n < 0) return;
    // One row more than needed: the vector is not empty even for n = 0, and the copied rows are
    // followed by a zeroed one.
    std::vector<korvane::TPageRow> rows(static_cast<size_t>(n) + 1);
    std::memcpy(rows.data(), r.body + 25, static_cast<size_t>(n) * sizeof(korvane::TPageRow));
    api->SetPageContracts(RequestText(r, 0, 20).c_str(), rows.data(), static_cast<int32_t>(n));
  });
  hub(0x5010, [pageList](const Request& r, korvane::QuoteHubAPI* api) {
    const int64_t n = pageList(r, korvane::kOptionPageRowSize);
    if (n >= 0) api->SetOptionPage(RequestText(r, 0, 20).c_str(), r.body + 25, static_cast<int32_t>(n));
  });
  hub(0x5012, [](const Request& r, korvane::QuoteHubAPI* api) {
    // Each text field is one byte longer than its text for the closing zero, hence the offsets 0,
    // 0 + 21 and 21 + 101 = 122.
    api->SetOptionPageContracts(RequestText(r, 0, 20).c_str(), RequestText(r, 21, 100).c_str(), RequestText(r, 122, 50).c_str());
  });

  // Quote subscriptions: i32 count at 0, contract texts from 4.
  auto contracts = [m](const Request& r) -> std::vector<std::array<char, 101>> {
    const int32_t count = r.Read<int32_t>(0);
    if (count < 0 || CheckedCount(*m, r, 4, 101, static_cast<uint32_t>(count)) < 0) return {};
    std::vector<std::array<char, 101>> texts(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) r.Text(4 + 101 * static_cast<uint32_t>(i), texts[i].data(), 101);
    return texts;
  };
  hub(0x5100, [contracts](const Request& r, korvane::QuoteHubAPI* api) {
    auto texts = contracts(r);
    // The cast works because the vector stores its 101-byte arrays back to back, which is the
    // layout of a char[101] array.
    if (!texts.empty()) api->SubscribeQuote(reinterpret_cast<const char(*)[101]>(texts.data()), static_cast<int32_t>(texts.size()));
  });
  hub(0x5102, [contracts](const Request& r, korvane::QuoteHubAPI* api) {
    auto texts = contracts(r);
    if (!texts.empty()) api->UnsubscribeQuote(reinterpret_cast<const char(*)[101]>(texts.data()), static_cast<int32_t>(texts.size()));
  });

  // Charts.
  hub(0x5300, [](const Request& r, korvane::QuoteHubAPI* api) {
    // The arguments do not follow the order of the body: the i32 at 110 is passed before the one
    // at 106. The page key takes 114 to 134, so the flag after it sits at 135.
    api->SubscribeKLine(RequestText(r, 0, 100).c_str(), r.Read<uint8_t>(101), r.Read<int32_t>(102), r.Read<int32_t>(110),
                        r.Read<int32_t>(106), RequestText(r, 114, 20).c_str(), r.Read<uint8_t>(135) != 0, r.Read<int32_t>(136),
                        r.Read<int32_t>(140), r.Read<uint8_t>(144) != 0);
  });
  hub(0x5302, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->UnsubscribeKLine(RequestText(r, 0, 100).c_str(), RequestText(r, 101, 20).c_str());
  });
  hub(0x5304, [boolResult](const Request& r, korvane::QuoteHubAPI* api) {
    // The same layout as 0x5300 up to the key at 114, again with 110 passed before 106. This
    // request is answered with the common result, 0x5300 is not.
    boolResult(r, api->SubscribeTimeLine(RequestText(r, 0, 100).c_str(), static_cast<int32_t>(r.Read<uint8_t>(101)),
                                         r.Read<int32_t>(102),
                                         r.Read<int32_t>(110), r.Read<int32_t>(106), RequestText(r, 114, 20).c_str()));
  });
  hub(0x5306, [boolResult](const Request& r, korvane::QuoteHubAPI* api) {
    boolResult(r, api->UnsubscribeTimeLine(RequestText(r, 0, 100).c_str(), RequestText(r, 101, 20).c_str()));
  });
  hub(0x5308, [boolResult](const Request& r, korvane::QuoteHubAPI* api) {
    // No byte field follows the contract here, so the offsets are one lower than in 0x5304:
    // numbers at 101, 105 and 109, and the key at 113.
    boolResult(r, api->SubscribeDealTicks(RequestText(r, 0, 100).c_str(), r.Read<int32_t>(101), r.Read<int32_t>(109),
                                          r.Read<int32_t>(105), RequestText(r, 113, 20).c_str()));
  });
  hub(0x530A, [boolResult](const Request& r, korvane::QuoteHubAPI* api) {
    boolResult(r, api->UnsubscribeDealTicks(RequestText(r, 0, 100).c_str(), RequestText(r, 101, 20).c_str()));
  });
  hub(0x530C, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->RequestHisData(RequestText(r, 0, 100).c_str(), r.Read<uint8_t>(101));
  });
  hub(0x530E, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->SubscribeHisQuoteFrom(RequestText(r, 0, 20).c_str(), r.Read<int32_t>(21), r.Read<int32_t>(25));
  });
  hub(0x5500, [](const Request& r, korvane::QuoteHubAPI* api) {
    // The two texts change places: the 20-character key behind the contract is the first argument.
    api->GetDealStat(RequestText(r, 101, 20).c_str(), RequestText(r, 0, 100).c_str());
  });
  hub(0x5504, [](const Request& r, korvane::QuoteHubAPI* api) {
    // The body is copied into a 256-byte buffer first, so the text at its start does not depend on
    // what follows the received bytes. The character at 21, right behind a 21-byte text field,
    // picks the call; other characters do nothing.
    const std::vector<uint8_t> body = RequestBody(r, 256);
    const char* text = reinterpret_cast<const char*>(body.data());
    switch (r.Read<char>(21)) {
      case '0': api->StartPanelTicks(text); break;
      case '1': api->GetPanelTicks(text); break;
      case '2': api->StopPanelTicks(text); break;
      default: break;
    }
  });
  hub(0x5506, [](const Request& r, korvane::QuoteHubAPI* api) {
    // Kept in a string because three of the branches need it. It starts at 1, behind the selecting
    // character, and its 21 bytes end before the flag at 22.
    const std::string key = RequestText(r, 1, 20).c_str();
    switch (r.Read<char>(0)) {
      case '0': api->SetDealStatMode(key.c_str()); break;
      case '1': api->SetDealRowsMode(key.c_str()); break;
      case '2': api->SetDealSummaryMode(key.c_str(), r.Read<uint8_t>(22) != 0); break;
      default: break;
    }
  });
  hub(0x5600, [](const Request& r, korvane::QuoteHubAPI* api) {
    // The key stands between the contract and the numbers in the body, at 101 to 121, but is the
    // last argument of the call.
    api->AddKLineSeries(RequestText(r, 0, 100).c_str(), r.Read<int32_t>(122), r.Read<int32_t>(126), r.Read<int32_t>(130),
                        r.Read<int32_t>(134), r.Read<int32_t>(138), RequestText(r, 101, 20).c_str());
  });

  // Review replay.
  hub(0x5B00, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->StartReview(RequestText(r, 0, 20).c_str(), RequestText(r, 21, 20).c_str(), r.Read<uint8_t>(42) != 0);
  });
  hub(0x5B02, [](const Request&, korvane::QuoteHubAPI* api) { api->StopReview(); });
  hub(0x5B04, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->PrepareReview(r.Read<int32_t>(0), r.Read<int32_t>(4));
  });
  hub(0x5B06, [](const Request& r, korvane::QuoteHubAPI* api) {
    api->SetReviewParams(r.Read<int32_t>(0), static_cast<char>(r.Read<int32_t>(4)), r.Read<double>(8));
  });
  hub(0x5B08, [](const Request&, korvane::QuoteHubAPI* api) { api->StartReplay(); });
  hub(0x5B0A, [](const Request&, korvane::QuoteHubAPI* api) { api->PauseReview(); });
  hub(0x5B0C, [m](const Request& r, korvane::QuoteHubAPI* api) {
    const char result = api->ReviewOrder(r.Read<double>(0), r.Read<uint64_t>(8), r.Read<int32_t>(16), r.Read<char>(20));
    // Going through signed char keeps negative results negative on platforms where plain char is
    // unsigned: the byte 0xFF becomes -1 and not 255.
    m->AnswerResult(r.frame, static_cast<int32_t>(static_cast<signed char>(result)));
  });
  hub(0x5B0E, [m](const Request& r, korvane::QuoteHubAPI* api) {
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x5B0F, 1, 144, kFrameHeaderSize + 144);
    // QuoteHub writes the statistics straight into the frame body, so the 144 in the header, in
    // the send length and in the plug-in's record must agree.
    api->GetReviewStat(frame.body());
    SendBuilt(*m, frame, kFrameHeaderSize + 144);
  });
  hub(0x5B10, [m](const Request& r, korvane::QuoteHubAPI* api) {
    const int32_t count = api->GetReviewBarCount();
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x5B11, 1, 4, kFrameHeaderSize + 4);
    std::memcpy(frame.body(), &count, 4);
    SendBuilt(*m, frame, kFrameHeaderSize + 4);
  });
  hub(0x5B12, [m](const Request& r, korvane::QuoteHubAPI* api) {
    const uint32_t position = r.Read<uint32_t>(0);
    const uint8_t flag = r.Read<uint8_t>(4);
    const uint64_t value = api->ReviewJumpTo(static_cast<int32_t>(position), flag != 0);
    // The jump itself has been made by now; a flag of 0 only means that the client gets no answer.
    if (flag == 0) return;
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x5B13, 1, 12, kFrameHeaderSize + 12);
    // The answer repeats the requested position in its first 4 bytes and puts the 8-byte value
    // behind it, 12 in all.
    std::memcpy(frame.body(), &position, 4);
    std::memcpy(frame.body() + 4, &value, 8);
    SendBuilt(*m, frame, kFrameHeaderSize + 12);
  });

  // RefreshPageReq 0x500A.
  hub(0x500A, [m](const Request& r, korvane::QuoteHubAPI* api) {
    const uint32_t a = r.Read<uint32_t>(21);
    const uint32_t b = r.Read<uint32_t>(25);
    // QuoteHub copies the top-left rows x columns block of the page; a
    // request beyond 64 x 64 gets nothing copied and an empty first cell.
    const bool fits = a >= 1 && a <= 64 && b >= 1 && b <= 64;
    std::vector<korvane::TGridCell> cells(fits ? size_t(a) * b : 1);
    // Columns are passed before rows. For a size out of range both are 0 and the buffer is one
    // zeroed cell, so cells[0] below exists in either case.
    api->RefreshPage(RequestText(r, 0, 20).c_str(), cells.data(), fits ? static_cast<int32_t>(b) : 0,
                     fits ? static_cast<int32_t>(a) : 0);
    const korvane::TGridCell refresh = cells[0];
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x500B, 1, 41, kFrameHeaderSize + 41);
    // Computed from the requested numbers, not from the cells copied: 10 rows by 8 columns give
    // 80. The product is unsigned, so huge values wrap instead of overflowing a signed integer. It
    // goes to 21, and the 16 bytes of the first cell follow at 25, ending at 41.
    const int32_t product = static_cast<int32_t>(a * b);
    std::memcpy(frame.body() + 21, &product, 4);
    std::memcpy(frame.body() + 25, &refresh, 16);
    SendBuilt(*m, frame, kFrameHeaderSize + 41);
  });

  // SortPageReq 0x5200: contract texts gathered per Sequence until the frame
  // with MoreFollows 0.
  hub(0x5200, [m, state](const Request& r, korvane::QuoteHubAPI* api) {
    const uint32_t count = r.Read<uint32_t>(22);
    // The count is checked against the received body before the vector below is sized by it, so a
    // false count cannot cause a large allocation.
    if (r.bodySize < 26 || CheckedCount(*m, r, 26, 101, count) < 0) return;
    std::vector<std::array<char, 101>> parts(count);
    for (uint32_t i = 0; i < count; ++i) r.Text(26 + 101 * i, parts[i].data(), 101);
    // Returns nothing while more frames are to follow, and the handler then ends without calling
    // QuoteHub. The frame with MoreFollows 0 hands back the texts gathered under this Sequence.
    std::optional<std::vector<std::array<char, 101>>> texts =
        state->sortParts.Add(m->log(), r.header.Sequence, std::move(parts), r.header.MoreFollows != 0);
    if (!texts) return;
    // Page key and sort character are read from the last frame; from the earlier frames only the
    // contract texts count.
    api->SortPage(RequestText(r, 0, 20).c_str(), reinterpret_cast<const char(*)[101]>(texts->data()), static_cast<int32_t>(texts->size()),
                  r.Read<char>(21));
  });

  // QuoteHubReq5400: bars of a page into the one 0x5400 buffer; the count
  // QuoteHub may write is capped at that buffer's size.
  hub(0x5400, [m, state](const Request& r, korvane::QuoteHubAPI* api) {
    // Sized once by the first request and kept. Bars of an earlier request stay in it, so only the
    // first n entries mean anything after a call.
    if (state->pageBars.empty()) state->pageBars.resize(kPageBarCapacity);
    const std::vector<uint8_t> body = RequestBody(r, 114);
    // The limit is applied while the number is still unsigned: 0xFFFFFFFF becomes 100000, and the
    // later cast to int32_t cannot turn negative.
    const uint32_t asked = std::min(r.Read<uint32_t>(110), kPageBarCapacity);
    const int32_t n = std::clamp<int32_t>(
        api->GetKLineBars(reinterpret_cast<const char*>(body.data()), r.Read<int32_t>(106), state->pageBars.data(),
                          static_cast<int32_t>(asked)),
        0, static_cast<int32_t>(asked));
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindHistory, 0x5401, 0, 96, kFrameHeaderSize);
    // 2000 bars go out in frames of 800, 800 and 400.
    SendRecordPages(*m, frame, kFrameHeaderSize, state->pageBars.data(), static_cast<uint32_t>(n), 96, 800);
  });

  // HubGetHisQuoteFromReq 0x5405.
  hub(0x5405, [m](const Request& r, korvane::QuoteHubAPI* api) {
    const int32_t result = api->GetHisQuoteFrom(RequestText(r, 0, 20).c_str(), r.Read<int64_t>(21), r.Read<int64_t>(29));
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindHistory, 0x5406, 1, 41, kFrameHeaderSize + 41);
    // The request's 21-byte key and two 8-byte numbers, 37 bytes, come back unchanged with the
    // result behind them at 37. A shorter request is copied only as far as it goes.
    std::memcpy(frame.body(), r.body, std::min<uint32_t>(37, r.bodySize));
    std::memcpy(frame.body() + 37, &result, 4);
    SendBuilt(*m, frame, kFrameHeaderSize + 41);
  });

  // Price alerts and market radar (PriceWatch).
  auto alerts = [m, &session](uint16_t id, auto body) {
    m->handlers().Register(kQuoteQueue, id, [m, &session, body](const uint8_t* f) {
      korvane::IPriceAlertApi* api = session.plugins().priceWatch;
      if (api == nullptr) return;
      body(Request(f), api);
    });
  };
  alerts(0x5A00, [m](const Request& r, korvane::IPriceAlertApi* api) {
    const std::vector<uint8_t> alert = RequestBody(r, korvane::kPriceAlertSize);
    // PriceWatch returns 0 when it could not add the alert, the reverse of the common result
    // answer where 0 is success. Echo reports it as error code 1.
    Echo(*m, r, korvane::kPriceAlertSize, api->AddAlert(alert.data()) == 0);
  });
  alerts(0x5A02, [m](const Request& r, korvane::IPriceAlertApi* api) {
    Echo(*m, r, 101, api->DeleteAlert(RequestText(r, 0, 100).c_str()) == 0);
  });
  // PriceAlertQryReq 0x5A04: pages of 500 from PriceWatch, each sent in
  // frames of at most 373 alerts (500 x 351 bytes exceed one frame).
  alerts(0x5A04, [m](const Request& r, korvane::IPriceAlertApi* api) {
    constexpr int32_t kPage = 500;
    constexpr uint32_t kSize = korvane::kPriceAlertSize;
    const int64_t total = std::max(api->GetAlertCount(), 0);
    std::vector<uint8_t> page(size_t{kPage} * kSize);
    OutFrame frame;
    // One header serves the whole answer; the loop below changes only the record count and the
    // MoreFollows flag before each send.
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x5A05, 0, kSize, kFrameHeaderSize);
    const uint32_t perFrame = (korvane::kFrameMaxLength - kFrameHeaderSize) / kSize;
    int64_t sent = 0;
    for (;;) {
      // Repeated for each page, since the buffer still holds the alerts of the page before.
      korvane::PreparePriceAlerts(page.data(), kPage);
      // The start is one less than the number already sent, except on the first page: 0, then 499,
      // then 999 when the pages come back full.
      const uint32_t start = sent == 0 ? 0 : static_cast<uint32_t>(sent - 1);
      const int32_t n = std::clamp(api->GetAlerts(start, page.data(), kPage, 1), 0, kPage);
      uint32_t done = 0;
      // The body runs once even when n is 0, so a client without alerts still gets one empty
      // frame. A page of 500 is sent as 373 and 127 alerts; with a total of 500, MoreFollows is on
      // in the first frame and off in the second.
      do {
        const uint32_t take = std::min<uint32_t>(perFrame, static_cast<uint32_t>(n) - done);
        std::memcpy(frame.body(), page.data() + size_t{done} * kSize, size_t{take} * kSize);
        done += take;
        sent += take;
        frame.SetRecordCount(static_cast<uint16_t>(take));
        frame.SetMoreFollows(sent < total);
        SendBuilt(*m, frame, kFrameHeaderSize + take * kSize);
      } while (done < static_cast<uint32_t>(n));
      // An empty page ends the loop even if fewer alerts came than GetAlertCount promised.
      if (sent >= total || n == 0) break;
    }
  });
  alerts(0x5A10, [m](const Request& r, korvane::IPriceAlertApi* api) {
    const std::vector<uint8_t> record = RequestBody(r, 402);
    Echo(*m, r, 402, api->RemoveRadar(record.data()) == 0);
  });
  // MarketRadarQryReq 0x5A12: pages of 50, each next page after the key of
  // the previous page's last record. The key is the record's UTF-16 text at
  // byte 0 (at most 200 units): taking it from byte 12, inside the key,
  // would make every page after the first repeat or skip messages.
  alerts(0x5A12, [m](const Request& r, korvane::IPriceAlertApi* api) {
    constexpr int32_t kPage = 50;
    constexpr uint32_t kRecord = korvane::kRadarRecordSize;
    constexpr uint32_t kRow = sizeof(korvane::TAlertMessage);
    constexpr size_t kKeyUnits = 200;
    const int64_t total = std::max(api->GetRadarCount(), 0);
    std::vector<uint8_t> page(size_t{kPage} * kRecord);
    std::vector<char16_t> key;
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x5A13, 0, kRow, kFrameHeaderSize);
    int64_t sent = 0;
    for (;;) {
      std::fill(page.begin(), page.end(), 0);
      // The first page is asked for with a null key, as there is no previous record yet.
      const int32_t n = std::clamp(api->GetRadars(key.empty() ? nullptr : key.data(), page.data(), kPage, 1), 0, kPage);
      // The rows in the frame are spaced by kRow while only kRecord bytes are copied into each.
      // Clearing the body makes any remainder of a row zero and removes what the page before left
      // there. kRow must not be smaller than kRecord.
      frame.ClearBody(kPage * kRow);
      for (int32_t i = 0; i < n; ++i) std::memcpy(frame.body() + size_t(i) * kRow, page.data() + size_t(i) * kRecord, kRecord);
      sent += n;
      frame.SetRecordCount(static_cast<uint16_t>(n));
      frame.SetMoreFollows(sent < total);
      SendBuilt(*m, frame, kFrameHeaderSize + static_cast<uint32_t>(n) * kRow);
      // This must come before the key is taken: for n = 0 the index n - 1 would point in front of
      // the page.
      if (sent >= total || n == 0) break;
      const uint8_t* last = page.data() + size_t(n - 1) * kRecord;
      // 201 units are zeroed and at most 200 of them overwritten, so even a key that fills its
      // field stays terminated. The bytes are copied with memcpy because a record's place in the
      // byte buffer need not be aligned for char16_t.
      key.assign(kKeyUnits + 1, u'\0');
      std::memcpy(key.data(), last, kKeyUnits * sizeof(char16_t));
    }
  });
  // The body is extended with zeros to 42 + 50 x 101 + 101 = 5193 bytes, so PriceWatch can read a
  // full record however little the client sent. The buffer is a temporary that ends with the call.
  alerts(0x5A15, [](const Request& r, korvane::IPriceAlertApi* api) { api->AddRadarContracts(RequestBody(r, 42 + 50 * 101 + 101).data()); });
  alerts(0x5A17, [](const Request& r, korvane::IPriceAlertApi* api) { api->SetRadarParams(RequestBody(r, korvane::kRadarParamsSize).data()); });
  alerts(0x5A19, [](const Request&, korvane::IPriceAlertApi* api) { api->StopRadar(); });
  alerts(0x5A20, [](const Request& r, korvane::IPriceAlertApi* api) { api->WatchContract(RequestText(r, 0, 100).c_str()); });
}

}  // namespace servicehost
