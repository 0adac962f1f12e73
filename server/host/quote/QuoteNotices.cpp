// MarketFeed's callbacks: quote pushes, history and minute answers, link
// states, the quote login answer and virtual-contract mappings.
#include <cstring>
#include <map>
#include <mutex>

#include <korvane/AccessGatewayApi.h>
#include <korvane/QuotePipeRecords.h>
#include <korvane/StageStamps.h>
#include <korvane/TradeApi.h>

#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "ServerManager.h"
#include "ServerMember.h"

namespace servicehost {

QuoteCallbacks::QuoteCallbacks(TServerManager& manager) : manager_(manager), session_(manager), history_(session_) {}

QuoteCallbacks::~QuoteCallbacks() = default;

// ---- Quote pushes ------------------------------------------------------------

// Called on MarketFeed's receive thread, which every subscriber of the quote
// source shares: copy into a frame, queue it on the reply pipe and return.
// A client that stops reading does not hold that thread back while its
// queue is under the hold bound (FullQueue::kHold); only past it does the
// push wait for the client, which holds the quote source back rather than
// lose quotes. Nothing here calls back into MarketFeed.
void QuoteCallbacks::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr) return;
  korvane::stamps::Stamp(korvane::stamps::kHostQuotePickup);
  constexpr uint32_t kHead = korvane::kFrameHeaderSize;
  uint8_t frame[kHead + 1608 + 255] = {};
  korvane::TContractQuoteHead quote{};
  CopyPluginText(quote.ContractNo, contract->ContractNo, sizeof(quote.ContractNo));
  if (contract->Snapshot != nullptr) quote.Snapshot = *contract->Snapshot;
  if (contract->Bid != nullptr) quote.BidDepth = *contract->Bid;
  if (contract->Ask != nullptr) quote.AskDepth = *contract->Ask;
  uint32_t recordSize = 1578;
  if (change != nullptr) {
    const uint8_t n = change->Count;
    quote.ChangeCount = n;
    for (uint8_t i = 0; i < n; ++i) frame[kHead + sizeof(quote) + i] = change->Items[i].FieldId;
    recordSize = 1608 + n;
  }
  std::memcpy(frame + kHead, &quote, sizeof(quote));
  manager_.BuildFrameHeader(frame, nullptr, korvane::kKindQuote, 0x1039, 1, static_cast<uint16_t>(recordSize),
                            kHead + recordSize);
  manager_.Send(frame, kHead + recordSize, manager_.channels().Get(korvane::kKindQuote), "SendSyncEx fail",
                FullQueue::kHold);
}

void QuoteCallbacks::OnVirtualContract(const char* virtualNo, const char* realNo) {
  if (virtualNo == nullptr || realNo == nullptr) return;
  uint8_t frame[korvane::kFrameHeaderSize + 202] = {};
  CopyPluginText(reinterpret_cast<char*>(frame + korvane::kFrameHeaderSize), virtualNo, 101);
  CopyPluginText(reinterpret_cast<char*>(frame + korvane::kFrameHeaderSize + 101), realNo, 101);
  manager_.BuildFrameHeader(frame, nullptr, korvane::kKindQuote, 0x1049, 1, 202, sizeof(frame));
  manager_.Send(frame, sizeof(frame), manager_.channels().Get(korvane::kKindQuote));
}

// ---- History answers (handed to the history book's thread) -------------------

void QuoteCallbacks::OnHisQuote(const char* key, char, std::int32_t requestId) { history_.PostHisQuote(key, requestId); }

void QuoteCallbacks::OnTimeLine(const char* key, std::int32_t, std::int32_t requestId) {
  history_.PostTimeLine(key, requestId);
}

// ---- Link events ----------------------------------------------------------------
// They run on the history book's thread, in arrival order: the connect and
// login answers read addresses back from MarketFeed, which must not happen
// on MarketFeed's own callback thread.

void QuoteCallbacks::SendQuoteState(char kind, std::uint8_t state) {
  uint8_t frame[korvane::kFrameHeaderSize + 1] = {};
  frame[korvane::kFrameHeaderSize] = state;
  manager_.BuildFrameHeader(frame, nullptr, kind, 0x1009, 1, 1, sizeof(frame));
  manager_.Send(frame, sizeof(frame), manager_.channels().Get(korvane::kKindQuote));
}

void QuoteCallbacks::OnConnect(char link) {
  history_.Post([this, link] {
    korvane::IVornApi* feed = session_.plugins().marketFeed;
    if (feed == nullptr) return;
    uint8_t frame[korvane::kFrameHeaderSize + sizeof(korvane::TQuoteAddr)] = {};
    auto* address = reinterpret_cast<korvane::TQuoteAddr*>(frame + korvane::kFrameHeaderSize);
    if (link == 'Q') {
      feed->GetQuoteAddr(address);
    } else {
      feed->GetHisQuoteAddr(address);
    }
    manager_.BuildFrameHeader(frame, nullptr, korvane::kKindQuote, 0x100A, 1, sizeof(korvane::TQuoteAddr), sizeof(frame));
    manager_.Send(frame, sizeof(frame), manager_.channels().Get(korvane::kKindQuote));
  });
}

void QuoteCallbacks::OnDisconnect(char link) {
  history_.Post([this, link] {
    if (link == 'Q') {
      manager_.log().WriteLog("行情断线");
      SendQuoteState(korvane::kKindQuote, 11);
    } else {
      manager_.log().WriteLog("历史行情断线");
      SendQuoteState(korvane::kKindHistory, 14);
    }
  });
}

void QuoteCallbacks::OnInitComplete() {
  history_.Post([this] {
    manager_.log().WriteLog("行情初始化完成");
    SendQuoteState(korvane::kKindQuote, 10);
  });
}

void QuoteCallbacks::OnInitProgress(std::int32_t stage) {
  history_.Post([this, stage] { SendQuoteState(korvane::kKindQuote, static_cast<std::uint8_t>(stage)); });
}

void QuoteCallbacks::SendLoginAnswer(const std::string& user, std::int32_t error) {
  OutFrame frame;
  BuildNotification(manager_, frame, korvane::kKindAccess, 0x2005, 25, 1);
  std::strncpy(reinterpret_cast<char*>(frame.body()), user.c_str(), 20);
  std::memcpy(frame.body() + 21, &error, 4);
  manager_.SendFrame(frame.data(), true, korvane::kFrameHeaderSize);
}

void QuoteCallbacks::OnLogin(const char* user, std::int32_t error, char link) {
  std::string userText = user != nullptr ? std::string(user, strnlen(user, 20)) : std::string();
  history_.Post([this, userText, error, link] {
    const QuotePlugins& plugins = session_.plugins();
    if (plugins.marketFeed == nullptr || plugins.accessGateway == nullptr || link == 'H') return;
    if (!userText.empty()) SendLoginAnswer(userText, error);
    TServerMember* member = manager_.member();
    korvane::ITradeData* trade = member != nullptr ? member->tradeData() : nullptr;
    if (trade != nullptr && trade->IsOrderShowCapped()) return;  // market-maker mode
    korvane::TQuoteAddr address{};
    plugins.marketFeed->GetQuoteAddr(&address);
    plugins.accessGateway->SetQuoteLogin(&address);
  });
}

}  // namespace servicehost
