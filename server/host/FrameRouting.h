// Which of the six dispatcher queues serves a request frame, chosen by its
// service letter and protocol id, and the id lists the dispatchers consult.
#pragma once
#include <cstdint>

namespace servicehost {

enum QueueIndex : int {
  kAccessQueue = 0,
  kFastQuoteQueue = 1,
  kQuoteQueue = 2,
  kOrderEntryQueue = 3,
  kTradeQueue = 4,
  kSettingsQueue = 5,
  kQueueCount = 6,
};

// The queue for a request of this letter and id, or -1 when the letter is
// not a request letter ('A', 'H', 'Q', 'T'); such frames get 950001 at once.
int QueueOfFrame(char kind, uint16_t protocolId);
bool IsFastQuoteId(uint16_t protocolId);
bool IsOrderEntryId(uint16_t protocolId);
// QuoteHub's requests, skipped without an answer while QuoteHub is missing.
bool IsQuoteHubId(uint16_t protocolId);

}  // namespace servicehost
