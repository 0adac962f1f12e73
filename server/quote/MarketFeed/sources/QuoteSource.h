// The simpler quote sources behind the adapter TVornApiEx (types 1, 2 and
// 4): a source connects, logs in, subscribes and hands raw quote fields to
// its owner through IVornApiEx; the adapter keeps everything else. Both
// interfaces stay inside MarketFeed.
#pragma once
#include <cstdint>

#include "korvane/VornApi.h"

namespace marketfeed {

// Reports of a source to its owner, called on the source's own threads.
class IVornApiEx {
 public:
  virtual void OnConnect() = 0;     // 0
  virtual void OnDisconnect() = 0;  // 1
  virtual void OnLogin() = 0;       // 2
  // Changed fields, wire ids: a 50-byte head (u16 entry count at 15), the
  // entries from byte 50. Answers the offset after the last entry read.
  virtual int OnQuote(const std::uint8_t* message, int length) = 0;  // 3
  // Whole field sets: a 60-byte head (u16 entry count at 33), the entries
  // from byte 60, and the depth of the (single) entry when given.
  virtual void OnSnapshot(const std::uint8_t* message, int length, const korvane::TDepth* bid,
                          const korvane::TDepth* ask) = 0;  // 4
  // One entry whose fields are {u8 id, i32 value}.
  virtual void OnCompactQuote(const std::uint8_t* entry, int length) = 0;  // 5
  virtual void Log(const char* text) = 0;                                  // 6
  virtual void OnContract(const char* key) = 0;                            // 7

 protected:
  ~IVornApiEx() = default;
};

class IQuoteApi {
 public:
  virtual ~IQuoteApi() = default;
  virtual int Open(const korvane::TQuoteAddr* address) = 0;             // 0
  virtual int Close(int flag) = 0;                                       // 1
  virtual int Subscribe(const char (*keys)[101], int n) = 0;             // 2
  virtual int Unsubscribe(const char (*keys)[101], int n) = 0;           // 3
  virtual int RequestContracts(const char* startKey) = 0;                // 4
};

// The snapshot field id of a wire id of slot 3's messages: 0 to 17 as they
// are, the best levels' quantities and prices, the implied best levels and
// three more fields mapped; -1 for the rest (the depth levels below the
// best: bid prices 17-26, bid quantities 37-46, ask prices 57-66, ask
// quantities 77-86, level 1 first).
inline int MapWireId(int id) {
  if (id >= 0 && id <= 17) return id;
  switch (id) {
    case 37: return 18;
    case 57: return 19;
    case 77: return 20;
    case 97: return 21;
    case 98: return 22;
    case 99: return 23;
    case 100: return 24;
    case 105: return 25;
    case 106: return 26;
    case 107: return 27;
    default: return -1;
  }
}

// Message heads of IVornApiEx slots 3 and 4.
inline constexpr int kQuoteHeadSize = 50;
inline constexpr int kQuoteCountAt = 15;
inline constexpr int kSnapshotHeadSize = 60;
inline constexpr int kSnapshotCountAt = 33;

// Builds the one-entry snapshot message the CTP and Hundsun sources hand to
// OnSnapshot (the quote push layout of the maker's protocol): the code, the
// time stamp and `count` 9-byte items. Answers the message length, or 0
// when it would not fit `size` bytes.
int BuildSnapshotMessage(std::uint8_t* out, int size, const char* code, std::uint64_t stamp,
                         const korvane::TQuoteChangeItem* items, int count);

}  // namespace marketfeed
