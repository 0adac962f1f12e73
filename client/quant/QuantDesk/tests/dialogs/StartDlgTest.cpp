// The strategy start dialog in its modal run over the fakes: the partition
// and account lists, the contract labels and the series they keep, the
// strategy file tree of a real folder (links included), the name and the
// entry handed to the store, the links and the keys.
#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <memory>
#include <filesystem>
#include <fstream>

#include "AddContractDlg.h"
#include "AddStrategyDlg.h"
#include "DialogFixture.h"
#include "QuantDeskShellStubs.h"
#include "RecordingDialogs.h"

namespace qdtest {
namespace {

namespace fs = std::filesystem;

// Stands in for MainShell and keeps each command it is sent. A test can set onSend to change the
// world while the dialog is still inside its call, as a login made in the opened window would.
class CommandShell final : public korvane::stubs::IMainShellApiStub {
 public:
  struct Sent {
    void* window;
    std::string sender, command, text;
  };
  std::vector<Sent> sent;
  std::function<void()> onSend;
  void SendCommand(void* window, const char* sender, const char* command, const char* text) override {
    // Null strings are stored as empty ones, because building a std::string from a null pointer is
    // undefined.
    sent.push_back({window, sender ? sender : "", command ? command : "", text ? text : ""});
    if (onSend) onSend();
  }
};

// Builds a series whose key comes from the three arguments: code "ZCE|F|AP|605", kind 'M' and
// period 5 give the key "ZCE|F|AP|605^M^5". The other fields are the same for each series, so two
// calls with equal arguments make duplicates.
korvane::BarSeriesSlot Series(const char* code, char kind, int period) {
  korvane::BarSeriesSlot s{};
  std::strncpy(s.ContractNo, code, 100);
  s.KLineType = kind;
  s.KLineSlice = period;
  s.KLineStartType = 'Q';
  s.KLineCount = 2000;
  s.DataMaxLen = 200;
  return s;
}

// Gives each test a store with the default partitions, a recording shell and a real strategy
// folder holding Grid.py. Tests drive the dialog through Run, and since the dialog is not used
// once its modal run is over, they check it inside the steps or copy values out.
class StartDlgTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    manager_.ApplyLoadedConfig(nullptr);
    quantdesk::Globals().mainShell = &shell_;
    strategy_ = fs::path(folder_.path()) / "Zudev/Strategy";
    fs::create_directories(strategy_);
    std::ofstream(strategy_ / "Grid.py") << "g_params['n'] = 5  # n\n";
    // Contract labels take their text from here: this code with a five-minute series reads
    // "AP605-5" followed by text 77.
    client_.SetContractTexts("ZCE|F|AP|605", "AP605", "AP605");
    form_->Show();
  }
  void TearDown() override {
    quantdesk::Globals().mainShell = nullptr;
    DialogTest::TearDown();
  }
  // Runs the dialog with `steps` inside its modal run, each queued when the
  // one before has run (so the input a step injects arrives before the
  // next); the run's answer.
  using Step = std::function<void(quantdesk::AddStrategyDlg*)>;
  bool Run(const std::wstring& partition, std::vector<Step> steps) {
    auto* dialog = new quantdesk::AddStrategyDlg(form_, &manager_, partition);
    // The queue and the function live in shared pointers because the function queues copies of
    // itself, and each copy must work on the same remaining steps.
    auto queue = std::make_shared<std::deque<Step>>(steps.begin(), steps.end());
    auto next = std::make_shared<std::function<void()>>();
    *next = [this, dialog, queue, next] {
      if (queue->empty()) return;
      // The step leaves the queue before it runs, and the next is queued only after it returns.
      // Input injected by a step is therefore handled before the following step looks at the
      // result.
      Step step = std::move(queue->front());
      queue->pop_front();
      step(dialog);
      if (!queue->empty()) steps_->Then(*next);
    };
    // The first step has to be waiting before DoModal, which does not return until a step ends the
    // dialog.
    steps_->Then(*next);
    const bool ok = quantdesk::BaseDlg::DoModal(dialog);
    *next = nullptr;  // breaks the cycle
    return ok;
  }
  // Appends a series as the picker does and reports it.
  static void Pick(quantdesk::AddStrategyDlg* d, const korvane::BarSeriesSlot& s) {
    // Writes straight into the dialog's own entry and raises the count before reporting, so
    // OnPicked finds the new series already in place. Callers must stay within the array's length.
    korvane::StrategyConfig& c = d->Content()->Entry().config;
    c.ContValue[c.ContCount++] = s;
    quantdesk::AddStrategyDlg::OnPicked(d, 0);
  }
  // Clicks at an offset from the control's top left corner. GetFormPos gives the place within the
  // whole form, which is needed for controls nested in the content area.
  static void Click(VLForm* form, VLCtrl* ctrl, float dx, float dy) {
    float x = 0, y = 0;
    ctrl->GetFormPos(x, y);
    vorntest::MouseMove(form, int(x + dx), int(y + dy));
    vorntest::MouseDown(form, int(x + dx), int(y + dy));
    vorntest::MouseUp(form, int(x + dx), int(y + dy));
  }
  // Chooses a file of the strategy tree as the user does, and closes it.
  void ChooseFile(quantdesk::AddStrategyDlg* d, const std::string& data) {
    // Opening the list creates a new tree window, so the one to use is the last in the fake's
    // list.
    d->Content()->OnDropDown(1);
    fakes::FakeTradeSelContract* tree = funcs_.TradeSelectors().back();
    for (std::size_t i = 0; i < tree->tree.size(); ++i)
      if (tree->tree[i].data == data) {
        // The comma expression selects the node first and then passes 9, the event that chooses
        // it. A true answer means that the choice was taken.
        EXPECT_TRUE(tree->Fire((tree->selectedNode = int(i), 9)));
        break;
      }
    // Event 10 closes the tree, and it is this closing that makes the dialog load the script's
    // parameters.
    tree->Fire(10);
  }
  // The counterpart of ChooseFile for a file that must be refused: event 9 has to answer false.
  // There is no break, so the count also proves that exactly one node carries the name.
  void ChooseFileExpectingNoHide(quantdesk::AddStrategyDlg* d, const std::string& data) {
    d->Content()->OnDropDown(1);
    fakes::FakeTradeSelContract* tree = funcs_.TradeSelectors().back();
    int found = 0;
    for (std::size_t i = 0; i < tree->tree.size(); ++i)
      if (tree->tree[i].data == data) {
        tree->selectedNode = int(i);
        EXPECT_FALSE(tree->Fire(9));
        ++found;
      }
    EXPECT_EQ(found, 1);
  }
  static std::vector<std::wstring> ItemTexts(const quantdesk::ComboBoxCtrl* list) {
    std::vector<std::wstring> out;
    for (const auto& item : list->Items()) out.push_back(item.text);
    return out;
  }

  CommandShell shell_;
  fs::path strategy_;
};

TEST_F(StartDlgTest, PartitionByNameAndOnlyLoggedInAccounts) {
  client_.SetUser("10001", "SimFront", true);
  client_.SetUser("10002", "SimFront", false);
  client_.SetUser("10003", "SimFront", true);
  std::vector<int> partitions;
  std::vector<std::vector<std::wstring>> accounts;
  // A known partition name selects its own index, 1 here, and an unknown one falls back to index
  // 0.
  for (const std::wstring& name : {Default(1), std::wstring(L"nowhere")})
    EXPECT_FALSE(Run(name, {[&](quantdesk::AddStrategyDlg* d) {
                   partitions.push_back(d->Content()->partitionList->selected);
                   accounts.push_back(ItemTexts(d->Content()->accountList));
                   EXPECT_EQ(d->Content()->accountList->selected, 0);
                   // Ending with 1 makes DoModal answer false, which is how these tests leave the
                   // dialog without adding a strategy.
                   d->EndDialog(1);
                 }}));
  EXPECT_EQ(partitions, (std::vector<int>{1, 0}));
  // 10002 is not logged in and is left out. The empty item at the end is the choice of no account.
  const std::vector<std::wstring> loggedIn{L"10001", L"10003", L""};
  EXPECT_EQ(accounts[0], loggedIn);

  // The login link asks MainShell for the login window, then lists again.
  shell_.onSend = [&] { client_.SetUser("10002", "SimFront", true); };
  Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    const D2D_RECT_F link = d->Content()->loginLink;
    Click(d, d->Content(), link.left + 5, (link.top + link.bottom) / 2);
  }, [&](quantdesk::AddStrategyDlg* d) {
    ASSERT_EQ(shell_.sent.size(), 1u);
    EXPECT_EQ(shell_.sent[0].sender, "QuantDesk");
    EXPECT_EQ(shell_.sent[0].command, "ShowLoginDesk");
    EXPECT_EQ(shell_.sent[0].text, "");
    EXPECT_EQ(shell_.sent[0].window, quantdesk::SenderIdentity());
    // The open dialog now lists 10002 in its place between the others, with the empty item still
    // last.
    EXPECT_EQ(ItemTexts(d->Content()->accountList), (std::vector<std::wstring>{L"10001", L"10002", L"10003", L""}));
    // The run-settings link opens the run settings over the dialog.
    Dialogs() = {};
    const D2D_RECT_F settings = d->Content()->settingsLink;
    Click(d, d->Content(), settings.left + 5, settings.bottom - 5);
  }, [&](quantdesk::AddStrategyDlg* d) {
    // The owner must be the start dialog and not the form beneath it.
    EXPECT_EQ(Dialogs().runSettingsOwners, std::vector<VLForm*>{d});
    EXPECT_EQ(DialogShot(d, "start-dialog"), "");
    d->EndDialog(1);
  }});
}

TEST_F(StartDlgTest, TenLabelsHideTheAddButtonAndRemovingKeepsSharedSeries) {
  Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    quantdesk::ContSettingCtrl* area = d->Content()->contracts;
    // Two series of one key with a label each, then eight more.
    Pick(d, Series("ZCE|F|AP|605", 'M', 5));
    Pick(d, Series("ZCE|F|AP|605", 'M', 5));
    // Periods 10 to 17 give eight distinct keys, so with the two equal series above there are ten
    // labels.
    for (int i = 0; i < 8; ++i) Pick(d, Series("ZCE|F|AP|605", 'M', 10 + i));
    ASSERT_EQ(area->Labels().size(), 10u);
    EXPECT_FALSE(area->AddButton()->IsShow());
    EXPECT_EQ(area->Labels()[0]->Text(), L"AP605-5" + Text(77));
    EXPECT_EQ(DialogShot(d, "start-dialog-ten"), "");
    // The add button does nothing with ten labels.
    d->OnButton(area->AddButton(), quantdesk::DlgButton::kClick);
    EXPECT_EQ(d->Picker(), nullptr);
    // The first label's remove glyph: the other label of its key keeps both series.
    quantdesk::ContractLabel* first = area->Labels()[0];
    // The offset (110, 12) hits the remove glyph, while (20, 12), used further down, lands on the
    // label's text.
    Click(d, first, 110, 12);
  }, [&](quantdesk::AddStrategyDlg* d) {
    quantdesk::ContSettingCtrl* area = d->Content()->contracts;
    korvane::StrategyConfig& c = d->Content()->Entry().config;
    ASSERT_EQ(area->Labels().size(), 9u);
    EXPECT_TRUE(area->AddButton()->IsShow());
    // Labels and series part here: nine labels but still ten series, because a series is dropped
    // only when no label with its key is left.
    ASSERT_EQ(c.ContCount, 10u);
    EXPECT_EQ(quantdesk::SlotKey(c.ContValue[1]), "ZCE|F|AP|605^M^5");
    // A click on the label's text removes nothing.
    Click(d, area->Labels()[0], 20, 12);
  }, [&](quantdesk::AddStrategyDlg* d) {
    EXPECT_EQ(d->Content()->contracts->Labels().size(), 9u);
    // The last label of that key goes: both its series go, the rest move up.
    Click(d, d->Content()->contracts->Labels()[0], 110, 12);
  }, [&](quantdesk::AddStrategyDlg* d) {
    korvane::StrategyConfig& c = d->Content()->Entry().config;
    // Ten series less the two that shared the key leaves eight. Period 10 moves from index 2 to 0
    // and period 17 from 9 to 7, and the two freed slots at the end are emptied.
    ASSERT_EQ(c.ContCount, 8u);
    EXPECT_EQ(quantdesk::SlotKey(c.ContValue[0]), "ZCE|F|AP|605^M^10");
    EXPECT_EQ(quantdesk::SlotKey(c.ContValue[7]), "ZCE|F|AP|605^M^17");
    EXPECT_EQ(c.ContValue[8].ContractNo[0], 0);
    EXPECT_EQ(c.ContValue[9].ContractNo[0], 0);
    d->EndDialog(1);
  }});
}

TEST_F(StartDlgTest, AContractChangeLaysTheDialogOutAgain) {
  // The start box is expected to come back checked below, which depends on this setting being on.
  ASSERT_TRUE(manager_.RunOnAdd());
  Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    // The box is cleared and the focus moved away first, so that the checks after Pick show the
    // contract change itself setting both again.
    d->StartBox()->SetChecked(0);
    d->Content()->partitionList->SetFocus();
    Pick(d, Series("ZCE|F|AP|605", 'M', 5));
    EXPECT_TRUE(d->StartBox()->GetChecked());
    EXPECT_EQ(d->GetFocusCtrl(), static_cast<VLCtrl*>(d->OkButton()));
    // The picker opens beside the add button and reports into the entry.
    d->OnButton(d->Content()->contracts->AddButton(), quantdesk::DlgButton::kClick);
    quantdesk::AddContractDlg* picker = d->Picker();
    ASSERT_NE(picker, nullptr);
    float ax = 0, ay = 0;
    d->Content()->contracts->AddButton()->GetFormPos(ax, ay);
    int dx = 0, dy = 0, px = 0, py = 0;
    d->GetPos(dx, dy);
    picker->GetPos(px, py);
    // The picker is placed in screen terms: with the dialog at (100, 100) and the button at (80,
    // 60) inside it, it opens at (300, 185).
    EXPECT_EQ(px, dx + int(ax) + 120);
    EXPECT_EQ(py, dy + int(ay) + 25);
    std::strcpy(picker->Content()->slot.ContractNo, "ZCE|F|AP|605");
    // The sixth period entry is the one that gives the 15 in the label expected below.
    picker->Content()->periodList->selected = 5;
    // Confirm puts the series into the entry and Finish then closes the picker, so the label count
    // is checked only after both.
    ASSERT_TRUE(picker->Confirm());
    picker->Finish(0);
    EXPECT_EQ(d->Picker(), nullptr);
    EXPECT_EQ(d->Content()->contracts->Labels().size(), 2u);
    EXPECT_EQ(d->Content()->contracts->Labels()[1]->Text(), L"AP605-15" + Text(77));
    d->EndDialog(1);
  }});
  // A contract was picked twice, yet a cancelled dialog leaves the store without any strategy in
  // this partition.
  EXPECT_EQ(manager_.List(Default(0)), nullptr);
  // Escape on the add button cancels the dialog.
  EXPECT_FALSE(Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    d->Content()->contracts->AddButton()->SetFocus();
    vorntest::KeyDown(d, 0x1B);
  }}));
}

TEST_F(StartDlgTest, TheFileTreeListsScriptsAndWalksLinksOnce) {
  fs::create_directories(strategy_ / "__pycache__");
  fs::create_directories(strategy_ / ".hidden");
  fs::create_directories(strategy_ / "sub/deeper");
  std::ofstream(strategy_ / "__pycache__/x.py") << "";
  std::ofstream(strategy_ / ".hidden/h.py") << "";
  // A folder bearing text 310 as its name is to be skipped, which is why that text is also passed
  // to ListStrategyFiles.
  fs::create_directories(strategy_ / U8(Text(310)));
  std::ofstream(strategy_ / U8(Text(310)) / "f.py") << "";
  std::ofstream(strategy_ / "X.PY") << "";
  std::ofstream(strategy_ / "notes.txt") << "";
  std::ofstream(strategy_ / "lib.cpython-311-x86_64-linux-gnu.so") << "";
  std::ofstream(strategy_ / "sub/deeper/d.py") << "";
  const fs::path elsewhere = fs::path(folder_.path()) / "shared scripts";
  fs::create_directories(elsewhere);
  std::ofstream(elsewhere / "s.py") << "";
  // This link leads out of the strategy folder and is still followed, so s.py appears beneath it.
  fs::create_directory_symlink(elsewhere, strategy_ / "linked");
  // The target is relative to sub, so the link leads back to the strategy folder itself. Following
  // it would never end; it is listed as a node without children.
  fs::create_directory_symlink("..", strategy_ / "sub/up");
  const auto nodes = quantdesk::ListStrategyFiles(strategy_.string(), Text(310));
  std::vector<std::string> seen;
  for (const auto& n : nodes) seen.push_back(std::to_string(n.level) + " " + n.data);
  // Each entry is the node's level and its data. A folder's data is its path from the root, as in
  // "sub/deeper", while a file's is the bare name, so a file's path has to be put together from
  // its parent folder. X.PY and notes.txt are absent.
  EXPECT_EQ(seen, (std::vector<std::string>{"1 Grid.py", "1 lib.cpython-311-x86_64-linux-gnu.so", "1 linked", "2 s.py",
                                            "1 sub", "2 sub/deeper", "3 d.py", "2 sub/up"}));
  // An extension module loses its whole platform tag, but a script loses just the final ".py", so
  // "a.b.py" keeps its inner dot. An empty result marks a name that is not usable: the ending is
  // case-sensitive, and ".py" alone has nothing before it.
  const struct {
    const char* file;
    const wchar_t* name;
  } names[] = {{"Grid.py", L"Grid"},   {"lib.cpython-311-x86_64-linux-gnu.so", L"lib"}, {"a.b.py", L"a.b"},
               {"X.PY", L""},          {"mod.so", L"mod"},                             {".py", L""}};
  for (const auto& n : names) EXPECT_EQ(quantdesk::StrategyFileName(n.file), n.name) << n.file;

  // Chosen in the dialog: the list shows the name, the entry holds the path,
  // and the closed tree fetches the script's parameters.
  Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    ChooseFile(d, "lib.cpython-311-x86_64-linux-gnu.so");
    EXPECT_EQ(ItemTexts(d->Content()->fileList), std::vector<std::wstring>{L"lib"});
    EXPECT_EQ(funcs_.TradeSelectors().back()->kind, 1);
    d->EndDialog(1);
  }});
  Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    fakes::FakeTradeSelContract* before = funcs_.TradeSelectors().back();
    d->Content()->OnDropDown(1);
    fakes::FakeTradeSelContract* tree = funcs_.TradeSelectors().back();
    EXPECT_NE(tree, before);  // a new window for every drop-down
    tree->selectedNode = 6;  // sub/deeper/d.py
    ASSERT_EQ(tree->tree[6].data, "d.py");
    EXPECT_TRUE(tree->Fire(9));
    // Counted after the choice and before the close, so the one extra load can come only from
    // closing the tree.
    const int loads = quant_.Calls("LoadStrategyFile");
    tree->Fire(10);
    EXPECT_EQ(quant_.Calls("LoadStrategyFile"), loads + 1);
    // The folder node's "sub/deeper" and the file node's "d.py" are joined under the strategy
    // folder.
    EXPECT_EQ(std::wstring(d->Content()->Entry().modulePath),
              W(folder_.path()) + L"/Zudev/Strategy/sub/deeper/d.py");
    d->EndDialog(1);
  }});
  // A file whose folder path does not fit a node's data (100 bytes) is not
  // chosen: the cut path would name another file.
  const std::string longName = "deep.py";
  fs::path deep = strategy_;
  // Three nested names of 60 characters and two separators make a relative path of 182 bytes, well
  // past the 100 that fit.
  for (int i = 0; i < 3; ++i) deep /= std::string(60, char('a' + i));
  fs::create_directories(deep);
  std::ofstream(deep / longName) << "";
  Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    ChooseFileExpectingNoHide(d, longName);
    // A refused choice leaves both the entry and the shown list as they were, empty.
    EXPECT_EQ(d->Content()->Entry().modulePath[0], 0);
    EXPECT_TRUE(d->Content()->fileList->Items().empty());
    d->EndDialog(1);
  }});
  EXPECT_NE(LogText().find("the strategy file is not chosen, its path does not fit"), std::string::npos);
}

TEST_F(StartDlgTest, OkNamesTheStrategyAndHandsItToTheStore) {
  client_.SetUser("10001", "SimFront", true);
  // Without a script: text 147 and the dialog stays.
  Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
    ASSERT_FALSE(funcs_.BoxTexts().empty());
    EXPECT_EQ(funcs_.BoxTexts().back(), Text(147));
    EXPECT_TRUE(d->IsShow());
    d->EndDialog(1);
  }});
  // Neither the refused OK nor the cancel after it put anything into the store.
  EXPECT_EQ(manager_.List(Default(0)), nullptr);

  // With a contract the name is the label's text, a dash and the script's name.
  const std::wstring name = L"AP605-5" + Text(77) + L"-Grid";
  const struct {
    bool contract;
    const wchar_t* expected;
  } runs[] = {{true, L""}, {true, L"(1)"}, {false, L""}};
  // The runs share one partition and build on each other: the second repeats the first one's name
  // and gets "(1)", and the third has no contract, so it is plain "Grid".
  for (const auto& r : runs) {
    const bool ok = Run(Default(1), {[&](quantdesk::AddStrategyDlg* d) {
      if (r.contract) Pick(d, Series("ZCE|F|AP|605", 'M', 5));
      ChooseFile(d, "Grid.py");
      // Unchecked only after Pick, because a contract change checks the box again. The added
      // strategy then stays stopped.
      d->StartBox()->SetChecked(0);
      d->OkButton()->SetFocus();
      vorntest::KeyDown(d, 0x0D);
    }});
    ASSERT_TRUE(ok);
    const std::wstring want = (r.contract ? name : std::wstring(L"Grid")) + r.expected;
    quantdesk::StrategyEntry* e = manager_.FindStrategy(Default(1), want);
    ASSERT_NE(e, nullptr) << U8(want);
    EXPECT_EQ(e->state, quantdesk::kStateStopped);
    // The first account in the list is selected by default, so 10001 is bound without a step
    // choosing it.
    EXPECT_STREQ(e->config.UserNo[0], "10001");
    EXPECT_STREQ(e->config.Sign[0], "SimFront");
    EXPECT_EQ(std::wstring(e->modulePath), W(folder_.path()) + L"/Zudev/Strategy/Grid.py");
    EXPECT_EQ(e->config.ContCount, r.contract ? 1u : 0u);
  }
  // The empty account item clears the account blocks.
  ASSERT_TRUE(Run(Default(2), {[&](quantdesk::AddStrategyDlg* d) {
    ChooseFile(d, "Grid.py");
    EXPECT_FALSE(d->StartBox()->GetChecked());  // as the last add left it
    // With one account logged in the list is 10001 and the empty item, so index 1 is the empty
    // one.
    d->Content()->accountList->selected = 1;
    d->OnButton(d->OkButton(), quantdesk::DlgButton::kClick);
  }}));
  // "Grid" was taken by the last run above in another partition, so the numbering spans
  // partitions.
  quantdesk::StrategyEntry* e = manager_.FindStrategy(Default(2), L"Grid(1)");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->config.UserNo[0][0], 0);
  EXPECT_EQ(e->config.Sign[0][0], 0);
  EXPECT_EQ(e->state, quantdesk::kStateStopped);
}

TEST_F(StartDlgTest, EachLanguagesTextsFit) {
  client_.SetUser("10001", "SimFront", true);
  for (int type : {0, 1, 2}) {
    SCOPED_TRACE(type);
    // The language is switched before Run creates the dialog, so its texts and layout are made in
    // that language from the start.
    lang_.SetType(type);
    Run(Default(0), {[&](quantdesk::AddStrategyDlg* d) {
      Pick(d, Series("ZCE|F|AP|605", 'M', 120));
      // The type is part of the picture's name, so each language gets its own.
      EXPECT_EQ(DialogShot(d, "start-dialog-" + std::to_string(type)), "");
      d->EndDialog(1);
    }});
  }
  lang_.SetType(0);
}

}  // namespace
}  // namespace qdtest
