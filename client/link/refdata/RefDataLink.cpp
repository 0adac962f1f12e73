// The reference-data part of ClientLink: reply handlers, quote stages and
// the slots that read or request reference data.
#include "RefDataLink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string.h>

#include <platform/Codepage.h>

#include "ContractCodes.h"
#include "LinkCore.h"
#include "Paging.h"
#include "korvane/QuotePipeRecords.h"
#include "korvane/OptionMath.h"
#include "korvane/StageStamps.h"
#include "timemath/ContractYearRoll.h"
#include "timemath/TradingTime.h"

namespace clientlink {
using namespace korvane;
namespace {

#pragma pack(push, 1)
// A single 21-byte code that is the whole record. It is read from the 0x2073 rights list and sent
// as the body of the logout (0x2006) and commodity F10 (0x2081) requests, so its size is part of
// the wire format.
struct TCode21 {
  char Code[21];
};
// Body shared by the watch-list sync (0x2087) and the cloud sync (0x208A). Packing keeps it at 21
// + 1 = 22 bytes, and OnSyncResult relies on that size: the cloud answer repeats this record, so
// its result is read at offset 22. Adding a field here means moving that offset too.
struct TSyncReq {
  char Text[21];
  std::uint8_t Value;
};
static_assert(sizeof(TSyncReq) == 22);
#pragma pack(pop)

// Calls fn with a copy of each record of a frame of `T` records; a frame of
// another record size is logged and dropped.
template <class T, class Fn>
bool EachRecord(TLinkCore& core, const TFrame& f, Fn&& fn) {
  if (!f.HasRecordSize(sizeof(T))) {
    core.LogFormat("0x%04X: record size %u where %zu is expected; frame dropped", f.Id(), unsigned(f.RecordSize()),
                   sizeof(T));
    // Callers use the false result to skip their end-of-list step, so a last frame of the wrong
    // size does not mark its list as complete.
    return false;
  }
  for (std::uint32_t i = 0; i < f.RecordCount(); ++i) {
    T rec;
    // The record is copied out because its bytes sit at an arbitrary offset in the frame. Reading
    // a T in place could break alignment, and the copy also gives fn a properly typed object.
    std::memcpy(&rec, f.Record(i), sizeof rec);
    fn(rec);
  }
  // Once the size check has passed, a frame with zero records also returns true, so an empty last
  // frame still runs the caller's final step.
  return true;
}

}  // namespace

// The subscription object has no link of its own. It borrows the core for sending on pipe 3 and
// for sequence numbers, and asks tables_ whether a code is a contract. That question is answered
// at call time, so contracts loaded later are recognised without telling the subscriptions.
TRefDataLink::TRefDataLink(TLinkCore& core)
    : TLinkPart(core),
      subscriptions_(
          [&core](char kind, std::uint16_t id, const void* body, std::uint32_t size, std::uint16_t recordSize,
                  std::uint16_t count, std::uint32_t sequence) {
            return core.Send({.kind = kind, .id = id, .pipe = 3, .body = body, .bodySize = size,
                              .recordSize = recordSize, .recordCount = count, .sequence = sequence});
          },
          [&core] { return core.NextSequence(); },
          [this](std::string_view code) { return tables_.IsContract(code); }) {
  // Every handler registered here captures this, so the object has to stay at its address for as
  // long as the dispatch table can call it.
  RegisterHandlers();
}

// Sends one record that fills the whole body. The record size is narrowed to 16 bits, so size has
// to stay below 65536 or the header would disagree with the body.
int TRefDataLink::SendRecord(char kind, std::uint16_t id, std::uint32_t pipe, const void* body, std::uint32_t size) {
  return core_.Send({.kind = kind, .id = id, .pipe = pipe, .body = body, .bodySize = size,
                     .recordSize = std::uint16_t(size), .recordCount = 1});
}

// ---- Reply handlers --------------------------------------------------------

void TRefDataLink::RegisterHandlers() {
  TDispatchTable& d = core_.Dispatch();
  // Wraps a member handler so that it only sees frames whose error field is zero. Handlers
  // registered without this wrapper have to decide for themselves what an error means.
  auto checked = [this](void (TRefDataLink::*handler)(const TFrame&)) {
    return [this, handler](const TFrame& f) {
      if (f.Error() == 0) (this->*handler)(f);
    };
  };
  // Fills one table from a frame of fixed records; `last` runs on the last frame.
  auto table = [this](auto record, auto insert, auto last) {
    // The insert and last callables are captured by value because the returned handler outlives
    // RegisterHandlers. The record argument only supplies the type. An error or a wrong record
    // size returns before last, so end-of-list work such as LinkPass or an access item's done mark
    // follows only a frame that was accepted.
    return [this, insert, last](const TFrame& f) {
      if (f.Error() != 0) return;
      if (!EachRecord<decltype(record)>(core_, f, insert)) return;
      if (f.IsLast()) last();
    };
  };
  auto none = [] {};

  d.Register(0x1004, [this](const TFrame& f) { if (f.Error() == 0) OnQuoteServer(f, false); });
  d.Register(0x1008, [this](const TFrame& f) { if (f.Error() == 0) OnQuoteServer(f, true); });
  d.Register(0x1009, checked(&TRefDataLink::OnQuoteStage));
  d.Register(0x100A, [this](const TFrame& f) {
    if (f.Error() != 0 || f.RecordCount() != 1) return;
    // The link type picks the slot: 'Q' passes false and replaces the real-time address, while a
    // different letter passes true and replaces the history address. The test above lets through
    // only frames with exactly one record.
    EachRecord<TQuoteAddr>(core_, f, [&](const TQuoteAddr& a) { core_.SetQuoteAddress(a.LinkType != 'Q', a); });
  });
  d.Register(0x1012, table(TExchangeInfo{}, [this](const TExchangeInfo& r) { tables_.AddExchange(r); }, none));
  d.Register(0x1022, checked(&TRefDataLink::OnCommodities));
  d.Register(0x1032, table(TContractInfo{}, [this](const TContractInfo& r) { tables_.AddContract(r); }, [this] {
               // Linking has to wait for the last frame, because a list can span several frames
               // and links made earlier would miss the contracts still to come.
               tables_.LinkPass();
               core_.Log("合约代码查询结束");
               bool renewed;
               {
                 // The flag is read and reset in one locked step, so one renewal leads to one
                 // reconnect report. The lock is released before OnQuoteReconnected, which keeps
                 // loadLock_ from being held while other code runs.
                 std::lock_guard g(loadLock_);
                 renewed = contractsRenewing_;
                 contractsRenewing_ = false;
               }
               if (renewed) core_.OnQuoteReconnected();
             }));
  d.Register(0x1034, checked(&TRefDataLink::OnQuoteRecords));
  d.Register(0x1038, checked(&TRefDataLink::OnQuoteRecords));
  d.Register(0x1039, checked(&TRefDataLink::OnQuotePush));
  d.Register(0x103B, table(TCodePair{}, [this](const TCodePair& r) { tables_.AddContractName(r); }, none));
  d.Register(0x1042, [this](const TFrame& f) { if (f.Error() == 0) OnVirtualContracts(f, false); });
  d.Register(0x1049, [this](const TFrame& f) { if (f.Error() == 0) OnVirtualContracts(f, true); });
  d.Register(0x1044, table(TCodePair{}, [this](const TCodePair& r) { tables_.AddSpreadContractCode(r); },
                           [this] { core_.Log("套利合约代码查询结束"); }));
  d.Register(0x1046, table(TCommodityMapPair{}, [this](const TCommodityMapPair& r) { tables_.AddCommodityMap(r); },
                           [this] {
                             core_.Log("品种映射代码查询结束");
                             // The end of the commodity map triggers the next request, 0x60A4 on
                             // pipe 5. It carries no records, so there is no body either.
                             core_.Send({.kind = 'T', .id = 0x60A4, .pipe = 5, .recordSize = 1, .recordCount = 0});
                           }));
  d.Register(0x1048, table(TCodePair{}, [this](const TCodePair& r) { tables_.AddOptionContractCode(r); },
                           [this] { core_.Log("期权合约代码查询结束"); }));
  d.Register(0x1052, table(TCurrency{}, [this](const TCurrency& r) { tables_.AddCurrency(r); },
                           [this] { core_.Log("币种查询结束"); }));
  d.Register(0x1092, table(TOptionSeriesRow{}, [this](const TOptionSeriesRow& r) { tables_.CompleteSeries(r); },
                           [this] { core_.Log("期权系列查询结束"); }));
  // Strike rows are only collected while they arrive. The series are built from them once, after
  // the last frame, when the pairs are complete.
  d.Register(0x10B2, table(TStrikeTextRow{}, [this](const TStrikeTextRow& r) { tables_.AddOptionStrike(r); },
                           [this] { tables_.BuildOptionSeries(); }));
  // The body is a code prefix followed by bars, not a plain run of equal records, so OnHisQuote
  // does its own length check.
  d.Register(0x1202, [this](const TFrame& f) { OnHisQuote(f); }, TBodyCheck::Own);
  d.Register(0x1203, [this](const TFrame& f) { OnHisQuote(f); }, TBodyCheck::Own);

  // Trading-time templates: the error field is not looked at.
  d.Register(0x1222, [this](const TFrame& f) {
    std::vector<TTimeTemplateRecord> records;
    // The records are gathered first so that the template store gets a whole frame in one call.
    // The two handlers below work the same way. The count in the log line is what the call for the
    // last frame returned.
    if (!EachRecord<TTimeTemplateRecord>(core_, f, [&](const TTimeTemplateRecord& r) { records.push_back(r); })) return;
    const int count = templates_.AddTemplateRecords(records.data(), int(records.size()));
    if (f.IsLast()) core_.LogFormat("时间模板查询结束 个数:%d", count);
  });
  d.Register(0x1224, [this](const TFrame& f) {
    std::vector<TCommodityTimeRecord> records;
    if (!EachRecord<TCommodityTimeRecord>(core_, f, [&](const TCommodityTimeRecord& r) { records.push_back(r); }))
      return;
    const int count = templates_.AddCommodityRecords(records.data(), int(records.size()));
    if (f.IsLast()) core_.LogFormat("品种与时间模板关系查询结束 个数:%d", count);
  });
  d.Register(0x1226, [this](const TFrame& f) {
    std::vector<TCommodityTempTimeRecord> records;
    if (!EachRecord<TCommodityTempTimeRecord>(core_, f,
                                              [&](const TCommodityTempTimeRecord& r) { records.push_back(r); }))
      return;
    const int count = templates_.AddTemporaryRecords(records.data(), int(records.size()));
    if (f.IsLast()) core_.LogFormat("品种与临时时间模板关系查询结束 个数:%d", count);
  });

  // Access side.
  auto quoteLogin = [this](std::uint8_t kind) {
    return [this, kind](const TFrame& f) {
      // The answer is a 21-byte field followed by a 4-byte result, 25 bytes in all. The outcome is
      // taken from the body and passed on whether it is success or failure, since listeners need
      // to hear about both.
      if (f.bodySize < 25) {
        core_.LogFormat("0x%04X: %u bytes where 25 are expected; frame dropped", f.Id(), f.bodySize);
        return;
      }
      std::int32_t error;
      // Offset 21 is not a multiple of 4, so the value is copied instead of being read through an
      // int pointer.
      std::memcpy(&error, f.body + 21, 4);
      core_.Notify<IClientEventSpi>(kSpiClientEvent, [&](IClientEventSpi* s) { s->OnQuoteLogin(kind, error); });
    };
  };
  // Kind 1 answers the login sent as 0x2004 and kind 2 answers the logout sent as 0x2006. Here as
  // in most exchanges of this class, the reply id is the request id plus one.
  d.Register(0x2005, quoteLogin(1));
  d.Register(0x2007, quoteLogin(2));
  d.Register(0x2012, [this](const TFrame& f) {
    if (f.Error() != 0) return;
    if (!EachRecord<TPackageInfo>(core_, f, [&](const TPackageInfo& r) { core_.StorePackageInfo(&r); }))
      return;
    if (!f.IsLast()) return;
    core_.SetAccessItemDone(TAccessItem::Package);
    core_.Log("包信息获取成功!");
  });
  d.Register(0x2032, table(TQuoteAddr{}, [this](const TQuoteAddr& r) { tables_.AddQuoteAddress(r); }, [this] {
               core_.SetAccessItemDone(TAccessItem::QuoteAddresses);
               core_.Log("行情地址获取成功!");
             }));
  d.Register(0x2036, table(TQuoteAddr{}, [this](const TQuoteAddr& r) { tables_.AddQuoteAddress(r); }, none));
  d.Register(0x2042, table(TPlateInfo{}, [this](const TPlateInfo& r) { tables_.AddPlate(r); }, [this] {
               core_.SetAccessItemDone(TAccessItem::Plates);
               core_.Log("板块号获取成功!");
             }));
  d.Register(0x2046, table(TPlateContract{}, [this](const TPlateContract& r) { tables_.AddPlateContract(r); }, [this] {
               core_.SetAccessItemDone(TAccessItem::PlateContracts);
               core_.Log("板块合约获取成功!");
             }));
  d.Register(0x2052, table(TSiteInfo{}, [this](const TSiteInfo& r) { tables_.AddTradeAddress(r); }, [this] {
               core_.SetAccessItemDone(TAccessItem::TradeAddresses);
               core_.Log("交易地址获取成功!");
             }));
  d.Register(0x2062, table(TConfigSwitch{}, [this](const TConfigSwitch& r) { tables_.AddConfigSwitch(r); }, [this] {
               core_.SetAccessItemDone(TAccessItem::ConfigSwitches);
               core_.Log("配置信息获取成功!");
               // The configuration list is the one whose end also reports the access data as
               // complete. Its own item is marked done first, so the core sees it as finished
               // inside that call.
               core_.OnAccessDataComplete();
             }));
  d.Register(0x2073, table(TCode21{}, [this](const TCode21& r) { tables_.AddQuoteRight(Field(r.Code)); }, none));
  d.Register(0x2082, [this](const TFrame& f) {
    if (!f.HasRecordSize(sizeof(TCommodityF10))) {
      core_.LogFormat("0x2082: record size %u; frame dropped", unsigned(f.RecordSize()));
      return;
    }
    for (std::uint32_t i = 0; i < f.RecordCount(); ++i) {
      TCommodityF10 rec;
      std::memcpy(&rec, f.Record(i), sizeof rec);
      // The record goes into the cache before the listeners are told, so one that calls
      // QryCommodityF10 from its callback can be served at once. The pointer it receives is to a
      // local copy that ends with this loop pass, so it has to copy what it wants to keep.
      tables_.AddCommodityF10(rec);
      core_.Notify<IClientEventSpi>(kSpiClientEvent, [&](IClientEventSpi* s) { s->OnNotify(2, &rec); });
    }
  });
  d.Register(0x2083, [this](const TFrame& f) {
    if (f.RecordCount() == 0 || f.RecordSize() == 0) return;
    // Listeners get a pointer straight into the frame, with no copy made and no record type
    // checked here. They must not keep it after the callback.
    core_.Notify<IClientEventSpi>(kSpiClientEvent, [&](IClientEventSpi* s) { s->OnNotify(1, f.Record(0)); });
  });
  d.Register(0x2086, table(TCompanyInfo{}, [this](const TCompanyInfo& r) { tables_.AddCompany(r); }, [this] {
               core_.SetAccessItemDone(TAccessItem::Companies);
               core_.Log("公司信息获取成功!");
             }));
  d.Register(0x2088, [this](const TFrame& f) { OnSyncResult(f, false); }, TBodyCheck::Own);
  d.Register(0x208B, [this](const TFrame& f) { OnSyncResult(f, true); }, TBodyCheck::Own);
}

// Drives the loading sequence from the stage numbers the quote side reports. Stages 10, 13 and 15
// start requests and are not announced from here; other values go on to NotifyState. One frame may
// hold several stages, and they are handled in order.
void TRefDataLink::OnQuoteStage(const TFrame& f) {
  if (!f.HasRecordSize(1)) {
    core_.LogFormat("0x1009: record size %u; frame dropped", unsigned(f.RecordSize()));
    return;
  }
  for (std::uint32_t i = 0; i < f.RecordCount(); ++i) {
    const std::uint8_t stage = *f.Record(i);
    core_.LogFormat("行情初始化阶段 %d", stage);
    if (stage == 10) {
      bool first;
      {
        // Test and set happen under one lock, so two stage frames handled at the same time cannot
        // both start the full base load. The lock is dropped before sending.
        std::lock_guard g(loadLock_);
        first = !baseDataRequested_;
        baseDataRequested_ = true;
      }
      if (first) {
        RequestBaseData();
      } else {
        // A relogon's completion, or the quote source's renewed contract
        // list (a new trading day): the real-time address is refreshed and
        // the contracts asked again (new ones join the tables); the ready
        // state is raised again once they are in.
        const std::uint8_t zero = 0;
        SendRecord('Q', 0x1003, 3, &zero, 1);
        {
          // The flag has to be set before 0x1031 goes out. If it were set afterwards, the reply
          // could finish on a reader thread first, find the flag still false and never raise the
          // ready state again.
          std::lock_guard g(loadLock_);
          contractsRenewing_ = true;
        }
        const std::uint8_t zeros[21] = {};
        SendRecord('Q', 0x1031, 3, zeros, sizeof zeros);
      }
    } else if (stage == 13) {
      bool first;
      {
        std::lock_guard g(loadLock_);
        first = !templatesRequested_;
        templatesRequested_ = true;
      }
      // Templates are asked for on the first stage 13 only. This skips just the one record, so
      // later stages in the same frame are still handled.
      if (!first) continue;
      const std::uint8_t zero = 0;
      for (std::uint16_t id : {0x1221, 0x1223, 0x1225}) SendRecord('Q', id, 3, &zero, 1);
    } else if (stage == 15) {
      // The old rights are dropped before the new list is requested, because the 0x2073 replies
      // add codes one by one. Without this, a right that has been withdrawn would survive the
      // refresh.
      tables_.ClearQuoteRights();
      const std::uint8_t zero = 0;
      SendRecord('A', 0x2072, 1, &zero, 1);
    } else {
      // Stage 11 gets an extra log line about the lost quote connection, and is still passed on
      // like the other stages.
      if (stage == 11) core_.Log("行情已断线，重连中 ");
      core_.NotifyState(stage);
    }
  }
}

void TRefDataLink::RequestBaseData() {
  // One zeroed buffer serves as the body of every request below. Its 21 bytes match the longest of
  // them, so a request with a larger size in the table needs a larger buffer, or the send would
  // read past its end.
  const std::uint8_t zeros[21] = {};
  SendRecord('T', 0x6200, 5, zeros, 1);
  // The order follows what the replies depend on: currencies and exchanges, then commodities, then
  // contracts. Strike pairs (0x10B1) are asked for before series rows (0x1091), because the end of
  // the strike list builds the series that CompleteSeries then fills in.
  const struct {
    char kind;
    std::uint16_t id;
    std::uint32_t size;
  } requests[] = {{'Q', 0x1051, 1}, {'Q', 0x1011, 1}, {'Q', 0x1021, 11}, {'Q', 0x1031, 21},
                  {'Q', 0x103A, 1}, {'Q', 0x10B1, 1}, {'Q', 0x1091, 21}, {'Q', 0x1003, 1},
                  {'H', 0x1007, 1}, {'Q', 0x1041, 1}, {'Q', 0x1043, 1}, {'Q', 0x1045, 1}};
  for (const auto& r : requests) SendRecord(r.kind, r.id, 3, zeros, r.size);
}

void TRefDataLink::OnCommodities(const TFrame& f) {
  std::vector<TCommodityInfo> held;
  const bool ok = EachRecord<TCommodityInfo>(core_, f, [&](const TCommodityInfo& r) {
    if (CommodityInfoExchange(r) == "SPD") {
      // Spread commodities wait in a member, not a local, because the list can span several frames
      // and the ones they refer to may arrive in a later frame. The lock covers only the push.
      std::lock_guard g(loadLock_);
      heldSpreadCommodities_.push_back(r);
    } else {
      tables_.AddCommodity(r);
    }
  });
  // Until an accepted last frame arrives, the held records stay where they are. A frame dropped
  // for its size does not release them.
  if (!ok || !f.IsLast()) return;
  {
    std::lock_guard g(loadLock_);
    // The swap empties the member for the next list and lets the records be added after loadLock_
    // is released, so it is not held while tables_ takes its own lock.
    held.swap(heldSpreadCommodities_);
  }
  // Spread commodities go in after every other, so their legs are known.
  for (const TCommodityInfo& r : held) tables_.AddCommodity(r);
}

// Serves both the query reply (0x1042, notice false) and the unasked update (0x1049, notice true).
// An update raises the state after each accepted frame, while a query reply waits for its last
// frame so listeners do not act on half a list.
void TRefDataLink::OnVirtualContracts(const TFrame& f, bool notice) {
  const bool ok = EachRecord<TCodePair>(core_, f, [&](const TCodePair& r) {
    const TVirtualChange change = tables_.UpdateVirtualContract(r);
    // Changed is set only when a code that was already known gets another target, so the first
    // fill of the table passes without user notices.
    if (!change.Changed) return;
    NoticeMainContractMoved(change);
    core_.LogFormat("虚拟合约代码更新 Old:%s New:%s", change.OldCode.c_str(), change.NewCode.c_str());
  });
  if (!ok) return;
  if (notice) {
    core_.NotifyState(kStateVirtualContracts);
  } else if (f.IsLast()) {
    core_.Log("虚拟合约代码查询结束");
    core_.NotifyState(kStateVirtualContracts);
  }
}

void TRefDataLink::OnQuoteRecords(const TFrame& f) {
  if (!f.HasRecordSize(kQuoteRecordSize)) {
    core_.LogFormat("0x%04X: record size %u; frame dropped", f.Id(), unsigned(f.RecordSize()));
    return;
  }
  for (std::uint32_t i = 0; i < f.RecordCount(); ++i) {
    const std::uint8_t* rec = f.Record(i);
    if (f.Id() == 0x1034) {
      // In a 0x1034 record the last byte is a flag. 'Y' means the record carries no quote to
      // deliver, so it is skipped and the rest of the frame continues.
      if (rec[kQuoteRecordSize - 1] == 'Y') continue;  // no snapshot follows
      // The record is widened into a zeroed buffer of the pushed-quote size, so the router gets
      // the same layout as for a push and the extra bytes read as zero.
      std::uint8_t padded[kQuotePushSize] = {};
      std::memcpy(padded, rec, kQuoteRecordSize);
      subscriptions_.RouteQuote(padded, f.Sequence());
    } else {
      subscriptions_.RouteQuote(rec, f.Sequence());
    }
  }
}

void TRefDataLink::OnQuotePush(const TFrame& f) {
  if (f.RecordCount() == 0) return;
  // Longer records are accepted, so a push may carry extra bytes at its end; only a shorter one is
  // dropped. Each push frame delivers its first record.
  if (f.RecordSize() < kQuotePushSize) {
    core_.LogFormat("0x1039: record size %u; frame dropped", unsigned(f.RecordSize()));
    return;
  }
  // The stamp is taken before routing, so the time spent in the subscribers' callbacks does not
  // count into it.
  korvane::stamps::Stamp(korvane::stamps::kLinkQuoteCallback);
  subscriptions_.RouteQuote(f.Record(0), f.Sequence());
}

void TRefDataLink::OnHisQuote(const TFrame& f) {
  if (f.Error() != 0) return;
  // The count is widened to 64 bits before the multiplication, so a large count cannot wrap round
  // to a small need and pass the test. A body longer than needed is accepted.
  const std::uint64_t need = kHisPrefixSize + std::uint64_t(f.RecordCount()) * kBarSize;
  if (f.bodySize < kHisPrefixSize || need > f.bodySize) {
    core_.LogFormat("0x%04X: %u bars need %llu bytes, %u present; frame dropped", f.Id(), unsigned(f.RecordCount()),
                    static_cast<unsigned long long>(need), f.bodySize);
    return;
  }
  char code[kCodeSize];
  // The code on the wire may fill its field without a terminator. Reading at most kCodeSize - 1
  // characters leaves room for the one that the local copy needs.
  WriteText(code, sizeof code, ArgText(reinterpret_cast<const char*>(f.body), kCodeSize - 1));
  // A frame with zero bars is routed as well, because its last-frame mark is how the receiver
  // learns that the query has ended.
  subscriptions_.RouteHisQuote(code, f.body + kHisPrefixSize, f.RecordCount(), f.Sequence(), f.IsLast());
}

void TRefDataLink::OnQuoteServer(const TFrame& f, bool history) {
  if (f.RecordCount() == 0) return;
  if (!f.HasRecordSize(sizeof(TQuoteAddr))) {
    core_.LogFormat("0x%04X: record size %u; frame dropped", f.Id(), unsigned(f.RecordSize()));
    return;
  }
  TQuoteAddr a;
  std::memcpy(&a, f.Record(0), sizeof a);
  core_.SetQuoteAddress(history, a);
  // The address field is turned into a string first because the log format needs terminated text,
  // which a fixed-width field does not promise.
  const std::string ip(Field(a.Ip));
  core_.LogFormat(history ? "历史行情地址 IP:%s Port:%d" : "即时行情地址 IP:%s Port:%d", ip.c_str(), int(a.Port));
}

void TRefDataLink::OnSyncResult(const TFrame& f, bool cloud) {
  const std::uint32_t at = cloud ? 22 : 0;  // the cloud answer echoes the 22-byte request first
  // The body must reach the end of the result: 0 + 4 = 4 bytes for the watch list, 22 + 4 = 26 for
  // the cloud answer.
  if (f.bodySize < at + 4) {
    core_.LogFormat("0x%04X: %u bytes; frame dropped", f.Id(), f.bodySize);
    return;
  }
  std::int32_t result;
  std::memcpy(&result, f.body + at, 4);
  if (cloud)
    core_.Log(result != 0 ? "云配置同步失败" : "云配置同步完成");
  else
    core_.Log(result != 0 ? "自选同步失败" : "自选同步完成");
  const std::uint8_t kind = cloud ? 4 : 3;
  // Kind 3 stands for the watch list and 4 for the cloud configuration. The pointer is to a local
  // variable and is valid only during the callback.
  core_.Notify<IClientEventSpi>(kSpiClientEvent, [&](IClientEventSpi* s) { s->OnNotify(kind, &result); });
  if (cloud) return;
  // The notice goes out after the category-0 fan-out, not inside it: the
  // two category locks are never nested.
  static const std::pair<std::int32_t, int> kTexts[] = {{0, 317}, {-1, 312}, {-2, 313}, {-3, 314}, {-4, 315}, {-5, 316}};
  std::string text;
  // Maps the result to a language text, for example -2 to text 313. A result outside 0 to -5
  // matches no row, so the notice still goes out but with empty text.
  for (auto [value, number] : kTexts)
    if (value == result) text = platform::FromWide(core_.LangText(number));
  if (text.size() > 990) text.resize(990);
  BroadcastNotice(256, text);
}

// Builds the notice on the stack and passes its address to the listeners as a 64-bit number. The
// notice is gone when this method returns, so a listener must copy what it needs inside
// OnCommonUI.
void TRefDataLink::BroadcastNotice(std::uint32_t kind, std::string_view text) {
  TCommonNotice notice{};
  notice.Kind = kind;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // The reentrant form is used because notices can start on reader threads, and localtime would
  // share one static buffer between them. tm_year counts from 1900 and tm_mon from 0, hence the
  // additions below: a tm_year of 100 prints as 2000.
  localtime_r(&now, &local);
  std::snprintf(notice.Time, sizeof notice.Time, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  notice.Value = 2;
  WriteText(notice.Text, sizeof notice.Text, text);
  // The length is measured on the stored text, not on the argument, so it stays right when
  // WriteText had to shorten the text to fit.
  notice.TextLength = std::uint32_t(std::strlen(notice.Text));
  const auto value = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(&notice));
  core_.Notify<ICommonUISpi>(kSpiCommonUI, [&](ICommonUISpi* s) { s->OnCommonUI(value); });
}

// A main contract whose old month belongs to a commodity (or exchange) of the
// user's main-commodity list moved: tell the windows.
void TRefDataLink::NoticeMainContractMoved(const TVirtualChange& change) {
  // Both ends are needed, since the message names the old and the new contract. The code below
  // also relies on each of them having its Commodity set; only the Exchange link is tested for
  // null.
  if (!change.Old || !change.New) return;
  const std::vector<std::string> mains = core_.LocalSettings().MainCommodities();
  if (mains.empty()) return;
  const std::string commodity(Field(change.Old->Commodity->Core.CommodityNo));
  const TExchangeEntry* exchange = change.Old->Commodity->Exchange;
  // The commodity number is looked up first, and the exchange number only when that fails. One
  // exchange entry in the user's list therefore covers all commodities of that exchange.
  bool listed = std::find(mains.begin(), mains.end(), commodity) != mains.end();
  if (!listed && exchange)
    listed = std::find(mains.begin(), mains.end(), std::string(Field(exchange->Info.ExchangeNo))) != mains.end();
  if (!listed) return;
  // Zeroed buffers make a failed short-code lookup show up as empty text in the message, not as
  // stray bytes.
  char oldShort[101] = {}, newShort[101] = {};
  // The tables keep their own copy of the language index, which the code texts are made from. It
  // is refreshed before the lookups so the notice follows the language now in use.
  tables_.SetLanguageIndex(core_.LanguageMode());
  tables_.GetContractShortCode(change.Old->ContractNo, oldShort);
  tables_.GetContractShortCode(change.New->ContractNo, newShort);
  const std::string pattern = platform::FromWide(core_.LangText(323));
  std::string text = FormatTextArgs(pattern, {Field(change.New->Commodity->Core.Name), oldShort, newShort});
  if (text.size() > 478) text.resize(478);
  BroadcastNotice(4096, text);
}

// Hands the stored configuration over as raw bytes, which the table reads as one 749-byte record.
// The size and layout of TSpreadConfig must therefore stay in step with it.
void TRefDataLink::OnSpreadConfigStored(const TSpreadConfig& config) { tables_.MakeLocalSpreadDef(&config); }

void TRefDataLink::OnSpreadConfigRemoved(const char* key) { tables_.RemoveLocalSpreadDef(ArgText(key, 100)); }

// ---- Request slots -----------------------------------------------------------

int TRefDataLink::QuoteAuthLogin(const char* user, const char* password) {
  // A null user or password gives -1 and nothing is sent. Otherwise the return value only tells
  // how the send went; the login's outcome arrives later through the 0x2005 handler and
  // OnQuoteLogin.
  if (!user || !password) return -1;
  TQuoteAuth auth{};
  PutText(auth.UserNo, ArgText(user, 20));
  PutText(auth.Password, ArgText(password, 20));
  // Encodes in place over the whole field, so it has to come after the password is written and
  // before the send.
  EncodeQuotePassword(auth.Password, sizeof auth.Password);
  const int r = SendRecord('A', 0x2004, 1, &auth, sizeof auth);
  // Wipes the credentials from the stack. explicit_bzero is used because a plain memset on a
  // variable that is not read again may be optimised away. The send result is saved first, so the
  // wipe can follow the send.
  explicit_bzero(&auth, sizeof auth);
  return r;
}

int TRefDataLink::QuoteAuthLogout(const char* user) {
  // The rights are dropped before the request goes out, so they are gone locally even if the send
  // fails or no answer comes.
  tables_.ClearQuoteRights();
  TCode21 rec{};
  PutText(rec.Code, ArgText(user, 20));
  return SendRecord('A', 0x2006, 1, &rec, sizeof rec);
}

int TRefDataLink::SetQuoteServer(const char* key1, const char* key2, const char* address, std::uint16_t port,
                                 const char* extra1, const char* extra2, int linkKind) {
  if (linkKind != 0 && linkKind != 1) return -1;
  TQuoteLoginReq req{};
  PutText(req.CompanyNo, ArgText(key1));
  PutText(req.ClientUser, ArgText(key2));
  PutText(req.Ip, ArgText(address));
  req.Port = port;
  PutText(req.User, ArgText(extra1));
  PutText(req.Password, ArgText(extra2));
  // The link kind selects the request id: 0 gives 0x1001 and 1 gives 0x1001 + 4 = 0x1005. Other
  // kinds were refused above with -1.
  const int r = SendRecord('Q', std::uint16_t(0x1001 + 4 * linkKind), 3, &req, sizeof req);
  explicit_bzero(&req, sizeof req);
  return r;
}

int TRefDataLink::GetQuoteServerAddress(TQuoteAddr* out, bool history) {
  // The address is copied out. A null out is allowed, and the result is 1 in either case, so it
  // does not tell whether an address has been received yet.
  if (out) *out = core_.GetQuoteAddress(history);
  return 1;
}

int TRefDataLink::QryCommodityF10(const char* key, void* out4307) {
  // A cached record is returned at once with 1. Without a cached one, or with a null out, the
  // server is asked, the return value is that of the send, and the data arrives later through the
  // 0x2082 handler and OnNotify kind 2.
  if (out4307 && tables_.GetCommodityF10(key, static_cast<TCommodityF10*>(out4307)) == 1) return 1;
  TCode21 rec{};
  PutText(rec.Code, ArgText(key, 20));
  return SendRecord('A', 0x2081, 1, &rec, sizeof rec);
}

int TRefDataLink::SyncWatchList(const char* text, std::uint8_t value) {
  TSyncReq req{};
  PutText(req.Text, ArgText(text, 20));
  req.Value = value;
  return SendRecord('A', 0x2087, 1, &req, sizeof req);
}

// Uses the same record as SyncWatchList under another id. The two answers come back as 0x208B and
// 0x2088, and OnSyncResult tells them apart by the echoed request in front of the cloud result.
int TRefDataLink::CloudConfigSync(const char* text, std::uint8_t value) {
  TSyncReq req{};
  PutText(req.Text, ArgText(text, 20));
  req.Value = value;
  return SendRecord('A', 0x208A, 1, &req, sizeof req);
}

// This call and the four after it only pass on to the subscription object, which also receives the
// incoming quotes and bars from the handlers above and brings them to the given spi.
int TRefDataLink::QrySnapshots(const char* codes, int n, ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  return subscriptions_.QrySnapshots(codes, n, spi, sequence);
}
int TRefDataLink::UnsubscribeQuote(const char* codes, int n, ISwtQuoteSpi* spi) {
  return subscriptions_.UnsubscribeQuote(codes, n, spi);
}
int TRefDataLink::QryHisQuote(const void* request119, ISwtQuoteSpi* spi, std::uint32_t* sequence) {
  return subscriptions_.QryHisQuote(request119, spi, sequence);
}
int TRefDataLink::UnsubscribeHisQuote(const char* code, ISwtQuoteSpi* spi) {
  return subscriptions_.UnsubscribeHisQuote(code, spi);
}
int TRefDataLink::UnsubscribeAllQuotes(ISwtQuoteSpi* spi) { return subscriptions_.UnsubscribeAllQuotes(spi); }

// ---- Reading slots -----------------------------------------------------------

int TRefDataLink::GetQuoteAddressCount() { return tables_.GetQuoteAddressCount(); }
int TRefDataLink::GetQuoteAddresses(const char* key1, const char* key2, TQuoteAddr* out, int max, bool next) {
  return tables_.GetQuoteAddresses(key1, key2, out, max, next);
}
int TRefDataLink::GetTradeAddressCount() { return tables_.GetTradeAddressCount(); }
int TRefDataLink::GetTradeAddresses(const char* key1, const char* key2, TSiteInfo* out, int max, bool next) {
  return tables_.GetTradeAddresses(key1, key2, out, max, next);
}
int TRefDataLink::GetPlateCount() { return tables_.GetPlateCount(); }
int TRefDataLink::GetPlates(int from, const TPlateEntry** out, int max) { return tables_.GetPlates(from, out, max); }
int TRefDataLink::GetPlateContractCount(const char* plate) { return tables_.GetPlateContractCount(plate); }
int TRefDataLink::GetPlateContracts(const char* plate, int from, const void** out, int max) {
  // The slot's signature hides the record type behind const void*. The cast only changes how the
  // caller's array is seen; what gets stored in it are TPlateContract pointers.
  return tables_.GetPlateContracts(plate, from, reinterpret_cast<const TPlateContract**>(out), max);
}
int TRefDataLink::GetExchangeCount() { return tables_.GetExchangeCount(); }
int TRefDataLink::GetExchanges(const char* from, const TExchangeEntry** out, int max, bool next) {
  return tables_.GetExchanges(from, out, max, next);
}
int TRefDataLink::GetCommodityCount(const char* exchange) { return tables_.GetCommodityCount(exchange); }
int TRefDataLink::GetCommodities(const char* exchange, const char* from, const TCommodityEntry** out, int max,
                                 bool next) {
  return tables_.GetCommodities(exchange, from, out, max, next);
}
int TRefDataLink::GetContractCount(const char* commodity) { return tables_.GetContractCount(commodity); }
int TRefDataLink::GetContracts(const char* commodity, const char* from, const TContractEntry** out, int max,
                               bool next) {
  return tables_.GetContracts(commodity, from, out, max, next);
}
const TContractEntry* TRefDataLink::GetVirtualContract(const char* code) { return tables_.GetVirtualContract(code); }
int TRefDataLink::GetContractCodeInfo(const char* code, char* out101) {
  // The language mode can change while the program runs, so the three code-text getters copy it
  // into the tables before each lookup.
  tables_.SetLanguageIndex(core_.LanguageMode());
  return tables_.GetContractCodeInfo(code, out101);
}
int TRefDataLink::GetContractShortCode(const char* code, char* out101) {
  tables_.SetLanguageIndex(core_.LanguageMode());
  return tables_.GetContractShortCode(code, out101);
}
int TRefDataLink::GetContractDisplayName(const char* code, char* out101) {
  tables_.SetLanguageIndex(core_.LanguageMode());
  return tables_.GetContractDisplayName(code, out101);
}
int TRefDataLink::GetOptionExchangeCount() { return tables_.GetOptionExchangeCount(); }
int TRefDataLink::GetOptionExchanges(const char* from, const TExchangeEntry** out, int max, bool next) {
  return tables_.GetOptionExchanges(from, out, max, next);
}
int TRefDataLink::GetOptionCommodityCount(const char* exchange) { return tables_.GetOptionCommodityCount(exchange); }
int TRefDataLink::GetOptionCommodities(const char* exchange, const char* from, const TCommodityEntry** out, int max,
                                       bool next) {
  return tables_.GetOptionCommodities(exchange, from, out, max, next);
}
int TRefDataLink::GetOptionSeriesCount(const char* commodity) { return tables_.GetOptionSeriesCount(commodity); }
int TRefDataLink::GetOptionSeries(const char* commodity, const char* from, const TSeriesEntry** out, int max,
                                  bool next) {
  return tables_.GetOptionSeries(commodity, from, out, max, next);
}
int TRefDataLink::GetOptionUnderlying(const char* series, const char* from, const TContractEntry** out, int max,
                                      bool next) {
  return tables_.GetOptionUnderlying(series, from, out, max, next);
}
int TRefDataLink::GetOptionSeriesName(const char* series, char* out101) {
  return tables_.GetOptionSeriesName(series, out101);
}
int TRefDataLink::GetOptionStrikeCount(const char* series) { return tables_.GetOptionStrikeCount(series); }
int TRefDataLink::GetOptionContractsByIndex(const char* series, int index, const TStrikeEntry** out, int max,
                                            bool ascending) {
  return tables_.GetOptionContractsByIndex(series, index, out, max, ascending);
}
int TRefDataLink::GetOptionStrikes(const char* series, const char* fromStrike, const TStrikeEntry** out, int max,
                                   bool next) {
  return tables_.GetOptionStrikes(series, fromStrike, out, max, next);
}
int TRefDataLink::FormatContractPrice(double price, const TCommodityEntry* commodity, char* out, bool showDenominator,
                                      bool groupThousands) {
  return tables_.FormatContractPrice(price, commodity, out, showDenominator, groupThousands);
}
int TRefDataLink::FormatPrice(double price, std::uint8_t precision, std::uint16_t denominator, char* out,
                              bool showDenominator, bool groupThousands) {
  // The namespace is spelled out because a plain FormatPrice would find this member first. With
  // the same parameters, it would call itself without end.
  return clientlink::FormatPrice(price, precision, denominator, out, showDenominator, groupThousands);
}
int TRefDataLink::GetTimeSegmentCount(const char* commodity, std::uint32_t date) {
  // The argument is used directly as a commodity key. Unlike the bar and trading-day methods
  // below, the time-segment getters do not resolve a contract or spread code to its commodity.
  return templates_.GetTimeSegmentCount(ArgText(commodity), date);
}
const TTimeSegment* TRefDataLink::GetTimeSegment(const char* commodity, std::int16_t index, std::uint32_t date,
                                                 int* flag) {
  return templates_.GetTimeSegment(ArgText(commodity), index, date, flag);
}
int TRefDataLink::GetTradingMinuteCount(const char* commodity, std::uint32_t date) {
  return templates_.GetTradingMinuteCount(ArgText(commodity), date);
}
int TRefDataLink::GetTradingTimes(const char* commodity, TTimeSegment* out16) {
  return templates_.GetTradingTimes(ArgText(commodity), out16);
}
int TRefDataLink::GetSpreadDefCount(char kind) { return tables_.GetSpreadDefCount(kind); }
int TRefDataLink::GetSpreadDefs(const char* from, TSpreadDefEntry* out, int max, bool next, char kind) {
  return tables_.GetSpreadDefs(from, out, max, next, kind);
}
int TRefDataLink::IsOutsideQuoteRights(const char* code) {
  // The address is taken as a local copy that lives through the call, because Field yields a view
  // into it. The company number comes from the real-time address, not the history one.
  const TQuoteAddr addr = core_.GetQuoteAddress(false);
  return tables_.IsOutsideQuoteRights(code, Field(addr.CompanyNo));
}
int TRefDataLink::GetSpreadContractCount() { return tables_.GetSpreadContractCount(); }
int TRefDataLink::GetSpreadContracts(const char* from, TCodePair* out, int max, bool next) {
  return tables_.GetSpreadContracts(from, out, max, next);
}
int TRefDataLink::GetVirtualContractCount() { return tables_.GetVirtualContractCount(); }
int TRefDataLink::GetVirtualContracts(const char* from, TCodePair* out, int max, bool next) {
  return tables_.GetVirtualContracts(from, out, max, next);
}
const TContractEntry* TRefDataLink::FindSpreadContract(const char* text) { return tables_.FindSpreadContract(text); }
int TRefDataLink::GetCompanyCount() { return tables_.GetCompanyCount(); }
int TRefDataLink::GetCompanies(const char* from, TCompanyInfo* out, int max, bool next) {
  return tables_.GetCompanies(from, out, max, next);
}
int TRefDataLink::GetMainContract(const char* code, char* out101) { return tables_.GetMainContract(code, out101); }
int TRefDataLink::GetContractNameCount() { return tables_.GetContractNameCount(); }
int TRefDataLink::GetContractNames(const char* from, TCodePair* out, int max, bool next) {
  return tables_.GetContractNames(from, out, max, next);
}
int TRefDataLink::GetConfigSwitchCount() { return tables_.GetConfigSwitchCount(); }
int TRefDataLink::GetConfigSwitches(const char* from, TConfigSwitch* out, int max, bool next) {
  return tables_.GetConfigSwitches(from, out, max, next);
}
int TRefDataLink::GetCommodityTypeMask(const char* commodity) { return tables_.GetCommodityTypeMask(commodity); }
int TRefDataLink::IsSpreadListed(const char* code) { return tables_.IsSpreadListed(code); }
int TRefDataLink::HasContract(const char* code) { return tables_.HasContract(code); }

// ---- Client-side option pricing ----------------------------------------------

int TRefDataLink::CalcOptionPrice(const char* seriesKey, const char* strikeText, double underlying,
                                  double volatility, int extraDays, double rate, OptionPriceResult* out) {
  OptionSeriesTerms terms{};
  // The pointers are tested before the lookup, and an unknown series ends here as well; in each
  // case the result is 0 and out is left untouched. The series supplies only its remaining days
  // and exercise style, while the market values come from the caller.
  if (!out || !strikeText || !tables_.FindOptionSeriesTerms(ArgText(seriesKey, 50), &terms)) return 0;
  return CalcSeriesOptionPrice(terms, strikeText, underlying, volatility, extraDays, rate, out);
}

int TRefDataLink::CalcOptionImplied(const char* seriesKey, const char* strikeText, double underlying,
                                    double optionPrice, std::uint16_t extraDays, double rate, bool isCall,
                                    double* out) {
  OptionSeriesTerms terms{};
  if (!out || !strikeText || !tables_.FindOptionSeriesTerms(ArgText(seriesKey, 50), &terms)) return 0;
  return CalcSeriesImpliedVolatility(terms, strikeText, underlying, optionPrice, extraDays, rate, isCall, out);
}

// ---- Trading-time arithmetic ---------------------------------------------------

template <class F>
auto TRefDataLink::WithTemplate(const char* code, F&& compute) -> decltype(compute(nullptr)) {
  // Any tradable code is first reduced to the commodity whose hours it follows: a contract's own,
  // or that of the first leg for a local spread. The result is empty when neither applies.
  const std::string commodity = tables_.TradingTimeCommodity(ArgText(code, 100));
  decltype(compute(nullptr)) result{};
  bool found = false;
  if (!commodity.empty())
    found = templates_.ReadRegularTemplate(commodity, [&](const TTimeTemplate& t) { result = compute(&t); });
  // Without a commodity or a regular template, the calculation runs with a null template. Each
  // compute function passed in must therefore accept null. When a template exists, compute runs
  // inside the read callback and the template pointer is not kept after it.
  return found ? result : compute(nullptr);
}

int TRefDataLink::CountBars(const char* code, char kind, std::uint32_t period, std::uint64_t from, std::uint64_t to,
                            bool calendar) {
  return WithTemplate(code, [&](const TTimeTemplate* t) {
    return clientlink::CountBars(t, kind, period, from, to, calendar);
  });
}

std::uint64_t TRefDataLink::OffsetBars(const char* code, char kind, std::uint32_t period, std::uint64_t from,
                                       std::uint32_t* n, bool calendar) {
  std::uint32_t none = 0;
  // The count is passed on by pointer, so a null from the caller is replaced by a local zero. The
  // function called below then always has a valid counter to work with.
  if (!n) n = &none;
  return WithTemplate(code, [&](const TTimeTemplate* t) {
    return clientlink::OffsetBars(t, kind, period, from, n, calendar);
  });
}

std::uint64_t TRefDataLink::GetTradingDay(const char* code, std::uint64_t time) {
  return WithTemplate(code, [&](const TTimeTemplate* t) { return clientlink::GetTradingDay(t, time); });
}

bool TRefDataLink::RollContractYear(char* code101) {
  // The code is changed in place in the caller's buffer, which should hold 101 bytes as the
  // parameter name says. A null gives false. The two callbacks let the roll check its candidates
  // against the commodities and contracts loaded at that moment.
  if (!code101) return false;
  return clientlink::RollContractYear(
      code101, [this](std::string_view c) { return tables_.IsCommodity(c); },
      [this](std::string_view c) { return tables_.IsContract(c); });
}

}  // namespace clientlink
