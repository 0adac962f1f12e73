// The file chooser's form (shared by the save and open choosers and seen
// by the tests).
#pragma once
#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogForm.h"
#include "FileChooser.h"
#include "MessageBox.h"
#include "Settings.h"
#include "platform/Codepage.h"

namespace funcpanels {

namespace fs = std::filesystem;

namespace chooser {

constexpr float kFormW = 400, kFormH = 365, kFormHNoExt = 335;

inline std::wstring Wide(const std::string& utf8) { return platform::ToWide(utf8, platform::kCodePageUtf8); }
inline std::string Utf8(const std::wstring& wide) { return platform::FromWide(wide, platform::kCodePageUtf8); }

inline std::vector<std::wstring> SplitFilter(const std::wstring& filter) {
  std::vector<std::wstring> out;
  size_t start = 0;
  while (start <= filter.size()) {
    size_t end = filter.find(L';', start);
    if (end == std::wstring::npos) end = filter.size();
    std::wstring ext = filter.substr(start, end - start);
    while (!ext.empty() && ext.front() == L'*') ext.erase(0, 1);
    if (!ext.empty() && ext.front() != L'.') ext.insert(0, 1, L'.');
    if (ext.size() > 1 && std::find(out.begin(), out.end(), ext) == out.end()) out.push_back(ext);
    start = end + 1;
  }
  return out;
}

inline bool EndsWithNoCase(const std::wstring& text, const std::wstring& tail) {
  if (tail.size() > text.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    if (std::towlower(text[text.size() - tail.size() + i]) != std::towlower(tail[i])) return false;
  }
  return true;
}

inline std::string StartFolder(const char* key) {
  const std::string last = ReadSettingText(key);
  std::error_code ec;
  if (!last.empty() && fs::is_directory(last, ec)) return last;
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::is_directory(home, ec)) return home;
  return "/";
}

}  // namespace chooser

using namespace chooser;

class ChooserForm : public DialogForm {
 public:
  ChooserForm(VLForm* owner, bool save, char mode, const std::vector<std::wstring>& exts)
      : DialogForm(owner, int(kFormW), int(save && mode == '1' ? kFormHNoExt : kFormH)),
        save_(save),
        noExt_(save && mode == '1'),
        exts_(exts) {
    Box* body = Body();
    const float w = kFormW - 2;
    path_ = Place<VCEdit>(body, 12, 10, w - 24 - 72, 26);
    StyleField(path_);
    path_->SetReadOnly(1);
    PlaceButton(body, w - 12 - 64, 10, 64, 26, Text(1011, L"Up"), false, static_cast<VCOnMouse>(&ChooserForm::OnUp));
    list_ = Place<VCListCtrl>(body, 12, 44, w - 24, 180);
    StyleList(list_);
    list_->SetRowHeight(22);
    list_->SetOnClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&ChooserForm::OnListClick));
    list_->SetOnDBClick(static_cast<VCCallback*>(this), static_cast<VCOnMouse>(&ChooserForm::OnListDouble));
    HookKeys(list_);
    float y = 232;
    PlaceLabel(body, 12, y, 70, 26, Text(1012, L"File name"));
    name_ = Place<VCEdit>(body, 86, y, w - 98, 26);
    StyleField(name_);
    name_->SetMaxLength(255);
    HookKeys(name_);
    y += 34;
    if (!noExt_) {
      PlaceLabel(body, 12, y, 70, 26, Text(1013, L"File type"));
      ext_ = Place<VCComboBox>(body, 86, y, w - 98, 26);
      StyleField(ext_);
      ext_->SetReadOnly(1);
      for (size_t i = 0; i < exts_.size(); ++i) ext_->InsertString(unsigned(i), exts_[i].c_str());
      ext_->SetText(exts_.empty() ? L"" : exts_[0].c_str());
      ext_->SetListSize(w - 98, std::min(6.f, float(std::max<size_t>(exts_.size(), 1))) * 22 + 4);
      ext_->SetOnHideDown(static_cast<VCCallback*>(this), static_cast<VCOnHideDown>(&ChooserForm::OnExtChosen));
      y += 34;
    }
    PlaceButton(body, w - 12 - 2 * 84 - 10, y, 84, 28, Text(1000, L"OK"), true,
                static_cast<VCOnMouse>(&ChooserForm::OnOk));
    PlaceButton(body, w - 12 - 84, y, 84, 28, Text(1001, L"Cancel"), false,
                static_cast<VCOnMouse>(&ChooserForm::OnCancel));
  }

  void Enter(const std::string& folder) {
    folder_ = folder;
    path_->SetText(Wide(folder_).c_str());
    Fill();
  }
  void SetName(const std::wstring& name) { name_->SetText(name.c_str()); }
  const std::string& Folder() const { return folder_; }
  std::string result;

  // Public for tests: the rows shown and the actions.
  std::vector<std::wstring> Rows() const {
    std::vector<std::wstring> out;
    for (const Entry& e : entries_) out.push_back(e.isFolder ? e.name + L"/" : e.name);
    return out;
  }
  VCListCtrl* List() { return list_; }
  VCEdit* NameField() { return name_; }
  VCComboBox* ExtBox() { return ext_; }
  void ChooseExt(int index) {
    if (ext_ == nullptr || index < 0 || size_t(index) >= exts_.size()) return;
    ext_->SetText(exts_[size_t(index)].c_str());
    Fill();
  }
  void OnOk(void*, unsigned short, int, int) { Confirm(); }
  void OnCancel(void*, unsigned short, int, int) { EndModal(0); }
  void OnUp(void*, unsigned short, int, int) {
    const fs::path parent = fs::path(folder_).parent_path();
    if (!parent.empty() && parent.string() != folder_) Enter(parent.string());
  }
  void OpenRow(int row) {
    if (row < 0 || size_t(row) >= entries_.size()) return;
    const Entry e = entries_[size_t(row)];
    if (e.isFolder) {
      Enter((fs::path(folder_) / Utf8(e.name)).string());
    } else {
      PickRow(row);
      Confirm();
    }
  }

 protected:
  bool OnKey(unsigned vkey) override {
    if (vkey == VK_RETURN) {
      Confirm();
      return true;
    }
    return DialogForm::OnKey(vkey);
  }
  int64_t CloseResult() override { return 0; }

 private:
  struct Entry {
    std::wstring name;
    bool isFolder;
  };

  std::wstring CurrentExt() const {
    if (noExt_ || ext_ == nullptr) return {};
    wchar_t buf[64] = {};
    ext_->GetText(buf, 64);
    return buf;
  }

  void Fill() {
    entries_.clear();
    std::vector<Entry> folders, files;
    const std::wstring ext = CurrentExt();
    std::error_code ec;
    for (fs::directory_iterator it(folder_, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (name.empty() || name[0] == '.') continue;
      std::error_code typeError;
      if (it->is_directory(typeError)) {
        folders.push_back({Wide(name), true});
      } else if (noExt_ || ext.empty() || EndsWithNoCase(Wide(name), ext)) {
        files.push_back({Wide(name), false});
      }
    }
    // Listing order: ascending bytes of the names.
    auto byName = [](const Entry& a, const Entry& b) { return Utf8(a.name) < Utf8(b.name); };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries_ = std::move(folders);
    entries_.insert(entries_.end(), files.begin(), files.end());
    while (list_->GetCount() > 0) list_->DeleteString(0);
    for (size_t i = 0; i < entries_.size(); ++i) {
      const std::wstring row = entries_[i].isFolder ? entries_[i].name + L"/" : entries_[i].name;
      list_->InsertString(unsigned(i), row.c_str(), nullptr);
    }
    list_->Redraw();
  }

  void PickRow(int row) {
    if (row < 0 || size_t(row) >= entries_.size() || entries_[size_t(row)].isFolder) return;
    std::wstring name = entries_[size_t(row)].name;
    const std::wstring ext = CurrentExt();
    if (save_ && !ext.empty() && EndsWithNoCase(name, ext)) name.resize(name.size() - ext.size());
    name_->SetText(name.c_str());
  }

  void OnListClick(void*, unsigned short, int, int) {
    int row = -1;
    if (list_->GetSelecteds(&row, 1) > 0) PickRow(row);
  }
  void OnListDouble(void*, unsigned short, int, int) {
    int row = -1;
    if (list_->GetSelecteds(&row, 1) > 0) OpenRow(row);
  }
  void OnExtChosen(void*, VLCtrl*, char) { Fill(); }

  void Say(int id, const wchar_t* fallback) {
    SharedMessageBox()->Show(this, Text(id, fallback).c_str(), Title().c_str(), nullptr, korvane::kBoxOk, nullptr, 0);
  }

  void Confirm() {
    wchar_t buf[260] = {};
    name_->GetText(buf, 260);
    std::wstring name = buf;
    if (const int refused = RefusedNameText(name)) {
      Say(refused, refused == 1020 ? L"Please enter a file name." : L"This file name cannot be used.");
      return;
    }
    const std::wstring ext = CurrentExt();
    if (save_ && !ext.empty() && !EndsWithNoCase(name, ext)) name += ext;
    const std::string path = (fs::path(folder_) / Utf8(name)).string();
    std::error_code ec;
    if (save_) {
      if (fs::is_directory(path, ec)) {
        Say(1021, L"This file name cannot be used.");
        return;
      }
      if (fs::exists(path, ec)) {
        const std::wstring question = Text(1022, L"The file already exists. Replace it?");
        if (SharedMessageBox()->Show(this, question.c_str(), Title().c_str(), nullptr, korvane::kBoxQuestion, nullptr,
                                     0) != korvane::kBoxFirst)
          return;
      }
    } else if (!fs::is_regular_file(path, ec)) {
      Say(1023, L"The file does not exist.");
      return;
    }
    result = path;
    EndModal(1);
  }

  bool save_;
  bool noExt_;
  std::vector<std::wstring> exts_;
  std::vector<Entry> entries_;
  std::string folder_;
  VCEdit* path_ = nullptr;
  VCListCtrl* list_ = nullptr;
  VCEdit* name_ = nullptr;
  VCComboBox* ext_ = nullptr;
};

}  // namespace funcpanels
