// TSpdSubDetail: the detail panel of a parent order (a spread order, a cloud
// spread order, a cloud algorithm order): the order list of the parent's
// child orders in a FuncPanels frame of its own. It is made hidden, once per
// opener, and retargeted to another parent on every opening; closing the
// frame stops the server's refresh of the child table until the next
// opening. The panel owns its frame and its list: both go with the panel,
// and the panel goes with the view that made it. UI thread.
#pragma once
#include <cstdint>
#include <memory>

#include "SubOrderInfo.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/TradeViewsApi.h"
#include "korvane/VornCtrl.h"

namespace tradeviews {

// The frame title's text ("SelfDefine") of each parent record.
template <class Parent>
struct SpdSubDetailTraits;
template <>
struct SpdSubDetailTraits<korvane::TSpreadOrderData> {
  static constexpr int kTitle = 229;
};
template <>
struct SpdSubDetailTraits<korvane::TExt1Data> {
  static constexpr int kTitle = 271;
};
template <>
struct SpdSubDetailTraits<korvane::TExt2Data> {
  static constexpr int kTitle = 344;
};

template <class Parent>
class TSpdSubDetail final : public VCBaseCtrl, public korvane::IBaseCtrl, public korvane::ITradeView {
 public:
  TSpdSubDetail();
  ~TSpdSubDetail() override;
  TSpdSubDetail(const TSpdSubDetail&) = delete;
  TSpdSubDetail& operator=(const TSpdSubDetail&) = delete;

  // Shows the children of this parent: the frame's title is "<text>[id]"
  // of the opener's "SelfDefine" text (the instance's own when 0), the
  // list's filter goes out anew with the parent's id, its key with the push
  // switch on (a cloud algorithm order's children every 1,000 ms), then the
  // page; the frame takes colour 28 and shows.
  void Open(const Parent& parent, std::uint32_t parentId, int titleText = 0);
  // The frame closed (or hid): the child table's key goes out with the push
  // switch off.
  void Closed();

  korvane::IBaseFrm* Frame() const { return frame_; }
  TSubOrderInfo<Parent>* List() const { return list_.get(); }

  // IBaseCtrl (the frame's client).
  void SetSize(float width, float height) override;
  VLCtrl* GetCtrl() override { return this; }
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  // ITradeView (listener of kind 38: 1147 redraws the frame).
  void OnMessage(unsigned int msg, std::int64_t data, std::int64_t object) override;
  void GetMessageData(unsigned int, void** out) override {
    if (out != nullptr) *out = nullptr;
  }
  int Reserved3() override { return 0; }

 protected:
  void MsgSize(float w, float h) override;

 private:
  korvane::IBaseFrm* frame_ = nullptr;  // owned: destroyed with the panel
  std::unique_ptr<TSubOrderInfo<Parent>> list_;
};

extern template class TSpdSubDetail<korvane::TSpreadOrderData>;
extern template class TSpdSubDetail<korvane::TExt1Data>;
extern template class TSpdSubDetail<korvane::TExt2Data>;

}  // namespace tradeviews
