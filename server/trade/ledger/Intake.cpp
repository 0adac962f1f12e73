// The event intake: messages posted by the sinks, applied to the source lists
// one at a time under the data lock, and the full reload.
#include <algorithm>
#include <cstring>
#include <optional>

#include "LedgerLog.h"
#include "RowBuilder.h"
#include "TableCenter.h"
#include "Texts.h"

namespace tradeledger {

namespace {

// Page size for the shared-service walks. A page shorter than this also counts as the last one, so
// the array size and the count asked for must stay equal.
constexpr std::int32_t kBatch = 256;
// Upper bound on stop-loss records copied in one reload; a reported count of 1500 is cut to 1000.
constexpr std::int32_t kStopLossMax = 1000;

// strchr also finds the terminating NUL of its string, so a zero state would pass as working
// without the second test. StrategyTrigger excludes zero for the same reason.
bool Working(char state) { return std::strchr("012457DE", state) != nullptr && state != '\0'; }
bool TypeACP(char type) { return type == 'A' || type == 'C' || type == 'P'; }
bool StrategyTrigger(char type) { return type != '\0' && std::strchr("BEFGHLRS", type) != nullptr; }
bool StrategyDJX(char type) { return type == 'D' || type == 'J' || type == 'X'; }

}  // namespace

// Only queues. The message carries the pointer itself, so the record has to stay readable until
// Handle gets to it.
void TableCenter::Post(std::uint32_t number, const void* param, Origin origin) {
  update_->Post(Message{number, param, origin});
}

// Runs the reload on the calling thread instead of queueing it. Handle locks dataMutex_, which is
// not recursive, so the caller must not already hold it.
void TableCenter::ReloadNow() {
  // Hub messages still queued were posted before the purge this reload
  // reflects; applied after it they could put back a record the hub frees.
  update_->DropQueued(Origin::kHub);
  Handle(Message{1034, reinterpret_cast<const void*>(1), Origin::kSelf});
}

// Flags each table fed by the list for a rebuild; no rows are made here. Several tables can share
// one source, so the loop does not stop at the first match.
void TableCenter::Mark(int list) {
  for (auto& [name, state] : states_) {
    if (state->source == list) state->needsRebuild = true;
  }
}

// Clears keysSent for the tables on a list. Handle calls it when a key list has gained or changed
// an entry, apart from Mark, because new rows do not always mean new keys.
void TableCenter::Rearm(int list) {
  for (auto& [name, state] : states_) {
    if (state->source == list) state->keysSent = false;
  }
}

// Keeps keys unique and in order of first arrival. The result tells the caller whether the key is
// new, which decides if Rearm is needed.
bool TableCenter::AddKey(KeyList& list, const std::string& key) {
  if (std::find(list.keys.begin(), list.keys.end(), key) != list.keys.end()) return false;
  list.keys.push_back(key);
  return true;
}

// K26: one key per user and contract, "^user^contract^" followed by the
// record's four quantities; a later record of the same user and contract
// replaces its key in place.
void TableCenter::AddSpreadKey(const TPositionSummary& record) {
  TContractKey key{};
  std::memcpy(&key, &record.Contract, sizeof(record.Contract));
  const std::string prefix = "^" + Field(record.UserNo) + "^" + tradeledger::ContractKeyText(key) + "^";
  const std::string full = prefix + std::to_string(spreadpos::BuyQty1(record)) + "^" +
                           std::to_string(spreadpos::SellQty1(record)) + "^" +
                           std::to_string(spreadpos::BuyQty2(record)) + "^" +
                           std::to_string(spreadpos::SellQty2(record)) + "^";
  // The prefixes map remembers the full key last stored for a user and contract, since the
  // quantities in it change and the prefix alone would not find it in the key list.
  auto it = k26_.prefixes.find(prefix);
  if (it == k26_.prefixes.end()) {
    k26_.keys.push_back(full);
    k26_.prefixes.emplace(prefix, full);
    return;
  }
  // The search needs the old text, so the map entry may only be overwritten after the replacement.
  std::replace(k26_.keys.begin(), k26_.keys.end(), it->second, full);
  it->second = full;
}

// Sorts one order into three lists. List 0 takes every order; 1 and 15 are re-decided on each
// message, so an order going from state '4' to '6' leaves list 1 but stays in list 0. ReloadOrders
// applies the same tests and must be changed together with this.
void TableCenter::ApplyOrder(const TOrder* order) {
  lists_[0].AddUnique(order);
  Mark(0);
  if (Working(order->OrderState) && !order::Hidden(*order)) {
    lists_[1].AddUnique(order);
  } else {
    lists_[1].Remove(order);
  }
  Mark(1);
  if (TypeACP(order::StrategyType(*order)) && !order::Hidden(*order)) {
    lists_[15].AddUnique(order);
  } else {
    lists_[15].Remove(order);
  }
  Mark(15);
}

void TableCenter::Handle(const Message& message) {
  std::lock_guard<std::mutex> data(dataMutex_);
  // Message 1061 takes the registry lock in between: it reads no hub field
  // and holds no hub lock meanwhile.
  std::optional<HubLock> hubLock;
  // Taken after the data lock and held until Handle returns, so record fields are read under both
  // locks.
  if (message.number != 1061) hubLock.emplace(services_.tradeData);
  const void* p = message.param;
  switch (message.number) {
    case 1034:
      FullReload();
      for (auto& [name, state] : states_) {
        state->needsRebuild = true;
        state->resetSent = false;
        // FullReload has rebuilt the key lists itself; keysSent ends up true here, and a later
        // Rearm clears it again.
        state->keysSent = true;
      }
      return;
    case 1059:
      ReloadOrders();
      Mark(0);
      Mark(1);
      Mark(15);
      Mark(22);
      Mark(23);
      return;
    case 1058:
      ReloadStopLoss();
      Mark(12);
      return;
    case 1044:
      // With a record only that one is added; null asks for the whole list to be read again.
      if (p != nullptr) {
        lists_[13].AddUnique(p);
      } else {
        ReloadSharedList(13, 40);
      }
      Mark(13);
      return;
    case 1056:
      FileGroup(p);
      Mark(20);
      return;
    case 1038: case 1039: case 1040: {
      // 1038, 1039 and 1040 map to lists 2, 3 and 4. Quantity 0 means the record is to be taken
      // out, and null changes nothing but still marks the list.
      const int list = message.number == 1038 ? 2 : message.number == 1039 ? 3 : 4;
      if (p != nullptr) {
        const auto* match = static_cast<const TMatch*>(p);
        if (match->MatchQty != 0) {
          // List 2 has no key list. For 3 and 4 the tables are rearmed only for a contract not
          // seen before; removing a match leaves its key in place until the next full reload.
          if (list != 2 && AddKey(list == 3 ? k3_ : k4_, SpreadPositionContractText(match->Contract))) Rearm(list);
          lists_[list].AddUnique(p);
        } else {
          lists_[list].Remove(p);
        }
      }
      Mark(list);
      return;
    }
    case 1041: case 1043: {
      const int list = message.number == 1041 ? 5 : 7;
      if (p != nullptr) {
        // A position at quantity 0 is dropped, not shown as an empty row.
        if (static_cast<const TPosition*>(p)->PositionQty == 0) {
          lists_[list].Remove(p);
        } else {
          lists_[list].AddUnique(p);
        }
      }
      Mark(list);
      return;
    }
    case 1051:
      if (p == nullptr) {
        lists_[19].Clear();
        if (services_.tradeData != nullptr) services_.tradeData->GetCombTotals(&lists_[19], "");
      } else {
        if (summary::Qty(*static_cast<const TCombPosition*>(p)) == 0) {
          lists_[19].Remove(p);
        } else {
          lists_[19].AddUnique(p);
        }
      }
      Mark(19);
      return;
    case 1062: case 1063: {
      const int list = message.number == 1062 ? 31 : 32;
      if (p != nullptr) {
        lists_[list].AddUnique(p);
      } else {
        lists_[list].Clear();
        if (services_.shared != nullptr) {
          if (list == 31) {
            services_.shared->LocalSpreadsA("", "", &lists_[list]);
          } else {
            services_.shared->LocalSpreadsB("", "", &lists_[list]);
          }
        }
      }
      Mark(list);
      return;
    }
    case 1061: {
      // The registry lock comes before the data lock: look up first.
      if (p == nullptr) return;
      std::int32_t group = 0;
      // The group number is copied out while the data lock is still held, so the record is not
      // touched after the unlock below.
      std::memcpy(&group, p, sizeof(group));
      dataMutex_.unlock();
      std::string name;
      {
        std::lock_guard<std::mutex> registry(registryMutex_);
        for (auto& [n, entry] : registry_) {
          if (entry.req.Kind == 27 && entry.filter.ParentId == group) {
            name = n;
            break;
          }
        }
      }
      // The guard at the top unlocks on return, so the mutex must be held again by then. The table
      // may have gone in the meantime, hence the lookup by name and the null test.
      dataMutex_.lock();
      if (TableState* state = StateLocked(name)) {
        state->needsRebuild = true;
        state->resetSent = false;
      }
      return;
    }
    default:
      break;
  }
  // The messages above deal with null themselves; those below all read or store the record, so
  // null ends here.
  if (p == nullptr) return;
  switch (message.number) {
    case 1035: ApplyOrder(static_cast<const TOrder*>(p)); break;
    case 1045:
      if (closed::Qty(*static_cast<const TClose*>(p)) == 0) {
        lists_[10].Remove(p);
      } else {
        lists_[10].AddUnique(p);
      }
      Mark(10);
      break;
    case 1047: {
      const auto* r = static_cast<const TSelfMatchRecord*>(p);
      // The record stays while either counter is nonzero and is removed once both are 0.
      if (r->SelfMatchCount != 0 || r->OtherCount != 0) {
        lists_[14].AddUnique(p);
      } else {
        lists_[14].Remove(p);
      }
      Mark(14);
      break;
    }
    case 1048: lists_[16].AddUnique(p); Mark(16); break;
    case 1049: {
      const auto* m = static_cast<const TMoney*>(p);
      // A currency row goes only when all seven amounts are 0: CashIn of 100 with the rest 0 keeps
      // it. The "Base" row is kept even at zero.
      const bool zero = funds::PreAmountA(*m) == 0 && m->CashIn == 0 && m->CashOut == 0 && m->StaticEquity == 0 &&
                        m->Equity == 0 && m->Available == 0 && m->CanCashOut == 0;
      if (Field(m->CurrencyNo) != "Base" && zero) {
        lists_[17].Remove(p);
      } else {
        lists_[17].AddUnique(p);
      }
      Mark(17);
      break;
    }
    case 1046: {
      const auto* record = static_cast<const TPositionSummary*>(p);
      // A new contract also rearms the tables on lists 7 and 5, whose own messages 1041 and 1043
      // add no keys.
      if (AddKey(k8_, SpreadPositionContractText(record->Contract))) {
        Rearm(8);
        Rearm(7);
        Rearm(5);
      }
      AddSpreadKey(*record);
      // Unconditional, unlike the contract key: the quantities are part of this key, so it can
      // change for a contract already known.
      Rearm(26);
      lists_[8].AddUnique(p);
      Mark(8);
      break;
    }
    case 1055:
      if (AddKey(k9_, SpreadPositionContractText(static_cast<const TPositionSummary*>(p)->Contract))) Rearm(9);
      lists_[9].AddUnique(p);
      Mark(9);
      break;
    case 1050: lists_[18].AddUnique(p); Mark(18); break;
    case 1052: lists_[22].AddUnique(p); Mark(22); break;
    case 1053: lists_[23].AddUnique(p); Mark(23); break;
    case 1054: lists_[24].AddUnique(p); Mark(24); break;
    case 1057: lists_[25].AddUnique(p); Mark(25); break;
    case 1060: lists_[28].AddUnique(p); Mark(28); break;
    default: break;
  }
}

// Lists 0, 1, 15, 22 and 23 from the hub's order list (slot 5): the same
// orders message 1035 and the strategy sorting would keep.
void TableCenter::ReloadOrders() {
  // Cleared before the hub test, so without a hub the lists end up empty and hold no old pointers.
  for (int list : {0, 1, 15, 22, 23}) lists_[list].Clear();
  ITradeData* hub = services_.tradeData;
  if (hub == nullptr) return;
  hub->GetOrders(&lists_[0], 4, "");
  for (const void* p : lists_[0].items()) {
    const auto* o = static_cast<const TOrder*>(p);
    if (o != nullptr && Working(o->OrderState) && !order::Hidden(*o)) lists_[1].AddUnique(o);
  }
  // List 15 is picked from a separate query, not from list 0, which was filled with a different
  // argument. The container is temporary; just the order pointers are carried over.
  TContainer every;
  hub->GetOrders(&every, 0, "");
  for (const void* p : every.items()) {
    const auto* o = static_cast<const TOrder*>(p);
    if (o != nullptr && TypeACP(order::StrategyType(*o)) && !order::Hidden(*o)) lists_[15].AddUnique(o);
  }
  TContainer strategy;
  hub->GetOrders(&strategy, 8, "");
  for (const void* p : strategy.items()) {
    const auto* o = static_cast<const TOrder*>(p);
    if (o == nullptr) continue;
    // The two type sets do not overlap, so an order lands in 23 or 22, and one of any other type
    // in neither.
    if (StrategyTrigger(order::StrategyType(*o))) {
      lists_[23].AddUnique(o);
    } else if (StrategyDJX(order::StrategyType(*o))) {
      lists_[22].AddUnique(o);
    }
  }
}

void TableCenter::FullReload() {
  ITradeData* hub = services_.tradeData;
  ReloadOrders();
  // Clears first and calls the fill only when there is a hub, so the lambdas below can use the
  // pointer without testing it.
  auto load = [&](int list, auto&& fill) {
    lists_[list].Clear();
    if (hub != nullptr) fill(&lists_[list]);
  };
  load(24, [&](TContainer* c) { hub->GetExt1Records(c, ""); });
  load(28, [&](TContainer* c) { hub->GetExt2Records(c, ""); });
  load(2, [&](TContainer* c) { hub->GetMatches(c, 0, ""); });
  load(4, [&](TContainer* c) { hub->GetMatchTotals(c, ""); });
  load(3, [&](TContainer* c) { hub->GetMatchSubTotals(c, ""); });
  // Keys are derived from the lists just loaded, so this has to follow both loads.
  for (auto [list, keys] : {std::pair<int, KeyList*>{3, &k3_}, {4, &k4_}}) {
    keys->keys.clear();
    for (const void* p : lists_[list].items()) {
      if (p != nullptr) AddKey(*keys, SpreadPositionContractText(static_cast<const TMatch*>(p)->Contract));
    }
  }
  load(7, [&](TContainer* c) { hub->GetPositionTotals(c, ""); });
  load(5, [&](TContainer* c) { hub->GetPositions(c, ""); });
  load(19, [&](TContainer* c) { hub->GetCombTotals(c, ""); });
  load(8, [&](TContainer* c) { hub->GetContractSummaries(c, ""); });
  k8_ = KeyList{};
  // Keys and prefixes must be emptied together. A prefix left behind would send AddSpreadKey to
  // replace a key that is no longer in the list, and the new one would never be added.
  k26_ = KeyList{};
  for (const void* p : lists_[8].items()) {
    if (p == nullptr) continue;
    const auto& record = *static_cast<const TPositionSummary*>(p);
    AddKey(k8_, SpreadPositionContractText(record.Contract));
    AddSpreadKey(record);
  }
  load(9, [&](TContainer* c) { hub->GetCommoditySummaries(c, ""); });
  k9_ = KeyList{};
  for (const void* p : lists_[9].items()) {
    if (p != nullptr) AddKey(k9_, SpreadPositionContractText(static_cast<const TPositionSummary*>(p)->Contract));
  }
  load(10, [&](TContainer* c) { hub->GetRecords34(c, ""); });
  ReloadSharedList(14, 68);
  ReloadSharedList(16, 70);
  load(17, [&](TContainer* c) { hub->GetMoneys(c, ""); });
  load(18, [&](TContainer* c) { hub->GetNotices(c, ""); });
  load(25, [&](TContainer* c) { hub->GetBankTransfers(c, ""); });
  ReloadStopLoss();
  ReloadGroups();
}

// Pages of record pointers from SharedServices: at most 256 taken per batch
// (a stand-in answering more gets no room to write past), and a batch that
// does not move the walk on ends it.
void TableCenter::ReloadSharedList(int list, int which) {
  lists_[list].Clear();
  ISharedServices* shared = services_.shared;
  if (shared == nullptr) return;
  const void* batch[kBatch] = {};
  if (which == 40) {
    const void* key = nullptr;
    for (;;) {
      std::int32_t n = shared->SpreadOrderList(key, batch, kBatch);
      n = std::clamp(n, 0, kBatch);
      for (std::int32_t i = 0; i < n; ++i) lists_[list].AddUnique(batch[i]);
      // The short-page test comes first, so batch[n - 1] is not read when n is 0. With 600 records
      // the pages are 256, 256 and 88, and the third ends the walk; with 512 an empty third page
      // does.
      if (n < kBatch || batch[n - 1] == key) break;
      key = batch[n - 1];
    }
    return;
  }
  std::int32_t start = 0;
  const void* previousLast = nullptr;
  for (;;) {
    std::int32_t n = which == 68
                         ? shared->SelfMatchRecords(start, reinterpret_cast<const TSelfMatchRecord**>(batch), kBatch, 0)
                         : shared->SystemEvents(start, reinterpret_cast<const TSystemEvent**>(batch), kBatch, 0);
    n = std::clamp(n, 0, kBatch);
    for (std::int32_t i = 0; i < n; ++i) lists_[list].AddUnique(batch[i]);
    // A page ending on the record the last one ended on does not advance.
    if (n < kBatch || batch[n - 1] == previousLast) break;
    previousLast = batch[n - 1];
    // The offset counts records received, so full pages start at 0, 256, 512 and so on.
    start += n;
  }
}

// Records of our own that rows point at (stop-loss copies, condition groups)
// are never rewritten or freed in place: a change makes a new record and the
// old one is retired. A retired record is freed once every table that reads
// its list has been rebuilt twice since (the first rebuild's page may still
// be in the caller's hands while it copies).
void TableCenter::PruneRetired(int list) {
  // Starts from the current generation, which is the limit when no table reads the list. Otherwise
  // the table with the oldest build decides, and one that is not rebuilt holds back everything
  // retired since.
  std::uint64_t oldest = generation_;
  for (auto& [name, state] : states_) {
    if (state->source == list) oldest = std::min(oldest, state->builtGeneration);
  }
  auto& retired = list == 12 ? retiredStopLoss_ : retiredGroups_;
  retired.erase(std::remove_if(retired.begin(), retired.end(),
                               [&](const Retired& r) { return r.generation + 1 < oldest; }),
                retired.end());
}

void TableCenter::ReloadStopLoss() {
  ++generation_;
  PruneRetired(12);
  lists_[12].Clear();
  // The whole array is retired as one block, so a pointer to any of its records stays valid. It
  // gets the generation just started, which keeps the prune above from touching it. The move
  // leaves stopLoss_ null for the early returns below.
  if (stopLoss_) retiredStopLoss_.push_back(Retired{generation_, std::move(stopLoss_), nullptr});
  ISharedServices* shared = services_.shared;
  if (shared == nullptr) return;
  const std::int32_t count = std::clamp(shared->StopLossCount(), 0, kStopLossMax);
  if (count == 0) return;
  stopLoss_ = std::make_unique<TStopLossRecord[]>(static_cast<size_t>(count));
  // The copy may return fewer records than were counted; only those filled are listed.
  const std::int32_t copied = std::clamp(shared->StopLossCopy(stopLoss_.get(), count), 0, count);
  for (std::int32_t i = 0; i < copied; ++i) lists_[12].Add(&stopLoss_[static_cast<size_t>(i)]);
}

// Adds one text to a condition group by building a new record: a group holding 2 texts is copied,
// the third goes to Texts[2] and TextCount becomes 3. groups_ owns the records, while groupMap_
// and list 20 hold plain pointers to them.
void TableCenter::FileGroup(const void* record) {
  if (record == nullptr) return;
  const auto* r = static_cast<const TConditionRecord*>(record);
  ++generation_;
  PruneRetired(20);
  auto it = groupMap_.find(r->GroupId);
  auto made = std::make_unique<TConditionGroup>();
  std::memset(made.get(), 0, sizeof(TConditionGroup));
  if (it == groupMap_.end()) {
    made->GroupId = r->GroupId;
    std::memcpy(made->Name, r->Name, sizeof(made->Name));
    made->Name[sizeof(made->Name) - 1] = '\0';
  } else {
    if (it->second->TextCount >= 5) return;  // a sixth text is dropped
    *made = *it->second;
  }
  if (made->TextCount < 0 || made->TextCount >= 5) made->TextCount = 0;
  std::memcpy(made->Texts[made->TextCount], r->Text, sizeof(made->Texts[0]));
  made->Texts[made->TextCount][127] = '\0';
  ++made->TextCount;
  // Taken before ownership moves into groups_; moving the unique_ptr does not change the address.
  TConditionGroup* fresh = made.get();
  if (it == groupMap_.end()) {
    lists_[20].Add(fresh);
    groupMap_[r->GroupId] = fresh;
    groups_.push_back(std::move(made));
    return;
  }
  // Replace the old record in the list, at its place.
  TConditionGroup* old = it->second;
  // List and map are switched to the new record before the old one is retired, so neither is left
  // pointing at a record that can be freed.
  lists_[20].Replace(old, fresh);
  it->second = fresh;
  for (auto& g : groups_) {
    if (g.get() == old) {
      retiredGroups_.push_back(Retired{generation_, nullptr, std::move(g)});
      g = std::move(made);
      break;
    }
  }
}

void TableCenter::ReloadGroups() {
  ++generation_;
  PruneRetired(20);
  // The owners are moved out before the clear, which would otherwise destroy records that rows
  // still point at.
  for (auto& g : groups_) retiredGroups_.push_back(Retired{generation_, nullptr, std::move(g)});
  groups_.clear();
  groupMap_.clear();
  lists_[20].Clear();
  ISharedServices* shared = services_.shared;
  if (shared == nullptr) return;
  const TConditionRecord* batch[kBatch] = {};
  std::int32_t after = 0;
  for (;;) {
    std::int32_t n = std::clamp(shared->ConditionRecords(after, batch, kBatch, 1), 0, kBatch);
    // Each record passes through FileGroup, so a group of three texts is built three times and its
    // two earlier versions are retired on the way.
    for (std::int32_t i = 0; i < n; ++i) FileGroup(batch[i]);
    // The next page is asked for by the last record's group number, so a null last record or an
    // unchanged number ends the walk instead of repeating the page.
    if (n < kBatch || batch[n - 1] == nullptr || batch[n - 1]->GroupId == after) break;
    after = batch[n - 1]->GroupId;
  }
}

}  // namespace tradeledger
