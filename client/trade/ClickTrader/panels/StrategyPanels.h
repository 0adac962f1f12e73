// The strategy order panels: TStrategicOrder, the cloud strategy page's
// entry for the twelve server-worked strategy kinds (it builds and sends the
// 267-byte request and follows its contract's prices through a watch), and
// TStrategyClient, the grid order window's side panel that chooses the
// grid's order type and switches a server-held stop on or off through the
// process-wide ServerStopRegistry.
#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include "BaseProc.h"
#include "Bases.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/SharedServicesApi.h"
#include "korvane/VornCtrl.h"
#include "korvane/vorn/VCTextPanel.h"

class VLForm;
class VCButton;
namespace korvane {
struct TContractEntry;
}
namespace korvane::kit {
class TLabel;
class TEdit;
class TNumberEdit;
class TSpinEdit;
class TFractEdit;
class TComBox;
class TDownBox;
class TCheck;
class TRadio;
class TTipForm;
class CFTimeEditCtrl;
}  // namespace korvane::kit

namespace clicktrader {

struct TAccountChoice;
class ContractDownList;
class TPriceTypeView;

// Messages the panels post to their owner form.
enum : int {
  kMsgServerStopSwitched = 1354,  // (0, S checked)
  kMsgOrderTypeChanged = 1357,    // (0, order type <= 2)
  kMsgStrategyPrice = 1363,       // a watch record for the strategy panel arrived
};

// ---- Prices ----------------------------------------------------------------------

// "%%0.%df" with the format's decimals held to 0..10 (a commodity record
// with a larger count would otherwise ask printf for an absurd precision).
std::string StrategyPriceText(double price, const TPriceFormat& format);
// A typed price: 0 for an empty text; fraction prices "int+num" over the
// denominator (0 without '+'); decimal prices carry exactly the commodity's
// decimals.
double ParseEnteredPrice(const std::wstring& text, const TPriceFormat& format);

// ---- Order-type panel --------------------------------------------------------------

// What the grid reads of the order-type panel for each order it builds.
struct OrderTypeParams {
  std::int32_t orderType = 0;   // the order-type list's index
  bool brimdel = false;          // only for type 0 on a "Brimdel" sign
  char time[11] = {};            // "%02d:%02d:%02d", "00:00:00" without a time
  char triggerSource = 0;       // D2: 'L', 'A', 'B'
  char priceMode = 0;           // D1: 'A', 'L', 'Q', 'M', 'm'
  std::int32_t priceOffset = 0; // N1 (0 while its row is disabled)
  std::int32_t metMode = 0;     // D3: 0 or 1
  char attachedKind = 0;        // D4: 'S', 'R', 'L', 'B'
  std::int32_t attachedOffset = 0;  // N4
  char attachedPriceType = 0;   // D5: 'L', 'Q', 'M', 'm'
  std::int32_t attachedValue = 0;   // N5 (0 while disabled)
  std::int32_t valueA = 0;      // S1
  std::int32_t valueB = 0;      // S2
  bool autoOffset = false;       // check box S: the server stop is on
};

// One panel's server-stop settings, kept by the registry.
struct ServerStopRegistration {
  char ownerKey[101] = {};  // the panel's own key (a serial, never its address)
  char contract[101] = {};
  char user[101] = {};
  char sign[101] = {};
  char mode = 0;  // D6 index
  double s1 = 0;
  double s2 = 0;
  std::int32_t s3 = 0;
  bool enabled = false;
};

// One registration per account, contract and trade server across the
// process; every change goes to the server as a ServerStopReq (0x6580).
// UI thread only.
class ServerStopRegistry {
 public:
  enum : int { kAdded = 0, kTaken = 2, kReplaced = 3, kInvalid = 4 };

  static ServerStopRegistry& Get();
  static std::string MakeKey(const ServerStopRegistration& r);
  static korvane::ServerStopReq ToRequest(const ServerStopRegistration& r);

  int Register(const ServerStopRegistration& r);
  void Remove(const std::string& ownerKey);
  void Send(const ServerStopRegistration& r);

  std::size_t Count() const { return list_.size(); }
  void ResetForTest();

 private:
  std::list<ServerStopRegistration> list_;                    // insertion order
  std::map<std::string, ServerStopRegistration*> byKey_;     // "^user^contract^sign^"
};

class TStrategyClient : public VCPanel, public VCCallback, public korvane::kit::baseproc {
 public:
  static constexpr float kWidth = 198;
  TStrategyClient();
  ~TStrategyClient() override;

  virtual void GetParams(OrderTypeParams& out);
  // After an account or contract change: stores the target, re-registers
  // the server stop (a refusal unchecks S), lays out.
  virtual void SetTarget(const std::string& contract, const std::string& user, const std::string& sign);
  virtual void FillChoices();
  virtual void Layout();
  virtual void ApplyTheme();
  // D6 and S1-S3 locked while S is checked; tells the owner form (1354).
  virtual void ApplyEnabled();
  ServerStopRegistration BuildRegistration() const;
  // The hosting window's user changed: a server stop that is on while its
  // own account is no longer logged in is switched off and unregistered.
  void DropStopWithoutLogin();
  const std::string& OwnerKey() const { return ownerKey_; }

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }

  // The server-stop switch's click (and double click).
  void OnEnableClick();
  void SetFolded(bool upper, bool folded);
  bool Folded(bool upper) const { return upper ? upperFolded_ : lowerFolded_; }

  // The grid client copies its contract's block in before each refill.
  TPriceFormat priceFormat;

  // The parts tests and the grid window reach.
  korvane::kit::TComBox* OrderTypeBox() const { return orderType_; }
  korvane::kit::TCheck* BrimdelBox() const { return brimdel_; }
  korvane::kit::TCheck* StopSwitch() const { return stopSwitch_; }
  korvane::kit::TComBox* Choice(int d) const { return d >= 1 && d <= 6 ? drops_[d - 1] : nullptr; }
  korvane::kit::TNumberEdit* Number(int n) const { return n >= 1 && n <= 5 ? numbers_[n - 1] : nullptr; }
  korvane::kit::CFTimeEditCtrl* TimeBox() const { return time_; }
  korvane::kit::TSpinEdit* StopSpin(int n) const { return n >= 1 && n <= 3 ? spins_[n - 1] : nullptr; }
  // Rows by their text number (271, 174, 175, 273, 283, 277, 272, 282, 280, 281).
  korvane::kit::TLabel* Row(int text) const;
  VCBaseCtrl* Section(bool upper) const;

 protected:
  void MsgSize(float w, float h) override;

 private:
  class SectionCtrl;
  friend class SectionCtrl;
  void CreateUpper();
  void CreateLower();
  bool BrimdelSign() const;
  void DrawSection(SectionCtrl* section, void* renderTarget);
  void SectionMouse(SectionCtrl* section, int kind, int x, int y);
  void PostToOwner(int msg, std::int64_t l);
  void OnArrowKey(void* sender, unsigned char& vkey, unsigned int& flags);

  std::string ownerKey_;
  SectionCtrl* upper_ = nullptr;
  SectionCtrl* lower_ = nullptr;
  korvane::kit::TComBox* orderType_ = nullptr;
  korvane::kit::TCheck* brimdel_ = nullptr;
  korvane::kit::TLabel* rows_[10] = {};
  korvane::kit::TNumberEdit* numbers_[5] = {};
  korvane::kit::TComBox* drops_[6] = {};
  korvane::kit::CFTimeEditCtrl* time_ = nullptr;
  korvane::kit::TCheck* stopSwitch_ = nullptr;
  korvane::kit::TLabel* stopRows_[4] = {};
  korvane::kit::TSpinEdit* spins_[3] = {};
  bool upperFolded_ = true, upperHover_ = false;
  bool lowerFolded_ = true, lowerHover_ = false;
  D2D_RECT_F upperGlyph_{168, 29, 188, 49};
  D2D_RECT_F lowerGlyph_{168, 28, 188, 48};
  std::string contract_, user_, sign_;
};

// ---- Strategy order panel -------------------------------------------------------------

class TStrategicOrder : public VCBaseCtrl, public VCCallback, public TBaseOrder, public korvane::kit::baseproc {
 public:
  explicit TStrategicOrder(VLForm* owner);
  ~TStrategicOrder() override;

  // The host's names for the chosen account (SetUser) and 1327's contract.
  virtual void SetAccount(const TAccountChoice* choice) { SetUser(choice); }
  void SetUser(const TAccountChoice* choice);
  virtual void SetContract(const char* contract);
  virtual void ApplyTheme();
  // 1363 while `pending`: the price boxes from the watched last price. A
  // record without a last price fills nothing and leaves the refresh pending.
  virtual void RefreshPending() {
    if (FillLastPrice()) pending = false;
  }
  // false when there is no watched last price for the panel's contract.
  bool FillLastPrice();
  bool pending = true;

  void Layout();
  void SetPriceType(int type);
  // 'A'..'L' for the kind drop-down's index ('A' outside 0..11).
  static char GetKind(int index);
  static int KindHeight(int index);
  char Kind() const;

  // Send: validates, builds and hands the request to ClientLink; a refusal
  // shows one message box and sends nothing.
  void OnSendClick();
  // The request the fields make, or the error text (empty: complete).
  bool BuildRequest(korvane::TExt2InsertReq& request, std::wstring& error);

  // ---- ClientLink's reader thread ----
  void OnCommonNtf6532(const void* body) override;

  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  VLCtrl* GetCtrl() override { return this; }
  void OnRadioClick(korvane::kit::TRadio* radio);
  void OnPercentChar(korvane::kit::TSpinEdit* spin);

  const std::string& WatchKey() const { return watchKey_; }
  char WatchHedge() const { return watchHedge_; }
  // A copy of the last watch record for the panel's contract.
  bool WatchRecord(korvane::TContractData& out) const;

  // The parts tests and the host reach.
  korvane::kit::TComBox* KindBox() const { return kind_; }
  korvane::kit::TSpinEdit* Param(int n) const { return n >= 1 && n <= 5 ? params_[n - 1] : nullptr; }
  korvane::kit::CFTimeEditCtrl* TimeBox(int n) const { return n == 1 ? t1_ : t2_; }
  korvane::kit::TRadio* Radio(int n) const { return n >= 1 && n <= 4 ? radios_[n - 1] : nullptr; }
  korvane::kit::TCheck* CheckC() const { return checkC_; }
  korvane::kit::TComBox* PriceTypeBox() const { return priceTypes_; }
  korvane::kit::TSpinEdit* QuantitySpin() const { return quantity_; }
  korvane::kit::TSpinEdit* PriceSpin() const { return priceSpin_; }
  korvane::kit::TFractEdit* PriceFract() const { return priceFract_; }
  korvane::kit::TSpinEdit* TriggerSpin() const { return triggerSpin_; }
  korvane::kit::TFractEdit* TriggerFract() const { return triggerFract_; }
  korvane::kit::TComBox* DirectionBox() const { return direction_; }
  korvane::kit::TComBox* OffsetBox() const { return offset_; }
  korvane::kit::TComBox* HedgeBox() const { return hedge_; }
  korvane::kit::TEdit* ContractBox() const { return contractBox_; }
  VCButton* SendButton() const { return send_; }
  VCPanel* ParamArea() const { return paramArea_; }
  bool PriceControlsEnabled() const;
  const std::wstring& TipText() const { return tipText_; }
  const korvane::TContractEntry* ContractRecord() const { return contractRecord_; }

 protected:
  void MsgSize(float w, float h) override;
  void OnBindOwnerForm() override;

 private:
  void CreateTopControls();
  void CreateParamControls();
  void FillChoices();
  void LayoutParams();
  void ApplyKindState(bool fromKindBox);
  void SaveKindValues();
  void RestoreKindValues();
  void SendWatch();
  char HedgeChar() const;
  bool BuildCommonFields(korvane::TExt2InsertReq& r, std::wstring& error);
  void BuildPrice(korvane::TExt2InsertReq& r);
  void BuildKindFields(korvane::TExt2InsertReq& r, std::wstring& error);
  std::wstring PriceEditText() const;
  std::wstring PricePrompt() const;
  void DrawTop(void* renderTarget);
  void DrawParams(void* renderTarget);
  void TakeListContract();
  void OpenContractPicker();
  void ShowTip(bool show);
  void PostPriceMessage();

  // Control events.
  void OnTopDrawAfter(void* sender, void* renderTarget);
  void OnParamDrawAfter(void* sender, void* renderTarget);
  void OnTopMouseDown(void* sender, unsigned short keys, int x, int y);
  void OnParamMouseMove(void* sender, unsigned short keys, int x, int y);
  void OnParamMouseLeave(void* sender);
  void OnSendButton(void* sender, unsigned short keys, int x, int y);
  void OnPriceTypeDown(void* sender, unsigned short keys, int x, int y);
  void OnContractKeyDown(void* sender, unsigned char& vkey, unsigned int& flags);
  void OnContractKillFocus(void* sender);
  void OnContractWheel(void* sender, unsigned short keys, short delta);
  void OnContractDbClick(void* sender, unsigned short keys, int x, int y);
  void OnPriceFocus(void* sender);
  static void OnContractTyped(void* owner, korvane::kit::TEdit* edit, int code);
  static void OnContractPicked(void* owner, ContractDownList* list, const char* contract);
  static void OnPriceTypePicked(void* owner, int type);
  static void OnPriceStep(void* owner, korvane::kit::TSpinEdit* spin, int zero, int delta);
  static void OnRadio(void* owner, korvane::kit::TRadio* radio);

  VLForm* owner_;
  VCPanel* topArea_ = nullptr;
  korvane::kit::TLabel* contractLabel_ = nullptr;
  korvane::kit::TEdit* contractBox_ = nullptr;
  ContractDownList* contractList_ = nullptr;
  TPriceTypeView* priceView_ = nullptr;
  korvane::kit::TLabel* quantityLabel_ = nullptr;
  korvane::kit::TSpinEdit* quantity_ = nullptr;
  korvane::kit::TDownBox* priceTypeButton_ = nullptr;
  korvane::kit::TSpinEdit* priceSpin_ = nullptr;
  korvane::kit::TFractEdit* priceFract_ = nullptr;
  korvane::kit::TComBox* direction_ = nullptr;
  korvane::kit::TComBox* offset_ = nullptr;
  korvane::kit::TComBox* hedge_ = nullptr;

  VCPanel* paramArea_ = nullptr;
  korvane::kit::TLabel* kindLabel_ = nullptr;
  korvane::kit::TComBox* kind_ = nullptr;
  korvane::kit::TSpinEdit* params_[5] = {};
  korvane::kit::TComBox* priceTypes_ = nullptr;
  korvane::kit::TRadio* radios_[4] = {};
  korvane::kit::TCheck* checkC_ = nullptr;
  korvane::kit::CFTimeEditCtrl* t1_ = nullptr;
  korvane::kit::CFTimeEditCtrl* t2_ = nullptr;
  VCPanel* triggerBox_ = nullptr;
  korvane::kit::TSpinEdit* triggerSpin_ = nullptr;
  korvane::kit::TFractEdit* triggerFract_ = nullptr;
  VCButton* send_ = nullptr;
  korvane::kit::TTipForm* tip_ = nullptr;
  std::wstring tipText_;
  bool tipShown_ = false;
  D2D_RECT_F pickerRect_{177, 12, 195, 30};
  D2D_RECT_F helpRect_{180, 2, 198, 20};

  // Remembered values per kind: up to eight ints (times, spins, selection,
  // check box), and kind L's two percentages; R1/R2's other-mode value.
  int kept_[12][8] = {};
  double keptL_[2] = {50.0, 50.0};
  int radioValue_[2] = {0, 0};
  int currentKind_ = 0;

  // The watch: the key is the panel's serial, never its address.
  std::string watchKey_;
  char watchHedge_ = 'N';
  mutable std::mutex watchLock_;  // guards watchContract_, watch_, hasWatch_
  std::string watchContract_;
  korvane::TContractData watch_{};
  bool hasWatch_ = false;
  const korvane::TContractEntry* contractRecord_ = nullptr;
  bool priceZeroTyped_ = false;  // the price just built was typed (not an empty box's)
};

}  // namespace clicktrader
