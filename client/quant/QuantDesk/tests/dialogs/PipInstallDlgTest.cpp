// The package install dialog over the plug-in's pip run: its layout, the
// refusals shown in FuncPanels' box while it stays open, an accepted text
// closing it with pip started, and Escape.
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

#include "FakeFuncPanels.h"
#include "Globals.h"
#include "PanelFixture.h"
#include "PipInstallDlg.h"
#include "PipRun.h"
#include "korvane_test/ModalSteps.h"

namespace qdtest {
namespace {

using quantdesk::PipInstallDlg;

class PipInstallDlgTest : public PanelTest {
 protected:
  void SetUp() override {
    PanelTest::SetUp();
    quantdesk::EnsureTextFormats();
    quantdesk::Globals().lang = &lang_;
    quantdesk::Globals().funcPanels = funcs_.Api();
    // An interpreter that only records its last argument.
    const std::string script = folder_.path() + "/python";
    // The loop ends with the last argument, and printf writes it without a newline, so the file
    // can be compared byte for byte.
    std::ofstream(script) << "#!/bin/sh\nfor a; do last=$a; done; printf '%s' \"$last\" > '" << folder_.path()
                          << "/installed'\n";
    ::chmod(script.c_str(), 0755);
    std::ofstream(folder_.path() + "/config/QuantDesk.pub") << "[PipInstall]\nPython=" << script << "\n";
    pip_ = std::make_unique<quantdesk::PipRun>(&poster_, folder_.path(), [](const std::wstring&) {});
    quantdesk::Globals().pip = pip_.get();
    form_->SetPos(100, 100);
  }
  // Undoes SetUp: the global pointer is cleared before the PipRun it points to is destroyed, and
  // the base fixture goes last.
  void TearDown() override {
    quantdesk::Globals().pip = nullptr;
    pip_.reset();
    quantdesk::Globals().funcPanels = nullptr;
    quantdesk::Globals().lang = nullptr;
    PanelTest::TearDown();
  }
  static void Click(VLForm* form, VCBaseCtrl* ctrl) {
    float x = 0, y = 0, w = 0, h = 0;
    ctrl->GetPos(x, y);
    ctrl->GetSize(w, h);
    const int cx = int(x + w / 2), cy = int(y + h / 2);
    vorntest::MouseMove(form, cx, cy);
    vorntest::MouseDown(form, cx, cy);
    vorntest::MouseUp(form, cx, cy);
  }

  fakes::FakeFuncPanels funcs_;
  std::unique_ptr<quantdesk::PipRun> pip_;
  korvane_test::ModalSteps steps_{true};
};

TEST_F(PipInstallDlgTest, RefusalsKeepItOpenAndAPackageClosesItWithPipStarted) {
  auto* dialog = new PipInstallDlg(form_);
  bool laidOut = false;
  std::string cut;
  // Steps are queued before DoModal because that call blocks until the dialog ends. Results go
  // into locals that are checked after the run.
  steps_.Then([&] {
    float x = 0, y = 0;
    dialog->Edit()->GetPos(x, y);
    float w = 0, h = 0;
    dialog->Edit()->GetSize(w, h);
    dialog->InstallButton()->GetPos(x, y);
    float cx = 0, cy = 0;
    dialog->CancelButton()->GetPos(cx, cy);
    // w and h are still the edit's, while x and y now hold the install button's place, as the
    // second GetPos overwrote them.
    laidOut = w == 170 && h == 25 && x == 20 && y == 95 && cx == 120 && cy == 95 && dialog->InstallButton()->IsFocus();
    cut = vorntest::DescribeCutTexts(vorntest::CutTextsOfFullDraw(dialog));
    if (const char* dir = std::getenv("QUANTDESK_SHOTS")) vorntest::BackBuffer(dialog)->SavePng(std::string(dir) + "/pip-install.png");
    Click(dialog, dialog->InstallButton());  // empty
  });
  steps_.Then([&] {
    dialog->Edit()->SetText(L"a & rm -rf ~");
    Click(dialog, dialog->InstallButton());
  });
  steps_.Then([&] {
    dialog->Edit()->SetText(L"numpy pandas==2.0");
    Click(dialog, dialog->InstallButton());
  });
  EXPECT_TRUE(quantdesk::BaseDlg::DoModal(dialog));
  EXPECT_TRUE(laidOut);
  EXPECT_EQ(cut, "");
  ASSERT_EQ(funcs_.BoxTexts().size(), 2u);
  // The boxes come in step order: 290 for the empty text, 314 for the one with shell characters.
  EXPECT_EQ(funcs_.BoxTexts()[0], std::wstring(lang_.GetString(290, -1)));
  EXPECT_EQ(funcs_.BoxTexts()[1], std::wstring(lang_.GetString(314, -1)));
  // The file is read only after the run has posted, since pip works apart from the closed dialog.
  ASSERT_TRUE(poster_.WaitFor(1));
  // This proves the text was split into arguments: passed as one, the file would hold "numpy
  // pandas==2.0".
  EXPECT_EQ(korvane_test::ReadFileBytes(folder_.path() + "/installed"), "pandas==2.0");
}

TEST_F(PipInstallDlgTest, EscapeOnAButtonAndCancelCloseWithoutInstalling) {
  for (bool escape : {true, false}) {
    auto* dialog = new PipInstallDlg(form_);
    steps_.Then([&, dialog] {
      dialog->Edit()->SetText(L"numpy");
      if (escape) {
        // With the focus on a button, Escape has to work from there and not just from the edit.
        dialog->InstallButton()->SetFocus();
        vorntest::KeyDown(dialog, 27);
      } else {
        Click(dialog, dialog->CancelButton());
      }
    });
    EXPECT_FALSE(quantdesk::BaseDlg::DoModal(dialog)) << escape;
  }
  EXPECT_TRUE(funcs_.BoxTexts().empty());
  EXPECT_EQ(pip_->LastLog(), "");
}

}  // namespace
}  // namespace qdtest
