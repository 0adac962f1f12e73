/*
 * Runs the plug-in against fakes, with windows that write down what is done to them instead of
 * showing anything. SetUp puts the process into a known state, registers a factory for the window
 * kinds and fills a World with the interfaces the loader hands out; Start then starts the plug-in
 * on that loader. Each window made writes its creation, calls and destruction into one shared
 * journal, so a test can check the order of events across windows. The shared script steers the
 * answers the windows give. TearDown takes everything apart in an order that keeps each object
 * alive while something may still use it.
 */
#include "PluginFixture.h"

#include <cstring>
#include <filesystem>

namespace aotest {

using namespace autoorder;

// Created on first use and shared by all recording windows, so entries from different windows stay
// in call order. Entries written during a teardown remain until the next SetUp clears them.
Journal& J() {
  static Journal journal;
  return journal;
}

// The windows read the script when they are called, so a test can change an answer between two
// calls. The two forms are the exception: they are read when their window is made.
WindowScript& Script() {
  static WindowScript script;
  return script;
}

namespace {

// Used only to recognise the owner of a new window. It is cleared before the form is deleted, so
// it does not keep a dead address.
VLForm* g_main = nullptr;

// Supplies the part common to all roles. Entries read name.call, and shown_ stands in for real
// visibility: it changes only where a recorder sets it, and IsShown reports it.
template <class Base>
class Recording : public Base {
 public:
  // The form is borrowed, not owned: the destructor leaves it alone and the fixture deletes it
  // after the windows are gone.
  explicit Recording(std::string name, VLForm* form = nullptr) : name_(std::move(name)), form_(form) {}
  ~Recording() override { J().Add(name_ + ".~"); }
  VLForm* Form() override { return form_; }
  void ApplyTheme() override { J().Add(name_ + ".ApplyTheme"); }
  bool IsShown() override { return shown_; }
  void Hide() override {
    shown_ = false;
    J().Add(name_ + ".Hide");
  }
  void Post(unsigned id) override { J().Add(name_ + ".Post " + std::to_string(id)); }
  // A release writes two entries, Release and then ~ from the destructor, while a plain delete
  // writes only the second. The object is gone when this returns, so the caller must not use it
  // again.
  void Release() override {
    J().Add(name_ + ".Release");
    delete this;
  }

 protected:
  void Say(const std::string& what) { J().Add(name_ + "." + what); }
  std::string name_;
  VLForm* form_;
  bool shown_ = false;
};

// Joins the fields with bars, so U, N and S give U|N|S. Each field is read up to its terminating
// zero and must have one.
std::string UserText(const korvane::TAutoOrderUser& u) {
  return std::string(u.UserNo) + "|" + u.UserName + "|" + u.Sign;
}

class RecLine final : public Recording<LineOrderRole> {
 public:
  using Recording::Recording;
  bool ShowWin() override {
    Say("ShowWin");
    // The script decides whether the window opens. A refused show also leaves shown_ false, so the
    // return value and IsShown agree.
    shown_ = Script().lineFirstShowSucceeds;
    return shown_;
  }
  void ToggleShow() override {
    shown_ = !shown_;
    Say(shown_ ? "ToggleShow shown" : "ToggleShow hidden");
  }
  // The comma operator writes the entry first and then yields the value on its right. The
  // recorders use this form wherever a call has to be logged and answered in one line.
  int QueryLineState() override { return Say("QueryLineState"), 0; }
  // The sends and the operation answer 7, 8 and 9, so a test can tell from a result which of the
  // three calls it came from.
  int SendLineOrder(const korvane::TLineOrderReq& r) override { return Send("SendLineOrder", r), 7; }
  int SendSpreadOrder(const korvane::TLineOrderReq& r) override { return Send("SendSpreadOrder", r), 8; }
  int LineOrderOp(const korvane::TLineOpReq& r) override {
    // The length is limited to the size of the array, so a user number that fills it without a
    // terminating zero is still read correctly.
    Say("LineOrderOp " + std::string(r.UserNo, strnlen(r.UserNo, sizeof r.UserNo)));
    return 9;
  }

 private:
  // Logs the record's bytes from its start up to the first zero, or up to its full size if there
  // is none. Only the leading text shows in the journal.
  void Send(const char* what, const korvane::TLineOrderReq& record) {
    const char* bytes = reinterpret_cast<const char*>(&record);
    Say(std::string(what) + " " + std::string(bytes, strnlen(bytes, sizeof record)));
    // The hook runs inside the send, after its entry is written and before the result is returned.
    // A test can use it to act on the plug-in in the middle of an order, and what it causes is
    // logged after the send.
    if (Script().duringSend) Script().duringSend();
  }
};

// The base depends on the template parameter, so inherited members have to be reached through
// this-> in here. RecStopLoss below derives from a finished type and can call Say directly.
template <class Base>
class RecConditionOf : public Recording<Base> {
 public:
  using Recording<Base>::Recording;
  void SetAccount(const korvane::TAutoOrderUser& u) override { this->Say("SetAccount " + UserText(u)); }
  void UpdateContract(const char* c) override { this->Say(std::string("UpdateContract ") + c); }
  void ShowWin() override {
    this->shown_ = true;
    this->Say("ShowWin");
  }
  void ToggleShow() override {
    this->shown_ = !this->shown_;
    this->Say(this->shown_ ? "ToggleShow shown" : "ToggleShow hidden");
  }
};

class RecStopLoss final : public RecConditionOf<StopLossOpenRole> {
 public:
  using RecConditionOf::RecConditionOf;
  void SetOrderData(const korvane::TStopLossOpenRecord& r) override {
    Say(std::string("SetOrderData ") + r.ContractNo);
  }
};

class RecCloud final : public Recording<CloudStopRole> {
 public:
  using Recording::Recording;
  // The data pointer is ignored because its type is not known here; the mode and the flag are what
  // a test can check.
  void SetData(const void*, int mode, int flag) override {
    Say("SetData " + std::to_string(mode) + " " + std::to_string(flag));
  }
  void SetOrder(const void*, int mode) override { Say("SetOrder " + std::to_string(mode)); }
  int ShowDlg() override { return Say("ShowDlg"), 0; }
};

class RecDialog final : public Recording<OrderDialogRole> {
 public:
  using Recording::Recording;
  void SetOrder(const void*) override { Say("SetOrder"); }
  void SetPosition(const void*) override { Say("SetPosition"); }
  // The result is read from the script on each call, so a test can play the dialog being confirmed
  // or dismissed.
  int ShowDlg() override { return Say("ShowDlg"), Script().dialogResult; }
};

class RecSpread final : public Recording<SpreadConfigRole> {
 public:
  using Recording::Recording;
  void NewDefinition() override { Say("NewDefinition"); }
  void LoadDefinition(const char* d) override { Say(std::string("LoadDefinition ") + d); }
  int ShowDlg() override { return Say("ShowDlg"), 5; }
};

class RecFast final : public Recording<FastOrderRole> {
 public:
  using Recording::Recording;
  void SetUser(const korvane::TAutoOrderUser& u) override { Say("SetUser " + UserText(u)); }
  void ShowWin() override {
    shown_ = true;
    Say("ShowWin");
  }
  void StorePosition() override { Say("StorePosition"); }
  IGridDataUpdate* HotKeyListener() override { return nullptr; }
  bool IsRatioKey(int) override { return false; }
  void ReplaceRatioKeys(const std::map<int, double>&, double) override { Say("ReplaceRatioKeys"); }
};

// Calls that change something are logged, while the plain queries answer quietly with null or zero
// so that they do not clutter the journal. Only the open-close key is scripted.
class RecChurning final : public Recording<ChurningHotKeyRole> {
 public:
  using Recording::Recording;
  VLCtrl* Page() override { return nullptr; }
  int OpenCloseKey() override { return Script().openCloseKey; }
  void EnablePage(bool on) override { Say(on ? "EnablePage 1" : "EnablePage 0"); }
  // A null window gets its own entry, so connecting the fast order window and disconnecting it can
  // be told apart.
  void SetFastOrder(FastOrderRole* w) override { Say(w != nullptr ? "SetFastOrder" : "SetFastOrder null"); }
  void SetListener(IGridDataUpdate*) override { Say("SetListener"); }
  void ClearListener() override { Say("ClearListener"); }
  void ApplyFastKeyConfig(const void*) override { Say("ApplyFastKeyConfig"); }
  int GetProfitN() override { return 0; }
  int KeyCodeOfIndex(int) override { return 0; }
  int IndexOfKeyCode(int) override { return 0; }
  void CollectUsedKeyNames(std::set<std::wstring>&) override {}
};

class RecPriority final : public Recording<PriorityTypeRole> {
 public:
  using Recording::Recording;
  void SaveConfig() override { Say("SaveConfig"); }
};

class RecAccount final : public Recording<AccountReportRole> {
 public:
  using Recording::Recording;
  bool FillUserList() override { return Say("FillUserList"), true; }
  int ShowDlg() override { return Say("ShowDlg"), 3; }
};

class RecAlert final : public Recording<PriceAlertRole> {
 public:
  using Recording::Recording;
  bool AddPriceAlert(const char*, double, double, VLForm*) override { return Say("AddPriceAlert"), true; }
  bool RemovePriceAlert(const char*, double) override { return Say("RemovePriceAlert"), true; }
  bool MovePriceAlert(const char*, double, double, double, VLForm*) override { return Say("MovePriceAlert"), true; }
  int GetPriceAlert(const char*, korvane::TPriceAlert*) override { return Say("GetPriceAlert"), 1; }
  void ShowWin() override {
    shown_ = true;
    Say("ShowWin");
  }
  void ToggleLayout() override { Say("ToggleLayout"); }
};

class RecPlain final : public Recording<PlainWindowRole> {
 public:
  using Recording::Recording;
  void ShowWin() override {
    shown_ = true;
    Say("ShowWin");
  }
  void FirstDisplay() override { Say("FirstDisplay"); }
};

class RecBill final : public Recording<QueryBillRole> {
 public:
  using Recording::Recording;
  // Unlike the other ShowWin recorders this one does not set shown_, so IsShown stays false after
  // the call.
  void ShowWin() override { Say("ShowWin"); }
  void OnUserInfo() override { Say("OnUserInfo"); }
};

class RecControl final : public Recording<ControlRole> {
 public:
  using Recording::Recording;
  VLCtrl* Ctrl() override { return nullptr; }
  void Start() override { Say("Start"); }
};

class RecPanel final : public Recording<PanelRole> {
 public:
  using Recording::Recording;
  VLCtrl* Ctrl() override { return nullptr; }
  // The address serves as a non-null mark that is unique to this panel. There is no zone behind
  // it, so it may be compared or passed on but not used as one.
  VLCtrlZone* Zone() override { return reinterpret_cast<VLCtrlZone*>(this); }
  void FillUserList() override { Say("FillUserList"); }
  int GetLegCount() override { return 2; }
  // Reports two legs, or fewer if the capacity is smaller, but writes nothing into the array.
  int GetLegs(korvane::TOptionLegPosition*, int capacity) override { return std::min(2, capacity); }
};

class RecConfig final : public Recording<ConfigModalRole> {
 public:
  using Recording::Recording;
  int ShowModal(int page) override {
    int x = 0, y = 0;
    // Position and style are read at the moment the dialog would run, so the entry shows whether
    // the form was placed and styled beforehand. Without a form it reads 0,0 and style -1.
    if (form_ != nullptr) form_->GetPos(x, y);
    Say("ShowModal " + std::to_string(page) + " at " + std::to_string(x) + "," + std::to_string(y) + " style " +
        std::to_string(form_ != nullptr ? int(form_->GetFormStyle()) : -1));
    return 0;
  }
};

class RecAbout final : public Recording<AboutRole> {
 public:
  using Recording::Recording;
  void Run() override { Say("Run"); }
};

}  // namespace

// Turns the owner into a word, because an address would differ from run to run and could not be
// compared with a fixed text.
std::string OwnerName(VLForm* owner) {
  if (owner == nullptr) return "none";
  return owner == g_main ? "main" : "other";
}

void SetRecordingFactories() {
  // Wraps each maker so that the creation is logged, with its arguments, before the window exists.
  // kind and make are captured by value because the stored factory outlives this function.
  auto set = [](Window kind, auto make) {
    SetWindowFactory(kind, [kind, make](const WindowArgs& a) -> WindowRole* {
      J().Add(std::string("make ") + WindowName(kind) + " owner=" + OwnerName(a.owner) + " " +
              std::to_string(a.width) + "x" + std::to_string(a.height) + " title=" + std::to_string(a.titleText) +
              " mode=" + std::to_string(a.mode));
      return make(std::string(WindowName(kind)));
    });
  };
  set(Window::kLineOrder, [](std::string n) { return new RecLine(n); });
  set(Window::kCondition, [](std::string n) { return new RecConditionOf<ConditionRole>(n); });
  set(Window::kStopLossOpen, [](std::string n) { return new RecStopLoss(n); });
  set(Window::kCloudStop, [](std::string n) { return new RecCloud(n); });
  set(Window::kFastOrder, [](std::string n) { return new RecFast(n, Script().fastForm); });
  set(Window::kChurningHotKey, [](std::string n) { return new RecChurning(n); });
  set(Window::kPriorityType, [](std::string n) { return new RecPriority(n); });
  set(Window::kAccountReport, [](std::string n) { return new RecAccount(n); });
  set(Window::kPriceAlert, [](std::string n) { return new RecAlert(n); });
  // These kinds share one recorder class. They remain distinct in the journal because each window
  // takes its name from its own kind.
  for (Window k : {Window::kRadarAlert, Window::kRadarResult, Window::kBankTransfer, Window::kMessageManager})
    set(k, [](std::string n) { return new RecPlain(n); });
  set(Window::kQueryBill, [](std::string n) { return new RecBill(n); });
  for (Window k : {Window::kMessageManagerBar, Window::kTradeStateBar, Window::kQuoteAddrBar, Window::kRadarStatusBar})
    set(k, [](std::string n) { return new RecControl(n); });
  for (Window k : {Window::kArbitragePanel, Window::kOptionPanel}) set(k, [](std::string n) { return new RecPanel(n); });
  for (Window k : {Window::kConditionModify, Window::kTimedOrder})
    set(k, [](std::string n) { return new RecDialog(n); });
  set(Window::kSpreadConfig, [](std::string n) { return new RecSpread(n); });
  set(Window::kConfigModal, [](std::string n) { return new RecConfig(n, Script().configForm); });
  set(Window::kAbout, [](std::string n) { return new RecAbout(n); });
}

void PluginFixture::SetUp() {
  vorntest::Prepare();
  AutoOrderLog().SetFolder(vorntest::InstallDir());
  std::filesystem::create_directories(vorntest::InstallDir() + "/config");
  // The start-up loads the icon font from the installation it runs over,
  // once per process: a test installation without the file would leave
  // every later case of the program drawing its glyphs as boxes.
  std::filesystem::copy_file(std::string(KORVANE_DIST) + "/config/iconfont.ttf",
                             vorntest::InstallDir() + "/config/iconfont.ttf",
                             std::filesystem::copy_options::skip_existing);
  // Settings saved by an earlier case would otherwise be read at the next start-up and change its
  // outcome.
  std::filesystem::remove(vorntest::InstallDir() + "/config/korvane.Default.pri");
  std::filesystem::remove(vorntest::InstallDir() + "/config/SettingsStore.pri");
  // The plug-in is reset before the script, the factories and the journal are renewed, so entries
  // the reset may cause are wiped by the Clear below.
  ResetAutoOrderForTest();
  Script() = WindowScript();
  SetRecordingFactories();
  J().Clear();
  main = new VLForm(nullptr);
  main->SetPos(0, 0);
  main->SetSize(1000, 800);
  g_main = main;
  w = std::make_unique<World>();
  w->shell.mainForm = main;
  // The cast picks the address of that very interface inside the fake, which can differ from the
  // address of the whole object when a class has several bases.
  w->loader.apis[L"MainShell"] = static_cast<korvane::IMainShellApi*>(&w->shell);
  w->loader.apis[L"LangPack"] = static_cast<ILangPack*>(&w->lang);
  w->loader.apis[L"ClientLink"] = w->link.Api();
  w->loader.apis[L"FuncPanels"] = w->funcs.Api();
  w->loader.apis[L"ClickTrader"] = static_cast<korvane::IClickTraderParam*>(&w->clickTrader);
}

// Kept apart from SetUp so that a test can still change the script or the fakes before the plug-in
// reads them.
void PluginFixture::Start() { StartAutoOrder(&w->loader); }

void PluginFixture::TearDown() {
  // Messages still waiting are handled while the windows they may be meant for exist.
  vorntest::RunUntilIdle();
  // The teardown forgets the quote-address item (MainShell keeps it).
  WindowRole* quoteAddr = SlotOf(Window::kQuoteAddrBar);
  // The item's pointer has to be fetched before this call, because stopping can empty its slot and
  // there would be no other way to reach it.
  StopAutoOrder();
  // Deleted here only if the slot was emptied. If the slot still holds the item, the loop below
  // destroys it, and deleting it here too would free it twice. If it was never made, the pointer
  // is null and delete does nothing.
  if (SlotOf(Window::kQuoteAddrBar) == nullptr) delete quoteAddr;
  for (int k = 0; k < int(Window::kSlotCount); ++k) DestroySlot(Window(k));
  ResetAutoOrderForTest();
  // The factories are removed once the windows are gone, so later tests in the same process do not
  // get recording windows by accident.
  for (int k = 0; k < int(Window::kKindCount); ++k) SetWindowFactory(Window(k), nullptr);
  g_main = nullptr;
  delete main;
  // The scripted forms go after the windows that borrowed them. Resetting the script next drops
  // the pointers to them, so the following SetUp finds none.
  if (Script().fastForm != nullptr) delete Script().fastForm;
  if (Script().configForm != nullptr) delete Script().configForm;
  Script() = WindowScript();
  // The fakes go last, since the plug-in holds their interfaces until it has been stopped and
  // reset.
  w.reset();
}

}  // namespace aotest
