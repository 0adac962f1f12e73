// The combination builder: a small modal dialog that turns a position into
// an exchange combination order. Leg 1 is the position's contract, leg 2 one
// of the account's contracts the server lists as combinable (a private
// table of kind 26), and the combination code with its kind letter follows
// from the two legs (BuildCode).
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "BaseProc.h"
#include "Bases.h"
#include "Popup.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/TradeTabApi.h"

class VCButton;
class VCLabel;
namespace korvane::kit {
class TComBox;
class TNumberEdit;
}  // namespace korvane::kit

namespace clicktrader {

// BuildCode's answer; an empty code (kind 0) when the legs do not combine.
struct TCombinationCode {
  std::string code;
  char leg1OptionType = 0;  // kind 'R' only
  char exchange[11] = {};   // set when the legs share the exchange
  char kind = 0;
};

class TConstructCmb final : public korvane::kit::TModal,
                            public TBaseOrder,
                            public korvane::ITradeViewsSpi,
                            public korvane::kit::baseproc {
 public:
  static constexpr std::size_t kRowSize = 457;  // a position row of the trade views
  static constexpr std::size_t kCellSize = 51;  // one row of the kind-26 table
  // Rows asked of the table at once; an answer comes in frames of at most
  // kRowsPerFrame, each naming the answer's first row.
  static constexpr std::int32_t kRowsAsked = 10000;
  static constexpr std::uint32_t kRowsPerFrame = 50;
  static constexpr std::uint32_t kKeysPerFrame = 2000;

  explicit TConstructCmb(const void* row457);
  ~TConstructCmb() override;

  static TCombinationCode BuildCode(std::string_view leg1, std::string_view leg2);
  // "ct" + the process id + "_" + a per-process counter, both in hex.
  const char* TableName() const { return tableReq_.TableName; }
  const korvane::TTableOpenReq& TableRequest() const { return tableReq_; }

  // Reader thread: frames of the table answer are gathered; the whole
  // answer reaches the UI thread as one posted message.
  void OnTableData(const char* table, std::int32_t first, std::uint32_t count, korvane::IDataContainer* rows,
                   std::int32_t total) override;
  // Reader thread: the server pushes a kind-26 table's rows as its keys
  // (51-byte cells, at most kKeysPerFrame a frame): gathered as an answer.
  void OnTableChanged(const char* table, std::uint32_t kind, korvane::IDataContainer* rows) override;
  // UI thread: the leg-2 rows of the account from the table's cells.
  void OnTableRows(const std::vector<std::string>& cells);
  void RefillLegs();
  void OnMessage(int msg, std::int64_t w, std::int64_t l) override;
  void OnButton(void* sender, unsigned short keys, int x, int y);

  // Set by the opener; the dialog does not read it.
  bool combination = false;

  // For the opener and the tests.
  korvane::kit::TComBox* Accounts() const { return account_; }
  korvane::kit::TComBox* Sides() const { return side_; }
  korvane::kit::TComBox* Hedges() const { return hedge_; }
  korvane::kit::TComBox* Leg1() const { return leg1_; }
  korvane::kit::TComBox* Leg2() const { return leg2_; }
  korvane::kit::TComBox* Actions() const { return action_; }
  korvane::kit::TNumberEdit* Quantity() const { return quantity_; }
  VCButton* Confirm() const { return confirm_; }
  VCButton* Cancel() const { return cancel_; }
  const std::wstring& Status() const { return status_; }
  // The codes behind the leg lists' entries, in list order.
  const std::vector<std::string>& Leg1Codes() const { return leg1Codes_; }
  const std::vector<std::string>& Leg2Codes() const { return leg2Codes_; }
  // Ended by confirm or cancel (the opener then closes and frees it).
  bool Ended() const { return ended_; }

 protected:
  void CreateContent(VCBaseCtrl* content) override;
  void OnSize(void* content, float width, float height) override;
  void DrawContent(korvane::kit::TPainter& painter, float width, float height) override;
  VLForm* NewPopup(VLForm* owner) override;

 private:
  struct Leg2Row {
    bool buySpec = false, sellSpec = false, buyHedge = false, sellHedge = false;
  };
  struct Account {
    std::string user, sign;
  };
  class Form;
  friend class Form;

  void FillChoices();
  void TakeGatheredRows();
  void EndDialog();
  char PositionDirection() const { return row_[194]; }
  char PositionHedge() const { return row_[195]; }
  std::string PositionUser() const;
  std::string PositionContract() const;
  std::wstring ContractName(const std::string& code) const;

  korvane::TTableOpenReq tableReq_{};
  std::map<std::wstring, Leg2Row> legRows_;
  VCLabel* rows_[7] = {};
  korvane::kit::TComBox* account_ = nullptr;
  korvane::kit::TComBox* side_ = nullptr;
  korvane::kit::TComBox* hedge_ = nullptr;
  korvane::kit::TComBox* leg1_ = nullptr;
  korvane::kit::TComBox* leg2_ = nullptr;
  korvane::kit::TComBox* action_ = nullptr;
  korvane::kit::TNumberEdit* quantity_ = nullptr;
  VCButton* confirm_ = nullptr;
  VCButton* cancel_ = nullptr;
  char row_[kRowSize] = {};
  std::wstring status_;
  std::vector<Account> accounts_;
  std::vector<std::string> leg1Codes_, leg2Codes_;
  bool ended_ = false;
  bool registered_ = false;

  // The answer being gathered on the reader thread, and the form it is
  // posted to (cleared before the dialog goes).
  mutable std::mutex gatherLock_;  // guards awaiting_, gathered_, target_, form_
  bool awaiting_ = false;
  std::vector<std::string> gathered_;
  std::uint32_t target_ = 0;
  VLForm* form_ = nullptr;
};

// Opens the builder for a position row over the owner form, runs it and
// frees it afterwards.
void OpenConstructCmb(VLForm* owner, const void* row457);

}  // namespace clicktrader
