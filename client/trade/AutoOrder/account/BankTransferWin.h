// The bank-futures transfer window: a logged-in account, the direction
// (bank to futures 'I', futures to bank 'O'), one of its bank accounts,
// the fund and bank passwords and the amount on the left; the bank balance
// or withdrawable funds query, the transfer and the fund-password change
// link; the transfer records of the chosen account in a grid on the right.
// Modeless, one at a time in the plug-in object's slot; the toolkit
// deletes it when it closes, and its password edits are emptied then.
// The passwords stay in their edits while it is open (the balance is asked
// again after every transfer record); whatever is copied out of them is
// wiped after the request is sent, and nothing logs them.
// UI thread, but for the ClientLink callbacks (reader thread): they copy
// the records under the window's lock and post a message (1025 accounts,
// 1034 records, 1036 balance, 1037 funds) that the UI thread acts on.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "BaseDlg.h"
#include "CFButton.h"
#include "CFComboBoxCtrl.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ExtendedPipeRecords.h"
#include "korvane/PipeRecords.h"
#include "korvane/TradeApi.h"
#include "korvane/TradeRequestRecords.h"

class VCEdit;
class VCGroupBox;
class VCPanel;

namespace autoorder {

class CFEditCtrl;
class CFGridCtrl;
class CFStaticCtrl;

// A bank account number as listed: all but its last four characters as
// '*'; four characters or fewer as they are.
std::wstring MaskAccountNumber(const std::wstring& number);
// The transfer record's key: "%s_%d_%s" of sign, serial number and time.
std::string TransferKey(const korvane::TBankTransferData& record);

class BankTransferWin : public BaseDlg,
                        public PlainWindowRole,
                        public ComboBoxSpi,
                        public ICFButtonSpi,
                        public VCCallback,
                        public korvane::IClientTradeSpi {
 public:
  enum : unsigned { kMsgAccounts = 1025, kMsgRecords = 1034, kMsgBalance = 1036, kMsgFunds = 1037 };
  static constexpr unsigned kMaxPassword = 20;
  static constexpr int kAccountListId = 1, kBankListId = 2;

  explicit BankTransferWin(VLForm* owner);
  ~BankTransferWin() override;

  // PlainWindowRole.
  VLForm* Form() override { return this; }
  void ApplyTheme() override;
  void ShowWin() override { ShowDlg(); }
  bool IsShown() override { return IsShow() != 0; }
  void Hide() override { VLForm::Hide(); }

  // ComboBoxSpi.
  void OnSelChange(int id, int index) override;
  // ICFButtonSpi: the query and transfer buttons.
  void OnButtonKeyDown(VLCtrl*, unsigned char&, unsigned int&) override {}
  void OnButtonClick(VLCtrl* sender, unsigned short keys, int x, int y) override;
  // The direction tabs and the fund-password link.
  void OnLabelClick(void* sender, unsigned short keys, int x, int y);

  // IClientTradeSpi (reader thread).
  void OnUserInfoUpdate() override;
  void OnBankBalance(const void* body) override;
  void OnBankTransfer(const void* records, std::uint16_t count, std::uint32_t sequence) override;
  void OnMoney(const void* record) override;

  void FillAccounts();
  void LoadBankAccounts();
  void QueryBankBalance(bool withMessages);
  void QueryFunds();
  void QueryTransfers();
  void Transfer();
  void FillTransferGrid();
  // The direction tabs: true bank to futures.
  void SetDirection(bool bankToFutures);

  // Read-outs (tests).
  CFComboBoxCtrl* AccountList() const { return accounts_; }
  CFComboBoxExCtrl* BankList() const { return banks_; }
  VCEdit* FundPassword() const { return fundPassword_; }
  VCEdit* BankPassword() const { return bankPassword_; }
  CFEditCtrl* Amount() const { return amount_; }
  CFStaticCtrl* Result() const { return result_; }
  CFStaticCtrl* Link() const { return link_; }
  CFStaticCtrl* Tab(bool bankToFutures) const { return bankToFutures ? tabIn_ : tabOut_; }
  CFButton* QueryButton() const { return query_; }
  CFButton* TransferButton() const { return transfer_; }
  CFGridCtrl* Grid() const { return grid_; }
  bool Direction() const { return direction_; }
  const std::string& ChosenUser() const { return chosenUser_; }
  std::size_t UserCount() const { return users_.size(); }

 protected:
  void OnUserMsg(unsigned int id, uint64_t p1, uint64_t p2) override;

 private:
  void CreateControls();
  void Layout();
  void OnAccountSelected(int index);
  const korvane::TBankAccountData* ChosenBank() const;
  // The balance or transfer request's first seven fields; false (and the
  // message shown when asked) when a password is missing or not allowed.
  bool FillBankRequest(korvane::TBankReq& request, bool withMessages);
  void ShowBalance(const korvane::TBankBalance& record);
  void ShowFunds(const korvane::TMoneyData& record);
  void ColourTabs();

  // UI thread.
  std::map<std::string, const korvane::TUserRecord*> users_;
  std::multimap<std::string, const korvane::TBankAccountData*> bankAccounts_;
  std::string chosenUser_;
  bool direction_ = true;
  bool registered_ = false;

  // Shared with the reader thread.
  std::mutex lock_;
  std::map<std::string, korvane::TBankTransferData> transfers_;
  std::optional<korvane::TBankBalance> balance_;
  std::optional<korvane::TMoneyData> funds_;

  CFStaticCtrl* accountLabel_ = nullptr;
  CFComboBoxCtrl* accounts_ = nullptr;
  CFStaticCtrl* tabIn_ = nullptr;
  CFStaticCtrl* tabOut_ = nullptr;
  VCGroupBox* separator_ = nullptr;
  VCPanel* panel_ = nullptr;
  CFComboBoxExCtrl* banks_ = nullptr;
  CFStaticCtrl* fundLabel_ = nullptr;
  VCEdit* fundPassword_ = nullptr;
  CFStaticCtrl* bankLabel_ = nullptr;
  VCEdit* bankPassword_ = nullptr;
  CFStaticCtrl* amountLabel_ = nullptr;
  CFEditCtrl* amount_ = nullptr;
  CFStaticCtrl* link_ = nullptr;
  CFButton* query_ = nullptr;
  CFButton* transfer_ = nullptr;
  CFStaticCtrl* result_ = nullptr;
  CFStaticCtrl* gridTitle_ = nullptr;
  CFGridCtrl* grid_ = nullptr;
};

// The window's factory (the plug-in object's bank-transfer slot).
void RegisterBankTransferWindow();

}  // namespace autoorder
