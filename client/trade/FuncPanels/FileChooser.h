// The file choosers: one toolkit form (400 x 365; the save mode '1' form is
// 335 high and has no extension list) with the folder, its parent button,
// the folders and matching files, the name and the extension list. The
// shared save and open objects both run it.
#pragma once
#include <string>

#include "korvane/FuncPanelsApi.h"

class VLForm;

namespace funcpanels {

// A name the user typed is refused when it is empty, "." or "..", or holds
// '/' or NUL; the reason's text id is given (0 when the name is fine).
int RefusedNameText(const std::wstring& name);

// Runs the chooser; the chosen full path (UTF-8 bytes), empty when cancelled.
// save: a save chooser (an existing file is replaced only after a question);
// mode '1' takes the name as typed, without an extension list.
std::string ChooseFile(VLForm* owner, bool save, const std::wstring& title, const std::wstring& defaultName,
                       const std::wstring& filter, char mode);

class SaveFileSel : public korvane::TSaveFileSel {
 public:
  void Show(wchar_t* out, int size, VLForm* owner, const wchar_t* defaultName, const wchar_t* filter,
            char mode) override;
};

class OpenFile : public korvane::TOpenFile {
 public:
  void Show(wchar_t* out, int size, VLForm* owner, const wchar_t* titleSuffix, const wchar_t* filter) override;
};

SaveFileSel* SharedSaveFileSel();
OpenFile* SharedOpenFile();

}  // namespace funcpanels
