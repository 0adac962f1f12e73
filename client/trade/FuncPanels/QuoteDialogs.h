// The quote side's modal dialogs: contract notes (IContractNotes), the
// option strategy picker (IOptionStrategyDlg), the plate entry editor
// (ICustomPlate), the quote skin editor (IQuoteSkin) and the custom K-line
// periods (ICustomPeriod). Each is a form of its own on the caller's owner,
// runs modally and is freed once the loop turns after it closed.
#pragma once
#include <string>
#include <vector>

#include "DialogForm.h"
#include "RowView.h"
#include "korvane/FuncPanelsApi.h"

namespace funcpanels {

class ContractNotesDlg : public DialogForm, public korvane::IContractNotes {
 public:
  explicit ContractNotesDlg(VLForm* owner);
  void SetText(const wchar_t* text) override;
  void SetTitle(const wchar_t* title) override;
  void GetNote(wchar_t* out41) override;
  void SetCallback(void* owner, korvane::ContractNotesCallback callback) override;
  void Show() override;

  VCEdit* NoteField() { return note_; }
  VCButton* OkButton() { return ok_; }
  const std::wstring& Contract() const { return contract_; }

 protected:
  bool OnKey(unsigned vkey) override;

 private:
  void OnOk(void*, unsigned short, int, int);
  void OnCancel(void*, unsigned short, int, int) { EndModal(0); }
  VCLabel* contractLabel_ = nullptr;
  VCEdit* note_ = nullptr;
  VCButton* ok_ = nullptr;
  std::wstring contract_;
  void* owner_ = nullptr;
  korvane::ContractNotesCallback callback_ = nullptr;
};

class OptionStrategyDlg : public DialogForm, public korvane::IOptionStrategyDlg {
 public:
  explicit OptionStrategyDlg(VLForm* owner);
  void Show() override;
  void SetCallback(void* context, korvane::OptionStrategyCallback callback) override;

  // The button of the i-th strategy of kOptionStrategyIds.
  VCButton* StrategyButton(int i) { return buttons_[i]; }

 private:
  void OnPick(void* sender, unsigned short, int, int);
  VCButton* buttons_[korvane::kOptionStrategyCount] = {};
  void* context_ = nullptr;
  korvane::OptionStrategyCallback callback_ = nullptr;
};

// The name FuncPanels gives an option strategy id (empty for others).
std::wstring OptionStrategyName(int id);

class CheckRows;

class CustomPlateDlg : public DialogForm, public korvane::ICustomPlate {
 public:
  explicit CustomPlateDlg(VLForm* owner);
  void SetMode(int mode) override;
  void SetTitle(const wchar_t* title) override;
  void SetEntries(const korvane::SelfPlateEntry* entries, int count) override;
  void SetCallback(korvane::CustomPlateCallback callback, void* data) override;
  int GetEntries(korvane::SelfPlateEntry* out, int max) override;
  bool GetPicked(korvane::SelfPlateEntry* out) override;
  void ShowModal() override;

  // What the dialog holds and shows; the editor's actions (mode 1).
  std::vector<korvane::SelfPlateEntry>& Entries() { return entries_; }
  VLCtrl* List();
  int Mode() const { return mode_; }
  void Select(int row);
  int Selected() const;
  void Toggle(int row);
  void Add();
  bool Rename(const std::wstring& name);
  void Delete();
  void Move(int step);
  VCEdit* NameField() { return name_; }
  VCButton* OkButton() { return ok_; }
  void Ok() { OnOk(nullptr, 0, 0, 0); }

 private:
  void Layout();
  void OnOk(void*, unsigned short, int, int);
  void OnCancel(void*, unsigned short, int, int) { EndModal(0); }
  void OnAdd(void*, unsigned short, int, int) { Add(); }
  void OnRename(void*, unsigned short, int, int);
  void OnDelete(void*, unsigned short, int, int) { Delete(); }
  void OnUp(void*, unsigned short, int, int) { Move(-1); }
  void OnDown(void*, unsigned short, int, int) { Move(1); }
  void LimitMessage();

  int mode_ = 0;
  int picked_ = -1;
  std::vector<korvane::SelfPlateEntry> entries_;
  CheckRows* list_ = nullptr;
  Box* tools_ = nullptr;
  VCEdit* name_ = nullptr;
  VCButton* ok_ = nullptr;
  korvane::CustomPlateCallback callback_ = nullptr;
  void* data_ = nullptr;
};

// A wide name of a self-plate entry and back (cut to its 50 characters).
std::wstring EntryName(const korvane::SelfPlateEntry& e);
void SetEntryName(korvane::SelfPlateEntry& e, const std::wstring& name);

class QuoteSkinDlg : public DialogForm, public korvane::IQuoteSkin {
 public:
  explicit QuoteSkinDlg(VLForm* owner);
  bool Show(void* sets, int count, bool dark) override;

  // The set being edited (a copy until OK).
  korvane::QuoteColourSet& Edited() { return set_; }
  RowView* ColourRows() { return colours_; }
  VCSpinEdit* SizeField() { return size_; }
  VCCheckBox* Switch(int i) { return switches_[i]; }
  VCButton* DefaultsButton() { return defaults_; }
  VCButton* OkButton() { return ok_; }
  // The colour of row `row` of the list (see SkinColourCount).
  std::uint32_t* ColourAt(int row);
  void SetColourAt(int row, std::uint32_t rgb);
  void Defaults();
  void Ok() { OnOk(nullptr, 0, 0, 0); }

 private:
  void Fill();
  void OnOk(void*, unsigned short, int, int);
  void OnCancel(void*, unsigned short, int, int) { EndModal(0); }
  void OnDefaults(void*, unsigned short, int, int) { Defaults(); }
  void OnEdit(void*, unsigned short, int, int);

  korvane::QuoteColourSet set_{};
  korvane::QuoteColourSet defaultSet_{};
  bool hasDefaults_ = false;
  RowView* colours_ = nullptr;
  VLCtrl* swatch_ = nullptr;
  VCSpinEdit* size_ = nullptr;
  VCCheckBox* switches_[3] = {};
  VCButton* defaults_ = nullptr;
  VCButton* ok_ = nullptr;
};

// The number of colours the skin dialog lists.
int SkinColourCount();

class CustomPeriodDlg : public DialogForm, public korvane::ICustomPeriod {
 public:
  explicit CustomPeriodDlg(VLForm* owner);
  void SetTitle(const wchar_t* title) override;
  void SetId(int id) override;
  int GetId() override;
  void AddPeriods(const korvane::CustomPeriodEntry* periods, int count) override;
  void SetOnSelect(korvane::CustomPeriodSelectFn callback) override;
  void SetOnApply(korvane::CustomPeriodApplyFn callback) override;
  void ShowModal() override;

  const std::vector<korvane::CustomPeriodEntry>& Periods() const { return periods_; }
  RowView* List() { return list_; }
  VCSpinEdit* CountField() { return count_; }
  VCButton* UnitButton(int kind) { return units_[kind]; }
  VCButton* AddButton() { return add_; }
  VCButton* RemoveButton() { return remove_; }
  // The actions behind the buttons; false (with a message) when refused.
  bool Add(int kind, int count);
  bool Remove(int row);
  void Pick(int row);

 private:
  void Refresh();
  void OnUnit(void* sender, unsigned short, int, int);
  void OnAdd(void*, unsigned short, int, int);
  void OnRemove(void*, unsigned short, int, int);
  void Refuse(const std::wstring& text);

  int id_ = 0;
  int unit_ = 1;
  std::vector<korvane::CustomPeriodEntry> periods_;
  RowView* list_ = nullptr;
  VCSpinEdit* count_ = nullptr;
  VCButton* units_[4] = {};
  VCButton* add_ = nullptr;
  VCButton* remove_ = nullptr;
  korvane::CustomPeriodSelectFn onSelect_ = nullptr;
  korvane::CustomPeriodApplyFn onApply_ = nullptr;
};

// A period's text in the list ("5 minutes"), and its macro key ("5m").
std::wstring PeriodText(const korvane::CustomPeriodEntry& p);
std::string PeriodKey(const korvane::CustomPeriodEntry& p);

}  // namespace funcpanels
