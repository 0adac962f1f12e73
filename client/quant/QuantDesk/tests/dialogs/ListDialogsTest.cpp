// The strategy list's menu opening the dialogs over its form, for the node
// the menu was opened on: what each dialog's OK changes shows in the tree.
#include <filesystem>
#include <fstream>

#include "AddStrategyDlg.h"
#include "DialogFixture.h"
#include "ListDialogs.h"
#include "SmallDlg.h"
#include "platform/window/Window.h"

namespace qdtest {
namespace {

// The dialog that has the keyboard now (the modal run's).
template <class T>
T* FocusDialog() {
  return dynamic_cast<T*>(VL_FormOfWindow(platform::window::GetFocusWindow()));
}

class ListDialogsTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    std::filesystem::create_directories(folder_.path() + "/Zudev/Strategy");
    std::ofstream(folder_.path() + "/Zudev/Strategy/Grid.py") << "";
    client_.SetUser("10001", "SimFront", true);
    OpenPanel();
    panel_->List()->SetDialog([this](unsigned c) { return quantdesk::RunListDialog(panel_->List(), &manager_, c); });
  }
  void During(std::function<void()> step) { steps_->Then(std::move(step)); }
};

TEST_F(ListDialogsTest, MenuCommandsRunTheirDialogsOnTheirNode) {
  // A new strategy for the partition the menu was opened on.
  During([&] {
    auto* d = FocusDialog<quantdesk::AddStrategyDlg>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Content()->partitionList->selected, 0);
    d->Content()->OnDropDown(1);
    fakes::FakeTradeSelContract* tree = funcs_.TradeSelectors().back();
    tree->selectedNode = 0;
    tree->Fire(9);
    tree->Fire(10);
    d->StartBox()->SetChecked(0);
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
  });
  Command(0, quantdesk::kCmdAddStrategy);
  const int row = RowOf(L"Grid");
  ASSERT_GT(row, 0) << U8(ViewTexts().empty() ? L"" : ViewTexts()[0]);

  // Its new name.
  During([&] {
    auto* d = FocusDialog<quantdesk::ModifyNameDlg>();
    ASSERT_NE(d, nullptr);
    d->Edit()->SetText(L"Gamma");
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
  });
  Command(row, quantdesk::kCmdRename);
  EXPECT_EQ(RowOf(L"Gamma"), row);
  EXPECT_NE(manager_.FindStrategy(Default(0), L"Gamma"), nullptr);

  // Its account.
  During([&] {
    auto* d = FocusDialog<quantdesk::AssociatedAccDlg>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->mode, 0);
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
  });
  Command(row, quantdesk::kCmdBindOne);
  EXPECT_STREQ(manager_.FindStrategy(Default(0), L"Gamma")->config.UserNo[0], "10001");

  // A partition.
  During([&] {
    auto* d = FocusDialog<quantdesk::AddPartitionDlg>();
    ASSERT_NE(d, nullptr);
    d->Edit()->SetText(L"Night");
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
  });
  Command(0, quantdesk::kCmdAddPartition);
  EXPECT_EQ(ViewTexts().back(), L"Night");
  EXPECT_NE(FileText().find("Night"), std::string::npos);
}

}  // namespace
}  // namespace qdtest
