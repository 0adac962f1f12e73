// The file choosers on a temporary tree: the listing and its filter, the
// save mode without extensions, refused names, the replace question, the
// last folder, and the open chooser's title.
#include <filesystem>
#include <fstream>

#include "FileChooserForm.h"
#include "Harness.h"

namespace {

namespace fs = std::filesystem;
using funcpanels::ChooserForm;
using funcpanels::DialogForm;
using funcpanels::MessageForm;

// Gives each test its own small file tree and makes it the starting folder of both choosers. A
// test queues its steps with Then, and then shows a chooser, which runs them before it returns.
class FileChooserTest : public fptest::Test {
 protected:
  void SetUp() override {
    fptest::Test::SetUp();
    // TempDir is one folder for the whole process, so the test's name keeps the trees apart.
    // Without remove_all, files from an earlier run of the same test would show up in the
    // listings.
    root_ = fs::path(fptest::TempDir()) / ("tree-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "exports");
    fs::create_directories(root_ / "archive");
    // Each name is a case for the filter: b.TXT must match .txt despite its capitals, report..csv
    // has a double dot, and .hidden.csv must stay out of the .csv listing.
    for (const char* f : {"a.csv", "b.TXT", "c.log", "report..csv", ".hidden.csv"}) std::ofstream(root_ / f) << "x";
    // The old settings go first, so that the two folders written next are the only ones the
    // choosers can start from.
    fs::remove(funcpanels::Ctx().settingsPath);
    funcpanels::WriteSettingText("LastSaveFolder", root_.string());
    funcpanels::WriteSettingText("LastOpenFolder", root_.string());
  }
  // Runs the shared save chooser to its end and returns the path it wrote, empty when it was
  // cancelled. The step that closes the chooser must be queued before this call, or nothing ends
  // the run. The "junk" shows up in the result if the buffer is never written.
  std::wstring Save(const wchar_t* name, const wchar_t* filter, char mode) {
    wchar_t out[512] = L"junk";
    funcpanels::SharedSaveFileSel()->Show(out, 512, nullptr, name, filter, mode);
    return out;
  }
  static void Type(ChooserForm* form, const std::wstring& name) { form->SetName(name); }
  fs::path root_;
};

TEST_F(FileChooserTest, ListsFoldersThenFilesOfTheChosenExtension) {
  std::vector<std::wstring> csv, txt;
  bool hasExt = false;
  unsigned height = 0;
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    ASSERT_NE(c, nullptr);
    csv = c->Rows();
    hasExt = c->ExtBox() != nullptr;
    unsigned w;
    c->GetSize(w, height);
    // Index 1 of ".csv;.txt" is .txt; the list is filtered again at once, so Rows can be read on
    // the next line.
    c->ChooseExt(1);
    txt = c->Rows();
    fptest::Shot(c, "file_save");
    c->OnCancel(nullptr, 0, 0, 0);
  });
  EXPECT_EQ(Save(L"quotes", L".csv;.txt", '0'), L"") << "cancel gives an empty path";
  EXPECT_EQ(csv, (std::vector<std::wstring>{L"archive/", L"exports/", L"a.csv", L"report..csv"}));
  EXPECT_EQ(txt, (std::vector<std::wstring>{L"archive/", L"exports/", L"b.TXT"}));
  EXPECT_TRUE(hasExt);
  EXPECT_EQ(height, 365u);
}

TEST_F(FileChooserTest, ModeOneHasNoExtensionListAndTakesTheNameAsTyped) {
  unsigned height = 0;
  bool hasExt = true;
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    unsigned w;
    c->GetSize(w, height);
    hasExt = c->ExtBox() != nullptr;
    fptest::Shot(c, "file_save_mode1");
    Type(c, L"notes");
    c->OnOk(nullptr, 0, 0, 0);
  });
  // The name comes back without .csv, although the filter names it: this mode adds no extension.
  EXPECT_EQ(Save(L"", L".csv", '1'), (root_ / "notes").wstring());
  // This is 30 less than the 365 of mode '0', which has the extension list.
  EXPECT_EQ(height, 335u);
  EXPECT_FALSE(hasExt);
}

TEST_F(FileChooserTest, BadNamesAreRefusedWithAMessageAndOddGoodOnesTaken) {
  for (const wchar_t* bad : {L"", L"a/b", L"..", L"."}) {
    std::wstring said;
    // The step runs inside Save below, within the same turn of the loop, so the reference to said
    // is still good when the box is read.
    fptest::Then([&, bad](DialogForm* form) {
      auto* c = dynamic_cast<ChooserForm*>(form);
      Type(c, bad);
      // Queued before OnOk, because OnOk shows the refusal's box and does not return until that
      // box is closed. Queued afterwards, the step would come too late to close it.
      fptest::Then([&](DialogForm* box) {
        said = dynamic_cast<MessageForm*>(box)->text;
        fptest::Key(box, VK_RETURN);
      });
      c->OnOk(nullptr, 0, 0, 0);  // runs the refusal's box
      EXPECT_TRUE(c->Running()) << "still open after the refusal";
      c->OnCancel(nullptr, 0, 0, 0);
    });
    EXPECT_EQ(Save(L"", L".csv", '0'), L"") << bad;
    EXPECT_FALSE(said.empty()) << "refusal said for \"" << bad << "\"";
  }
  // The two dots are refused only as a whole name, not inside one. The name already ends in .csv,
  // so no second extension is added, and since the file is in the tree the replace question comes
  // up.
  fptest::Then([&](DialogForm* form) {
    Type(dynamic_cast<ChooserForm*>(form), L"report..csv");
    fptest::Then([](DialogForm* box) { fptest::Key(box, VK_RETURN); });  // replace: yes
    dynamic_cast<ChooserForm*>(form)->OnOk(nullptr, 0, 0, 0);
  });
  EXPECT_EQ(Save(L"", L".csv", '0'), (root_ / "report..csv").wstring());
}

TEST_F(FileChooserTest, AnExistingFileIsReplacedOnlyAfterYes) {
  // No: the chooser stays; then cancel.
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    Type(c, L"a");
    // Button 0 is Yes and button 1 is No. The at call throws if the box has fewer buttons, where
    // an index would read past the end.
    fptest::Then([](DialogForm* box) { fptest::Click(dynamic_cast<MessageForm*>(box)->buttonCtrls.at(1)); });
    c->OnOk(nullptr, 0, 0, 0);  // runs the question
    EXPECT_TRUE(c->Running()) << "No keeps the chooser open";
    c->OnCancel(nullptr, 0, 0, 0);
  });
  EXPECT_EQ(Save(L"", L".csv", '0'), L"");
  // Yes: the path comes back with the extension added.
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    // Typed without an extension, yet the question still comes: the check is made on a.csv, the
    // name after the extension is added.
    Type(c, L"a");
    fptest::Then([](DialogForm* box) { fptest::Click(dynamic_cast<MessageForm*>(box)->buttonCtrls.at(0)); });
    c->OnOk(nullptr, 0, 0, 0);
  });
  EXPECT_EQ(Save(L"", L".csv", '0'), (root_ / "a.csv").wstring());
}

TEST_F(FileChooserTest, TheLastFolderIsWhereTheNextRunStarts) {
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    // Rows start with the folders in order, archive/ at 0 and exports/ at 1. Opening a folder row
    // moves the chooser into it and keeps it running.
    c->OpenRow(1);  // exports/
    Type(c, L"day");
    // There is no day.csv in exports, so no replace question is shown and no step is queued for
    // one.
    c->OnOk(nullptr, 0, 0, 0);
  });
  EXPECT_EQ(Save(L"", L".csv", '0'), (root_ / "exports" / "day.csv").wstring());
  std::string startedIn;
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    startedIn = c->Folder();
    c->OnCancel(nullptr, 0, 0, 0);
  });
  // The result is of no interest here; the run only serves to read the folder the chooser started
  // in.
  Save(L"", L".csv", '0');
  EXPECT_EQ(startedIn, (root_ / "exports").string());
}

TEST_F(FileChooserTest, OpenChooserTakesAnExistingFileAndIsTitledWithText262) {
  std::wstring title;
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    title = c->Title();
    fptest::Shot(c, "file_open");
    // With the .txt filter the rows are archive/, exports/ and b.TXT, so the file is row 2.
    // Opening a file row ends the run with that file, without OnOk.
    c->OpenRow(2);  // b.TXT, opened by a double click's action
  });
  wchar_t out[512] = {};
  funcpanels::SharedOpenFile()->Show(out, 512, nullptr, L"strategy", L".txt");
  EXPECT_EQ(std::wstring(out), (root_ / "b.TXT").wstring());
  EXPECT_EQ(title, funcpanels::Text(262, L"Open ") + L"strategy");
}

TEST_F(FileChooserTest, APathLongerThanTheCallersBufferGivesNothing) {
  fptest::Then([&](DialogForm* form) {
    auto* c = dynamic_cast<ChooserForm*>(form);
    Type(c, L"fresh");
    c->OnOk(nullptr, 0, 0, 0);
  });
  // Room for seven characters and the end mark, far less than the full path of fresh.csv. The
  // buffer must come back empty, not with a path cut short, which would name some other file.
  wchar_t out[8] = L"junk";
  funcpanels::SharedSaveFileSel()->Show(out, 8, nullptr, L"", L".csv", '0');
  EXPECT_EQ(std::wstring(out), L"");
}

}  // namespace
