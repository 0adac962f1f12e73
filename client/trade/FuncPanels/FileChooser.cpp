#include "FileChooserForm.h"

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>

#include "DialogForm.h"
#include "MessageBox.h"
#include "Settings.h"
#include "platform/Codepage.h"

namespace funcpanels {

namespace fs = std::filesystem;

namespace {

void Deliver(const std::string& path, wchar_t* out, int size) {
  if (out == nullptr || size <= 0) return;
  const std::wstring wide = Wide(path);
  if (wide.size() >= size_t(size)) {
    LogError("the chosen path does not fit the caller's %d characters: nothing chosen", size);
    out[0] = L'\0';
    return;
  }
  CopyOut(wide, out, size);
}

}  // namespace

int RefusedNameText(const std::wstring& name) {
  if (name.empty()) return 1020;
  if (name == L"." || name == L".." || name.find(L'/') != std::wstring::npos ||
      name.find(L'\0') != std::wstring::npos)
    return 1021;
  return 0;
}

std::string ChooseFile(VLForm* owner, bool save, const std::wstring& title, const std::wstring& defaultName,
                       const std::wstring& filter, char mode) {
  const char* key = save ? "LastSaveFolder" : "LastOpenFolder";
  auto* form = new ChooserForm(owner, save, mode, SplitFilter(filter));
  form->SetTitle(title);
  form->Enter(StartFolder(key));
  form->SetName(defaultName);
  form->PlaceCentred(nullptr);
  form->FocusBody();
  form->RunModal();
  std::string chosen = form->result;
  if (!chosen.empty()) WriteSettingText(key, form->Folder());
  form->FreeLater();
  return chosen;
}

void SaveFileSel::Show(wchar_t* out, int size, VLForm* owner, const wchar_t* defaultName, const wchar_t* filter,
                       char mode) {
  if (out != nullptr && size > 0) out[0] = L'\0';
  if (!OnUiThread("TSaveFileSel::Show")) return;
  Deliver(ChooseFile(owner, true, Text(1010, L"Save as"), Cut(defaultName, 255), Cut(filter, 255), mode), out, size);
}

void OpenFile::Show(wchar_t* out, int size, VLForm* owner, const wchar_t* titleSuffix, const wchar_t* filter) {
  if (out != nullptr && size > 0) out[0] = L'\0';
  if (!OnUiThread("TOpenFile::Show")) return;
  Deliver(ChooseFile(owner, false, Text(262, L"Open ") + Cut(titleSuffix, 120), L"", Cut(filter, 255), '0'), out,
          size);
}

SaveFileSel* SharedSaveFileSel() {
  static SaveFileSel sel;
  return &sel;
}

OpenFile* SharedOpenFile() {
  static OpenFile sel;
  return &sel;
}

}  // namespace funcpanels
