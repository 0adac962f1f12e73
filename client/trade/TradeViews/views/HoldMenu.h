// THoldMenu: the small modal dialog through which a positions list acts on
// one position (menu kinds 25-35): it shows what will be done, takes a
// price, a quantity or a contract, and on confirmation sends one or two
// orders. It copies the position row when it opens (the list's page may be
// refilled while it shows). Kinds 26 and 27 follow the server's position
// watch, whose records arrive on ClientLink's reader thread and are copied
// under the dialog's lock; everything else runs on the UI thread.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>

#include "Format.h"
#include "ModifyDialogs.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/PipeRecords.h"
#include "korvane/SharedServicesApi.h"
#include "BaseProc.h"

class VCButton;
namespace platform::gfx {
class TextFormat;
}
namespace korvane::kit {
class TNumberEdit;
class TFractEdit;
class TComBox;
class TCheck;
}  // namespace korvane::kit

namespace tradeviews {

class THoldMenu final : public TClient, public korvane::ICommonUISpi {
 public:
  // frame: the FuncPanels frame that hosts the dialog (its buttons hide it),
  // null outside one.
  THoldMenu(int kind, const void* positionRow, std::uint8_t keepLight, korvane::IBaseFrm* frame);
  ~THoldMenu() override;

  // 16 (the frame closes): the dialog frees itself.
  void OnUserMsg(unsigned int msg, std::int64_t a, std::int64_t b) override;
  // Reader thread: a position-watch record; only one naming the dialog's
  // key is kept.
  void OnCommonNtf6532(const void* body) override;

  // The kind's orders, as the confirm button sends them (without closing).
  void SendOrders();
  // The confirm or cancel button: the confirm button sends, either closes.
  void OnButtonClick(VCButton* button);
  // The price box's wheel: one tick up or down (never below 0 unless the
  // price may be negative); 0 does nothing.
  void OnPriceWheel(int delta);
  // The contract list's choice (message 1039).
  void OnListChoice();
  // A watch record that arrived is taken in (also done before each paint).
  void TakeWatchRecord();

  int Kind() const { return kind_; }
  const std::wstring& Description() const { return description_; }
  const char* WatchKey() const { return watchKey_; }
  korvane::kit::TNumberEdit* QuantityEdit() const { return quantity_; }
  korvane::kit::TNumberEdit* PriceEdit() const { return price_; }
  korvane::kit::TFractEdit* FractionEdit() const { return fraction_; }
  korvane::kit::TComBox* ContractList() const { return list_; }
  korvane::kit::TCheck* YesNoBox() const { return yesNo_; }
  VCButton* ConfirmButton() const { return confirm_; }
  VCButton* CancelButton() const { return cancel_; }
  const PriceFormat& Format() const { return format_; }

  // The price mode (u16 of configuration block 0 at `offset`); a value
  // outside 0-4 counts as 0.
  static int PriceMode(std::size_t offset);

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;

 private:
  class Sink;
  void CreateControls();
  void ApplyColours();
  void FillTexts();
  void UpdateWatchedClose();
  void UpdateServerClose();
  void LimitQuantity();
  void FillRollList();
  void FillSpreadList();
  void SubscribeChosenContract();
  void SpreadChosen();
  void SetupFraction(int denominator);
  double TypedPrice() const;
  // The typed quantity of an edit; 0 shows the refusal box `text`.
  int TypedQuantity(korvane::kit::TNumberEdit* edit, int text);
  void SendClose();
  void SendOpposite();
  void SendRoll();
  void SendSpreadRoll();
  void SendTypedOrder();
  std::wstring Self(int n) const;
  std::string Contract() const { return std::string(row_.ContractNo, strnlen(row_.ContractNo, sizeof row_.ContractNo)); }
  char Opposite() const { return row_.Direct == 'B' ? 'S' : 'B'; }

  int kind_ = 0;
  std::uint8_t light_ = 0;
  korvane::IBaseFrm* frame_ = nullptr;
  korvane::TPositionData row_{};
  PriceFormat format_{};
  std::wstring description_;
  char watchKey_[22] = {};
  char chosen_[101] = {};
  bool watching_ = false;
  korvane::kit::TNumberEdit* quantity_ = nullptr;
  korvane::kit::TNumberEdit* price_ = nullptr;
  korvane::kit::TFractEdit* fraction_ = nullptr;
  korvane::kit::TComBox* list_ = nullptr;
  korvane::kit::TCheck* yesNo_ = nullptr;
  VCButton* cancel_ = nullptr;
  VCButton* confirm_ = nullptr;
  std::unique_ptr<Sink> sink_;
  // The texts' format when the shared font block has none (no font file).
  std::unique_ptr<platform::gfx::TextFormat> ownFormat_;

  std::mutex watchLock_;  // guards the two below (reader thread and UI thread)
  korvane::TContractData pending_{};
  bool hasPending_ = false;
  korvane::TContractData watch_{};  // the last record taken in (UI thread)
};

}  // namespace tradeviews
