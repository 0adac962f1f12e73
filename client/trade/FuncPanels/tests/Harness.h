// The dialogs' test harness: one prepared process (offscreen or X11), the
// FuncPanels context pointed at the staged installation and a private
// settings file, scripted steps that run inside a dialog's modal run (each
// step gets the dialog shown next), synthetic clicks on controls, the log
// lines FuncPanels wrote, and screenshots.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DialogForm.h"
#include "TestForms.h"

namespace fptest {

void Prepare();
const std::string& TempDir();

// Steps run, in order, on the dialogs shown from now on: the n-th dialog
// shown gets the n-th step once its run has begun. A step may show further
// dialogs (their steps come next in the queue).
void Then(std::function<void(funcpanels::DialogForm*)> step);
// Steps not yet taken (a test checks none is left).
size_t PendingSteps();
void ClearSteps();

// Clicks the middle of a control (form coordinates), with the left button.
void Click(VLCtrl* ctrl, unsigned short extraKeys = 0);
// Clicks a point of a control (control coordinates).
void ClickAt(VLCtrl* ctrl, float x, float y);
void DoubleClick(VLCtrl* ctrl, float x, float y);
void Key(VLForm* form, unsigned vkey);
// The control's top-left corner in form coordinates.
void FormPos(VLCtrl* ctrl, float& x, float& y);

std::vector<std::string> LogLines();
void ClearLog();

// Saves the form's back buffer as shots/<name>.png under the test's binary
// folder; returns the path.
std::string Shot(VLForm* form, const std::string& name);

class Test : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace fptest
