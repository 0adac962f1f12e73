// A FuncPanels for client plug-ins' tests. It answers the shared text
// formats (slot 25: the icon font "iconfont" of the installation, weight
// 400, "en-us"; slot 26: "Microsoft Yahei" of the weight and size asked),
// one object per key, kept for the fake's life; real frames (slot 4) and
// browser controls (slot 15) from FuncPanels itself; a message box and file
// choosers that show nothing and give the scripted answers and paths in
// order (0 and an empty path once the script is used up); a plate entry
// editor (slot 17) only when one is offered: it records what it was given
// and, when shown, calls its callback and hands back the offered entries;
// a contract-selection window (slot 2) only when one is offered: a
// FakeSelContract whose lists and tree the test reads and sets.
// Every call is traced by its slot name (the box and choosers as
// "TMessageBox::Show", "TSaveFileSel::Show", "TOpenFile::Show"); every other
// slot answers null.
#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/FuncPanelsApi.h"

namespace fakes {

// A contract-selection window without a window: the tree, the lists, the
// check marks and the tab are plain data; Fire calls the registered callback
// as the window's buttons would. UI thread only.
class FakeSelContract final : public korvane::ISelContract {
 public:
  struct Node {
    std::wstring text;
    std::string key;
    int level;
  };
  std::wstring title, status;
  std::vector<Node> tree;
  int treeEnds = 0;
  // The selected tree item (none: an empty key and level 0) and its parent.
  std::string selectedKey, parentKey;
  int selectedLevel = 0;
  std::vector<korvane::SelContractItem> list, chosen;
  std::vector<int> checkedList, checkedChosen;  // indexes into list and chosen
  int currentList = -1;
  int tab = 0;
  bool showCodes = false;
  int shown = 0;

  static korvane::SelContractItem Item(const std::wstring& text, std::uint64_t value, const std::string& code,
                                       bool isSpread);
  static std::wstring TextOf(const korvane::SelContractItem& item);
  // Calls the callback with the event code, as a button of the window does.
  void Fire(int event);

  void SetTitle(const wchar_t* text) override;
  void AddTreeNode(const wchar_t* text, const char* key, int level) override;
  void EndTree() override { ++treeEnds; }
  void ClearList() override { list.clear(), checkedList.clear(), currentList = -1; }
  void ClearChosen() override { chosen.clear(), checkedChosen.clear(); }
  bool GetSelectedNode(char* key, int size, int* level) override;
  bool GetParentKey(char* key, int size) override;
  void AddListItem(const wchar_t* text, std::uint64_t value, const char* code) override;
  void AddChosenItem(const wchar_t* text, std::uint64_t value, const char* code, bool isSpread) override;
  int GetSelectedListItems(korvane::SelContractItem* out, int max) override { return Copy(list, checkedList, out, max); }
  int GetSelectedChosenItems(korvane::SelContractItem* out, int max) override {
    return Copy(chosen, checkedChosen, out, max);
  }
  void RemoveSelectedChosen() override;
  int GetListItems(korvane::SelContractItem* out, int max) override { return Copy(list, All(list), out, max); }
  int GetChosenItems(korvane::SelContractItem* out, int max) override { return Copy(chosen, All(chosen), out, max); }
  void SetStatusText(const wchar_t* text) override { status = text ? text : L""; }
  void SelectListItem(int index) override { currentList = index; }
  int GetCurrentListIndex() override { return currentList; }
  void SetEventCallback(void* data, korvane::SelContractCallback callback) override {
    data_ = data;
    callback_ = callback;
  }
  void ShowModal() override { ++shown; }
  void SelectChosenItems(const int* indexes, int count) override { checkedChosen.assign(indexes, indexes + count); }
  int Reserved20() override { return 0; }
  bool GetShowCodes() override { return showCodes; }
  void SetTab(int t) override { tab = t; }
  int GetTab() override { return tab; }

 private:
  static std::vector<int> All(const std::vector<korvane::SelContractItem>& items);
  // With out null: the count; else at most max items copied.
  static int Copy(const std::vector<korvane::SelContractItem>& items, const std::vector<int>& which,
                  korvane::SelContractItem* out, int max);
  void* data_ = nullptr;
  korvane::SelContractCallback callback_ = nullptr;
};

// The trade contract selector (slot 3) without a window: the tree and the
// rows are plain data, with the form it was made for and where it was
// shown. Press selects a node and raises event 0 as a press on the tree
// does, Choose selects a row and raises 8, Tab raises 9; Fire raises any
// event. A test may set `selectedData` instead of selecting a node: it
// answers GetSelectedNode (level 2) while no node is selected. A
// callback's hide word is counted in `hidden`. UI thread only.
class FakeTradeSelContract final : public korvane::ITradeSelContract {
 public:
  struct Node {
    std::wstring text;
    std::string data;
    int level;
  };
  struct Row {
    std::wstring text;
    std::uint64_t data;
    std::string mark;
  };
  VLForm* owner = nullptr;
  int kind = 0;
  std::vector<Node> tree;
  int treeEnds = 0;
  std::vector<Row> rows;
  int selectedNode = -1, selectedRow = -1;
  std::string selectedData;
  int shown = 0, hidden = 0;
  int shownX = 0, shownY = 0;

  // Index of the first node with that text, -1 when none.
  int NodeByText(const std::wstring& text) const;
  void Press(int node);
  void Choose(int row);
  void Tab(int node);
  // Calls the callback with the event code; true when it asked to hide.
  bool Fire(int event);

  void AddNode(const wchar_t* text, const char* data, int level, bool) override {
    tree.push_back({text ? text : L"", data ? data : "", level});
  }
  void EndTree() override { ++treeEnds; }
  void ClearList() override { rows.clear(), selectedRow = -1; }
  bool GetSelectedNode(char* data, int size, int* level) override;
  bool GetSelectedParent(char* data, int size) override;
  void AddListRow(const wchar_t* text, std::uint64_t data, const char* flag) override {
    rows.push_back({text ? text : L"", data, flag ? flag : ""});
  }
  bool GetSelectedRow(korvane::SelContractItem* out) override;
  void SetCallback(void* owner, korvane::TradeSelCallback callback) override {
    owner_ = owner;
    callback_ = callback;
  }
  void ShowAt(int x, int y) override { shownX = x, shownY = y, ++shown; }

 private:
  void* owner_ = nullptr;
  korvane::TradeSelCallback callback_ = nullptr;
};

class FakeFuncPanels {
 public:
  FakeFuncPanels();
  ~FakeFuncPanels();
  FakeFuncPanels(const FakeFuncPanels&) = delete;
  FakeFuncPanels& operator=(const FakeFuncPanels&) = delete;

  korvane::IFuncFactory* Api();
  // Slot names called, in order ("GetTextFormat", "CreateCustomPlate" ...).
  std::vector<std::string> Calls() const;
  // The next answers of TMessageBox::Show and the next chosen paths.
  void ScriptBoxAnswer(int answer);
  void ScriptPath(const std::wstring& path);
  // The texts the message box was asked to show, in order.
  std::vector<std::wstring> BoxTexts() const;

  // The next CreateCustomPlate makes an editor that hands back `entries`
  // (GetEntries) and `picked` (GetPicked, false when null); without an
  // offer CreateCustomPlate answers null.
  void OfferCustomPlate(std::vector<korvane::SelfPlateEntry> entries, const korvane::SelfPlateEntry* picked = nullptr);
  // What each editor made was given, in making order.
  struct CustomPlateUse {
    int mode = -1;
    std::wstring title;
    std::vector<korvane::SelfPlateEntry> entries;
    bool callbackSet = false;
    int shown = 0;
  };
  std::vector<CustomPlateUse> CustomPlateUses() const;

  // The next CreateContractSel makes this window (kept by the fake) and
  // returns it; without an offer CreateContractSel answers null.
  FakeSelContract* OfferSelContract();
  // The next CreateTradeSelContract hands out this selector (its form and
  // kind recorded); without an offer it makes a new one. The fake keeps
  // them all.
  FakeTradeSelContract* OfferTradeSelContract();
  // Every trade contract selector handed out, in order.
  std::vector<FakeTradeSelContract*> TradeSelectors() const;

 private:
  class Api_;
  std::unique_ptr<Api_> api_;
};

}  // namespace fakes
