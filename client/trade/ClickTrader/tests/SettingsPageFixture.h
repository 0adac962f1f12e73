// A settings page on a shown test form, with the plug-in started on the
// shared fakes: blocks as ClientLink last reported them, the sends the
// pages make (the ClientLink fake's record), and the user's clicks, typing
// and drop-down choices.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ClickTraderFixture.h"
#include "Factories.h"
#include "MouseConfig.h"
#include "TestForms.h"

namespace clicktest {

class SettingsPageTest : public ClickTraderTest {
 protected:
  void SetUp() override {
    ClickTraderTest::SetUp();
    Start();
    form_ = new VLForm(nullptr);
    form_->SetPos(60, 40);
    form_->SetSize(900, 560);
  }
  void TearDown() override {
    for (VLCtrl* page : hosted_) form_->DelInline(page);
    hosted_.clear();
    owned_.clear();  // pages leave the registries before the plug-in is reset
    form_->Close();
    ClickTraderTest::TearDown();
  }
  // Places the page on the form (the test keeps it) and shows the form.
  template <class Page>
  Page* Host(Page* page, float w = 780, float h = 500) {
    owned_.emplace_back(page, [](VLCtrl* c) { delete static_cast<Page*>(c); });
    form_->AddInline(page);
    hosted_.push_back(page);
    page->SetPos(0, 0);
    page->SetSize(w, h);
    form_->Show();
    Pump();
    return page;
  }
  // The block ClientLink last reported (the settings block's copy).
  void Held(int type, const std::vector<std::uint8_t>& block) {
    clicktrader::GetMouseConfig().StoreBlock(type, block.data());
  }
  static std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> block(size);
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<std::uint8_t>(0x40 + i % 50);
    return block;
  }
  std::vector<fakes::FakeClientLink::ConfigCall> Sent(const std::string& op, int type) const {
    std::vector<fakes::FakeClientLink::ConfigCall> out;
    for (const auto& c : link_.ConfigCalls())
      if (c.op == op && c.type == type) out.push_back(c);
    return out;
  }
  // Offsets where two blocks differ.
  static std::vector<int> Differences(const std::string& sent, const std::vector<std::uint8_t>& held) {
    std::vector<int> out;
    for (std::size_t i = 0; i < held.size() && i < sent.size(); ++i)
      if (static_cast<std::uint8_t>(sent[i]) != held[i]) out.push_back(static_cast<int>(i));
    return out;
  }
  template <class T>
  static T At(const std::string& bytes, int offset) {
    T v{};
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
  }
  template <class T>
  static void Put(std::vector<std::uint8_t>& block, int offset, T v) {
    std::memcpy(block.data() + offset, &v, sizeof v);
  }
  // A click in the middle of the control's left part, as the user gives it.
  void ClickOn(VLCtrl* ctrl, int dx = 8) {
    float x = 0, y = 0, w = 0, h = 0;
    ASSERT_TRUE(ctrl->GetFormPos(x, y));
    ctrl->GetSize(w, h);
    vorntest::MouseDown(form_, static_cast<int>(x) + dx, static_cast<int>(y + h / 2));
    vorntest::MouseUp(form_, static_cast<int>(x) + dx, static_cast<int>(y + h / 2));
    Pump();
  }
  // Clicks an edit (a number edit selects its text) and types.
  void TypeInto(VLCtrl* edit, const std::wstring& text) {
    ClickOn(edit);
    vorntest::TypeText(form_, text);
    Pump();
  }
  // What the drop-down's list does when the user picks a row.
  static void Choose(korvane::kit::TComBox* box, int item) {
    if (box->Owner != nullptr) box->Owner->OnMessage(1360, reinterpret_cast<std::int64_t>(box), 0);
    box->SetCurSel(item);
    if (box->Owner != nullptr) box->Owner->OnMessage(1039, reinterpret_cast<std::int64_t>(box), 0);
  }
  static std::wstring TextOf(const VCPanel* ctrl) {
    wchar_t text[261] = {};
    ctrl->GetText(text, 261);
    return text;
  }
  // The number of message boxes with the "not saved" text so far.
  int NotSavedBoxes() const {
    int n = 0;
    for (const std::wstring& t : panels_.BoxTexts()) n += t == L"#951" ? 1 : 0;  // ("SelfDefine", 450)
    return n;
  }

  VLForm* form_ = nullptr;
  std::vector<VLCtrl*> hosted_;
  std::vector<std::unique_ptr<VLCtrl, void (*)(VLCtrl*)>> owned_;
};

}  // namespace clicktest
