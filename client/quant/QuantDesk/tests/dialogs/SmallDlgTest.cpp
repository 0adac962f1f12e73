// The partition, name and account dialogs in their modal runs: what OK
// writes into the store, the refusals with their texts, and the accounts a
// binding sends to QuantLink.
#include "DialogFixture.h"
#include "SmallDlg.h"

namespace qdtest {
namespace {

class SmallDlgTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    manager_.ApplyLoadedConfig(nullptr);
    form_->Show();
  }
  bool Run(quantdesk::SmallDlg* dialog, std::function<void(quantdesk::SmallDlg*)> step) {
    steps_->Then([dialog, step] { step(dialog); });
    return quantdesk::BaseDlg::DoModal(dialog);
  }
  // Types into the dialog's edit and clicks OK.
  static void TypeAndOk(quantdesk::SmallDlg* d, quantdesk::QEditCtrl* edit, const std::wstring& text) {
    edit->SetText(text.c_str());
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
  }
  // A key on a focused button, as the user presses it (the dialog hears it
  // after this step).
  static void Key(quantdesk::SmallDlg* d, VCBaseCtrl* button, unsigned key) {
    button->SetFocus();
    vorntest::KeyDown(d, key);
  }
  void Add(const std::wstring& partition, const std::wstring& name, char state) {
    auto e = Entry(manager_.NumberedName(name));
    e->id = ++ids_;
    manager_.AddStrategy(partition, std::move(e), false);
    manager_.FindStrategy(partition, name)->state = state;
  }
  std::uint32_t ids_ = 0;
};

TEST_F(SmallDlgTest, APartitionNameIsCutToTenAndNeverEmpty) {
  auto* dialog = new quantdesk::AddPartitionDlg(form_, &manager_);
  EXPECT_TRUE(Run(dialog, [&](quantdesk::SmallDlg* d) {
    auto* edit = static_cast<quantdesk::AddPartitionDlg*>(d)->Edit();
    EXPECT_EQ(DialogShot(d, "add-partition"), "");
    TypeAndOk(d, edit, L"");
    ASSERT_EQ(funcs_.BoxTexts().size(), 1u);
    EXPECT_EQ(funcs_.BoxTexts()[0], Text(160));
    EXPECT_TRUE(d->IsShow());
    TypeAndOk(d, edit, L"Night11abcd");
  }));
  EXPECT_EQ(manager_.Partitions().back(), L"Night11abc");
  // Cancel adds nothing.
  const std::size_t count = manager_.Partitions().size();
  EXPECT_FALSE(Run(new quantdesk::AddPartitionDlg(form_, &manager_),
                   [](quantdesk::SmallDlg* d) { Key(d, d->OkButton(), 0x1B); }));
  EXPECT_EQ(manager_.Partitions().size(), count);
}

TEST_F(SmallDlgTest, ARenameTakesTheLowestFreeNumberAndFreesTheOld) {
  const std::wstring p = Default(0);
  Add(p, L"Beta", '2');      // Beta
  Add(p, L"Beta", '2');      // Beta(1)
  Add(p, L"Beta", '2');      // Beta(2)
  Add(p, L"Alpha", '2');
  manager_.ReleaseNameSuffix(L"Beta(1)");  // as a delete of Beta(1) does
  manager_.RemoveStrategy(p, L"Beta(1)");
  const struct {
    const wchar_t* from;
    const wchar_t* typed;
    const wchar_t* to;
  } cases[] = {{L"Alpha", L"Beta", L"Beta(1)"}, {L"Beta(2)", L"Gamma", L"Gamma"}, {L"Gamma", L"Beta", L"Beta(2)"}};
  for (const auto& c : cases) {
    EXPECT_TRUE(Run(new quantdesk::ModifyNameDlg(form_, &manager_, p, c.from), [&](quantdesk::SmallDlg* d) {
      auto* edit = static_cast<quantdesk::ModifyNameDlg*>(d)->Edit();
      EXPECT_EQ(quantdesk::EditText(edit, 100), c.from);
      TypeAndOk(d, edit, c.typed);
    })) << U8(c.typed);
    EXPECT_NE(manager_.FindStrategy(p, c.to), nullptr) << U8(c.to);
    EXPECT_EQ(manager_.FindStrategy(p, c.from), nullptr) << U8(c.from);
  }
  // An empty name is refused with text 163.
  EXPECT_FALSE(Run(new quantdesk::ModifyNameDlg(form_, &manager_, p, L"Beta"), [&](quantdesk::SmallDlg* d) {
    TypeAndOk(d, static_cast<quantdesk::ModifyNameDlg*>(d)->Edit(), L"");
    EXPECT_EQ(funcs_.BoxTexts().back(), Text(163));
    d->EndDialog(1);
  }));
}

TEST_F(SmallDlgTest, ANumberedNameNeverPassesTheNameField) {
  const std::wstring base(99, L'n');
  for (int i = 0; i < 3; ++i) manager_.AllocNameSuffix(base);  // the base, (1), (2) are taken
  // Base and "(3)" do not fit: the base is cut, and the cut base is free.
  const std::wstring name = quantdesk::AllocStrategyName(manager_, base);
  EXPECT_EQ(name, std::wstring(97, L'n'));
  // The next one is numbered under the cut base and still fits.
  const std::wstring second = quantdesk::AllocStrategyName(manager_, base);
  EXPECT_EQ(second, std::wstring(97, L'n') + L"(1)");
  EXPECT_EQ(second.size(), 100u);
  // The numbers are held where the names' own bases find them again.
  manager_.ReleaseNameSuffix(name);
  EXPECT_EQ(manager_.AllocNameSuffix(std::wstring(97, L'n')), 0);
  manager_.ReleaseNameSuffix(second);
  EXPECT_EQ(manager_.AllocNameSuffix(second), 1);
  // A name that is free and short stays as it is.
  EXPECT_EQ(quantdesk::AllocStrategyName(manager_, L"Fresh"), L"Fresh");
  EXPECT_EQ(quantdesk::AllocStrategyName(manager_, std::wstring(130, L'x')), std::wstring(100, L'x'));
}

TEST_F(SmallDlgTest, AccountsListedAreTheLoggedInOnes) {
  client_.SetUser("10001", "SimFront", true);
  client_.SetUser("10002", "SimFront", false);
  client_.SetUser("10003", "SimFront", true);
  const std::wstring p = Default(0);
  Add(p, L"One", '2');
  auto* dialog = new quantdesk::AssociatedAccDlg(form_, &manager_);
  dialog->SetNames(p, L"One", L"");
  EXPECT_TRUE(Run(dialog, [&](quantdesk::SmallDlg* d) {
    auto* list = static_cast<quantdesk::AssociatedAccDlg*>(d)->List();
    ASSERT_EQ(list->Items().size(), 2u);
    EXPECT_EQ(list->Items()[0].text, L"10001");
    EXPECT_EQ(list->Items()[1].text, L"10003");
    EXPECT_EQ(list->selected, 0);
    EXPECT_EQ(DialogShot(d, "bind-account"), "");
    list->selected = 1;
    Key(d, d->OkButton(), 0x0D);
  }));
  EXPECT_STREQ(manager_.FindStrategy(p, L"One")->config.UserNo[0], "10003");
  EXPECT_STREQ(manager_.FindStrategy(p, L"One")->config.Sign[0], "SimFront");
}

TEST_F(SmallDlgTest, WithoutAnAccountTheDialogStaysOpen) {
  EXPECT_FALSE(Run(new quantdesk::AssociatedAccDlg(form_, &manager_), [&](quantdesk::SmallDlg* d) {
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
    ASSERT_FALSE(funcs_.BoxTexts().empty());
    EXPECT_EQ(funcs_.BoxTexts().back(), Text(169));
    EXPECT_TRUE(d->IsShow());
    Key(d, d->CancelButton(), 0x0D);  // Enter on Cancel cancels
  }));
}

TEST_F(SmallDlgTest, BindingEveryStrategyTellsQuantLinkOnlyOfRunningOnes) {
  client_.SetUser("10001", "SimFront", true);
  Add(Default(0), L"Stopped", '2');
  Add(Default(1), L"Running", '0');
  Add(Default(1), L"Failed", '3');
  const struct {
    int mode;
    int told;
    std::vector<std::wstring> bound;
  } cases[] = {{0, 0, {L"Stopped"}}, {1, 2, {L"Running", L"Failed"}}, {2, 2, {L"Stopped", L"Running", L"Failed"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    for (const auto& [partition, entries] : manager_.Lists())
      for (const auto& e : entries) e->config.UserNo[0][0] = 0;
    quant_.ClearJournal();
    auto* dialog = new quantdesk::AssociatedAccDlg(form_, &manager_);
    dialog->mode = c.mode;
    dialog->SetNames(c.mode == 0 ? Default(0) : Default(1), L"Stopped", L"");
    EXPECT_TRUE(Run(dialog, [](quantdesk::SmallDlg* d) { d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick); }));
    int told = 0;
    for (const auto& call : quant_.Journal()) told += call.operation == "SwitchAccount" ? 1 : 0;
    EXPECT_EQ(told, c.told);
    std::vector<std::wstring> bound;
    for (const std::wstring& partition : manager_.Partitions())
      if (const auto* list = manager_.List(partition))
        for (const auto& e : *list)
          if (std::string(e->config.UserNo[0]) == "10001") bound.push_back(e->name);
    EXPECT_EQ(bound, c.bound);
  }
  for (const auto& call : quant_.Journal())
    if (call.operation == "SwitchAccount") {
      EXPECT_EQ(call.userNo + "/" + call.sign, "10001/SimFront");
    }
}

}  // namespace
}  // namespace qdtest
