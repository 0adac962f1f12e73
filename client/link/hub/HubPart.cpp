/*
 * Builds the quote hub part and connects it to the rest of the client. The constructor sizes one
 * gatherer for each kind of list that may span frames, then registers the handlers that fill them.
 * A factory hands the part out as a plain TLinkPart, and the data manager gets it back by its Hub
 * kind.
 */
#include "HubPart.h"

#include "DataManager.h"
#include "LinkCore.h"

namespace clientlink {

namespace {

// Capacities of one gathered series, in items.
constexpr std::uint32_t kGridRowCapacity = 30000;
constexpr std::uint32_t kBarCapacity = 10000;
constexpr std::uint32_t kTimePointCapacity = 10000;
constexpr std::uint32_t kDealTickCapacity = 100000;
constexpr std::uint32_t kHubItemCapacity = 100000;
constexpr std::uint32_t kPageItemCapacity = 1000;
// Series of one kind gathered at the same time (pages push concurrently).
constexpr std::size_t kOpenSeries = 8;
constexpr std::size_t kOpenPageItems = 4;

}  // namespace

THubPart::THubPart(TLinkCore& core)
    : TLinkPart(core),
      gridRows_(sizeof(korvane::TSortRow), kGridRowCapacity, kOpenSeries,
                [this](const std::string& key) { core_.LogFormat("排序数据未收全被丢弃 页面:%s", key.c_str()); }),
      kLines_(sizeof(korvane::CltHisQuoteData), kBarCapacity, kOpenSeries,
              [this](const std::string& key) { core_.LogFormat("K线数据未收全被丢弃 页面:%s", key.c_str()); }),
      timeLines_(sizeof(korvane::TTimeLinePoint), kTimePointCapacity, kOpenSeries,
                 [this](const std::string& key) { core_.LogFormat("分时数据未收全被丢弃 页面:%s", key.c_str()); }),
      dealTicks_(korvane::kDealTickSize, kDealTickCapacity, kOpenSeries,
                 [this](const std::string& key) { core_.LogFormat("成交明细未收全被丢弃 页面:%s", key.c_str()); }),
      hubData5507_(korvane::kPriceLevelSize, kHubItemCapacity, kOpenSeries,
                   [this](const std::string& key) { core_.LogFormat("0x5507数据未收全被丢弃 页面:%s", key.c_str()); }),
      pageItems_(kPageItemCapacity, kOpenPageItems,
                 [this](const std::string& key) { core_.LogFormat("0x501A数据未收全被丢弃 页面:%s", key.c_str()); }) {
  // Comes after every gatherer is built, because a handler may run on a reader thread and uses its
  // gatherer at once.
  RegisterHandlers();
}

std::unique_ptr<TLinkPart> CreateHubPart(TLinkCore& core) { return std::make_unique<THubPart>(core); }

// The cast is unchecked, so the part kept under TPartKind::Hub has to be the one CreateHubPart
// made.
THubPart& TDataManagerApi::Hub() { return static_cast<THubPart&>(core_->Part(TPartKind::Hub)); }

}  // namespace clientlink
