// The contract-code edit's cases: a shown form (the main form of a small
// shell double, so the typed list is owned by it), ClientLink's and
// FuncPanels' shared fakes as the plug-in's services, and LangPack's real
// tables over the installation's AutoOrder texts in Simplified Chinese.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AutoOrderTestStubs.h"
#include "CFComboPopCode.h"
#include "ControlsForm.h"
#include "FakeClientLink.h"
#include "FakeFuncPanels.h"
#include "Globals.h"
#include "LangTable.h"
#include "TableLangPack.h"
#include "korvane/LangPackApi.h"

namespace autoorder_code_edit_test {

using autoorder_test::TableLangPack;

class MainFormShell final : public korvane::stubs::IMainShellApiStub {
 public:
  VLForm* mainForm = nullptr;
  VLForm* GetMainForm() override { return mainForm; }
};

// What the owner hears; it may delete the edit when a code arrives.
class Owner : public autoorder::CFComboPopCodeSpi {
 public:
  std::vector<std::pair<int, std::wstring>> codes;
  autoorder::CFComboPopCode** deleteOnReport = nullptr;
  VLForm* form = nullptr;
  void OnCodeSelected(int id, std::wstring code) override {
    codes.emplace_back(id, code);
    if (deleteOnReport != nullptr && *deleteOnReport != nullptr) {
      form->DelInline(*deleteOnReport);
      delete *deleteOnReport;
      *deleteOnReport = nullptr;
    }
  }
};

class CodeEditForm : public autoorder_controls_test::ControlsForm {
 protected:
  void SetUp() override {
    ControlsForm::SetUp();
    shell.mainForm = form;
    autoorder::Services& s = autoorder::GetServices();
    s.clientLink = link.Api();
    s.funcPanels = funcs.Api();
    s.mainShell = &shell;
    table.SetLanguage(2052);
    table.Load(std::string(KORVANE_DIST) + "/config/LangPack");
    lang = std::make_unique<TableLangPack>(table);
    autoorder::SetLangPack(lang.get());
  }
  void TearDown() override {
    ControlsForm::TearDown();
    autoorder::SetLangPack(nullptr);
    autoorder::ResetGlobals();
  }

  autoorder::CFComboPopCode* AddEdit(int mode, int id = 7) {
    auto* edit = new autoorder::CFComboPopCode(id, &owner, mode);
    edit->SetPos(40, 40);
    edit->SetSize(160, 24);
    edit->SetFont(L"SimSun", 13, DWRITE_FONT_WEIGHT_NORMAL);
    form->AddInline(edit);
    vorntest::RunUntilIdle();
    edit->SetFocus();
    vorntest::RunUntilIdle();
    return edit;
  }
  void Type(const wchar_t* text) {
    vorntest::TypeText(form, text);
    vorntest::RunUntilIdle();
  }
  void Key(unsigned vkey) {
    vorntest::KeyDown(form, vkey);
    vorntest::KeyUp(form, vkey);
    vorntest::RunUntilIdle();
  }
  static std::wstring TextOf(const VCEdit* edit) {
    wchar_t buf[128] = {};
    edit->GetText(buf, 128);
    return buf;
  }
  // The open list's item texts, in order (empty without a list).
  static std::vector<std::wstring> Items(const autoorder::CFComboPopCode* edit) {
    std::vector<std::wstring> out;
    if (edit->GetListForm() == nullptr) return out;
    const autoorder::CFComboPopListCtrl* list = edit->GetListForm()->GetListCtrl();
    for (int i = 0; i < list->ItemCount(); ++i) out.emplace_back(list->Item(i)->text);
    return out;
  }
  static int Highlighted(const autoorder::CFComboPopCode* edit) {
    const autoorder::CFComboPopListCtrl* list = edit->GetListForm()->GetListCtrl();
    int found = -1;
    for (int i = 0; i < list->ItemCount(); ++i)
      if (list->Item(i)->highlighted) {
        EXPECT_EQ(found, -1) << "one highlighted item";
        found = i;
      }
    return found;
  }

  fakes::FakeClientLink link;
  fakes::FakeFuncPanels funcs;
  MainFormShell shell;
  runtime::LangTable table;
  std::unique_ptr<TableLangPack> lang;
  Owner owner;
};

}  // namespace autoorder_code_edit_test
