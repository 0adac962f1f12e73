/*
 * Serves K-line bars, time lines, sorts and replay, and holds the TVornApi parts for the
 * subordinate source, the kept contracts, the year roll and trading dates. TVornHistory checks the
 * contract of a subscription, hands it to a store and, once accepted, follows the contract's live
 * quotes, which OnQuote feeds into the bars. Requests leave through the hooks bound by
 * MakeHistory; answers return as frames through OnHistoryPacket and OnQuotePacket. MakeHistory has
 * to run before the forwarding slots, since they use history_ directly. The follow sets are shared
 * between threads under followMutex_, which is released before the quote book is called.
 */
#include "VornHistory.h"

#include <cstring>
#include <ctime>
#include <algorithm>
#include <cstddef>
#include <mutex>
#include <set>

#include "FixedText.h"
#include "QuoteFrames.h"
#include "VornSource.h"

namespace marketfeed {

using korvane::text::FixedText;
using korvane::CltHisQuoteData;
using korvane::IVHisQuoteSpi;

namespace {

// The set is built once, on the first call, and names must match exactly, case included. Check
// stores the result for the bar store.
bool IsDomesticExchange(const std::string& exchange) {
  static const std::set<std::string> domestic = {"ZCE", "DCE", "SHFE", "CFFEX", "INE", "GFEX", "SSE", "SZSE"};
  return domestic.count(exchange) != 0;
}

}  // namespace

// The history, time-line and replay calls turn their raw key into a string here, so stores and
// follow sets see one form of it. The bound of 100 fits the 101-byte key records, which keep one
// byte for the terminator.
std::string HistoryKey(const char* key) { return FixedText(key, 100); }

// Cuts the key before its third bar: in "ZCE|F|SR|2501" the bars are at 3, 5 and 8, so the first 8
// characters, "ZCE|F|SR", are returned. A key with exactly two bars is already a commodity and
// comes back whole; one with fewer gives an empty string.
std::string CommodityOfKey(const std::string& key) {
  std::size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    at = key.find('|', at);
    if (at == std::string::npos) return i == 2 ? key : std::string();
    // The third bar is not stepped over, because its position is the length of the result.
    if (i < 2) ++at;
  }
  return key.substr(0, at);
}

// The hooks and the time filter capture this, so the object must stay at one address for its whole
// life. The store, the templates and the quote book are used by reference and have to outlive it.
TVornHistory::TVornHistory(TBaseStore& store, TTimeTemplates& templates, TQuoteBook& quotes, Hooks hooks,
                           std::int64_t klineMax)
    : base_(store), templates_(templates), quotes_(quotes), hooks_(std::move(hooks)) {
  THisStore::Hooks h;
  h.send = [this](std::uint16_t command, std::int32_t id, const std::uint8_t* body) {
    return hooks_.sendHistory && hooks_.sendHistory(command, id, body);
  };
  // The history server knows a contract by its server code: its key with
  // a mapped commodity's code in place of ours.
  h.serverCode = [this](const std::string& key) { return hooks_.serverCode ? hooks_.serverCode(key) : key; };
  // An empty answer for a main contract is asked again under the month it
  // stands for.
  h.alternativeCode = [this](const std::string& key) { return base_.AlternativeCode(key); };
  h.transform = [this](const std::string& key, const std::string&, CltHisQuoteData* bars, std::size_t n,
                       bool range) { Transform(key, bars, n, range); };
  h.snapshot = [this](const std::string& key, korvane::TQuoteSnapshot* out) {
    return quotes_.GetSnapshot(key.c_str(), out) == 1;
  };
  // Succeeds only when the template lookup marks its result as dated. Otherwise *tmpl stays
  // untouched and false tells the caller that there is no template for that date.
  h.templateForDate = [this](const std::string& key, std::uint32_t date, const korvane::TTimeTemplate** tmpl) {
    bool dated = false;
    const korvane::TTimeTemplate* t = templates_.TemplateOf(CommodityOfKey(key).c_str(), date, &dated);
    if (!dated || t == nullptr) return false;
    *tmpl = t;
    return true;
  };
  h.now = [] { return std::time(nullptr); };
  // Copied out before h is moved into the bar store, because the replay store at the end of this
  // constructor needs the same lookup.
  const TemplateForDate templateForDate = h.templateForDate;
  store_ = std::make_unique<THisStore>(std::move(h), klineMax);

  TTimeLines::Hooks l;
  l.send = [this](std::uint16_t command, std::int32_t id, const std::uint8_t* body) {
    return hooks_.sendHistory && hooks_.sendHistory(command, id, body);
  };
  l.serverCode = [this](const std::string& key) { return hooks_.serverCode ? hooks_.serverCode(key) : key; };
  // Time lines get a constant factor of 1, while K-line bars take theirs from the priceFactor hook
  // in Transform.
  l.priceFactor = [](const std::string&) { return 1.0; };
  lines_ = std::make_unique<TTimeLines>(std::move(l), klineMax);

  TSortBook::Hooks s;
  s.send = [this](const std::vector<std::uint8_t>& packet) {
    // A packet shorter than its header is refused, since the language is written into that header
    // below.
    if (!hooks_.sendQuote || packet.size() < kPacketHeaderSize) return false;
    // The session's language as it is now (it may change after construction).
    std::vector<std::uint8_t> p = packet;
    const std::uint16_t language = LanguageId();
    // The field is written by offset with memcpy because the packet is a plain byte buffer.
    std::memcpy(p.data() + offsetof(TPacketHeader, Language), &language, 2);
    return hooks_.sendQuote(p);
  };
  // Sort keys pass unchanged in both directions, unlike history requests, whose keys go through
  // the serverCode hook.
  s.toServer = [](const std::string& key) { return key; };
  s.fromServer = [](const std::string& code) { return code; };
  s.done = [this](std::int32_t id) {
    if (hooks_.sortDone) hooks_.sortDone(id);
  };
  sorts_ = std::make_unique<TSortBook>(std::move(s), 0);

  // Local sorting lives on the quote book: it subscribes the keys there and reads their snapshots.
  // It is given *sorts_, so the sort book has to be made first, and GetSortCount and GetSortRows
  // ask that book whichever side took the request.
  TLocalSort::Hooks ls;
  ls.quoted = [this](const std::string& key) { return quotes_.IsCodeNeeded(key); };
  ls.subscribe = [this](const char (*keys)[101], std::int32_t n, korvane::IVQuoteDataSpi* spi) {
    return quotes_.Subscribe(keys, n, spi);
  };
  ls.unsubscribeAll = [this](korvane::IVQuoteDataSpi* spi) { return quotes_.UnsubscribeAll(spi); };
  ls.snapshot = [this](const std::string& key, korvane::TQuoteSnapshot* out) {
    return quotes_.GetSnapshot(key.c_str(), out) == 1;
  };
  ls.done = [this](std::int32_t id) {
    if (hooks_.sortDone) hooks_.sortDone(id);
  };
  ls.log = [this](const std::string& line) {
    if (hooks_.log) hooks_.log(line);
  };
  local_ = std::make_unique<TLocalSort>(*sorts_, std::move(ls));

  replay_ = std::make_unique<TReplayStore>(
      [this](const std::string& key) -> const korvane::TTimeTemplate* {
        // Replay accepts the template found for date 0 whether or not it is dated, so the flag is
        // read by nobody; lookups by day go through templateForDate.
        bool dated = false;
        return templates_.TemplateOf(CommodityOfKey(key).c_str(), 0, &dated);
      },
      klineMax, templateForDate);
  // Live changes stamped over an hour ahead never reach the bars (when the
  // quote settings ask for it).
  quotes_.SetTimeFilter(this, [](std::uint64_t stamp) { return AcceptTickTime(stamp); });
}

// Nothing is unsubscribed here: the owner has ended the links' threads (no
// push can reach this object) and its links are gone, so a request to the
// quote server could not go out; the quote book goes right after this.
TVornHistory::~TVornHistory() { quotes_.SetTimeFilter(nullptr, nullptr); }

// Admits a contract for subscription and fills out for the store. An empty key, an unlisted
// contract or a missing commodity gives false and leaves out and *commodity untouched. On success
// the template may still be null, in which case preOpenPeriods is 0. The commodity pointer is
// optional; the time-line side asks for it to test the type.
bool TVornHistory::Check(const std::string& key, THisStore::Contract* out, const korvane::TCommodity** commodity) {
  if (key.empty() || base_.FindContract(key) == nullptr) return false;
  std::string commodityNo = CommodityOfKey(key);
  const korvane::TCommodity* c = base_.FindCommodity(commodityNo);
  if (c == nullptr && key.compare(0, 4, "SPD|") == 0) {
    // A reversed companion without a commodity of its own: the listed
    // spread's commodity.
    const std::string listed = base_.ExchangeSpreadOf(key);
    if (!listed.empty()) {
      // The number changes together with c, because the template lookup below goes by commodityNo
      // and would otherwise use the companion's own prefix.
      commodityNo = CommodityOfKey(listed);
      c = base_.FindCommodity(commodityNo);
    }
  }
  if (c == nullptr) return false;
  if (commodity != nullptr) *commodity = c;
  bool dated = false;
  out->tmpl = templates_.TemplateOf(commodityNo.c_str(), 0, &dated);
  // The exchange is the text before the first bar: "SHFE|F|CU|2501" gives "SHFE", which is in the
  // domestic set.
  out->domestic = IsDomesticExchange(key.substr(0, key.find('|')));
  out->preOpenPeriods = out->tmpl != nullptr ? out->tmpl->AuctionCount : 0;
  return true;
}

// A non-null side is a set, so following the same key twice leaves one entry there. A null side
// means a range subscription, which is counted, because several ranges of one contract can be open
// at once. The quote book is asked each time, even when the key was followed already.
void TVornHistory::Follow(const std::string& key, std::set<std::string>* side) {
  // Quote subscriptions of this object are not counted by the quote book:
  // one subscription serves the K-line and the time-line side. The quote
  // book is called without our lock (its unsubscribe waits for a push that
  // may be calling a subscriber who subscribes here).
  {
    std::lock_guard<std::mutex> lock(followMutex_);
    if (side != nullptr) side->insert(key);
    else ++rangeKeys_[key];  // a range subscription
  }
  Resubscribe(key, true);
}

// The caller must hold followMutex_. A key is needed as long as one of the three holders, K-line,
// time line or range, still has it.
bool TVornHistory::NeededLocked(const std::string& key) const {
  return klineKeys_.count(key) != 0 || lineKeys_.count(key) != 0 || rangeKeys_.count(key) != 0;
}

// Call it without followMutex_, for the reason given in Follow.
void TVornHistory::Resubscribe(const std::string& key, bool subscribe) {
  char k[1][101] = {};
  // At most 100 bytes are copied into the zeroed 101-byte row, so the key stays terminated
  // whatever its length.
  std::memcpy(k[0], key.data(), std::min<std::size_t>(key.size(), 100));
  if (subscribe) quotes_.Subscribe(k, 1, this);
  else quotes_.Unsubscribe(k, 1, this);
}

// Drops one holder of the key and ends the quote subscription only when no holder is left. The
// calls to the quote book lie outside the lock, so the need is looked at twice, before and after.
void TVornHistory::Unfollow(const std::string& key, std::set<std::string>* side) {
  {
    std::lock_guard<std::mutex> lock(followMutex_);
    if (side != nullptr) {
      side->erase(key);
    } else {
      auto it = rangeKeys_.find(key);
      // With two ranges open the first call takes the count from 2 to 1 and keeps the entry; the
      // second takes it to 0 and erases it. The entry has to go, since NeededLocked tests for
      // presence and not for the number.
      if (it != rangeKeys_.end() && --it->second <= 0) rangeKeys_.erase(it);
    }
    // A key held by both the K-line and the time-line side keeps its quotes when just one of them
    // leaves.
    if (NeededLocked(key)) return;
  }
  Resubscribe(key, false);
  // A subscription made meanwhile on another thread keeps its quotes.
  bool again;
  {
    std::lock_guard<std::mutex> lock(followMutex_);
    again = NeededLocked(key);
  }
  // Say this thread finds the key unneeded, another thread then follows it and subscribes, and the
  // Unsubscribe above removes that one shared subscription. The second look sees the new entry,
  // and the quotes are asked for again.
  if (again) Resubscribe(key, true);
}

std::int32_t TVornHistory::SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                             std::int32_t* requestId, IVHisQuoteSpi* spi, bool noWait) {
  const std::string k = HistoryKey(key);
  THisStore::Contract c;
  if (spi == nullptr || !Check(k, &c)) return 0;
  const std::int32_t r = store_->Subscribe(k, kind, slice, count, c, spi, requestId, noWait);
  // Results 1 and 2 count as accepted here and start the live quotes; the store's result goes back
  // to the caller unchanged in either case. A key that fails Check has returned 0 before the store
  // was asked.
  if (r == 1 || r == 2) {
    Follow(k, &klineKeys_);
  }
  return r;
}

std::int32_t TVornHistory::SubscribeHisQuoteFrom(const char* key, char kind, std::uint64_t start,
                                                 std::int32_t* requestId, IVHisQuoteSpi* spi, bool noWait) {
  const std::string k = HistoryKey(key);
  THisStore::Contract c;
  if (spi == nullptr || !Check(k, &c)) return 0;
  const std::int32_t r = store_->SubscribeFrom(k, kind, start, c, spi, requestId, noWait);
  if (r == 1 || r == 2) {
    Follow(k, &klineKeys_);
  }
  return r;
}

std::int32_t TVornHistory::UnsubscribeHisQuote(const char* key, IVHisQuoteSpi* spi) {
  const std::string k = HistoryKey(key);
  // The contract is unfollowed only when the store's Unsubscribe reports true; on false the key
  // stays in klineKeys_ and its quotes go on. The caller gets 0 either way.
  if (k.empty() || !store_->Unsubscribe(k, spi)) return 0;
  Unfollow(k, &klineKeys_);
  return 0;
}

std::int32_t TVornHistory::GetHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t skip,
                                       CltHisQuoteData* out, std::int32_t max, bool calendar) {
  // A null buffer or a room below 1 ends the call with 0 before the store is asked; the other bar
  // and time-line readers do the same.
  if (out == nullptr || max < 1) return 0;
  return store_->GetHisQuote(HistoryKey(key), kind, slice, skip, out, max, calendar);
}

std::int32_t TVornHistory::GetHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t end,
                                           std::int32_t slice, CltHisQuoteData* out, std::int32_t max,
                                           bool calendar) {
  if (out == nullptr || max < 1) return 0;
  return store_->GetHisQuoteFrom(HistoryKey(key), kind, start, end, slice, out, max, calendar);
}

std::int32_t TVornHistory::RequestHisData(const char* key, char kind, std::int32_t* requestId) {
  // A missing linksReady hook counts as ready; only a hook that answers false stops the request.
  if (hooks_.linksReady && !hooks_.linksReady()) return 0;
  const std::string k = HistoryKey(key);
  if (k.empty()) return 0;
  return store_->RequestHisData(k, kind, requestId);
}

std::int32_t TVornHistory::CountHisQuote(const char* key, char kind, std::int32_t slice, std::uint64_t dateTime) {
  return store_->CountHisQuote(HistoryKey(key), kind, slice, dateTime);
}

std::int32_t TVornHistory::SubscribeRange(const char* key, std::uint64_t start, std::uint64_t end,
                                          std::int32_t* requestId, IVHisQuoteSpi* spi) {
  const std::string k = HistoryKey(key);
  THisStore::Contract c;
  if (spi == nullptr || !Check(k, &c)) return 0;
  const std::int32_t r = store_->SubscribeRange(k, start, end, c, spi, requestId);
  if (r == 1 || r == 2) Follow(k, nullptr);  // the range's contract is quoted too
  return r;
}

// Ends one range and gives back one count of the contract's quotes. The start and end name the
// range for the store, while the quote count goes by key alone.
std::int32_t TVornHistory::UnsubscribeRange(const char* key, std::uint64_t start, std::uint64_t end,
                                            IVHisQuoteSpi* spi) {
  const std::string k = HistoryKey(key);
  if (k.empty()) return 0;
  store_->UnsubscribeRange(k, start, end, spi);
  bool held = false;
  {
    std::lock_guard<std::mutex> lock(followMutex_);
    // Only looked up here: Unfollow locks followMutex_ itself, and a std::mutex must not be locked
    // twice by one thread, so the block ends first. Without this test a key that no holder has
    // would still send an unsubscribe to the quote book.
    held = rangeKeys_.count(k) != 0;
  }
  if (held) Unfollow(k, nullptr);
  return 0;
}

// Called by the bar store through its transform hook; the bars are changed in place.
void TVornHistory::Transform(const std::string& key, CltHisQuoteData* bars, std::size_t n, bool range) {
  // The history price switch (byte 50 of the quote settings) rules the
  // K-line series; range bars are always turned.
  std::uint8_t record[82] = {};
  korvane::ISettingsStore* settings = SettingsStore();
  // No settings store or a failed read counts as switched off, which leaves K-line bars as they
  // came.
  const bool on = settings != nullptr && settings->GetBaseQuoteCfg(record) && record[50] != 0;
  if (!range && !on) return;
  double factor = 1;
  // Written as !(factor > 0) so that NaN falls back to 1 as well as zero and negative ratios. A
  // missing hook or an unmapped key gives 1 too.
  if (!hooks_.priceFactor || !hooks_.priceFactor(key, &factor) || !(factor > 0)) factor = 1;
  const korvane::TCommodity* c = base_.FindCommodity(CommodityOfKey(key));
  TransformBars(bars, n, factor, c != nullptr ? c->Core.LegOperators[1] : 0);
}

std::int32_t TVornHistory::GetHisQuoteRange(const char* key, std::uint64_t start, std::uint64_t end,
                                            std::int32_t slice, CltHisQuoteData* out, std::int32_t max) {
  if (out == nullptr || max < 1) return 0;
  return store_->GetHisQuoteRange(HistoryKey(key), start, end, slice, out, max);
}

std::int32_t TVornHistory::SubscribeTimeLine(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                             std::int32_t* requestId, IVHisQuoteSpi* spi) {
  const std::string k = HistoryKey(key);
  THisStore::Contract c;
  const korvane::TCommodity* commodity = nullptr;
  if (spi == nullptr || !Check(k, &c, &commodity)) return 0;
  // The pointer can be used here because Check sets it whenever it returns true.
  if (commodity->Core.CommodityType != 'O') return 0;  // option contracts only
  const std::int32_t r = lines_->Subscribe(k, kind, slice, count, c.tmpl, spi, requestId);
  if (r == 1 || r == 2) {
    Follow(k, &lineKeys_);
  }
  return r;
}

std::int32_t TVornHistory::UnsubscribeTimeLine(const char* key, IVHisQuoteSpi* spi) {
  const std::string k = HistoryKey(key);
  if (k.empty() || !lines_->Unsubscribe(k, spi)) return 0;
  Unfollow(k, &lineKeys_);
  return 0;
}

std::int32_t TVornHistory::GetTimeLine(const char* key, char kind, std::int32_t slice, std::uint64_t upper,
                                       korvane::TTimeLinePoint* out, std::int32_t max) {
  if (out == nullptr || max < 1) return 0;
  return lines_->GetTimeLine(HistoryKey(key), kind, slice, upper, out, max);
}

// Fields '5' and '6' go to the local sort unless the reference is the previous settlement; other
// fields go to the server. Both ways announce their end through the sortDone hook with the request
// id.
std::int32_t TVornHistory::RequestSort(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId) {
  // Change and change rate against the previous close or the opening price
  // are sorted here: the server sorts them against the settlement price.
  if ((field == '5' || field == '6') && quotes_.ReferenceField() != korvane::kFieldPreSettle)
    return local_->Start(keys, n, field, requestId);
  return sorts_->RequestSort(keys, n, field, requestId);
}

std::int32_t TVornHistory::GetSortCount(std::int32_t requestId) { return sorts_->GetSortCount(requestId); }

std::int32_t TVornHistory::GetSortRows(std::int32_t requestId, const char* fromKey, korvane::TSortRow* out,
                                       std::int32_t max) {
  return sorts_->GetSortRows(requestId, fromKey, out, max);
}

std::int32_t TVornHistory::FeedReplayData(const char* key, const void* record, char kind, std::int32_t slice,
                                          std::int32_t skip, bool returnData) {
  // A null record is the one case answered here, with -1; other results come from the replay
  // store.
  if (record == nullptr) return -1;
  CltHisQuoteData r;
  // The record arrives as an untyped pointer, so it is copied into a local rather than read
  // through a cast. The caller must supply at least sizeof(CltHisQuoteData) bytes.
  std::memcpy(&r, record, sizeof r);
  return replay_->Feed(HistoryKey(key), r, kind, slice, skip, returnData);
}

std::int32_t TVornHistory::GetReplayData(const char* key, char kind, std::int32_t slice, std::int32_t skip,
                                         CltHisQuoteData* out, std::int32_t max) {
  return replay_->Get(HistoryKey(key), kind, slice, skip, out, max);
}

std::int32_t TVornHistory::ClearReplay() {
  replay_->Clear();
  return 0;
}

void TVornHistory::Relogon() { store_->Relogon(); }

// The result tells whether the command belongs to history, not whether the packet was used. The
// first switch decides that before the frame is touched, the second hands the body to the bar
// store or the time lines.
bool TVornHistory::OnHistoryPacket(std::uint16_t command, const std::uint8_t* frame, std::size_t length) {
  switch (command) {
    case kCmdHisBars:
    case kCmdHisRangeBars:
    case kCmdHisPageEnd:
    case kCmdHisRangePageEnd:
    case kCmdTimeLinePoints:
    case kCmdTimeLinePageEnd:
      break;
    default:
      return false;
  }
  // A missing or short frame is dropped but still claimed with true. This test also keeps the
  // subtraction for n below from wrapping round.
  if (frame == nullptr || length < kFrameHeadSize + kPacketHeaderSize) return true;
  TPacketHeader h;
  std::memcpy(&h, frame + kFrameHeadSize, sizeof h);
  const std::int32_t id = static_cast<std::int32_t>(h.RequestId);
  const std::uint8_t* body = frame + kFrameHeadSize + kPacketHeaderSize;
  const std::size_t n = length - kFrameHeadSize - kPacketHeaderSize;
  switch (command) {
    case kCmdHisBars:
    case kCmdHisRangeBars:
      // The store receives the bytes that really arrived as well as the record size and count
      // stated in the header.
      store_->OnBars(id, body, n, h.RecordSize, h.RecordCount);
      break;
    case kCmdHisPageEnd:
    case kCmdHisRangePageEnd:
      store_->OnPageEnd(id, body, n);
      break;
    case kCmdTimeLinePoints:
      lines_->OnPoints(id, body, n, h.RecordSize, h.RecordCount);
      break;
    // Only kCmdTimeLinePageEnd can get here, since the first switch has turned every other command
    // away.
    default:
      lines_->OnPageEnd(id, body, n, h.LastFlag == '1');
      break;
  }
  return true;
}

bool TVornHistory::OnQuotePacket(std::uint16_t command, const std::uint8_t* frame, std::size_t length) {
  if (command != kCmdSortAnswer) return false;
  // The sort book gets the data from the packet header on, whereas the history stores get the body
  // behind it.
  if (frame != nullptr && length > kFrameHeadSize) sorts_->OnSortAnswer(frame + kFrameHeadSize, length - kFrameHeadSize);
  return true;
}

// Runs for each change the quote book pushes for a followed contract. The change serves as a
// trigger and gives the time stamp; price and volume come from the snapshot, since a change need
// not carry both.
void TVornHistory::OnQuote(const korvane::TContract* contract, const korvane::TQuoteChange* change) {
  if (contract == nullptr || change == nullptr) return;
  // Only a change that carries a total volume moves the bars.
  bool volumeChanged = false;
  for (std::uint8_t i = 0; i < change->Count; ++i) {
    const korvane::TQuoteChangeItem& item = change->Items[i];
    // Items with the top bit of FieldId set are passed over. If several total volumes occur the
    // last one decides, and a volume of zero moves nothing.
    if ((item.FieldId & 0x80) == 0 && item.FieldId == korvane::kFieldTotalQty) {
      std::uint64_t v = 0;
      std::memcpy(&v, item.Value, 8);
      volumeChanged = v != 0;
    }
  }
  if (!volumeChanged) return;
  const std::string key = HistoryKey(contract->ContractNo);
  korvane::TQuoteSnapshot s;
  if (quotes_.GetSnapshot(key.c_str(), &s) != 1) return;
  double last = 0;
  std::uint64_t volume = 0;
  // Both fields must be present in the snapshot: a contract with a volume but no last price yet
  // leaves the bars alone.
  if (!SnapshotPrice(s, korvane::kFieldLast, &last) || !SnapshotQty(s, korvane::kFieldTotalQty, &volume)) return;
  store_->OnQuote(key, change->DateTimeStamp, volume, s);
  const korvane::TCommodity* c = contract->Commodity;
  // Time lines can be subscribed for type 'O' only, so other contracts have none to update.
  if (c != nullptr && c->Core.CommodityType == 'O') lines_->OnQuote(key, change->DateTimeStamp, volume, s);
}

}  // namespace marketfeed

// ---- The facade's history slots of quote source 0 ---------------------------

namespace marketfeed {

namespace {
// A date and a time of day HHMMSSmmm as one date-time; negative parts give 0.
std::uint64_t Stamp(std::int32_t date, std::int32_t time) {
  if (date <= 0) return 0;
  // The date is widened to 64 bits before it is multiplied, as the product would not fit in 32. A
  // negative time counts as 0 and yields the start of that date, while a date of 0 or less gives 0
  // whatever the time is.
  return static_cast<std::uint64_t>(date) * kDateScale + static_cast<std::uint64_t>(time < 0 ? 0 : time);
}
}  // namespace

// Joins the history object to this source's links, code maps and logs. It dereferences quotes_, so
// the quote book has to exist already, and it must outlive history_, whose destructor still calls
// it.
void TVornApi::MakeHistory() {
  TVornHistory::Hooks h;
  h.sendHistory = [this](std::uint16_t command, std::int32_t id, const std::uint8_t* body) {
    return SendHisRequest(command, id, body);
  };
  h.sendQuote = [this](const std::vector<std::uint8_t>& packet) { return SendQuotePacket(packet) > 0; };
  h.linksReady = [this] { return IsLinksReady() == 1; };
  h.sortDone = [this](std::int32_t id) {
    funcs_.ForEach([&](korvane::IVQuoteFuncSpi* s) { s->OnSortRsp(id); });
  };
  h.log = [this](const std::string& line) { hisLog_.Write(line.c_str()); };
  h.serverCode = [this](const std::string& key) { return codeMaps_.ToServerCode(key); };
  h.priceFactor = [this](const std::string& key, double* factor) { return codeMaps_.RatioOfLocal(key, factor); };
  history_ = std::make_unique<TVornHistory>(store_, templates_, *quotes_, std::move(h), klineMax_);
}

// Builds one packet of header and fixed-size body, and carries the request id in the header, where
// OnHistoryPacket reads it back from the answer. body72 must hold kHisRequestSize bytes.
bool TVornApi::SendHisRequest(std::uint16_t command, std::int32_t requestId, const std::uint8_t* body72) {
  std::vector<std::uint8_t> packet(kPacketHeaderSize + kHisRequestSize, 0);
  TPacketHeader h = MakeHeader(command, 0, kHisRequestSize);
  h.RequestId = static_cast<std::uint32_t>(requestId);
  std::memcpy(packet.data(), &h, sizeof h);
  std::memcpy(packet.data() + kPacketHeaderSize, body72, kHisRequestSize);
  const bool sent = SendPacket(kHistory, packet) > 0;
  std::uint32_t wanted = 0;
  std::memcpy(&wanted, body72, 4);
  const char* code = reinterpret_cast<const char*>(body72 + 4);
  // The code may fill its field without a terminator, so its printed length is bounded by strnlen.
  // A kind byte outside printable ASCII is logged as '?' to keep the log line readable.
  hisLog_.Format("history request %u %.*s %c id %d wanted %u%s", command, static_cast<int>(::strnlen(code, 50)), code,
                 body72[55] >= 0x20 && body72[55] < 0x7F ? static_cast<char>(body72[55]) : '?', requestId, wanted,
                 sent ? "" : " not sent");
  return sent;
}

std::int32_t TVornApi::SubscribeHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t count,
                                         std::int32_t* requestId, korvane::IVHisQuoteSpi* spi, std::int32_t flag) {
  return history_->SubscribeHisQuote(key, kind, slice, count, requestId, spi, flag != 0);
}

std::int32_t TVornApi::UnsubscribeHisQuote(const char* key, korvane::IVHisQuoteSpi* spi) {
  return history_->UnsubscribeHisQuote(key, spi);
}

std::int32_t TVornApi::GetHisQuote(const char* key, char kind, std::int32_t slice, std::int32_t, std::int32_t first,
                                   korvane::CltHisQuoteData* out, std::int32_t max, std::int32_t flag) {
  // The unnamed fourth parameter is ignored, and first becomes the skip of the history call.
  return history_->GetHisQuote(key, kind, slice, first, out, max, flag != 0);
}

std::int32_t TVornApi::RequestHisData(const char* key, std::int32_t kind, std::int32_t* out) {
  return history_->RequestHisData(key, static_cast<char>(kind), out);
}

std::int32_t TVornApi::SubscribeTimeLine(const char* key, std::int32_t kind, std::int32_t slice, std::uint32_t count,
                                         std::int32_t* requestId, korvane::IVHisQuoteSpi* spi) {
  // Without this limit a count such as 0xFFFFFFFF would turn into -1 in the cast below; it becomes
  // 2147483647 instead.
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  return history_->SubscribeTimeLine(key, static_cast<char>(kind), slice, static_cast<std::int32_t>(count), requestId,
                                     spi);
}

std::int32_t TVornApi::UnsubscribeTimeLine(const char* key, korvane::IVHisQuoteSpi* spi) {
  return history_->UnsubscribeTimeLine(key, spi);
}

std::int32_t TVornApi::GetTimeLine(const char* key, char kind, std::int32_t slice, std::int32_t, std::int32_t date,
                                   std::int32_t time, korvane::TTimeLinePoint* out, std::int32_t max) {
  // Date and time together form the upper bound; without a valid date the bound is passed as 0.
  return history_->GetTimeLine(key, kind, slice, Stamp(date, time), out, max);
}

std::int32_t TVornApi::RequestSort(const char (*keys)[101], std::int32_t n, char field, std::int32_t* requestId) {
  // The request id is not written in this case, so the caller has to look at the result first.
  if (sourceMode_ == 2) return 0;  // the subordinate source sorts nothing
  return history_->RequestSort(keys, n, field, requestId);
}

std::int32_t TVornApi::GetSortCount(std::int32_t requestId) { return history_->GetSortCount(requestId); }

std::int32_t TVornApi::GetSortRows(std::int32_t requestId, const char* fromKey, korvane::TSortRow* out,
                                   std::int32_t max) {
  return history_->GetSortRows(requestId, fromKey, out, max);
}

std::int32_t TVornApi::SubscribeHisQuoteEx(const char* key, char, std::uint64_t start, std::int32_t endDate,
                                           std::int32_t endTime, std::int32_t* requestId,
                                           korvane::IVHisQuoteSpi* spi) {
  // The start comes as a finished date-time, but UnsubscribeHisQuoteEx builds its own from a date
  // and a time. The two must come to the same number for both calls to name the same range.
  return history_->SubscribeRange(key, start, Stamp(endDate, endTime), requestId, spi);
}

std::int32_t TVornApi::UnsubscribeHisQuoteEx(const char* key, char, std::int32_t startDate, std::int32_t startTime,
                                             std::int32_t endDate, std::int32_t endTime,
                                             korvane::IVHisQuoteSpi* spi) {
  return history_->UnsubscribeRange(key, Stamp(startDate, startTime), Stamp(endDate, endTime), spi);
}

std::int32_t TVornApi::GetHisQuoteEx(const char* key, char, std::int32_t startDate, std::int32_t startTime,
                                     std::int32_t endDate, std::int32_t endTime, std::int32_t slice, std::int32_t,
                                     std::int32_t, korvane::CltHisQuoteData* out, std::int32_t max) {
  return history_->GetHisQuoteRange(key, Stamp(startDate, startTime), Stamp(endDate, endTime), slice, out, max);
}

std::int32_t TVornApi::SubscribeHisQuoteFrom(const char* key, char kind, std::uint64_t start,
                                             std::int32_t* requestId, korvane::IVHisQuoteSpi* spi,
                                             std::int32_t flag) {
  return history_->SubscribeHisQuoteFrom(key, kind, start, requestId, spi, flag != 0);
}

std::int32_t TVornApi::GetHisQuoteFrom(const char* key, char kind, std::uint64_t start, std::uint64_t bound,
                                       std::int32_t slice, std::int32_t, korvane::CltHisQuoteData* out,
                                       std::int32_t max, std::int32_t flag) {
  return history_->GetHisQuoteFrom(key, kind, start, bound, slice, out, max, flag != 0);
}

std::int32_t TVornApi::CountHisQuoteEx(const char* key, char kind, std::int32_t slice, std::uint64_t bound) {
  return history_->CountHisQuote(key, kind, slice, bound);
}

std::int32_t TVornApi::FeedReplayData(const char* key, const void* record, std::int32_t kind, std::int32_t slice,
                                      std::int32_t skip, std::int32_t returnData) {
  return history_->FeedReplayData(key, record, static_cast<char>(kind), slice, skip, returnData != 0);
}

std::int32_t TVornApi::GetReplayData(const char* key, char kind, std::int32_t slice, std::int32_t skip,
                                     korvane::CltHisQuoteData* out, std::int32_t max) {
  return history_->GetReplayData(key, kind, slice, skip, out, max);
}

std::int32_t TVornApi::ClearReplay() { return history_->ClearReplay(); }

// ---- Source mode 2: the subordinate source and the kept contracts ---------------

namespace {

// A contract key the kept list and the subordinate list never take: type
// 'W' keys and the "TERVANIC|Z|" keys.
bool IsListedKey(const std::string& key) {
  // The type is the part after the first bar, so "ZCE|F|SR|2501" passes and "SSE|W|1" does not; a
  // key without a bar is refused. The rfind from position 0 tests the prefix only.
  const std::size_t bar = key.find('|');
  if (bar == std::string::npos || key.compare(bar, 3, "|W|") == 0) return false;
  return key.rfind("TERVANIC|Z|", 0) != 0;
}

}  // namespace

// Builds the kept list and the subordinate source on first use; concurrent callers wait until both
// exist, so each entry point can simply call it. The hooks must not fire during construction: some
// reach LoadKeptContracts, which comes back here, and the call_once would wait on itself.
void TVornApi::EnsureSubordinate() {
  std::call_once(subordinateOnce_, [this] {
    kept_ = std::make_unique<TKeptContracts>(folder_ + "/config/VornApi.Contract.pri");
    TSubordinateSource::Hooks h;
    h.connected = [this] {
      subordinateConnected_ = true;
      quoteLog_.Write("OnConnect，start auth");
      FireConnect('Q');
      // Once the base data is complete, a connect means a reconnect, so the running subscriptions
      // are asked for again. Before that the contract list comes first, started by loggedIn.
      if (initialised_) quotes_->Resubscribe();
    };
    h.disconnected = [this] {
      // This path returns before the disconnect is reported: a start without a source still
      // completes, with the list taken from the file.
      if (!initialised_ && subordinate_->Is0101()) {
        // No source to ask: the kept contracts make the list.
        LoadKeptContracts();
        FinishSubordinateList();
        return;
      }
      quoteLog_.Write("OnDisconnect");
      subordinateConnected_ = false;
      FireDisconnect('Q');
    };
    h.loggedIn = [this] {
      char user[21];
      {
        // The name is copied under the lock and reported after it is released, so a subscriber's
        // callback never runs while userMutex_ is held.
        std::lock_guard<std::mutex> lock(userMutex_);
        std::memcpy(user, links_[kQuote].current.User, sizeof user);
      }
      // Ends a name that fills the whole field.
      user[20] = 0;
      FireLogin(user, 0, 'Q');
      // A later login only renews the subscriptions and reports progress; the contract list is not
      // loaded twice.
      if (initialised_) {
        quotes_->Resubscribe();
        FireInitProgress(12);
        return;
      }
      FireInitProgress(3);
      if (subordinate_->Is0101()) {
        LoadKeptContracts();
        FinishSubordinateList();
      } else {
        // The base files come before the request, so that the commodities are there when the
        // contracts arrive.
        LoadBaseDataFiles();
        subordinate_->RequestContracts();
      }
    };
    h.quotes = [this](const std::uint8_t* entries, std::size_t length, std::uint16_t count) {
      quotes_->OnQuoteData(entries, length, count);
    };
    h.depth = [this](const std::uint8_t* entries, std::size_t length, std::uint16_t count) {
      quotes_->OnDepthData(entries, length, count, true);
    };
    h.contract = [this](const std::string& key) { store_.InsertContract(key); };
    h.contractsDone = [this] { FinishSubordinateList(); };
    h.log = [this](const std::string& line) { quoteLog_.Write(line.c_str()); };
    subordinate_ = std::make_unique<TSubordinateSource>(
        std::move(h),
        [](char type, IVornApiEx* owner, const std::string& folder) -> std::unique_ptr<IQuoteApi> {
          // The maker is looked up at the moment a source is needed, so it may be set after this
          // object was built. Without one the result is null.
          TSubordinateSource::Maker maker = SubordinateMaker();
          return maker ? maker(type, owner, folder) : nullptr;
        },
        folder_);
  });
}

// Opens the source for the company of the current quote address, which is copied under userMutex_
// so that the lock is not held while the source opens.
void TVornApi::OpenSubordinateSource() {
  EnsureSubordinate();
  korvane::TQuoteAddr a;
  {
    std::lock_guard<std::mutex> lock(userMutex_);
    a = links_[kQuote].current;
  }
  const std::string company = FixedText(a.CompanyNo, sizeof a.CompanyNo);
  // With an empty contract list nothing is added or flushed, so an existing file is left as it is.
  if (company.rfind("0101", 0) == 0 && !subordinate_->HasCtpSource() && store_.GetContractCount(nullptr) > 0) {
    // The switch to "0101" keeps today's futures, spreads, options and
    // stocks for the next start, which takes its list from the file.
    std::vector<const korvane::TContract*> all(static_cast<std::size_t>(store_.GetContractCount(nullptr)));
    // The vector is sized by the count and then cut to the number of contracts GetContracts
    // reports, so the loop does not run over unfilled entries.
    all.resize(static_cast<std::size_t>(store_.GetContracts(nullptr, nullptr, all.data(),
                                                            static_cast<int>(all.size()), false)));
    for (const korvane::TContract* c : all) {
      if (c == nullptr || c->Commodity == nullptr) continue;
      const char type = c->Commodity->Core.CommodityType;
      if (type == 'F' || type == 'M' || type == 'O' || type == 'S') kept_->Add(FixedText(c->ContractNo, 100));
    }
    // One write after the whole loop; a failure is logged and does not stop the source from
    // opening.
    if (!kept_->Flush()) quoteLog_.Format("%s not written", kept_->Path().c_str());
  }
  quoteLog_.Format("subordinate quote source for company %s (%s:%d)", company.c_str(),
                   FixedText(a.Ip, sizeof a.Ip).c_str(), a.Port);
  const int opened = subordinate_->Open(company, a);
  std::memset(a.Password, 0, sizeof a.Password);
  if (opened < 0) quoteLog_.Write("the subordinate quote source did not open: real-time quotes stop");
}

void TVornApi::CloseSubordinateSource() {
  subordinateConnected_ = false;
  // Needed here too, as a close may come before the first open and subordinate_ would still be
  // null.
  EnsureSubordinate();
  subordinate_->Close();
}

bool TVornApi::ForwardToSubordinate(const std::vector<std::uint8_t>& packet) {
  EnsureSubordinate();
  return subordinate_->Forward(packet);
}

void TVornApi::LoadKeptContracts() {
  EnsureSubordinate();
  LoadBaseDataFiles();  // the commodities the kept contracts belong to
  int added = 0;
  for (const std::string& key : kept_->Load()) {
    // Keys whose commodity is unknown are skipped, which is why the base data files have to be
    // loaded before this loop.
    if (!IsListedKey(key) || store_.FindCommodity(CommodityOfKey(key)) == nullptr) continue;
    if (store_.InsertContract(key) != nullptr) ++added;
  }
  quoteLog_.Format("kept contracts: %d from %s", added, kept_->Path().c_str());
}

void TVornApi::FinishSubordinateList() {
  // Reached from several hooks: the end of the contract list, a login and a failed connection.
  // After the start is complete, or when FirstListEnd answers false, nothing is done, so the steps
  // below do not run again.
  if (initialised_ || !subordinate_->FirstListEnd()) return;
  quoteLog_.Write("OnContract");
  // The order matters to subscribers: the contracts are settled before progress 10 is reported,
  // and FinishBaseData comes last, after the late files.
  AfterContracts();
  FireInitProgress(10);
  LoadLateFiles();
  FinishBaseData();
}

// Adding and writing are separate: a key with flush false is only collected, and a null key with
// flush true only writes what was collected. This lets a caller save many contracts with one
// write. An empty key is ignored, and the result is 0 even when the write fails, which goes to the
// log.
std::int32_t TVornApi::SaveContract(const void* key, bool flush) {
  EnsureSubordinate();
  if (key != nullptr) {
    const std::string k = FixedText(static_cast<const char*>(key), 100);
    if (!k.empty()) kept_->Add(k);
  }
  if (flush && !kept_->Flush()) quoteLog_.Format("%s not written", kept_->Path().c_str());
  return 0;
}

// ---- Contract-year roll and trading dates ---------------------------------------

std::int32_t TVornApi::RollToNextYear(char* key101) {
  if (key101 == nullptr) return 0;
  // The buffer must have 101 bytes: its last one is set to zero here, before the key is read as a
  // string.
  key101[100] = 0;
  // The namespace has to be spelled out, because inside this member the bare name would find the
  // member itself. The two lambdas tell the free function which commodities and contracts exist.
  return marketfeed::RollToNextYear(
             key101, [this](const std::string& commodity) { return store_.FindCommodity(commodity) != nullptr; },
             [this](const std::string& key) {
               // A spread may be known to the quote book without being in the contract list, so
               // both places are asked.
               return store_.FindContract(key) != nullptr || quotes_->Spreads().Find(key) != nullptr;
             })
             ? 1
             : 0;
}

std::uint64_t TVornApi::GetTradingDate(const char* key, std::uint64_t dateTime) {
  // Dividing by the scale drops the time of day and leaves the calendar date, which is the answer
  // for an empty or unlisted contract.
  const std::uint64_t plain = dateTime / kDateScale;
  const std::string k = HistoryKey(key);
  if (k.empty() || store_.FindContract(k) == nullptr) return plain;
  bool dated = false;
  // For a listed contract the template's sessions decide, so the result can differ from the
  // calendar date. The template is the one for date 0, dated or not.
  return TradingDateAt(templates_.TemplateOf(CommodityOfKey(k).c_str(), 0, &dated), dateTime);
}

}  // namespace marketfeed
