/*
 * Shows a contract's text above an edit field and hands the typed note to the caller's callback.
 * OnOk passes the dialog itself to that callback before it ends the modal loop, so the callback
 * can read the note through GetNote while the field still stands. The callback has to be set
 * before Show, because Show runs the modal loop and then gives the dialog up with FreeLater.
 */
#include "QuoteDialogs.h"

namespace funcpanels {

namespace {
constexpr int kNotesWidth = 380, kNotesHeight = 186;
constexpr int kNoteChars = 40;
}  // namespace

ContractNotesDlg::ContractNotesDlg(VLForm* owner) : DialogForm(owner, kNotesWidth, kNotesHeight) {
  DialogForm::SetTitle(Text(1100, L"Contract note"));
  Box* body = Body();
  contractLabel_ = PlaceLabel(body, 16, 12, kNotesWidth - 34, 24, L"");
  contractLabel_->SetFont(kUiFont, 13, DWRITE_FONT_WEIGHT_SEMI_BOLD);
  note_ = Place<VCEdit>(body, 16, 44, kNotesWidth - 34, 30);
  StyleField(note_);
  note_->SetMaxLength(kNoteChars);
  PlaceLabel(body, 16, 78, kNotesWidth - 34, 20, Text(1101, L"At most 40 characters"), true);
  ok_ = PlaceButton(body, kNotesWidth - 2 - 16 - 2 * 84 - 10, kNotesHeight - kTitleHeight - 1 - 44, 84, 28,
                    Text(1000, L"OK"), true, static_cast<VCOnMouse>(&ContractNotesDlg::OnOk));
  PlaceButton(body, kNotesWidth - 2 - 16 - 84, kNotesHeight - kTitleHeight - 1 - 44, 84, 28, Text(1001, L"Cancel"),
              false, static_cast<VCOnMouse>(&ContractNotesDlg::OnCancel));
}

void ContractNotesDlg::SetText(const wchar_t* text) {
  contract_ = Cut(text, 100);
  contractLabel_->SetText(contract_.c_str());
}

void ContractNotesDlg::SetTitle(const wchar_t* title) { DialogForm::SetTitle(Cut(title, 120)); }

// out41 must have room for 41 wide characters, the 40 the field accepts and the terminator.
void ContractNotesDlg::GetNote(wchar_t* out41) {
  wchar_t text[kNoteChars + 1] = {};
  note_->GetText(text, kNoteChars + 1);
  CopyOut(text, out41, kNoteChars + 1);
}

void ContractNotesDlg::SetCallback(void* owner, korvane::ContractNotesCallback callback) {
  callback_ = callback;
  // Without a callback the owner pointer is dropped too, so no unused pointer stays behind.
  owner_ = callback != nullptr ? owner : nullptr;
}

void ContractNotesDlg::Show() {
  // A refused call leaves before FreeLater; otherwise a second Show during the modal loop would
  // free the dialog that is still running.
  if (!OnUiThread("IContractNotes::Show") || Running()) return;
  PlaceCentred(nullptr);
  note_->SetFocus();
  RunModal();
  FreeLater();
}

bool ContractNotesDlg::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    OnOk(nullptr, 0, 0, 0);
    return true;
  }
  return DialogForm::OnKey(vkey);
}

void ContractNotesDlg::OnOk(void*, unsigned short, int, int) {
  if (callback_ != nullptr) callback_(owner_, this);
  EndModal(1);
}

}  // namespace funcpanels
