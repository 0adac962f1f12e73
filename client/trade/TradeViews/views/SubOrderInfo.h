// TSubOrderInfo: the order list of the orders one parent placed (a spread
// order, a cloud spread order, a cloud algorithm order), hosted by the
// parent's detail panel. With a parent set, the filters carry one more
// entry: kind 14 with the parent's order id as an 8-byte floating-point
// value. The list keeps a copy of the parent's record, never a pointer to
// the panel's. UI thread.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>

#include "OrderInfo.h"
#include "korvane/ExtendedPipeRecords.h"

namespace tradeviews {

// The view type of each parent record.
template <class Parent>
struct SubOrderTraits;
template <>
struct SubOrderTraits<korvane::TSpreadOrderData> {
  static constexpr int kViewType = 29;
};
template <>
struct SubOrderTraits<korvane::TExt1Data> {
  static constexpr int kViewType = 30;
};
template <>
struct SubOrderTraits<korvane::TExt2Data> {
  static constexpr int kViewType = 32;
};

// The kind-14 entry of a parent id.
korvane::TTableConfigItem ParentFilterItem(std::uint32_t parentId);

template <class Parent>
class TSubOrderInfo final : public TOrderInfo {
 public:
  explicit TSubOrderInfo(std::uint8_t keepLight = 1) : TOrderInfo(SubOrderTraits<Parent>::kViewType, keepLight, false) {}

  // The panel shows another parent (null: none), then asks for the filters.
  void SetParent(const Parent* parent, std::uint32_t parentId) {
    parent_ = parent != nullptr ? std::make_unique<Parent>(*parent) : nullptr;
    parentId_ = parent != nullptr ? parentId : 0;
  }
  const Parent* ParentRecord() const { return parent_.get(); }
  // The push switch of the list's key (not sent here); the children of a
  // cloud algorithm order (row kind 29) are refreshed every 1,000 ms.
  void SetPushed(bool on) {
    key_.PushEnabled = on ? 1 : 0;
    if (on && key_.Kind == 29) key_.IntervalMs = 1000;
  }
  std::uint32_t ParentId() const { return parentId_; }

  std::vector<korvane::TTableConfigItem> BuildFilters() const override {
    std::vector<korvane::TTableConfigItem> out = TOrderInfo::BuildFilters();
    if (parent_ != nullptr) out.push_back(ParentFilterItem(parentId_));
    return out;
  }

 private:
  std::unique_ptr<Parent> parent_;
  std::uint32_t parentId_ = 0;
};

}  // namespace tradeviews
