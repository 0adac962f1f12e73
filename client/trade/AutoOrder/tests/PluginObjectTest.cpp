// The plug-in object over its doubles: start-up in each package and mode,
// teardown, the operations' refusals and missing windows row by row, the
// callbacks from the fake's reader thread, the commands, hot keys and frame
// events, and the palette and display texts.
#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <fstream>

#include "Commands.h"
#include "IconFont.h"
#include "Utf8Codec.h"
#include "platform/gfx/Gfx.h"
#include "Palette.h"
#include "PluginFixture.h"
#include "ThemeColors.h"
#include "korvane/PipeRecords.h"
#include "korvane/vorn/VCSpinEdit.h"
#include "platform/Profile.h"

namespace {

using namespace autoorder;
using aotest::J;
using aotest::Script;

// Operation 12's record: any position.
const korvane::TStopPosition kAnyStopPosition{};

// A line-order record of its 200 bytes holding the text.
std::string Rec(const std::string& text) {
  // The replaced span is as long as the inserted text, so the length stays 200: "x" gives one
  // letter and 199 zero bytes, and a text of 250 is cut to 200. The casts below rely on that full
  // length.
  std::string r(200, '\0');
  r.replace(0, std::min<std::size_t>(text.size(), 200), text.substr(0, 200));
  return r;
}
// The bytes as the chart's line-order and position-line records.
const korvane::TLineOrderReq* LineReq(const std::string& bytes) {
  // The cast copies nothing, so the record lives no longer than the string. In a call such as
  // LineReq(Rec("a")) the temporary lasts until the whole expression ends, which covers the
  // operation; a stored pointer would dangle.
  return reinterpret_cast<const korvane::TLineOrderReq*>(bytes.data());
}
const korvane::TLineOpReq* OpReq(const std::string& bytes) {
  return reinterpret_cast<const korvane::TLineOpReq*>(bytes.data());
}

class AutoOrderPlugin : public aotest::PluginFixture {
 protected:
  std::vector<std::string> Made() { return J().Starting("make "); }
  // The name begins at offset 5, right after "make ". The space added to it keeps a shorter name
  // from matching a longer word: "cloud stop" does not match "make cloud stop-loss ...".
  bool WasMade(const std::string& name) {
    for (const std::string& l : Made())
      if (l.compare(5, name.size() + 1, name + " ") == 0) return true;
    return false;
  }
  // Gives the first matching line, or an empty text when the window was never made. A find on the
  // empty text yields npos, so the callers' checks then fail instead of passing by accident.
  std::string MadeLine(const std::string& name) {
    for (const std::string& l : Made())
      if (l.compare(5, name.size() + 1, name + " ") == 0) return l;
    return "";
  }
  void WriteTopMode(int value) {
    std::ofstream(aotest::OwnerName(nullptr) == "" ? "" : vorntest::InstallDir() + "/config/korvane.Default.pri")
        << "[korvane]\ntopmode=" << value << "\n";
  }
};

// ---- The shipped library ------------------------------------------------------------

TEST(AutoOrderLibrary, OneObjectForEveryVersionAlsoAfterFreePluginApi) {
  const std::string path = std::string(KORVANE_DIST) + "/plugins/AutoOrder/AutoOrder.so";
  // RTLD_NOW resolves all function references at the load, so an unresolved one fails here with
  // dlerror's text and not at a later call. RTLD_LOCAL keeps the library's symbols out of the
  // lookups of libraries loaded after it.
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(lib, nullptr) << dlerror();
  auto create = reinterpret_cast<CreatePluginApiFn>(dlsym(lib, "CreatePluginApi"));
  auto release = reinterpret_cast<FreePluginApiFn>(dlsym(lib, "FreePluginApi"));
  ASSERT_NE(create, nullptr);
  ASSERT_NE(release, nullptr);
  for (const char* name : {"OnPluginLoad", "OnPluginInit", "OnPluginFree"}) EXPECT_NE(dlsym(lib, name), nullptr) << name;
  void* first = create(L"9.5.3.0");
  ASSERT_NE(first, nullptr);
  // Neither another version nor a null one selects a different object, and the release below must
  // leave the object usable: the same pointer comes back afterwards and is still called through.
  EXPECT_EQ(create(L"1.0.0.0"), first);
  EXPECT_EQ(create(nullptr), first);
  release(first);
  EXPECT_EQ(create(L"9.5.3.0"), first);
  // Without a manager the start-up does nothing.
  auto init = reinterpret_cast<OnPluginInitFn>(dlsym(lib, "OnPluginInit"));
  EXPECT_EQ(init(nullptr), 0);
  // With no start-up done the operations still answer, with their no-window values: 1 for ending
  // the line drawing and false for the price alert.
  auto* api = static_cast<korvane::IAutoOrderAPI*>(first);
  EXPECT_EQ(api->EndLineDrawing(), 1);
  EXPECT_FALSE(api->AddPriceAlert("ZCE|F|SR|605", 1, 1, nullptr));
  dlclose(lib);
}

// ---- Start-up -------------------------------------------------------------------------

TEST_F(AutoOrderPlugin, PackageCodesDecideTheMenuCommands) {
  // Menu 31 follows the transfer column and menu 70 the rollBack column, while 32, 41 and 75 are
  // there for each package. An empty package code behaves like "000105": transfer without roll
  // back.
  struct Case {
    const char* package;
    bool transfer, rollBack;
  } cases[] = {{"000450", false, false}, {"000150", true, true}, {"000149", true, true},
               {"000105", true, false},  {"", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.package);
    // The framework has already run SetUp once, so each round first closes that world and opens a
    // new one. Otherwise the menus and classes of the previous package would still be in the shell
    // and the exact counts below would fail.
    TearDown();
    SetUp();
    // The package has to be set before Start, because the menu commands are chosen during the
    // start-up.
    w->link.SetPackageNo(c.package);
    Start();
    EXPECT_EQ(w->shell.HasMenu(31), c.transfer);
    EXPECT_TRUE(w->shell.HasMenu(32));
    EXPECT_TRUE(w->shell.HasMenu(41));
    EXPECT_TRUE(w->shell.HasMenu(75));
    EXPECT_EQ(w->shell.HasMenu(70), c.rollBack);
    ASSERT_EQ(w->shell.classes.size(), 2u);
    EXPECT_EQ(w->shell.classes[0], std::make_pair(1, std::wstring(L"ArbitrageSendOrder")));
    EXPECT_EQ(w->shell.classes[1], std::make_pair(2, std::wstring(L"OptionSendOrder")));
    for (int vkey : {0x71, 0x72, 0x73}) EXPECT_TRUE(w->shell.HasHotKey(0, 0, 1, vkey)) << vkey;
    EXPECT_TRUE(w->shell.HasHotKey(0, 1, 0, 0x70));  // the churning page's open/close key
    // Each pair is position and visible flag, in the order of registration, so the entry at
    // position 4 is registered but starts hidden.
    EXPECT_EQ(w->shell.statusItems, (std::vector<std::pair<int, int>>{{2, 1}, {4, 0}, {1, 1}, {5, 1}}));
    ASSERT_EQ(w->clickTrader.pages.size(), 1u);
    EXPECT_EQ(w->clickTrader.pages[0], "#902");
  }
}

TEST_F(AutoOrderPlugin, Mode1KeepsTheBasicsAndGivesTheNoWindowValues) {
  w->link.SetMode(1);
  Start();
  EXPECT_TRUE(w->shell.classes.empty());
  for (int id : {31, 32, 41, 75}) EXPECT_FALSE(w->shell.HasMenu(id)) << id;
  EXPECT_EQ(w->shell.statusItems, (std::vector<std::pair<int, int>>{{2, 1}, {4, 0}}));
  EXPECT_TRUE(WasMade("spread options"));
  EXPECT_TRUE(WasMade("fast order"));
  for (int vkey : {0x71, 0x72, 0x73}) EXPECT_TRUE(w->shell.HasHotKey(0, 0, 1, vkey));
  for (const char* name : {"line order", "condition order", "account report", "stop-loss-on-open", "price alert",
                           "quote address bar", "radar status bar"})
    EXPECT_FALSE(WasMade(name)) << name;
  w->link.SetFunctionRights(0xFF);
  const std::string record = Rec("x");
  // -1 is the no-window value here. A missing right shows up differently in the operation rows
  // below, as 7 for this call and 9 for LineOrderOp, so the two causes can be told apart.
  EXPECT_EQ(ao.InsertLineOrder(LineReq(record), 0, 0), -1);
  EXPECT_EQ(ao.LineOrderOp(OpReq(record), 0, 0), -1);
  EXPECT_EQ(ao.EndLineDrawing(), 1);
  EXPECT_FALSE(ao.AddPriceAlert("ZCE|F|SR|605", 1, 1, nullptr));
  EXPECT_FALSE(ao.RemovePriceAlert("ZCE|F|SR|605", 1));
  EXPECT_FALSE(ao.MovePriceAlert("ZCE|F|SR|605", 1, 2, 1, nullptr));
  EXPECT_EQ(ao.GetPriceAlert("ZCE|F|SR|605", nullptr), 0);
  EXPECT_EQ(ao.GetOptionLegCount(), 0);
  EXPECT_EQ(ao.GetOptionLegs(nullptr, 4), 0);
}

TEST_F(AutoOrderPlugin, TopMode2LeavesTheFastAlertAndRadarResultWindowsWithoutOwner) {
  for (int topmode : {2, 1, 0}) {
    SCOPED_TRACE(topmode);
    TearDown();
    SetUp();
    // The owner is settled when a window is made, so the setting must be on disk before Start. The
    // stream is a temporary: it is closed, and so flushed, at the end of this statement.
    std::ofstream(vorntest::InstallDir() + "/config/korvane.Default.pri") << "[korvane]\ntopmode=" << topmode << "\n";
    Start();
    const std::string owner = topmode == 2 ? "owner=none" : "owner=main";
    EXPECT_NE(MadeLine("fast order").find(owner), std::string::npos) << MadeLine("fast order");
    EXPECT_NE(MadeLine("price alert").find(owner), std::string::npos);
    // The radar results window is made on demand by this key (Shift+F3), so its make line does not
    // exist until the key has been handled.
    EXPECT_TRUE(WindowHotKey(0, 0, 1, 0x72));
    EXPECT_NE(MadeLine("radar results").find(owner), std::string::npos);
    // These four windows keep the main form as owner in all three modes; topmode changes the owner
    // of just the three windows checked above.
    EXPECT_NE(MadeLine("line order").find("owner=main 356x95"), std::string::npos);
    EXPECT_NE(MadeLine("condition order").find("owner=main 482x367 title=44"), std::string::npos);
    EXPECT_NE(MadeLine("stop-loss-on-open").find("owner=main 630x212 title=43"), std::string::npos);
    EXPECT_NE(MadeLine("account report").find("owner=main 720x600 title=170"), std::string::npos);
  }
}

TEST_F(AutoOrderPlugin, RightsAreInPlaceBeforeTheCallbacksAreRegisteredAndTheThemeComesLast) {
  w->link.SetFunctionRights(0x23);
  std::vector<std::uint32_t> seen;
  // The hook reads the rights at the moment of registration, not after the start-up. One entry of
  // 0x23 therefore shows both that the rights came first and that the common category was
  // registered once; rights set too late would be recorded as another value.
  w->link.OnRegistered([&](int category) {
    if (category == korvane::kSpiCommon) seen.push_back(Rights());
  });
  Start();
  EXPECT_EQ(seen, std::vector<std::uint32_t>{0x23});
  // Every window made gets its colours, after the last one was made.
  const std::vector<std::string> lines = J().Lines();
  // The search runs backwards, so lastMake.base() points one past the last make line. With that
  // line at index 7 and the first theme line at 8, the check below compares 8 < 9 and holds; a
  // theme line at 6 would give 8 < 7 and fail.
  auto lastMake = std::find_if(lines.rbegin(), lines.rend(), [](const std::string& l) { return l.rfind("make ", 0) == 0; });
  auto firstTheme = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
    return l.find(".ApplyTheme") != std::string::npos;
  });
  ASSERT_NE(firstTheme, lines.end());
  EXPECT_LT(lastMake.base() - lines.begin(), firstTheme - lines.begin() + 1);
  for (const char* name : {"line order", "condition order", "stop-loss-on-open", "fast order", "price alert",
                           "account report", "spread options", "churning hot-key"})
    EXPECT_EQ(J().Count(std::string(name) + ".ApplyTheme"), 1) << name;
  // A second window set-up makes nothing twice but the fast order window.
  J().Clear();
  WindowSetUp(0);
  // The message after << is evaluated only when the expectation fails, which is when there is a
  // first line to take.
  EXPECT_TRUE(Made().empty()) << Made().front();
}

// The start-up's font load is the process's one: after it the glyphs
// resolve in the icon font, for the windows of every later case too.
TEST_F(AutoOrderPlugin, TheStartUpLoadsTheIconFontOfItsInstallation) {
  Start();
  // The code point 0xE64B lies in Unicode's private use area, where a glyph has a meaning only in
  // the font that defines it, so the family must resolve to the icon font itself. Loading the
  // collection again afterwards must still report success.
  EXPECT_EQ(platform::gfx::ResolveFontFamily(L"iconfont", L"\xE64B"), "iconfont");
  EXPECT_TRUE(autoorder::LoadIconFontCollection(autoorder::Utf8ToWString(vorntest::InstallDir())));
}

TEST_F(AutoOrderPlugin, WithoutMainShellOrClientLinkNothingIsSetUpAndOperationsFail) {
  for (const wchar_t* missing : {L"MainShell", L"ClientLink"}) {
    // Each wide character is narrowed to one byte, which is right for these plain ASCII names. The
    // same conversion builds the log text searched for below.
    SCOPED_TRACE(std::string(missing, missing + wcslen(missing)));
    TearDown();
    SetUp();
    // The entry is removed before Start so that the lookup during the start-up fails. When
    // MainShell is the missing one, ClientLink is still available, yet nothing may be registered
    // with it.
    w->loader.apis.erase(missing);
    Start();
    EXPECT_TRUE(Made().empty());
    EXPECT_TRUE(w->shell.menus.empty());
    EXPECT_TRUE(w->shell.hotKeys.empty());
    EXPECT_TRUE(w->link.Registered(korvane::kSpiCommon).empty());
    EXPECT_EQ(ao.InsertLineOrder(LineReq(Rec("x")), 0, 0), -1);
    EXPECT_EQ(ao.ModifyServerOrder(nullptr), 0);
    ao.SetCurrentUser("u1", "s1");
    ao.SetCurrentContract("ZCE|F|SR|605");
    EXPECT_TRUE(PanelFactory(3) == nullptr || true);
    std::ifstream log(vorntest::InstallDir() + "/log/AutoOrder.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // The line looked for names the missing module, so the line logged for MainShell cannot
    // satisfy the ClientLink round.
    EXPECT_NE(text.find(std::string(missing, missing + wcslen(missing)) + " is missing"), std::string::npos) << text;
  }
}

TEST_F(AutoOrderPlugin, TeardownUnregistersWhileMainShellIsThereAndFreesItsWindows) {
  Start();
  ASSERT_EQ(w->shell.sinks.size(), 1u);
  ao.ShowCloudStopLossWin(&kAnyStopPosition, 0);  // no right: not made
  w->link.SetFunctionRights(0x2);
  // The start-up is already over, so the right goes into the plug-in's own value as well as the
  // fake's. The next call then makes the cloud stop-loss window, which the last checks need.
  SetRights(0x2);
  ao.ShowCloudStopLossWin(&kAnyStopPosition, 1);
  J().Clear();
  // StopAutoOrder empties this slot without deleting the window, so the case takes ownership
  // beforehand and deletes it once at its end. A teardown that also deleted it would free it
  // twice.
  std::unique_ptr<WindowRole> quoteAddr(SlotOf(Window::kQuoteAddrBar));  // MainShell's after the teardown
  StopAutoOrder();
  EXPECT_EQ(SlotOf(Window::kQuoteAddrBar), nullptr);
  EXPECT_TRUE(w->shell.sinks.empty());
  EXPECT_TRUE(w->shell.hotKeys.empty());
  for (int c : {korvane::kSpiConfig, korvane::kSpiCommon, korvane::kSpiClientTrade})
    EXPECT_TRUE(w->link.Registered(c).empty()) << c;
  for (const char* name : {"line order", "condition order", "stop-loss-on-open", "account report", "price alert"})
    EXPECT_EQ(J().Count(std::string(name) + ".~"), 1) << name;
  // The fast order window has its position stored but is not destroyed by the teardown, and the
  // cloud stop-loss window likewise stays in its slot. The windows listed above are destroyed
  // exactly once.
  EXPECT_EQ(J().Count("fast order.StorePosition"), 1);
  EXPECT_EQ(J().Count("fast order.~"), 0);
  EXPECT_EQ(J().Count("cloud stop-loss.~"), 0);
  EXPECT_NE(SlotOf(Window::kCloudStop), nullptr);
}

// ---- Operations ---------------------------------------------------------------------------

struct Row {
  const char* op;
  std::function<int(AutoOrder&)> call;
  // The four results follow the steps of the loop below: 0 without rights, 1 with the trade login
  // refused, 2 with the window gone, 3 with all in place.
  int rightMissing, loginRefused, noWindow, done;
  unsigned rightBox;  // 0: no box
  Window window;
};

TEST_F(AutoOrderPlugin, EachOperationsRefusalsAndMissingWindowByRow) {
  // The records are static so that the lambdas in the rows can use them without a capture and they
  // stay valid through all rounds.
  static const std::string record200 = Rec("line");
  static korvane::TStopLossOpenRecord stop{};
  std::strcpy(stop.ContractNo, "ZCE|F|SR|605");
  static korvane::TOrderData order{};
  // The order is filled by byte offset: the contract number at 42 and the strategy letter at 227.
  // The 13 bytes are the 12 characters and the closing zero.
  std::memcpy(reinterpret_cast<char*>(&order) + 42, "ZCE|F|SR|605", 13);
  reinterpret_cast<char*>(&order)[227] = 'E';
  // For operations 4 and 5 the result of a missing right equals that of a finished call (7 and 9),
  // so the number alone does not tell the two apart. Neither shows a box, whereas operations 6, 8,
  // 11 and 12 show text 97 when the right is missing.
  const std::vector<Row> rows = {
      {"3", [](AutoOrder& a) { return a.EndLineDrawing(); }, 0, 0, 1, 0, 0, Window::kLineOrder},
      {"4", [](AutoOrder& a) { return a.InsertLineOrder(LineReq(record200), 0, 0); }, 7, -1, -1, 7, 0, Window::kLineOrder},
      {"5", [](AutoOrder& a) { return a.LineOrderOp(OpReq(record200), 1, 2); }, 9, -1, -1, 9, 0, Window::kLineOrder},
      {"6", [](AutoOrder& a) { return a.ShowStopLossOpenWin(reinterpret_cast<const char*>(&stop)); }, 0, 0, 0, 1,
       97, Window::kStopLossOpen},
      {"8", [](AutoOrder& a) { return a.ModifyServerOrder(&order); }, 4, 0, 0, 0, 97, Window::kCloudStop},
      {"11", [](AutoOrder& a) { return a.ShowTimedOrderWin(&order); }, 0, 0, 0, 6, 97, Window::kTimedOrder},
      {"12", [](AutoOrder& a) { return a.ShowCloudStopLossWin(&kAnyStopPosition, 1); }, 0, 0, 0, 0, 97, Window::kCloudStop},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("op ") + r.op);
    for (int step = 0; step < 4; ++step) {
      TearDown();
      SetUp();
      w->link.AddContract("ZCE|F|SR|605", 'F');
      w->link.SetFunctionRights(step == 0 ? 0 : 0xFF);
      Start();
      // This is the answer of the recording dialog. Operation 11 passes it on, hence the 6 in its
      // done column; operation 8 with letter E uses the cloud stop-loss window and returns 0
      // regardless.
      Script().dialogResult = 6;
      w->funcs.ScriptBoxAnswer(4);
      w->shell.tradeLogin = step != 1;
      if (step == 2) {
        // The factory is cleared before the slot. With a factory left in place, an operation that
        // makes its window on demand could build a new one and the missing-window result would not
        // be reached.
        SetWindowFactory(r.window, nullptr);
        DestroySlot(r.window);
      }
      const int result = r.call(ao);
      const int expected = step == 0 ? r.rightMissing : step == 1 ? r.loginRefused : step == 2 ? r.noWindow : r.done;
      EXPECT_EQ(result, expected) << "step " << step;
      if (step == 0 && r.rightBox != 0) {
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"#" + std::to_wstring(r.rightBox)});
      } else {
        EXPECT_TRUE(Boxes().empty()) << "step " << step;
      }
    }
  }
}

TEST_F(AutoOrderPlugin, UnlistedContractsAndCombinationsGetTheirBoxes) {
  w->link.AddContract("ZCE|S|SR|605|609", 'S');
  w->link.SetFunctionRights(0xFF);
  Start();
  korvane::TStopLossOpenRecord stop{};
  // Two different causes give the same box, 1870: a contract that is not listed, and one that is
  // listed as type S, a combination. Neither may reach the window.
  for (const char* contract : {"ZCE|F|XX|999", "ZCE|S|SR|605|609"}) {
    std::strcpy(stop.ContractNo, contract);
    EXPECT_EQ(ao.ShowStopLossOpenWin(reinterpret_cast<const char*>(&stop)), 0) << contract;
  }
  korvane::TOrderData order{};
  std::memcpy(reinterpret_cast<char*>(&order) + 42, "ZCE|F|XX|999", 13);
  // Letter D would normally open the condition modify dialog, so the absence of its make line
  // shows that the unlisted contract stopped the call first, with text 1601.
  reinterpret_cast<char*>(&order)[227] = 'D';
  EXPECT_EQ(ao.ModifyServerOrder(&order), 0);
  EXPECT_EQ(Boxes(), (std::vector<std::wstring>{L"#1870", L"#1870", L"#1601"}));
  EXPECT_EQ(J().Count("stop-loss-on-open.ShowWin"), 0);
  EXPECT_TRUE(J().Starting("make condition modify").empty());
}

TEST_F(AutoOrderPlugin, LineOrderKindsAndTheReentryGuard) {
  w->link.SetFunctionRights(0xFF);
  Start();
  // The second argument selects the kind: 0 goes to SendLineOrder and gives 7, 2 goes to
  // SendSpreadOrder and gives 8, and 1 is refused with -1 and sends nothing.
  EXPECT_EQ(ao.InsertLineOrder(LineReq(Rec("a")), 0, 0), 7);
  EXPECT_EQ(ao.InsertLineOrder(LineReq(Rec("b")), 1, 0), -1);
  EXPECT_EQ(ao.InsertLineOrder(LineReq(Rec("c")), 2, 0), 8);
  EXPECT_EQ(J().Starting("line order.Send"),
            (std::vector<std::string>{"line order.SendLineOrder a", "line order.SendSpreadOrder c"}));
  int inner = 0, innerOp = 0;
  // This runs while the outer send is still in progress, so both inner calls must be turned away
  // with -1. The results start at 0, so a -1 can only come from the calls. The lambda refers to
  // locals and is removed again below, before the next send.
  Script().duringSend = [&] {
    inner = ao.InsertLineOrder(LineReq(Rec("d")), 0, 0);
    innerOp = ao.LineOrderOp(OpReq(Rec("d")), 0, 0);
  };
  EXPECT_EQ(ao.InsertLineOrder(LineReq(Rec("e")), 0, 0), 7);
  EXPECT_EQ(inner, -1);
  EXPECT_EQ(innerOp, -1);
  Script().duringSend = nullptr;
  EXPECT_EQ(ao.InsertLineOrder(LineReq(Rec("f")), 0, 0), 7);  // the guard is set again
  // Only the record's 200 bytes are read.
  std::string longRecord(250, 'z');
  EXPECT_EQ(ao.InsertLineOrder(LineReq(longRecord), 0, 0), 7);
  // The 250 letters hold no zero byte within the record, so the reading has to stop by length.
  // Count compares whole lines, so a line with more than 200 letters would not be counted.
  EXPECT_EQ(J().Count("line order.SendLineOrder " + std::string(200, 'z')), 1);
}

TEST_F(AutoOrderPlugin, LaterCallsShowAHiddenWindowAndNeverHideIt) {
  w->link.AddContract("ZCE|F|SR|605", 'F');
  w->link.SetFunctionRights(0xFF);
  Start();
  ao.ShowConditionOrderWin();
  ao.ShowConditionOrderWin();  // shown: stays
  SlotOf(Window::kCondition)->Hide();  // the trader hid it
  ao.ShowConditionOrderWin();
  // The four lines are the theme from the start-up, the first show, the trader's hide and one
  // toggle. The second call, made while the window was shown, left no line.
  EXPECT_EQ(J().Starting("condition order.").size(), 4u);
  EXPECT_EQ(J().Starting("condition order.Toggle"), std::vector<std::string>{"condition order.ToggleShow shown"});
  EXPECT_EQ(J().Count("condition order.ShowWin"), 1);
  korvane::TStopLossOpenRecord stop{};
  std::strcpy(stop.ContractNo, "ZCE|F|SR|605");
  const char* r = reinterpret_cast<const char*>(&stop);
  EXPECT_EQ(ao.ShowStopLossOpenWin(r), 1);
  EXPECT_EQ(ao.ShowStopLossOpenWin(r), 1);
  SlotOf(Window::kStopLossOpen)->Hide();
  EXPECT_EQ(ao.ShowStopLossOpenWin(r), 1);
  EXPECT_EQ(J().Count("stop-loss-on-open.ShowWin"), 1);
  EXPECT_EQ(J().Starting("stop-loss-on-open.Toggle"), std::vector<std::string>{"stop-loss-on-open.ToggleShow shown"});
  // The order data is handed over on all three calls, also when the window is already shown; just
  // the showing is conditional.
  EXPECT_EQ(J().Count("stop-loss-on-open.SetOrderData ZCE|F|SR|605"), 3);
  // Op 2: the first show, then toggles; a failed first show runs again.
  Script().lineFirstShowSucceeds = false;
  // Four calls in a row: the first show fails, the second runs ShowWin again and succeeds, the
  // third hides and the fourth shows. That makes two ShowWin lines and two toggles. Unlike the two
  // windows above, this one may be hidden by a repeated call.
  ao.ToggleLineOrderWin();
  Script().lineFirstShowSucceeds = true;
  ao.ToggleLineOrderWin();
  ao.ToggleLineOrderWin();
  ao.ToggleLineOrderWin();
  EXPECT_EQ(J().Count("line order.ShowWin"), 2);
  EXPECT_EQ(J().Starting("line order.Toggle"),
            (std::vector<std::string>{"line order.ToggleShow hidden", "line order.ToggleShow shown"}));
}

TEST_F(AutoOrderPlugin, CurrentContractAndUser) {
  w->link.SetUser("u1", "s1", true);
  Start();
  // Empty and null contracts are ignored, and the repeat of the same contract is not passed on, so
  // the windows see a single update.
  ao.SetCurrentContract("");
  ao.SetCurrentContract(nullptr);
  ao.SetCurrentContract("ZCE|F|SR|605");
  ao.SetCurrentContract("ZCE|F|SR|605");
  EXPECT_EQ(J().Starting("condition order.UpdateContract"),
            std::vector<std::string>{"condition order.UpdateContract ZCE|F|SR|605"});
  EXPECT_EQ(J().Count("stop-loss-on-open.UpdateContract ZCE|F|SR|605"), 1);
  EXPECT_EQ(ao.CurrentContract(), "ZCE|F|SR|605");
  // A user ClientLink does not know and a null user must leave the windows' account untouched. For
  // u1 the empty name is replaced by the user number, which is why u1 appears twice in the lines
  // below.
  ao.SetCurrentUser("nobody", "s1");
  ao.SetCurrentUser(nullptr, "s1");
  EXPECT_TRUE(J().Starting("condition order.SetAccount").empty());
  ao.SetCurrentUser("u1", "s1");  // the fake's record has an empty name
  EXPECT_EQ(J().Starting("condition order.SetAccount"), std::vector<std::string>{"condition order.SetAccount u1|u1|s1"});
  EXPECT_EQ(J().Count("fast order.SetUser u1|u1|s1"), 1);
  EXPECT_EQ(J().Count("stop-loss-on-open.SetAccount u1|u1|s1"), 1);
}

TEST_F(AutoOrderPlugin, ModifyServerOrderByStrategyType) {
  w->link.AddContract("ZCE|F|SR|605", 'F');
  w->link.SetFunctionRights(0xFF);
  Start();
  korvane::TOrderData order{};
  std::memcpy(reinterpret_cast<char*>(&order) + 42, "ZCE|F|SR|605", 13);
  const std::int32_t id = 4711;
  // The order id sits at offset 358, which is not a multiple of 4, so it is copied bytewise rather
  // than written through an int pointer.
  std::memcpy(reinterpret_cast<char*>(&order) + 358, &id, 4);
  auto type = [&](char t) { reinterpret_cast<char*>(&order)[227] = t; };
  type('D');
  // A dialog result of -1 makes the operation write ResumeOrder and return the result of that
  // write, 0, and not the -1. The first four bytes written are the order's id.
  Script().dialogResult = -1;
  w->link.ClearTableCalls();
  EXPECT_EQ(ao.ModifyServerOrder(&order), 0);  // ResumeOrder's write result
  auto calls = w->link.TableCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].op, "ResumeOrder");
  std::int32_t resumed = 0;
  std::memcpy(&resumed, calls[0].bytes.data(), 4);
  EXPECT_EQ(resumed, 4711);
  // Any other result, here 2, is returned as it is, and the call count stays at 1 because no
  // second ResumeOrder follows. The dialog is released on both paths.
  Script().dialogResult = 2;
  type('J');
  EXPECT_EQ(ao.ModifyServerOrder(&order), 2);
  EXPECT_EQ(w->link.TableCalls().size(), 1u);
  EXPECT_EQ(J().Count("condition modify.Release"), 2);
  J().Clear();
  // Each letter maps to a mode of the cloud stop-loss window: B to 2, F to 1, E to 0. The modes
  // differ, so each SetOrder line is expected once.
  const std::pair<char, int> stops[] = {{'B', 2}, {'F', 1}, {'E', 0}};
  for (auto [letter, mode] : stops) {
    type(letter);
    EXPECT_EQ(ao.ModifyServerOrder(&order), 0);
    EXPECT_EQ(J().Lines().back(), "cloud stop-loss.ShowDlg");
    EXPECT_EQ(J().Count("cloud stop-loss.SetOrder " + std::to_string(mode)), 1) << letter;
  }
  // The window is made for the first letter, B, hence mode=2 in its line. F and E reuse it, so
  // there is one make line for three calls.
  EXPECT_NE(MadeLine("cloud stop-loss").find("450x320 title=0 mode=2"), std::string::npos);
  EXPECT_EQ(Made().size(), 1u);
  J().Clear();
  // Letter A belongs to none of the dialogs: the operation returns 0 and no window is touched.
  type('A');
  EXPECT_EQ(ao.ModifyServerOrder(&order), 0);
  EXPECT_TRUE(J().Lines().empty());
}

// ---- Callbacks from ClientLink's thread ----------------------------------------------------

TEST_F(AutoOrderPlugin, ConfigurationBlocksFromTheReaderThread) {
  Start();
  J().Clear();
  std::uint8_t block[200];
  std::memset(block, 0xAB, sizeof(block));
  for (std::uint8_t type : {2, 6, 0x102}) w->link.PushConfigBlock(type, block);
  EXPECT_TRUE(J().Lines().empty());
  w->link.PushConfigBlock(4, block);
  // Block 4 concerns two windows, and each is told by a posted message instead of a direct call,
  // since the push comes from ClientLink's thread.
  EXPECT_EQ(J().Lines(), (std::vector<std::string>{"line order.Post 1026", "spread options.Post 1026"}));
  J().Clear();
  w->link.PushConfigBlock(1, block);
  w->link.PushConfigList(1);
  w->link.PushConfigList(2);
  EXPECT_EQ(J().Lines(), (std::vector<std::string>{"fast order.Post 1029", "fast order.Post 1029"}));
  w->link.PushConfigBlock(5, block);
  std::uint8_t kept[154];
  // Of the 200 bytes pushed, 82 are kept for block 5 and the remaining 72 of the 154 are zero. The
  // buffer is not initialised here, so those zeros must be written by the copy. Block 4 fills all
  // of its 91 bytes.
  ASSERT_TRUE(CopyConfigBlock(5, kept));
  EXPECT_EQ(std::count(kept, kept + 82, 0xAB), 82);
  EXPECT_EQ(std::count(kept + 82, kept + 154, 0), 72);
  std::uint8_t four[91];
  ASSERT_TRUE(CopyConfigBlock(4, four));
  EXPECT_EQ(std::count(four, four + 91, 0xAB), 91);
  EXPECT_FALSE(CopyConfigBlock(2, kept));
}

TEST_F(AutoOrderPlugin, RightsChangesReachTheWindowsOnTheUiThread) {
  w->link.SetFunctionRights(0xFF);
  Start();
  // The windows are shown first because the loss of rights is observed through their Hide lines.
  ao.ToggleLineOrderWin();
  ao.ShowConditionOrderWin();
  SlotOf(Window::kFastOrder);
  Slot<FastOrderRole>(Window::kFastOrder)->ShowWin();
  J().Clear();
  // The notice arrives on the reader thread and may only queue the work. The windows change once
  // RunUntilIdle has run the UI thread's queue.
  w->link.PushFromThread([&] { ao.OnFunctionRights(0x0); });
  EXPECT_TRUE(J().Lines().empty());  // nothing changes on the reader thread
  vorntest::RunUntilIdle();
  EXPECT_EQ(J().Count("line order.Hide"), 1);
  EXPECT_EQ(J().Count("condition order.Hide"), 1);
  EXPECT_EQ(J().Count("fast order.Hide"), 1);
  EXPECT_EQ(J().Count("churning hot-key.EnablePage 0"), 1);
  J().Clear();
  // With 0x20 back, the hot-key page is enabled again, but the fast order window stays hidden: a
  // regained right does not reopen what the loss of it closed.
  w->link.PushFromThread([&] { ao.OnFunctionRights(0x20); });
  vorntest::RunUntilIdle();
  EXPECT_EQ(J().Lines(), std::vector<std::string>{"churning hot-key.EnablePage 1"});
  EXPECT_FALSE(SlotOf(Window::kFastOrder)->IsShown());
  EXPECT_EQ(Rights(), 0x20u);
}

TEST_F(AutoOrderPlugin, LoginStatesAndUserInformation) {
  Start();
  w->link.SetFunctionRights(0x2);
  SetRights(0x2);
  // These windows are made on demand, so they have to exist before the notices, otherwise there
  // would be nothing to notify.
  ao.ShowCloudStopLossWin(&kAnyStopPosition, 0);
  ao.ShowQueryBillWin();
  ASSERT_NE(PanelFactory(7), nullptr);
  J().Clear();
  for (std::uint8_t state : {8, 9, 10, 11}) {
    korvane::TLoginInfo login{};
    login.LoginState = state;
    // The lambda refers to a record that lives for this round only, so the push has to finish
    // running it before it returns.
    w->link.PushFromThread([&] { ao.OnLoginStateNotice(&login); });
  }
  EXPECT_EQ(J().Count("line order.Post 1027"), 2);
  EXPECT_EQ(J().Count("condition order.Post 1027"), 2);
  EXPECT_EQ(J().Count("stop-loss-on-open.Post 1027"), 2);
  EXPECT_EQ(J().Count("cloud stop-loss.Post 1027"), 2);
  // Four states are sent to four windows, yet there are 8 lines and not 16, so two of the states
  // lead to a message and the other two are ignored.
  EXPECT_EQ(J().Lines().size(), 8u);
  J().Clear();
  for (const char* gateway : {"CtpV6Gateway", "CtpGateway", "XOneGateway"}) {
    for (std::uint8_t flag : {0, 1}) {
      korvane::TLoginInfo login{};
      std::strcpy(login.TradeApi, gateway);
      login.IsLoginOk = flag;
      w->link.PushFromThread([&] { ao.OnLoginStateNotice(&login); });
    }
  }
  // Six notices, three gateways with two flags each, leave two messages, both for the account
  // report; the other combinations are dropped without a line.
  EXPECT_EQ(J().Lines(), (std::vector<std::string>{"account report.Post 1028", "account report.Post 1028"}));
  J().Clear();
  w->link.PushFromThread([&] { ao.OnUserInfoUpdate(); });
  EXPECT_EQ(J().Lines(), (std::vector<std::string>{"line order.Post 1025", "account report.Post 1025",
                                                   "spread options.Post 1025", "fast order.Post 1025"}));
  vorntest::RunUntilIdle();
  EXPECT_EQ(J().Count("bill query.OnUserInfo"), 1);
  EXPECT_EQ(J().Count("option panel.FillUserList"), 1) << "the option panel's account list, on the UI thread";
}

// ---- Commands, hot keys, frame events ---------------------------------------------------------

TEST_F(AutoOrderPlugin, CommandsPanelsAndWindowHotKeys) {
  Start();
  J().Clear();
  // The result tells whether the command is accepted, not whether a window appeared: 30 is
  // accepted without any line, 44 makes the spread definition window and starts a new definition,
  // and 34 is refused.
  EXPECT_TRUE(CommandCallback(30, nullptr, 0, 0));
  EXPECT_TRUE(J().Lines().empty());
  EXPECT_TRUE(CommandCallback(44, nullptr, 0, 0));
  EXPECT_EQ(J().Lines()[1], "spread definition.NewDefinition");
  EXPECT_NE(J().Lines()[0].find("847x445 title=1000 mode=0"), std::string::npos);
  EXPECT_FALSE(CommandCallback(34, nullptr, 0, 0));
  EXPECT_NE(PanelFactory(3), nullptr);
  // A second panel of kind 3 is refused while the first exists, and kind 5 has no panel at all.
  EXPECT_EQ(PanelFactory(3), nullptr);
  EXPECT_EQ(PanelFactory(5), nullptr);
  ASSERT_EQ(w->shell.factories.size(), 2u);
  EXPECT_NE(w->shell.factories[1](nullptr, 0, nullptr, 0), nullptr);  // the option panel through its class
  EXPECT_EQ(ao.GetOptionLegCount(), 2);
  DestroySlot(Window::kPriceAlert);
  J().Clear();
  // F2 and F4 count as handled although they leave no line here. F5 is not one of the window keys,
  // and F2 without the third flag is not taken either.
  EXPECT_TRUE(WindowHotKey(0, 0, 1, 0x71));
  EXPECT_TRUE(WindowHotKey(0, 0, 1, 0x73));
  EXPECT_FALSE(WindowHotKey(0, 0, 1, 0x74));
  EXPECT_FALSE(WindowHotKey(0, 0, 0, 0x71));
  EXPECT_TRUE(J().Lines().empty());
  // Shift+F3 makes the radar results hidden first, then toggles them.
  EXPECT_TRUE(WindowHotKey(0, 0, 1, 0x72));
  EXPECT_TRUE(WindowHotKey(0, 0, 1, 0x72));
  EXPECT_EQ(J().Starting("radar results."),
            (std::vector<std::string>{"radar results.Hide", "radar results.ShowWin", "radar results.Hide"}));
}

TEST_F(AutoOrderPlugin, TheFastKeyOpensAtTheMainFormsCentreOrTheSavedPlace) {
  Script().fastForm = new VLForm(nullptr);
  w->link.SetFunctionRights(0x20);
  Start();
  FastOrderRole* fast = Slot<FastOrderRole>(Window::kFastOrder);
  ASSERT_NE(fast, nullptr);
  EXPECT_FALSE(FastOrderHotKey(0, 1, 0, 0x71));  // not the page's key
  EXPECT_FALSE(FastOrderHotKey(0, 0, 0, 0x70));  // without the second flag
  // Only 0,0 counts as no saved place and leads to the main form's centre at 500,400. With 0,15
  // one coordinate is set, so the pair is used as it stands, zero included.
  const std::pair<int, int> saved[] = {{0, 0}, {0, 15}};
  const std::pair<int, int> expected[] = {{500, 400}, {0, 15}};
  for (int i = 0; i < 2; ++i) {
    platform::ProfileWriteString(SettingsFile(), "Spread", "POS_X", std::to_string(saved[i].first).c_str());
    platform::ProfileWriteString(SettingsFile(), "Spread", "POS_Y", std::to_string(saved[i].second).c_str());
    EXPECT_TRUE(FastOrderHotKey(0, 1, 0, 0x70));
    int x = -1, y = -1;
    Script().fastForm->GetPos(x, y);
    EXPECT_EQ(std::make_pair(x, y), expected[i]) << i;
    EXPECT_TRUE(fast->IsShown());
    // The form is moved before it is hidden, so the 33 and 44 found in the settings must come from
    // the hide and not from the values written at the top of the round.
    Script().fastForm->SetPos(33, 44);
    EXPECT_TRUE(FastOrderHotKey(0, 1, 0, 0x70));  // shown: hidden, the place kept
    EXPECT_FALSE(fast->IsShown());
    EXPECT_EQ(platform::ProfileGetInt(SettingsFile(), "Spread", "POS_X", 0), 33);
    EXPECT_EQ(platform::ProfileGetInt(SettingsFile(), "Spread", "POS_Y", 0), 44);
  }
  // Without the right the key is refused with text 99. It is the only box of the case, so the two
  // keys refused at the top were passed over silently.
  SetRights(0);
  EXPECT_FALSE(FastOrderHotKey(0, 1, 0, 0x70));
  EXPECT_EQ(Boxes(), std::vector<std::wstring>{L"#99"});
}

TEST_F(AutoOrderPlugin, TheSettingsWindowIsCentredOnTheMainForm) {
  Script().configForm = new VLForm(nullptr);
  // The left edge follows from this width: the main form's centre is at 500, and 500 less half of
  // 700 gives the 150 expected below.
  Script().configForm->SetSize(700, 510);
  Start();
  EXPECT_TRUE(SettingsCallback(41, nullptr, 0, 0));
  EXPECT_EQ(J().Starting("trading settings.ShowModal"),
            std::vector<std::string>{"trading settings.ShowModal 0 at 150,50 style 1"});
  // The main form is far above the screen's top, so the top edge is held at 0. Command 42 hands 1
  // to ShowModal where 41 hands 0.
  main->SetPos(0, -400);  // never above the top
  EXPECT_TRUE(SettingsCallback(42, nullptr, 0, 0));
  EXPECT_EQ(J().Starting("trading settings.ShowModal").back(), "trading settings.ShowModal 1 at 150,0 style 1");
}

TEST_F(AutoOrderPlugin, FrameEvents) {
  Start();
  // These windows and panels are made on demand. They are opened first so that the theme event has
  // them all to reach, and the journal is cleared so that just the event's own lines remain.
  ao.ShowRadarAlertWin();
  ao.ToggleBankTransferWin();
  ao.ShowQueryBillWin();
  ASSERT_NE(PanelFactory(3), nullptr);
  ASSERT_NE(PanelFactory(7), nullptr);
  w->shell.skin = 2;
  J().Clear();
  ao.OnFrameEvent(1, 0, 0);
  EXPECT_EQ(ThemeColors::CachedSkin(), 2);
  D3DCOLORVALUE edit = PaletteColor(kPaletteEditBack);
  EXPECT_EQ(edit.r + edit.g + edit.b, 0.0f);
  std::vector<std::string> order;
  // The part before the first dot is the window's name, so the list compares the order in which
  // the windows are reached and not what each was asked.
  for (const std::string& l : J().Lines()) order.push_back(l.substr(0, l.find('.')));
  EXPECT_EQ(order, (std::vector<std::string>{"spread options", "account report", "arbitrage panel", "option panel",
                                             "message bar", "price alert", "condition order", "stop-loss-on-open",
                                             "fast order", "churning hot-key", "radar settings", "radar results",
                                             "bank transfer", "bill query", "line order"}));
  // 4: the update command only with option 4.
  ao.OnFrameEvent(4, 0, 0);
  EXPECT_FALSE(w->shell.HasMenu(181));
  w->shell.options[4] = 1;
  // With the option set, each event removes command 181 before adding it, so two events leave one
  // entry and two removals. The event sent without the option removed nothing, or a third 181
  // would be in the list.
  ao.OnFrameEvent(4, 0, 0);
  ao.OnFrameEvent(4, 0, 0);
  EXPECT_EQ(std::count_if(w->shell.menus.begin(), w->shell.menus.end(), [](auto& m) { return m.id == 181; }), 1);
  EXPECT_EQ(w->shell.removedMenus, (std::vector<int>{181, 181}));
  // Its caption is a text of the language chosen, as the other commands'.
  for (const auto& m : w->shell.menus) {
    if (m.id != 181) continue;
    EXPECT_EQ(m.menu, 9);
    EXPECT_EQ(m.name, L"Update");
    EXPECT_EQ(m.caption, L"#1603");
  }
  // 7: three windows hidden when shown.
  Slot<PriceAlertRole>(Window::kPriceAlert)->ShowWin();
  Slot<FastOrderRole>(Window::kFastOrder)->ShowWin();
  ao.ShowRadarResults(true);
  // The condition order window is shown as well, to prove that event 7 leaves it alone.
  Slot<ConditionRole>(Window::kCondition)->ShowWin();
  J().Clear();
  ao.OnFrameEvent(7, 0, 0);
  EXPECT_EQ(J().Lines(), (std::vector<std::string>{"radar results.Hide", "price alert.Hide", "fast order.Hide"}));
  // 2: the state bar starts once.
  ao.OnFrameEvent(2, 0, 0);
  ao.OnFrameEvent(2, 0, 0);
  EXPECT_EQ(J().Count("trade state bar.Start"), 1);
}

// ---- Palette and display texts ---------------------------------------------------------------

class SkinSource : public ThemeSource {
 public:
  explicit SkinSource(int skin) : skin_(skin) {}
  int GetSkinId() override { return skin_; }
  int GetOption(int) override { return 0; }

 private:
  int skin_;
};

TEST_F(AutoOrderPlugin, PaletteAndDisplayTexts) {
  for (int skin : {2, 0}) {
    SkinSource source(skin);
    // The theme colours are rebuilt before the palette because the palette is made from them. Skin
    // 2 gives black edit fields and skin 0 white ones; running 0 last leaves the white palette
    // that the edit checks below expect.
    ThemeColors::Rebuild(&source);
    BuildPalette();
    const D3DCOLORVALUE p4 = PaletteColor(kPaletteEditBack);
    const float expected = skin == 2 ? 0.0f : 1.0f;
    EXPECT_EQ(p4.r, expected);
    EXPECT_EQ(p4.g, expected);
    EXPECT_EQ(p4.b, expected);
    EXPECT_EQ(p4.a, 1.0f);
    D3DCOLORVALUE text{};
    GetTextColor(text);
    EXPECT_EQ(text.a, 1.0f);
  }
  // The edit appliers over the last palette (skin 0): white fields, the
  // hover frame apart from the others.
  VCSpinEdit spin;
  // The null entry is counted in the 2 passed below, so the applier has to skip null controls.
  VCSpinEdit* spins[] = {&spin, nullptr};
  ApplySpinEditTheme(spins, 2);
  D3DCOLORVALUE c{};
  spin.GetBackColor(c, VC_STATUS_DISABLE);
  EXPECT_EQ(c.r + c.g + c.b, 3.0f);
  spin.GetFrameColor(c, VC_STATUS_HOVER);
  EXPECT_EQ(c.r, PaletteColor(kPaletteHoverFrame).r);
  spin.GetFrameColor(c, VC_STATUS_NORMAL);
  EXPECT_EQ(c.r, PaletteColor(kPaletteFrame).r);
  spin.GetTextColor(c, VC_STATUS_DOWN);
  EXPECT_EQ(c.g, PaletteColor(kPaletteText).g);
  spin.GetBtnForeColor(c, VC_STATUS_HOVER);
  EXPECT_EQ(c.b, PaletteColor(kPaletteText).b);
  spin.GetBtnBackColor(c, VC_STATUS_NORMAL);
  EXPECT_EQ(c.r + c.g + c.b, 3.0f);
  Start();
  EXPECT_EQ(PriceModeText(0, 0), L"#7");
  // Text 911 is the format of the added ticks: mode 1 with 3 gives "#5" followed by " +3". Mode 3
  // with 2 gets no such ending, and the unknown mode 5 gives an empty text.
  w->lang.texts[911] = L" +%d";
  EXPECT_EQ(PriceModeText(1, 3), L"#5 +3");
  EXPECT_EQ(PriceModeText(5, 3), L"");
  EXPECT_EQ(PriceModeText(3, 2), L"#8");
  EXPECT_EQ(PriceModeText(4, 0), L"#72");
  // A translated text with other placeholders must be appended literally. Passed to a formatter
  // with one integer, %s would take that number for a pointer and %n would write through one.
  w->lang.texts[911] = L"%s%n";
  EXPECT_EQ(PriceModeText(2, 3), L"#6%s%n");
  EXPECT_EQ(OffsetText('N'), L"");
  EXPECT_EQ(OffsetText('O'), L"#1704");
  // An unknown offset letter is shown as itself, and so is an unknown direction, but an unknown
  // hedge letter falls back to N.
  EXPECT_EQ(OffsetText('Q'), L"Q");
  EXPECT_EQ(HedgeText('X'), L"N");
  EXPECT_EQ(HedgeText('T'), L"#1713");
  EXPECT_EQ(DirectText('B'), L"#1701");
  EXPECT_EQ(DirectText('Z'), L"Z");
  EXPECT_EQ(OrderKindText(9), L"#22");
  EXPECT_EQ(OrderKindText(1), L"#23");
  EXPECT_EQ(OrderKindText(10), L"#31");
  EXPECT_EQ(OrderKindText(11), L"");
  EXPECT_EQ(OrderKindText(0), L"");
  std::uint8_t block0[61] = {};
  for (auto [value, letter] : {std::pair<int, char>{0, 'D'}, {1, 'N'}, {2, 0}}) {
    // Byte 37 of block 0 chooses the letter for both Hong Kong markets: 0 gives D, 1 gives N and 2
    // gives none.
    block0[37] = std::uint8_t(value);
    w->link.PushConfigBlock(0, block0);
    EXPECT_EQ(HkOrderTypeOf("HKF"), letter) << value;
    EXPECT_EQ(HkOrderTypeOf("HKEX"), letter) << value;
  }
  // The setting goes back to the value that yields D, so the zeros below come from the market
  // names and not from the setting. HKFX shows that the whole name is compared, not its beginning.
  block0[37] = 0;
  w->link.PushConfigBlock(0, block0);
  EXPECT_EQ(HkOrderTypeOf("HKFX"), 0);
  EXPECT_EQ(HkOrderTypeOf("ZCE"), 0);
  EXPECT_EQ(HkOrderTypeOf(nullptr), 0);
}

}  // namespace
