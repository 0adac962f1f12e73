// Quote data requests: MarketFeed's base data paged to the client (exchanges,
// commodities, contracts, names, option series, details, templates), the
// quote addresses, snapshots and a minute series.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <korvane/ExtendedPipeRecords.h>
#include <korvane/QuotePipeRecords.h>

#include "records/ExtendedConvert.h"
#include "QuoteCallbacks.h"
#include "QuoteFrames.h"
#include "QuoteHandlers.h"
#include "ServerManager.h"

namespace servicehost {

namespace {

using korvane::kFrameHeaderSize;

// Fills the frame body with one page; `first` on the first call. Returns the
// number of records written.
using PageFn = std::function<int32_t(bool first, uint8_t* out)>;

// The count-and-page answer: pages until the records sent reach the count or
// a page comes back empty; MoreFollows 1 unless the count is reached.
void SendPages(TServerManager& manager, const Request& r, char kind, uint16_t answerId, uint16_t recordSize,
               int32_t perPage, int32_t total, const PageFn& page) {
  OutFrame frame;
  manager.BuildFrameHeader(frame.data(), r.frame, kind, answerId, 0, recordSize, kFrameHeaderSize);
  int64_t sent = 0;
  bool first = true;
  do {
    frame.ClearBody(static_cast<uint32_t>(perPage) * recordSize);
    const int32_t n = std::clamp(page(first, frame.body()), 0, perPage);
    first = false;
    sent += n;
    frame.SetRecordCount(static_cast<uint16_t>(n));
    frame.SetMoreFollows(sent != total);
    SendBuilt(manager, frame, kFrameHeaderSize + static_cast<uint32_t>(n) * recordSize);
    if (n == 0) break;
  } while (sent < total);
}

// The leading text of a record (at most 100 characters).
std::string LeadingText(const uint8_t* record, size_t size) {
  const char* text = reinterpret_cast<const char*>(record);
  return std::string(text, strnlen(text, std::min<size_t>(size, 100)));
}

// A key-paged list whose records MarketFeed copies into the frame.
template <class Fetch>
PageFn CopiedPages(size_t recordSize, int32_t perPage, Fetch fetch) {
  auto key = std::make_shared<std::string>();
  return [key, recordSize, perPage, fetch](bool, uint8_t* out) {
    const int32_t n = std::clamp(fetch(key->c_str(), out, perPage), 0, perPage);
    if (n > 0) *key = LeadingText(out + (n - 1) * recordSize, recordSize);
    return n;
  };
}

// Copies of a contract's snapshot and depth through MarketFeed (slots 38 and
// 39), each taken whole while its receive thread writes; false when the
// contract has no snapshot yet. The two copies are separate calls: a quote
// published between them would pair one step's snapshot with the next step's
// depth, so the depth counts only when the snapshot is the same after it
// (a few tries, then the last pair).
bool CopySnapshot(korvane::IVornApi* feed, korvane::TQuoteSnapshotRow& row, const char* contractNo) {
  if (feed->GetSnapshot(contractNo, &row.Snapshot) != 1) return false;
  korvane::TQuoteSnapshot after;
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (feed->GetDepth(contractNo, &row.BidDepth, &row.AskDepth) != 1) {
      row.BidDepth = row.AskDepth = korvane::TDepth{};
      return true;
    }
    if (feed->GetSnapshot(contractNo, &after) != 1) return true;
    const bool same = std::memcmp(&after, &row.Snapshot, sizeof after) == 0;
    row.Snapshot = after;
    if (same) break;
  }
  return true;
}

// Filter text of a request body (at most n - 1 characters).
std::string Filter(const Request& r, uint32_t n) {
  std::vector<char> text(n);
  r.Text(0, text.data(), n);
  return std::string(text.data());
}

}  // namespace

void RegisterQuoteDataHandlers(TServerManager& manager, QuoteCallbacks& quote) {
  QuoteSession& session = quote.session();
  TServerManager* m = &manager;
  QuoteCallbacks* q = &quote;

  // Registers a quote-queue handler that runs only while MarketFeed is bound.
  auto on = [m, &session](int queue, uint16_t id, auto body) {
    m->handlers().Register(queue, id, [m, &session, body](const uint8_t* f) {
      korvane::IVornApi* feed = session.plugins().marketFeed;
      if (feed == nullptr) return;
      body(Request(f), feed);
    });
  };

  // Quote addresses.
  on(kQuoteQueue, 0x1003, [m](const Request& r, korvane::IVornApi* feed) {
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x1004, 1, 252, kFrameHeaderSize + 252);
    feed->GetQuoteAddr(reinterpret_cast<korvane::TQuoteAddr*>(frame.body()));
    SendBuilt(*m, frame, kFrameHeaderSize + 252);
  });
  on(kQuoteQueue, 0x1007, [m](const Request& r, korvane::IVornApi* feed) {
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindHistory, 0x1008, 1, 252, kFrameHeaderSize + 252);
    feed->GetHisQuoteAddr(reinterpret_cast<korvane::TQuoteAddr*>(frame.body()));
    SendBuilt(*m, frame, kFrameHeaderSize + 252);
  });

  // Exchanges and exchange groups: all asked at once, sent in frames of at
  // most 2,113 records (what one frame holds).
  auto allAtOnce = [m](const Request& r, uint16_t answerId, int32_t count, auto fetch) {
    const uint32_t n0 = static_cast<uint32_t>(std::max(count, 0));
    std::vector<const void*> entries(std::max<uint32_t>(n0, 1));
    const uint32_t n = n0 > 0 ? static_cast<uint32_t>(std::clamp<int32_t>(fetch(entries.data(), count), 0, count)) : 0;
    std::vector<uint8_t> records(size_t{n} * 62 + 1);
    for (uint32_t i = 0; i < n; ++i) {
      if (entries[i] != nullptr) std::memcpy(records.data() + size_t{i} * 62, entries[i], 62);
    }
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, answerId, 0, 62, kFrameHeaderSize);
    SendRecordPages(*m, frame, kFrameHeaderSize, records.data(), n, 62, (korvane::kFrameMaxLength - kFrameHeaderSize) / 62);
  };
  on(kQuoteQueue, 0x1011, [allAtOnce](const Request& r, korvane::IVornApi* feed) {
    allAtOnce(r, 0x1012, feed->GetExchangeCount(), [feed](const void** out, int32_t n) {
      return feed->GetExchanges("", reinterpret_cast<const korvane::TExchange**>(out), n, true);
    });
  });
  on(kQuoteQueue, 0x1071, [allAtOnce](const Request& r, korvane::IVornApi* feed) {
    allAtOnce(r, 0x1072, feed->GetExchangeGroupCount(),
              [feed](const void** out, int32_t n) { return feed->GetExchangeGroups("", out, n, true); });
  });

  // Commodities of an exchange (0x1021) or of a group (0x1081).
  auto commodities = [m](const Request& r, uint16_t answerId, int32_t total, auto fetch) {
    auto key = std::make_shared<std::string>();
    SendPages(*m, r, korvane::kKindQuote, answerId, sizeof(korvane::TCommodityInfo), 50, total,
              [key, fetch](bool, uint8_t* out) {
                const korvane::TCommodity* entries[50] = {};
                const int32_t n = std::clamp(fetch(key->c_str(), entries), 0, 50);
                for (int32_t i = 0; i < n; ++i) {
                  korvane::TCommodityInfo info{};
                  if (entries[i] != nullptr) korvane::CommodityToPipe(*entries[i], info);
                  std::memcpy(out + size_t(i) * sizeof(info), &info, sizeof(info));
                }
                if (n > 0 && entries[n - 1] != nullptr) {
                  const char* no = entries[n - 1]->Core.CommodityNo;
                  *key = std::string(no, strnlen(no, sizeof(entries[n - 1]->Core.CommodityNo)));
                }
                return n;
              });
  };
  on(kQuoteQueue, 0x1021, [commodities](const Request& r, korvane::IVornApi* feed) {
    if (r.header.RecordCount == 0) return;
    const std::string exchange = Filter(r, 11);
    commodities(r, 0x1022, feed->GetCommodityCount(exchange.c_str()),
                [feed, exchange](const char* start, const korvane::TCommodity** out) {
                  return feed->GetCommodities(exchange.c_str(), start, out, 50, true);
                });
  });
  on(kQuoteQueue, 0x1081, [commodities](const Request& r, korvane::IVornApi* feed) {
    if (r.header.RecordCount == 0) return;
    const std::string group = Filter(r, 21);
    commodities(r, 0x1082, feed->GetGroupCommodityCount(group.c_str()),
                [feed, group](const char* start, const korvane::TCommodity** out) {
                  return feed->GetGroupCommodities(group.c_str(), start, reinterpret_cast<const void**>(out), 50, true);
                });
  });

  // Indexed records 0x1023: the record at index 0 first, then 200 at a time.
  on(kQuoteQueue, 0x1023, [m](const Request& r, korvane::IVornApi* feed) {
    auto sent = std::make_shared<int32_t>(0);
    SendPages(*m, r, korvane::kKindQuote, 0x1024, 42, 200, feed->GetIndexedRecordCount(),
              [feed, sent](bool first, uint8_t* out) {
                const void* entries[200] = {};
                const int32_t max = first ? 1 : 200;
                const int32_t n = std::clamp(feed->GetIndexedRecords(first ? 0 : *sent - 1, entries, max, !first), 0, max);
                for (int32_t i = 0; i < n; ++i) {
                  if (entries[i] != nullptr) std::memcpy(out + size_t(i) * 42, entries[i], 42);
                }
                *sent += n;
                return n;
              });
  });

  // Contracts of a commodity.
  on(kQuoteQueue, 0x1031, [m](const Request& r, korvane::IVornApi* feed) {
    if (r.header.RecordCount == 0) return;
    const std::string commodity = Filter(r, 21);
    auto key = std::make_shared<std::string>();
    SendPages(*m, r, korvane::kKindQuote, 0x1032, sizeof(korvane::TContractInfo), 500,
              feed->GetContractCount(commodity.c_str()), [feed, commodity, key](bool, uint8_t* out) {
                std::vector<const korvane::TContract*> entries(500);
                const int32_t n = std::clamp(feed->GetContracts(commodity.c_str(), key->c_str(), entries.data(), 500, true), 0, 500);
                for (int32_t i = 0; i < n; ++i) {
                  korvane::TContractInfo info{};
                  if (const korvane::TContract* c = entries[i]) {
                    if (c->Commodity != nullptr) CopyPluginText(info.CommodityNo, c->Commodity->Core.CommodityNo, sizeof(info.CommodityNo));
                    CopyPluginText(info.ContractNo, c->ContractNo, sizeof(info.ContractNo));
                  }
                  std::memcpy(out + size_t(i) * sizeof(info), &info, sizeof(info));
                }
                if (n > 0 && entries[n - 1] != nullptr) {
                  *key = std::string(entries[n - 1]->ContractNo, strnlen(entries[n - 1]->ContractNo, 100));
                }
                return n;
              });
  });

  // Records that MarketFeed copies out, paged by their leading text.
  on(kQuoteQueue, 0x103A, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x103B, 202, 500, feed->GetContractNameCount(),
              CopiedPages(202, 500, [feed](const char* k, uint8_t* out, int32_t max) {
                return feed->GetContractNames(k, out, max, true);
              }));
  });
  on(kQuoteQueue, 0x1041, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x1042, 202, 200, feed->GetVirtualContractCount(),
              CopiedPages(202, 200, [feed](const char* k, uint8_t* out, int32_t max) {
                return feed->GetVirtualContracts(k, reinterpret_cast<korvane::TVirtualContract*>(out), max, true);
              }));
  });
  on(kQuoteQueue, 0x1043, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x1044, 202, 200, feed->GetSpreadContractCount(),
              CopiedPages(202, 200, [feed](const char* k, uint8_t* out, int32_t max) {
                return feed->GetSpreadContracts(k, out, max, true);
              }));
  });
  on(kQuoteQueue, 0x1045, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x1046, 42, 200, feed->GetCommodityMapCount(),
              CopiedPages(42, 200, [feed](const char* k, uint8_t* out, int32_t max) {
                return feed->GetCommodityMaps(k, out, max, true);
              }));
  });
  on(kQuoteQueue, 0x1047, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x1048, 202, 200, feed->GetOptionContractCount(),
              CopiedPages(202, 200, [feed](const char* k, uint8_t* out, int32_t max) {
                return feed->GetOptionContracts(k, out, max, true);
              }));
  });
  on(kQuoteQueue, 0x1051, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x1052, sizeof(korvane::TCurrency), 100, feed->GetCurrencyCount(),
              CopiedPages(sizeof(korvane::TCurrency), 100, [feed](const char* k, uint8_t* out, int32_t max) {
                return feed->GetCurrencies(k, reinterpret_cast<korvane::TCurrency*>(out), max, true);
              }));
  });
  on(kQuoteQueue, 0x10B1, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x10B2, 112, 200, feed->GetContractTagCount(),
              CopiedPages(112, 200, [feed](const char* k, uint8_t* out, int32_t max) {
                return feed->GetContractTags(k, out, max, true);
              }));
  });
  on(kQuoteQueue, 0x1223, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x1224, 32, 200, feed->GetCommodityTemplateCount(),
              [feed, key = std::make_shared<std::string>()](bool, uint8_t* out) {
                const void* entries[200] = {};
                const int32_t n = std::clamp(feed->GetCommodityTemplates(key->c_str(), entries, 200, true), 0, 200);
                for (int32_t i = 0; i < n; ++i) {
                  if (entries[i] != nullptr) std::memcpy(out + size_t(i) * 32, entries[i], 32);
                }
                if (n > 0) *key = LeadingText(out + size_t(n - 1) * 32, 32);
                return n;
              });
  });
  on(kQuoteQueue, 0x1225, [m](const Request& r, korvane::IVornApi* feed) {
    SendPages(*m, r, korvane::kKindQuote, 0x1226, 40, 2000, feed->GetCommodityTempTemplateCount(),
              [feed, key = std::make_shared<std::string>()](bool, uint8_t* out) {
                std::vector<const void*> entries(2000);
                const int32_t n = std::clamp(feed->GetCommodityTempTemplates(key->c_str(), entries.data(), 2000, true), 0, 2000);
                for (int32_t i = 0; i < n; ++i) {
                  if (entries[i] != nullptr) std::memcpy(out + size_t(i) * 40, entries[i], 40);
                }
                if (n > 0) *key = LeadingText(out + size_t(n - 1) * 40, 40);
                return n;
              });
  });
  on(kQuoteQueue, 0x1221, [m](const Request& r, korvane::IVornApi* feed) {
    auto sent = std::make_shared<int32_t>(0);
    SendPages(*m, r, korvane::kKindQuote, 0x1222, 17, 200, feed->GetTimeTemplateCount(),
              [feed, sent](bool first, uint8_t* out) {
                const void* entries[200] = {};
                const int32_t n = std::clamp(feed->GetTimeTemplates(first ? 0 : *sent - 1, entries, 200, true), 0, 200);
                for (int32_t i = 0; i < n; ++i) {
                  if (entries[i] != nullptr) std::memcpy(out + size_t(i) * 17, entries[i], 17);
                }
                *sent += n;
                return n;
              });
  });

  // Pairs 0x1061: paged after the last record's two texts.
  on(kQuoteQueue, 0x1061, [m](const Request& r, korvane::IVornApi* feed) {
    auto keys = std::make_shared<std::pair<std::string, std::string>>();
    SendPages(*m, r, korvane::kKindQuote, 0x1062, 38, 100, feed->GetPairRecordCount(), [feed, keys](bool, uint8_t* out) {
      const int32_t n = std::clamp(feed->GetPairRecords(keys->first.c_str(), keys->second.c_str(), out, 100, true), 0, 100);
      if (n > 0) {
        const uint8_t* last = out + size_t(n - 1) * 38;
        keys->first = LeadingText(last, 11);
        keys->second = LeadingText(last + 11, 27);
      }
      return n;
    });
  });

  // Option series.
  on(kQuoteQueue, 0x1091, [m](const Request& r, korvane::IVornApi* feed) {
    if (r.header.RecordCount == 0) return;
    const std::string filter = Filter(r, 21);
    auto key = std::make_shared<std::string>();
    SendPages(*m, r, korvane::kKindQuote, 0x1092, sizeof(korvane::TOptionSeriesRow), 200,
              feed->GetOptionSeriesCount(filter.c_str()), [feed, filter, key](bool, uint8_t* out) {
                const korvane::TOptionSeries* entries[200] = {};
                const int32_t n = std::clamp(feed->GetOptionSeries(filter.c_str(), key->c_str(), entries, 200, true), 0, 200);
                for (int32_t i = 0; i < n; ++i) {
                  korvane::TOptionSeriesRow row{};
                  if (const korvane::TOptionSeries* s = entries[i]) {
                    if (s->Commodity != nullptr) CopyPluginText(row.CommodityNo, s->Commodity->Core.CommodityNo, sizeof(row.CommodityNo));
                    if (s->Underlying != nullptr) CopyPluginText(row.UnderlyingNo, s->Underlying->ContractNo, sizeof(row.UnderlyingNo));
                    CopyPluginText(row.SeriesNo, s->SeriesNo, sizeof(row.SeriesNo));
                    row.ExpiryDate = s->ExpiryDate;
                    row.ExpiryDays = s->ExpiryDays;
                  }
                  std::memcpy(out + size_t(i) * sizeof(row), &row, sizeof(row));
                }
                if (n > 0 && entries[n - 1] != nullptr) {
                  *key = std::string(entries[n - 1]->SeriesNo, strnlen(entries[n - 1]->SeriesNo, 50));
                }
                return n;
              });
  });

  // Stock and fund details. The detail's own key stays in ContractNo; the
  // keys of its linked contracts go into the four 101-byte places behind it.
  on(kQuoteQueue, 0x10C1, [m](const Request& r, korvane::IVornApi* feed) {
    if (r.header.RecordCount == 0) return;
    const char kind = r.Read<char>(0);
    auto key = std::make_shared<std::string>();
    SendPages(*m, r, korvane::kKindQuote, 0x10C2, sizeof(korvane::TStockDetailRow), 50, feed->GetStockCount(kind),
              [feed, kind, key](bool, uint8_t* out) {
                std::vector<korvane::TContractDetail> details(50);
                const int32_t n = std::clamp(feed->GetContractDetails(key->c_str(), details.data(), 50, true, kind), 0, 50);
                for (int32_t i = 0; i < n; ++i) {
                  const korvane::TContractDetail& d = details[i];
                  korvane::TStockDetailRow row{};
                  CopyPluginText(row.Name, d.Name, sizeof(row.Name));
                  CopyPluginText(row.ContractNo, d.ContractNo, sizeof(row.ContractNo));
                  const uint64_t legs = std::min<uint64_t>(d.LegCount, 4);
                  for (uint64_t l = 0; l < legs; ++l) {
                    if (d.Legs[l] != nullptr) CopyPluginText(reinterpret_cast<char*>(row.Reserved152) + l * 101, d.Legs[l]->ContractNo, 101);
                  }
                  std::memcpy(row.LegQty, d.LegQty, sizeof(row.LegQty));
                  std::memcpy(row.LegDirect, d.LegDirect, sizeof(row.LegDirect));
                  row.Tick = d.Tick;
                  row.Precision = d.Precision;
                  row.DetailKind = d.Kind;
                  CopyPluginText(row.Formula, d.Formula, sizeof(row.Formula));
                  std::memcpy(out + size_t(i) * sizeof(row), &row, sizeof(row));
                }
                if (n > 0) *key = std::string(details[n - 1].ContractNo, strnlen(details[n - 1].ContractNo, 100));
                return n;
              });
  });

  // Snapshot of one contract 0x1037.
  on(kQuoteQueue, 0x1037, [m](const Request& r, korvane::IVornApi* feed) {
    char contractNo[101];
    r.Text(0, contractNo, sizeof(contractNo));
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindQuote, 0x1038, 1, sizeof(korvane::TQuoteSnapshotRow),
                        kFrameHeaderSize + sizeof(korvane::TQuoteSnapshotRow));
    korvane::TQuoteSnapshotRow row{};
    const korvane::TContract* contract = nullptr;
    if (feed->GetContracts("", contractNo, &contract, 1, false) > 0 && contract != nullptr) {
      CopyPluginText(row.ContractNo, contract->ContractNo, sizeof(row.ContractNo));
      if (!CopySnapshot(feed, row, row.ContractNo)) frame.SetErrorCode(951003);
    } else {
      korvane::TContractDetail detail{};
      if (feed->GetContractDetails(contractNo, &detail, 1, false, 'N') > 0) {
        CopyPluginText(row.ContractNo, detail.ContractNo, sizeof(row.ContractNo));
        row.SnapshotFlag = detail.Snapshot != nullptr ? 'Y' : 'N';
        // A spread's quote is recomputed on MarketFeed's threads: a copy
        // through slot 38 where the source gives one.
        if (detail.Snapshot != nullptr && feed->GetSnapshot(row.ContractNo, &row.Snapshot) < 1)
          row.Snapshot = *detail.Snapshot;
      } else {
        frame.SetErrorCode(951003);
      }
    }
    std::memcpy(frame.body(), &row, sizeof(row));
    SendBuilt(*m, frame, kFrameHeaderSize + sizeof(row));
  });

  // QryCommodityContractsReq 0x1033 (fast-quote queue): subscribe each
  // contract and answer with its snapshot, one frame per contract.
  on(kFastQuoteQueue, 0x1033, [m, q](const Request& r, korvane::IVornApi* feed) {
    const uint32_t stride = r.header.RecordSize;
    if (r.header.RecordCount == 0) return;
    if (stride < 101) {
      m->log().LogFormat("协议 0x%04X 记录长度 %u 不足", r.header.ProtocolId, stride);
      return;
    }
    const int64_t n = CheckedCount(*m, r, 0, stride, r.header.RecordCount);
    OutFrame frame;
    for (int64_t i = 0; i < n; ++i) {
      korvane::TQuoteSnapshotRow row{};
      r.Text(static_cast<uint32_t>(i * stride), row.ContractNo, sizeof(row.ContractNo));
      korvane::TFrameHeader h{};
      h.Magic = korvane::kFrameMagic;
      h.Version = korvane::kFrameVersion;
      h.Kind = korvane::kKindQuote;
      h.ProtocolId = 0x1034;
      h.Sequence = r.header.Sequence;
      h.ClientProcessId = r.header.ClientProcessId;
      h.Channel = r.header.Channel;
      h.RecordSize = sizeof(row);
      h.RecordCount = 1;
      h.Length = kFrameHeaderSize + sizeof(row);
      h.MoreFollows = i + 1 < n ? 1 : 0;
      const char(*text)[101] = &row.ContractNo;
      const bool fresh = feed->SubscribeQuote(text, 1, q->dataSpi()) > 0;
      row.SnapshotFlag = fresh ? 'Y' : 'N';
      if (!fresh) CopySnapshot(feed, row, row.ContractNo);
      frame.SetHeader(h);
      std::memcpy(frame.body(), &row, sizeof(row));
      m->Send(frame.data(), h.Length, h.Channel);
    }
  });

  // QryHisQuote1214Req 0x1214: minute points read at once.
  on(kQuoteQueue, 0x1214, [m, &session](const Request& r, korvane::IVornApi* feed) {
    if (r.header.RecordCount == 0) return;
    const auto req = r.Read<korvane::TTimeLineQryReq>();
    char contractNo[101];
    r.Text(0, contractNo, sizeof(contractNo));
    const uint32_t max = std::min(session.capacity(), uint32_t{req.MaxCount});
    std::vector<korvane::TTimeLinePoint> points(std::max<uint32_t>(max, 1));
    const int64_t from = req.LineFrom;
    const int32_t n = max > 0 ? std::clamp(feed->GetTimeLine(contractNo, req.LineKind, static_cast<int32_t>(req.LineParam), 1,
                                                             static_cast<int32_t>(from & 0xFFFFFFFF),
                                                             static_cast<int32_t>(from >> 32), points.data(),
                                                             static_cast<int32_t>(max)),
                                           0, static_cast<int32_t>(max))
                              : 0;
    OutFrame frame;
    m->BuildFrameHeader(frame.data(), r.frame, korvane::kKindHistory, 0x1215, 0, 72, kFrameHeaderSize);
    SendRecordPages(*m, frame, kFrameHeaderSize, points.data(), static_cast<uint32_t>(n), 72, 800);
  });
}

}  // namespace servicehost
