// The grid order window's client area: a contract box, a quantity edit,
// four small drop-downs (offset, hedge, validity, ladder centring), the
// trade views' price ladder, a position line and five buttons. A click on
// the ladder or on a market button becomes one extended order request,
// sent under the check and followed to its answer in the reply box.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "BaseProc.h"
#include "Bases.h"
#include "GridChoosers.h"
#include "GridRequest.h"
#include "OrderReplyBox.h"
#include "korvane/ClickTraderApi.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/vorn/VCTextPanel.h"

class VCButton;
namespace korvane {
class ITradeView;
}
namespace korvane::kit {
class TNumberEdit;
}

namespace clicktrader {

class TSearchCont;
class TStrategyClient;
struct TAccountChoice;

// The "GridOrder" settings a window works on (its own copy).
struct TGridSettings {
  std::int32_t bShowStrategy = 1;
  std::int32_t nHeightTrim = 0;
  std::int32_t bShowButton = 1;
  std::int32_t nGridSizeX = 530;
  std::int32_t nGridSizeY = 640;
  std::int32_t nOffsetIndex = 0;
  std::int32_t nHedgeIndex = 0;
  std::int32_t nValidIndex = 0;
  std::int32_t nCenterIndex = 0;
};

// Message the client posts to itself when pushed contract data arrived.
inline constexpr int kMsgGridData = 1359;

class TGridClient final : public VCPanel, public VCCallback, public korvane::ICommonUISpi,
                          public korvane::kit::baseproc {
 public:
  enum Button { BuyMarket, SellMarket, CancelBuys, CancelSells, CancelAll, kButtonCount };

  TGridClient(TStrategyClient* strategy, TGridSettings* settings);
  ~TGridClient() override;

  void SetUser(const TAccountChoice* entry);
  void ChangeRowHeight(int delta);
  void SetLinkedContract(const char* text);
  void OnContractChanged();
  void ApplyTheme();
  void FillOffsetTypes(bool autoOffset);
  void FillValidTypes();
  virtual void Layout();
  void SetShowButtons(bool show);
  bool ShowButtons() const { return showButtons_; }
  bool Linked() const { return linked_; }
  // 1345: the answer of a sent request (others' ids are ignored).
  void HandleReply(std::uint32_t id);
  // The reader thread's copy taken over on the UI thread (posted redraw).
  void TakeContractData();
  // The search box disabled while the strategy runs (1354).
  void SetRunning(bool running);

  // The ladder's callback and the market buttons' road.
  static void SendGridOrder(TGridClient* panel, const korvane::TGridClickRec* click);
  static void OnLadderClick(void* owner, const korvane::TGridClickRec* click);

  // ClientLink's reader thread.
  void OnCommonNtf6532(const void* body) override;
  void OnOrderInsertEx(const void* record, std::uint32_t sequence, std::uint32_t value, const char* text) override;

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }

  // What the window and the tests reach.
  TSearchCont* Search() const { return search_; }
  korvane::kit::TNumberEdit* Quantity() const { return quantity_; }
  TGridCombox* OffsetBox() const { return offset_; }
  TGridCombox* HedgeBox() const { return hedge_; }
  TGridCombox* ValidBox() const { return valid_; }
  TGridCombox* CentreBox() const { return centre_; }
  korvane::ITradeView* Ladder() const { return ladder_; }
  VCButton* ButtonAt(Button b) const { return buttons_[b]; }
  TOrderReplyBox& ReplyBox() { return replyBox_; }
  const TPriceFormat& Format() const { return format_; }
  korvane::TContractData ContractData() const;
  const korvane::TContractDataKey& Key() const { return key_; }
  TGridOrderState OrderState() const;
  D2D_RECT_F LinkRect() const { return linkRect_; }

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;
  void MsgSize(float w, float h) override;

 private:
  bool OpenClose() const { return format_.coverMode == 'C' || format_.coverMode == 'T'; }
  int StrategyKind() const;
  void Resubscribe();
  void TellStrategy();
  void OnButton(void* sender, unsigned short keys, int x, int y);
  void OnQuantityKey(void* sender, unsigned char& vkey, unsigned int& flags);
  static void OnQuantityPasteRefused(void* owner, korvane::kit::TNumberEdit* edit);
  static void OnSearchChanged(void* owner, TSearchCont* box);
  void ShowText(int number);
  void Message(unsigned msg, std::int64_t data, std::int64_t object);

  TStrategyClient* strategy_;
  TGridSettings* settings_;
  TSearchCont* search_ = nullptr;
  korvane::kit::TNumberEdit* quantity_ = nullptr;
  TGridCombox* offset_ = nullptr;
  TGridCombox* hedge_ = nullptr;
  TGridCombox* valid_ = nullptr;
  TGridCombox* centre_ = nullptr;
  korvane::ITradeView* ladder_ = nullptr;
  VCButton* buttons_[kButtonCount] = {};
  D2D_RECT_F linkRect_{151, 15, 171, 40};
  bool linked_ = true;
  bool showButtons_ = true;
  bool autoOffset_ = true;
  const TAccountChoice* entry_ = nullptr;
  const korvane::TUserRecord* user_ = nullptr;
  korvane::TContractDataKey key_{};
  TPriceFormat format_{};
  std::string tag_;
  bool registered_ = false;

  mutable std::mutex dataLock_;  // guards pushed_, hasPushed_, keyContract_
  korvane::TContractData pushed_{};
  bool hasPushed_ = false;
  std::string keyContract_;
  korvane::TContractData data_{};  // UI thread's copy

  TOrderReplyBox replyBox_;
};

}  // namespace clicktrader
