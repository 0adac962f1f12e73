// The batch order groups page: groups of up to ten logged-in accounts, each
// with a quantity multiplier and one default member, kept by the server as
// configuration list 5. Every change saves its group at once; a save the
// link did not take reloads the groups, so the page shows what the server
// keeps. TAddBatchGrp is the dialog that names a new group (or renames one).
#pragma once
#include <string>
#include <vector>

#include "PageKit.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/SettingsStoreApi.h"

namespace clicktrader {

class TBatchOrderCfg : public VCBaseCtrl, public TBaseOrder, public VCCallback {
 public:
  TBatchOrderCfg();

  // Groups and logged-in accounts from ClientLink; the available accounts
  // follow the group in the current row.
  void Reload();
  // ClientLink reported list 5: reload while shown, unless a quantity is
  // being edited.
  void OnGroupsReported();
  void RefreshGrids();
  void ApplySkin();

  // The operations of the page's controls, on the group in the current row.
  void SelectGroup(int row);
  // The add-group dialog's result: a new group, or a new name for the
  // group with that number.
  void AcceptGroup(const korvane::TBatchGroupRow& named);
  void DeleteCurrentGroup();
  void AddOne(int accountRow);
  void AddAll();
  void RemoveOne(int memberRow);
  void ClearAll();
  void SetDefault(int memberRow);
  void SetQuantity(int memberRow, const std::wstring& text);
  // Moves the member at `from` to position `to` of the others; the default
  // member keeps being the same account.
  void MoveMember(int from, int to);
  void OpenAddGroup();

  struct Account {
    korvane::TUserRecord user;  // its first 91 bytes
    std::string loginUser;      // the login record's user number
  };
  const std::vector<korvane::TBatchGroupRow>& Groups() const { return groups_; }
  const std::vector<Account>& AllAccounts() const { return all_; }
  const std::vector<Account>& Available() const { return available_; }
  int CurrentGroup() const { return current_; }
  korvane::TBatchGroupRow* Current();

  VCPanel* leftPanel = nullptr;
  VCPanel* middlePanel = nullptr;
  VCPanel* rightPanel = nullptr;
  VCGridCtrl* groupGrid = nullptr;
  VCGridCtrl* memberGrid = nullptr;
  VCGridCtrl* accountGrid = nullptr;
  korvane::kit::TNumberEdit* quantityEdit = nullptr;
  VCButton* clearButton = nullptr;
  VCButton* addAllButton = nullptr;
  korvane::kit::TLabel* groupsLabel = nullptr;
  korvane::kit::TLabel* accountsLabel = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;
  void MsgSize(float w, float h) override;
  // Shown: the accounts logged in and the groups kept since it was made.
  void MsgShow(char shown) override;

 private:
  void RebuildAvailable();
  // Saves the group; a save the link did not take reloads the list.
  void SaveGroup(const korvane::TBatchGroupRow& group);
  bool RequireGroup();
  void AppendMember(korvane::TBatchGroupRow& group, const Account& account);

  void OnCellData(void* sender, unsigned row, unsigned col, int colId, VC_GRID_CELL_DATA& data);
  void OnGroupClick(void* sender, unsigned short keys, int x, int y);
  void OnGroupMove(void* sender, unsigned short keys, int x, int y);
  void OnGroupLeave(void* sender);
  void OnGroupUp(void* sender, unsigned short keys, int x, int y);
  void OnGroupDrawn(void* sender, void* renderTarget);
  void OnMemberDown(void* sender, unsigned short keys, int x, int y);
  void OnMemberMove(void* sender, unsigned short keys, int x, int y);
  void OnMemberUp(void* sender, unsigned short keys, int x, int y);
  void OnMemberDbClick(void* sender, unsigned short keys, int x, int y);
  void OnMemberDrawn(void* sender, void* renderTarget);
  void OnAccountDbClick(void* sender, unsigned short keys, int x, int y);
  void OnQuantityDone(void* sender);
  void OnPanelMove(void* sender, unsigned short keys, int x, int y);
  void OnPanelLeave(void* sender);
  void OnPanelUp(void* sender, unsigned short keys, int x, int y);
  void OnPanelDrawn(void* sender, void* renderTarget);
  void OnButton(void* sender, unsigned short keys, int x, int y);
  D2D_RECT_F DeleteBox(int row);
  const wchar_t* CellText(std::wstring text);

  std::vector<korvane::TBatchGroupRow> groups_;
  std::vector<Account> all_, available_;
  int current_ = -1;
  int hoverRow_ = -1;
  bool pressed_ = false, dragging_ = false;
  int dragFrom_ = -1, dropRow_ = -1;
  int editRow_ = -1;  // the member whose quantity is being edited
  bool hoverAddLink_ = false, hoverDefaultLink_ = false, hoverRemove_ = false, hoverAdd_ = false;
  std::wstring hint_;
  std::wstring cells_[64];
  int nextCell_ = 0;
};

class TAddBatchGrp final : public TAddClient, public VCCallback {
 public:
  // Fills `out` (zeroed first) and sets `accepted` when the dialog is confirmed.
  TAddBatchGrp(bool* accepted, korvane::TBatchGroupRow* out);
  // The confirm button: false (a message shown, the dialog open) without a number.
  bool Accept();

  korvane::kit::TLabel* numberLabel = nullptr;
  korvane::kit::TEdit* number = nullptr;
  korvane::kit::TLabel* nameLabel = nullptr;
  korvane::kit::TEdit* name = nullptr;
  VCButton* cancelButton = nullptr;
  VCButton* okButton = nullptr;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  void OnButton(void* sender, unsigned short keys, int x, int y);
  bool* accepted_;
  korvane::TBatchGroupRow* out_;
};

}  // namespace clicktrader
