// TSpreadHoldModity: the modal dialog in which the trader enters or
// corrects a local spread position of one spread definition: account,
// direction, each leg's hedge flag, quantity and price; OK sends the
// 617-byte TSpreadRowData (0x6263) and closes. Opened by the factory's
// ShowSpreadHoldModify; nothing is remembered between openings. UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "Modal.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/ExtendedPipeRecords.h"

class VCButton;
class VCLabel;
namespace korvane::kit {
class TCheck;
class TComBox;
class TEdit;
class TNumberEdit;
class TFractEdit;
}  // namespace korvane::kit

namespace tradeviews {

class TSpreadHoldModity final : public TModal {
 public:
  static constexpr int kWidth = 350;
  static constexpr int kHeight = 290;

  TSpreadHoldModity();
  ~TSpreadHoldModity() override;

  // Fills the rows for the spread and the account to preselect (either may
  // be null); false when the spread has no name to show.
  bool Init(const char* spread, const char* user);
  // The two buttons.
  void PressOk();
  void PressCancel();
  // The record OK would send, from the rows as they are.
  korvane::TSpreadRowData BuildRecord() const;

  korvane::kit::TComBox* Account() const { return account_; }
  korvane::kit::TEdit* Name() const { return name_; }
  korvane::kit::TComBox* Direction() const { return direction_; }
  korvane::kit::TCheck* Hedge(int i) const { return hedges_[i]; }
  korvane::kit::TNumberEdit* Quantity() const { return quantity_; }
  korvane::kit::TNumberEdit* Price() const { return price_; }
  korvane::kit::TFractEdit* Fraction() const { return fraction_; }
  bool FractionShown() const { return fractionShown_; }
  VCButton* OkButton() const { return ok_; }
  VCButton* CancelButton() const { return cancel_; }
  const std::wstring& Hint() const { return hint_; }
  const korvane::TSpreadDefEntry& Definition() const { return def_; }
  // The price number edit's wheel step (delta of a wheel notch, ±120).
  void StepPrice(int delta);
  bool Sent() const { return sent_; }

 protected:
  void CreateContent(VCBaseCtrl* content) override;
  void OnSize(void* content, float width, float height) override;
  void DrawContent(korvane::kit::TPainter& painter, float width, float height) override;

 private:
  class Sink;
  void End();
  std::wstring SpreadName() const;
  std::wstring PriceText(double value, int precision, int denominator) const;

  Sink* sink_ = nullptr;
  VCLabel* labels_[6] = {};
  korvane::kit::TComBox* account_ = nullptr;
  korvane::kit::TEdit* name_ = nullptr;
  korvane::kit::TComBox* direction_ = nullptr;
  VCBaseCtrl* hedgeRow_ = nullptr;
  korvane::kit::TCheck* hedges_[4] = {};
  korvane::kit::TNumberEdit* quantity_ = nullptr;
  korvane::kit::TNumberEdit* price_ = nullptr;
  korvane::kit::TFractEdit* fraction_ = nullptr;
  bool fractionShown_ = false;
  VCButton* ok_ = nullptr;
  VCButton* cancel_ = nullptr;
  std::string preselect_;
  std::string spread_;  // the key the dialog was opened for
  korvane::TSpreadDefEntry def_{};
  std::vector<const korvane::TUserRecord*> users_;  // the account items' records
  const korvane::TUserRecord* selectedUser_ = nullptr;
  std::wstring hint_;
  bool sent_ = false;
};

}  // namespace tradeviews
