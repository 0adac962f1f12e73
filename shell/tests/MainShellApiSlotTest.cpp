// IMainShellApi's slot order is what every client plug-in calls by: each
// operation must sit at the slot its callers number it by.
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "MainShellStubs.h"

namespace {

using korvane::IMainShellApi;

// Each override reports a slot number written out by hand, not one derived from declaration order,
// so the test can compare where an operation really sits in the table with where callers expect
// it. A new override needs its own literal here and the same number in the test's list.
class Recorder : public korvane::stubs::IMainShellApiStub {
 public:
  int last = -1;
  bool RegisterFrameClass(int, int, const wchar_t*, const wchar_t*, korvane::FrameFactory) override { return Hit(1); }
  bool AddMenuCommand(int, int, int, const wchar_t*, const wchar_t*, korvane::MenuCallback, int) override {
    return Hit(2);
  }
  bool AddHeaderCtrl(int, void*, int) override { return Hit(3); }
  bool AddStatusBarCtrl(int, void*, int) override { return Hit(4); }
  bool LoadFrameLayout(void*, char*, int) override { return Hit(6); }
  bool SaveFrameLayout(void*, const char*) override { return Hit(7); }
  bool RegisterHotKey(int, int, int, int, int, korvane::HotKeyCallback) override { return Hit(8); }
  bool UnregisterHotKey(int, int, int, int, int, korvane::HotKeyCallback) override { return Hit(9); }
  bool SetLinkReceiver(void*, int, korvane::LinkCallback) override { return Hit(10); }
  void RemoveLinkReceiver(void*) override { Hit(11); }
  int GetLinkGroup(void*) override { return Hit(12); }
  void SendCommand(void*, const char*, const char*, const char*) override { Hit(14); }
  // The comma operator records the slot first and then yields the null pointer, since the int that
  // Hit returns can't convert to a form pointer.
  VLForm* GetMainForm() override { return Hit(15), nullptr; }
  void BroadcastCommand(void*, const char*, const char*, const char*) override { Hit(16); }
  int GetActiveLinkGroup(int, int64_t, int64_t) override { return Hit(17); }
  int GetSkinId() override { return Hit(20); }
  bool AddFrameEventSink(korvane::IFrameEvent*) override { return Hit(21); }
  void RemoveFrameEventSink(korvane::IFrameEvent*) override { Hit(22); }
  void RemoveMenuCommand(int) override { Hit(23); }
  void SetHeaderCtrlWidth(int, int) override { Hit(24); }
  bool AddToolbarCommand(int, int, const wchar_t*, wchar_t, const char*, const char*, const wchar_t*) override {
    return Hit(25);
  }
  void RemoveToolbarCommand(int, int) override { Hit(26); }
  int GetToolbarCommands(int, int*, int) override { return Hit(27); }
  void SetOption(int, int) override { Hit(29); }
  int GetOption(int) override { return Hit(30); }
  bool CheckTradeLogin() override { return Hit(31); }
  void OpenLinkHelp() override { Hit(32); }
  void SetQuoteViewFlags(int) override { Hit(33); }
  int GetQuoteViewFlags() override { return Hit(34); }
  void SendGroupCommand(int, void*, const char*, const char*, const char*) override { Hit(35); }
  VLForm* GetPageForm(int) override { return Hit(36), nullptr; }
  void GetThemeColour(float*, void*) override { Hit(38); }
  void ShowPage(int) override { Hit(39); }
  void SaveOptions(void*) override { Hit(40); }
  int64_t PutBoardRecord(const void*, int) override { return Hit(41); }
  int GetBoardRecord(int64_t, void*, int) override { return Hit(42); }
  void DropBoardRecord(int64_t) override { Hit(43); }

 private:
  // The 0 becomes false or a zero integer in the overrides that return it; the void ones drop it.
  int Hit(int slot) {
    last = slot;
    return 0;
  }
};

// Every operation takes only integers and pointers, which the platform's
// calling convention passes alike: a call through the raw table with zeros
// reaches whatever the slot holds.
typedef void (*RawSlot)(void*, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

TEST(MainShellApi, OperationsSitAtTheSlotsTheirCallersUse) {
  Recorder r;
  IMainShellApi* api = &r;
  // The object's first word, seen through the interface pointer, is the address of its virtual
  // table; this relies on the platform's object layout, not on the C++ standard.
  void** table = *reinterpret_cast<void***>(api);
  // Slots 0, 5, 13, 18, 19, 28 and 37 are left out because Recorder has no numbered override for
  // them, so calling them would record nothing.
  const std::vector<int> slots = {1,  2,  3,  4,  6,  7,  8,  9,  10, 11, 12, 14, 15, 16, 17, 20, 21, 22, 23,
                                  24, 25, 26, 27, 29, 30, 31, 32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 43};
  for (int slot : slots) {
    // No slot is numbered -1, so a call that records nothing shows up as -1 in the failure instead
    // of as the preceding slot's number.
    r.last = -1;
    // The api pointer goes first because a member function takes its object as a hidden first
    // argument; Hit writes through it.
    reinterpret_cast<RawSlot>(table[slot])(api, 0, 0, 0, 0, 0, 0, 0);
    // An operation inserted before slot 6 would push LoadFrameLayout to 7, so table[7] would
    // record 6 and fail. EXPECT lets the loop go on and report the other shifted slots too.
    EXPECT_EQ(r.last, slot);
  }
}

}  // namespace
