// Trade marks and position lines of chart pages: read from SharedServices
// (another plug-in that may call back) with no lock of ours held, pushed
// through each page's callback under the chart lock.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>

#include <korvane/ContractKey.h>

#include "QuoteHub.h"
#include "QuoteHubPages.h"

namespace quotehub {

namespace {

// The contract text of the 69-byte contract key at byte 21 of a position
// record: an option with its type and strike after the contract.
std::string PositionKeyText(const void* record) {
  // The record is raw bytes and byte 21 need not be aligned for the key, so the key is copied out.
  // The result has the form exchange|type|commodity|contract. An option adds its flag and strike
  // with no separator: flag C and strike 100 append "C100". OnInteract1 compares this text with
  // RealContract's result character for character, so the format must stay equal to the contract
  // texts of the feed.
  korvane::TContractKey key;
  std::memcpy(&key, static_cast<const std::uint8_t*>(record) + 21, sizeof key);
  std::string text = FixedText(key.ExchangeNo, 11) + '|' + key.CommodityType + '|' +
                     FixedText(key.CommodityNo, 11) + '|' + FixedText(key.ContractNo1, 11);
  if (key.CommodityType == 'O') text += key.CallOrPutFlag1 + FixedText(key.StrikePrice1, 11);
  return text;
}

// States 'D' and '1' both count as done. KindJ can be set only on marks of the second list, so a
// 'J' in a record of another list is ignored.
korvane::TChartMark MarkOf(const korvane::TChartTradeRecord& record, bool secondList) {
  korvane::TChartMark mark{};
  mark.Time = record.Time;
  mark.Price = record.Price;
  mark.Quantity = record.Quantity;
  mark.Direction = static_cast<std::uint8_t>(record.Direct);
  mark.Kind = static_cast<std::uint8_t>(record.Offset);
  mark.SecondList = secondList ? 1 : 0;
  mark.Done = record.State == 'D' || record.State == '1' ? 1 : 0;
  mark.KindJ = secondList && record.Kind == 'J' ? 1 : 0;
  return mark;
}

}  // namespace

// The exchange hands back the previous services exactly once, so they are unregistered once,
// before the new ones are registered. Passing null only detaches; from then on the push and
// interact methods return at once.
void QuoteHub::SetSharedServices(korvane::ISharedServices* services) {
  auto* self = static_cast<korvane::ICommonInteractStrategy*>(this);
  if (korvane::ISharedServices* old = shared_.exchange(services)) old->UnregisterInteract(self, korvane::kInteractStrategy);
  if (services != nullptr) services->RegisterInteract(self, korvane::kInteractStrategy);
}

// True when MarketFeed returns at least one detail. The answer selects the lists PushMarks reads
// and decides whether OnInteract10 pushes marks at all. An empty contract gives false without
// asking the feed.
bool QuoteHub::HasDetail(const std::string& contract) {
  korvane::TContractDetail detail{};
  return !contract.empty() && feed_->GetContractDetails(contract.c_str(), &detail, 1, false, 'N') >= 1;
}

// Follows a virtual contract to the contract behind it. A contract the feed does not know as
// virtual, or an empty one, comes back unchanged, so callers can compare the result without
// testing for either case.
std::string QuoteHub::RealContract(const std::string& contract) {
  const korvane::TContract* real = contract.empty() ? nullptr : feed_->FindVirtualContract(contract.c_str());
  return real == nullptr ? contract : FixedText(real->ContractNo, 100);
}

// Copies serials and contracts under the chart lock, so the interact handlers can loop and call
// other plug-ins without holding it. Serials are handed out instead of page pointers because a
// page may be gone by the time its turn comes; the push methods look it up again.
std::vector<std::pair<std::uint64_t, std::string>> QuoteHub::ChartContracts() {
  std::vector<std::pair<std::uint64_t, std::string>> out;
  std::lock_guard<std::mutex> lock(chartMutex_);
  for (const auto& page : charts_)
    if (!page->Request().contract.empty()) out.emplace_back(page->Serial(), page->Request().contract);
  return out;
}

// Works in three steps: copy the request, read SharedServices unlocked, then take the lock and
// push. The services pointer is loaded once, so the null test and the later calls see the same
// value.
void QuoteHub::PushMarks(std::uint64_t serial) {
  korvane::ISharedServices* shared = shared_;
  ChartRequest request;
  if (shared == nullptr || !CopyChartRequest(serial, &request) || request.contract.empty()) return;
  const char* contract = request.contract.c_str();
  constexpr std::int32_t kMax = korvane::kChartMarksPerPage;
  std::array<const void*, kMax> records{};
  std::vector<korvane::TChartMark> marks;
  // The returned count is clamped, so a negative one reads nothing and a large one stays inside
  // the array. The limit on marks spans both lists: if the first fills it, the second adds none.
  auto take = [&](std::int32_t n, bool secondList, bool skipNew) {
    for (std::int32_t i = 0; i < std::clamp(n, 0, kMax) && static_cast<std::int32_t>(marks.size()) < kMax; ++i) {
      if (records[i] == nullptr) continue;
      korvane::TChartTradeRecord record;
      std::memcpy(&record, records[i], sizeof record);
      if (skipNew && record.State == 'N') continue;
      marks.push_back(MarkOf(record, secondList));
    }
  };
  if (HasDetail(request.contract)) {
    take(shared->MarkList1(nullptr, records.data(), kMax, contract), false, false);
  } else {
    take(shared->MarkList2(contract, 0, records.data(), kMax), true, true);
    // Clears the pointers of the list before, so that a slot MarkList3 leaves unwritten is skipped
    // as null and not drawn a second time as one of its marks.
    records.fill(nullptr);
    take(shared->MarkList3(contract, 0, records.data(), kMax), false, false);
  }
  // The page is looked up again by serial, as it may have closed during the unlocked read. An
  // empty result is pushed too, with a count of 0.
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr || page->Spi() == nullptr) return;
  page->Spi()->OnChartMarks(page->Key(), marks.data(), static_cast<std::int32_t>(marks.size()));
}

// Positions are held on real contracts, so a page on a virtual contract is resolved first, and the
// contract size and last price are read for that same real contract. The steps and locking are
// those of PushMarks.
void QuoteHub::PushPositions(std::uint64_t serial) {
  korvane::ISharedServices* shared = shared_;
  ChartRequest request;
  if (shared == nullptr || !CopyChartRequest(serial, &request) || request.contract.empty()) return;
  const std::string real = RealContract(request.contract);
  constexpr std::int32_t kMax = 128;
  std::array<const void*, kMax> records{};
  const std::int32_t n = std::clamp(shared->ContractPositions(real.c_str(), records.data(), kMax), 0, kMax);
  // The floating profit follows the contract's last price when it has one.
  double size = 1, last = 0;
  bool priced = false;
  const korvane::TContract* found = nullptr;
  // Without a contract or its commodity the size stays 1, and the profit is then simply price
  // difference times quantity.
  if (feed_->GetContracts("", real.c_str(), &found, 1, false) >= 1 && found != nullptr && found->Commodity != nullptr)
    size = found->Commodity->Core.ContractSize;
  korvane::TQuoteSnapshot snapshot;
  if (feed_->GetSnapshot(real.c_str(), &snapshot) >= 1 && snapshot.Fields[korvane::kFieldLast].Set != 0) {
    // The field's value is copied as the eight bytes of a double. It is read only when the feed
    // returned a snapshot and the field is marked as set; otherwise the record's own profit is
    // used.
    std::memcpy(&last, snapshot.Fields[korvane::kFieldLast].Value, 8);
    priced = true;
  }
  std::vector<korvane::TChartPositionGroup> groups;
  std::vector<std::array<std::uint8_t, korvane::kPositionDetailBlock>> details;
  groups.reserve(static_cast<std::size_t>(n));
  details.reserve(static_cast<std::size_t>(n));  // the groups point into it
  for (std::int32_t i = 0; i < n; ++i) {
    if (records[i] == nullptr) continue;
    korvane::TChartPositionRecord position;
    std::memcpy(&position, records[i], sizeof position);
    korvane::TChartPositionGroup group{};
    std::memcpy(group.Head, &position, sizeof group.Head);
    group.Value1 = position.OpenPrice;
    group.Value2 = static_cast<std::int32_t>(position.Quantity);
    const double quantity = position.Quantity;
    // A short position gains when the price falls: opened at 100, last 90, quantity 2 and size 10
    // give (100 - 90) * 2 * 10 = 200. Any other direction gives -200 for the same numbers.
    group.Value3 = !priced ? position.Profit
                   : position.Direct == 'S' ? (position.OpenPrice - last) * quantity * size
                                            : (last - position.OpenPrice) * quantity * size;
    // At most n blocks are added, which the reserve above covers, so no reallocation moves a block
    // whose address an earlier group already holds.
    details.emplace_back();
    details.back().fill(0);
    group.ItemCount = std::clamp(
        shared->PositionDetails(0, details.back().data(), static_cast<std::int32_t>(korvane::kPositionDetailsMax),
                                records[i]),
        0, static_cast<std::int32_t>(korvane::kPositionDetailsMax));
    group.Items = details.back().data();
    groups.push_back(group);
  }
  std::lock_guard<std::mutex> lock(chartMutex_);
  ChartPage* page = FindChart(serial);
  if (page == nullptr || page->Spi() == nullptr) return;
  // The groups and their Items point into local vectors, so they are valid only until the callback
  // returns.
  page->Spi()->OnChartPositions(page->Key(), groups.data(), static_cast<std::int32_t>(groups.size()));
}

// A null record refreshes the positions of every page with a contract. The try block sits inside
// the loop, so a standard exception on one page is logged and the remaining pages are still
// served.
void QuoteHub::OnInteract1(const void* record) {
  if (shared_ == nullptr) return;
  const std::string text = record == nullptr ? std::string() : PositionKeyText(record);
  for (const auto& [serial, contract] : ChartContracts()) {
    try {
      if (record == nullptr || RealContract(contract) == text) PushPositions(serial);
    } catch (const std::exception& e) {
      LogError("positions", e.what());
    }
  }
}

void QuoteHub::OnInteract3(const void* record) { OnInteract1(record); }

// The reference is opaque here, and SharedServices turns it into a contract text. That text is
// compared with the page's contract as requested, with no virtual contract resolved. A null
// reference refreshes the marks of all listed pages.
void QuoteHub::OnInteract6(const void* reference) {
  korvane::ISharedServices* shared = shared_;
  if (shared == nullptr) return;
  char text[101] = {};
  if (reference != nullptr) shared->ReferenceContractText(text, reference);
  const std::string wanted = FixedText(text, 100);
  for (const auto& [serial, contract] : ChartContracts()) {
    try {
      if (reference == nullptr || contract == wanted) PushMarks(serial);
    } catch (const std::exception& e) {
      LogError("marks", e.what());
    }
  }
}

// The record must reach at least to byte 212, where the state letter lies. A null record refreshes
// only marks, and only for contracts without details.
void QuoteHub::OnInteract10(const void* record) {
  if (shared_ == nullptr) return;
  std::string text;
  char state = 0;
  if (record != nullptr) {
    korvane::TContractKey key;
    std::memcpy(&key, static_cast<const std::uint8_t*>(record) + 21, sizeof key);
    text = korvane::ContractKeyText(key);
    state = static_cast<const char*>(record)[212];
  }
  for (const auto& [serial, contract] : ChartContracts()) {
    try {
      if (record == nullptr) {
        if (!HasDetail(contract)) PushMarks(serial);
        continue;
      }
      // strchr also matches the terminating zero of its string, so a state of 0 would pass the
      // search and needs its own test.
      if (RealContract(contract) != text || std::strchr("NDXEFJ", state) == nullptr || state == 0) continue;
      if (!HasDetail(contract)) PushMarks(serial);
      PushPositions(serial);
    } catch (const std::exception& e) {
      LogError("marks", e.what());
    }
  }
}

}  // namespace quotehub
