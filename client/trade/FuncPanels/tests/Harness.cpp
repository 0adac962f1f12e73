/*
 * Runs scripted steps inside modal dialogs and gives tests synthetic input, captured log lines and
 * screenshots. Then queues a step; when a dialog is shown, OnShown takes the front step, pairs it
 * with that dialog and posts a message to the Driver, which runs it from the loop. A step
 * therefore has to be queued before its dialog is shown. Prepare installs the shown hook and the
 * log sink, and the fixture calls it before each test. The step queues have no lock, while the log
 * has one.
 */
#include "Harness.h"

#include <deque>
#include <filesystem>
#include <mutex>

#include "Panels.h"
#include "korvane_test/TempFolders.h"
#include "platform/gfx/Gfx.h"

namespace fptest {

namespace {

std::deque<std::function<void(funcpanels::DialogForm*)>> g_steps;
// Log lines can come from other threads, as when a factory call is refused off the UI thread.
std::mutex g_logLock;
std::vector<std::string> g_log;

// Runs each step on the loop, inside the run of the dialog it belongs to.
class Driver : public VLForm {
 public:
  Driver() : VLForm(nullptr) {}
  // Steps already paired with a dialog, waiting for their message. The form is a plain pointer, so
  // the dialog must still exist when the message arrives.
  std::deque<std::pair<funcpanels::DialogForm*, std::function<void(funcpanels::DialogForm*)>>> due;

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id != 7001 || due.empty()) return;
    // Taken out of the queue before it runs. A step may show another dialog, whose loop comes back
    // into this handler; a pair still at the front would then run a second time.
    auto [form, step] = std::move(due.front());
    due.pop_front();
    step(form);
  }
};

Driver* TheDriver() {
  // Never deleted, so messages have a target until the process ends.
  static Driver* driver = new Driver();
  return driver;
}

void OnShown(funcpanels::DialogForm* form) {
  // A dialog shown with no step queued gets none and runs unscripted.
  if (g_steps.empty()) return;
  TheDriver()->due.emplace_back(form, std::move(g_steps.front()));
  g_steps.pop_front();
  // Posted, not called directly, so the step waits until the dialog's loop is running.
  TheDriver()->PostUserMsg(7001, 0, 0);
}

void OnLog(const std::string& line) {
  std::lock_guard<std::mutex> lock(g_logLock);
  g_log.push_back(line);
}

}  // namespace

const std::string& TempDir() {
  // The folder is made on the first call and removed at exit; later calls return the same path.
  static const std::string dir = [] {
    const std::string d = korvane_test::MakeTempFolder("funcpanels-test");
    korvane_test::RemoveAtExit(d);
    return d;
  }();
  return dir;
}

void Prepare() {
  vorntest::Prepare();
  funcpanels::Context& ctx = funcpanels::Ctx();
  ctx.installDir = KORVANE_DIST;
  ctx.settingsPath = TempDir() + "/config/FuncPanels/FuncPanels.pri";
  funcpanels::SetShownHook(OnShown);
  funcpanels::SetLogSink(OnLog);
  TheDriver();
}

void Then(std::function<void(funcpanels::DialogForm*)> step) { g_steps.push_back(std::move(step)); }
size_t PendingSteps() { return g_steps.size(); }
void ClearSteps() { g_steps.clear(); }

void FormPos(VLCtrl* ctrl, float& x, float& y) {
  x = y = 0;
  ctrl->GetFormPos(x, y);
}

void Click(VLCtrl* ctrl, unsigned short) {
  float w, h;
  ctrl->GetSize(w, h);
  ClickAt(ctrl, w / 2, h / 2);
}

void ClickAt(VLCtrl* ctrl, float lx, float ly) {
  float x, y;
  FormPos(ctrl, x, y);
  VLForm* form = ctrl->GetOwnerForm();
  // The fraction is dropped: the middle of a control 25 wide, placed at 0, is 12.
  const int cx = int(x + lx), cy = int(y + ly);
  vorntest::MouseMove(form, cx, cy);
  vorntest::MouseDown(form, cx, cy);
  vorntest::MouseUp(form, cx, cy);
}

void DoubleClick(VLCtrl* ctrl, float lx, float ly) {
  ClickAt(ctrl, lx, ly);
  // The position is read again, since the first click may have moved the control.
  float x, y;
  FormPos(ctrl, x, y);
  VLForm* form = ctrl->GetOwnerForm();
  const int cx = int(x + lx), cy = int(y + ly);
  vorntest::MouseDown(form, cx, cy, 1, 2);
  vorntest::MouseUp(form, cx, cy);
}

void Key(VLForm* form, unsigned vkey) {
  vorntest::KeyDown(form, vkey);
  vorntest::KeyUp(form, vkey);
}

std::vector<std::string> LogLines() {
  std::lock_guard<std::mutex> lock(g_logLock);
  // Returns a copy, so the caller can go through it while other threads go on logging.
  return g_log;
}

void ClearLog() {
  std::lock_guard<std::mutex> lock(g_logLock);
  g_log.clear();
}

std::string Shot(VLForm* form, const std::string& name) {
  // Drawn afresh first, so that the picture shows changes not yet painted.
  form->Redraw();
  const std::string dir = std::string(KORVANE_TEST_BINARY_DIR) + "/shots";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/" + name + ".png";
  vorntest::BackBuffer(form)->SavePng(path);
  return path;
}

void Test::SetUp() {
  Prepare();
  ClearSteps();
  ClearLog();
}

void Test::TearDown() {
  // Fails when fewer dialogs were shown than steps queued. The rest is then dropped, or the next
  // test's first dialog would get it.
  EXPECT_EQ(PendingSteps(), 0u) << "a scripted step was never reached";
  ClearSteps();
  vorntest::RunUntilIdle();  // dialogs freed after their runs go now
}

}  // namespace fptest
