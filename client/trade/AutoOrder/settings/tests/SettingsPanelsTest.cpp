// The settings page's three pop-up panels in real FuncPanels frames: the
// alarm clocks against a real trade state bar, the main-commodity list and
// the valid-cycle switches against ClientLink's shared fake, the sound
// settings file on disk, and each panel drawn in the three languages.
#include <filesystem>

#include "CFEditCtrl.h"
#include "CFTimeEditCtrl.h"
#include "D2dPainter.h"
#include "FakeFuncPanels.h"
#include "PriceAlertList.h"
#include "SettingsFixture.h"
#include "SettingsPanels.h"
#include "TradeStateBar.h"
#include "Utilities.h"
#include "platform/Profile.h"

namespace settings_test {
namespace {

using autoorder::SettingsPanel;
using autoorder::TAlarmClockCtrl;
using autoorder::TF8Ctrl;
using autoorder::TMainCtrl;
namespace fs = std::filesystem;

std::wstring PanelText(VCPanel* edit) { return autoorder::PanelEditText(edit, 1023); }

// The result is in local time, with the seconds left at zero by the empty initialiser.
std::time_t WednesdayAt(int hour, int minute) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  // tm_mon counts from 0, so 11 is December, just as tm_year counts from 1900.
  t.tm_mon = 11;
  t.tm_mday = 30;  // a Wednesday
  t.tm_hour = hour;
  t.tm_min = minute;
  // A negative tm_isdst makes mktime work out daylight saving itself, so the requested hour is the
  // local wall-clock hour in whichever zone the test runs.
  t.tm_isdst = -1;
  return std::mktime(&t);
}
// PanelClock reports this value once it is installed with SetClockSource, so a test moves time by
// assigning here. It is a namespace variable that outlives each test, so set it before the bar
// ticks.
std::time_t g_panelClock = 0;
std::time_t PanelClock() { return g_panelClock; }

// Hosts one settings panel at a time in a frame and keeps two sound logs apart: played is handed
// to UseFuncPanels, while rung takes what the trade state bar itself would sound. NewFrame, Host
// and Unhost belong together and pass the frame along through the members below.
class AutoOrderSettingsPanels : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    sounds = UseFuncPanels(funcs, played);
    // Tests start without the default alarm sound, so one that needs it creates it and the
    // fallback can be checked both ways.
    fs::remove(sounds + "/Alarm.wav");
    bar = std::make_unique<autoorder::TradeStateBarCtrl>(vorntest::InstallDir());
    // The callback captures this fixture, which is why the bar is destroyed in TearDown while rung
    // still exists.
    bar->SetSoundPlayer([this](const std::wstring& path) { rung.push_back(path); });
  }
  void TearDown() override {
    // The panel goes first: the alarm panel was built with a raw pointer to the bar, so the bar
    // must not be destroyed while a panel is still hosted.
    Unhost();
    bar.reset();
    // The sound player and the clock source are set through free functions and not on an object of
    // this fixture, so they are cleared here to keep them from reaching the next test.
    autoorder::SetSettingsSoundPlayer(nullptr);
    autoorder::SetClockSource(nullptr);
    SettingsFixture::TearDown();
  }

  // The panel in a shown (not modal) frame over the main form.
  template <class Panel>
  Panel* Host(Panel* panel, int w, int h) {
    // In a call such as Host(new TMainCtrl(NewFrame()), 340, 270) the frame is created while the
    // argument is evaluated, because the panel's constructor needs it. The pointer waits in
    // frameFor and becomes frame only here, so Unhost does nothing until a panel is really hosted.
    frame = frameFor;
    frame->SetClient(panel);
    frame->SetSize(w, h);
    frame->SetPos(100, 100);
    frame->Show();
    hosted = panel;
    // Queued work runs before the panel is returned, so a test can read positions and pixels
    // straight away.
    vorntest::RunUntilIdle();
    return panel;
  }
  korvane::IBaseFrm* NewFrame() { return frameFor = funcs.Api()->CreateBaseFrm(main, 0); }
  // As the page does after the modal run: the panel goes, then the frame.
  void Unhost() {
    // Tests that check what closing does call Unhost themselves and TearDown calls it again; the
    // null frame turns that second call into a no-op.
    if (frame == nullptr) return;
    // The order matters: the frame lets go of the panel before the panel is deleted, and is
    // destroyed last, so it never holds a pointer to a deleted client. The fixture owns the panel
    // and deletes it here.
    frame->RemoveClient();
    delete hosted;
    frame->Destroy();
    vorntest::RunUntilIdle();
    frame = nullptr;
    hosted = nullptr;
  }
  // Gives null when there is no frame, or when the frame's concrete class is not a VLForm.
  VLForm* Form() { return dynamic_cast<VLForm*>(frame); }
  // A panel point in the frame form's coordinates.
  std::pair<int, int> At(float x, float y) {
    // Adds up the positions of the panel's control and all its parents, since each is taken as
    // relative to the one above. With offsets that sum to (10, 30), the panel point (300, 162)
    // becomes (310, 192). The fraction is dropped only at the end, after the whole sum.
    for (VLCtrl* c = hosted->GetCtrl(); c != nullptr; c = c->GetParentCtrl()) {
      float px = 0, py = 0;
      c->GetPos(px, py);
      x += px, y += py;
    }
    return {int(x), int(y)};
  }
  // Press and release go through the form at the same point, so the panel's own hit testing is
  // exercised instead of a handler being called directly.
  void Click(float x, float y) {
    const auto [fx, fy] = At(x, y);
    Press(Form(), fx, fy);
    Release(Form(), fx, fy);
  }
  uint32_t PanelPx(float x, float y) {
    const auto [fx, fy] = At(x, y);
    return Px(Form(), fx, fy);
  }
  static void WriteFile(const std::string& path) {
    // An output stream does not create missing folders, so the parent is made first; without it
    // the file would silently not appear.
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "RIFF";
  }
  std::string SoundLast() {
    return platform::ProfileGetString(autoorder::SoundSettingsFile(), "Sound", "Sound_Last", "<none>");
  }

  fakes::FakeFuncPanels funcs;
  std::unique_ptr<autoorder::TradeStateBarCtrl> bar;
  std::vector<std::wstring> played, rung;
  // The folder returned by UseFuncPanels, in UTF-8; it is converted with Utf8ToWString where a
  // wide path is compared.
  std::string sounds;
  korvane::IBaseFrm* frame = nullptr;
  // Holds the latest frame from NewFrame until Host adopts it.
  korvane::IBaseFrm* frameFor = nullptr;
  // Owned by the fixture from Host until Unhost deletes it.
  SettingsPanel* hosted = nullptr;
};

// ---- Alarm clock ------------------------------------------------------------------

TEST_F(AutoOrderSettingsPanels, AlarmEditsShowTheBarsBlockAndSaveHandsItBack) {
  autoorder::TAlarmInfo info{};
  // Times are packed as HHMMSS: index 0 gives 80000 for 08:00:00 and index 11 gives 191111 for
  // 19:11:11. All twelve differ, so two swapped edits would show up.
  for (int i = 0; i < 12; ++i) info.AlarmTime[i] = (8 + i) * 10000 + i * 100 + i;
  const std::u16string path = u"/tmp/s/早盘.wav";
  // copy writes no terminator; the path ends properly because info was zero-initialised.
  path.copy(info.SoundPath, path.size());
  bar->SetAlarmInfo(&info);
  auto* panel = Host(new TAlarmClockCtrl(NewFrame(), bar.get()), 340, 270);
  for (int i = 0; i < 12; ++i) {
    float x = 0, y = 0;
    panel->TimeEdit(i)->GetPos(x, y);
    // The twelve edits form three columns and four rows, filled row by row: index 11 is at x = 20
    // + 2 * 110 = 240 and y = 20 + 3 * 30 = 110.
    EXPECT_EQ(x, 20 + (i % 3) * 110) << i;
    EXPECT_EQ(y, 20 + (i / 3) * 30) << i;
    EXPECT_EQ(panel->TimeEdit(i)->GetTimeValue(), info.AlarmTime[i]) << i;
  }
  EXPECT_EQ(PanelText(panel->SoundEdit()), L"/tmp/s/早盘.wav");
  Shot(Form(), "shown");

  panel->TimeEdit(0)->SetTimeValue(103000);
  panel->TimeEdit(1)->SetTimeValue(0);  // 00:00:00 switches the alarm off
  panel->SoundEdit()->SetText(L"");
  // The bar last looked at 10:00: its stamps would ring 10:30 at 10:31.
  autoorder::SetClockSource(PanelClock);
  g_panelClock = WednesdayAt(10, 0);
  // This tick makes 10:00 the bar's last look, before the save brings in an alarm at 10:30 that
  // lies between this look and the next one.
  bar->Tick();
  panel->OnButtonClick(panel->SaveButton(), 1, 0, 0);
  vorntest::RunUntilIdle();
  autoorder::TAlarmInfo saved{};
  bar->GetAlarmInfo(&saved);
  EXPECT_EQ(saved.AlarmTime[0], 103000);
  EXPECT_EQ(saved.AlarmTime[1], 0);
  EXPECT_EQ(saved.AlarmTime[2], info.AlarmTime[2]);
  EXPECT_EQ(saved.SoundPath[0], u'\0');
  EXPECT_FALSE(frame->IsShow()) << "saving hides the frame";
  // The saved sound path is empty, so the default file is put in place first; silence at 10:31
  // then cannot be blamed on a missing sound.
  WriteFile(sounds + "/Alarm.wav");
  g_panelClock = WednesdayAt(10, 31);
  bar->Tick();
  EXPECT_TRUE(rung.empty()) << "the first look after saving rings nothing";
}

TEST_F(AutoOrderSettingsPanels, AlarmPlayFallsBackToTheDefaultOnlyWhenItExists) {
  WriteFile(Scratch("bell.mp3"));
  WriteFile(Scratch("bell.wav"));
  auto* panel = Host(new TAlarmClockCtrl(NewFrame(), bar.get()), 340, 270);
  const std::wstring fallback = autoorder::Utf8ToWString(sounds + "/Alarm.wav");
  // An edit is heard as it stands only if it names an existing .wav. bell.mp3 exists but has the
  // wrong type and gone.wav has the right ending but no file, so both give Alarm.wav, as does an
  // empty edit. With no default present, the last two rows expect silence.
  struct Case {
    std::wstring edit;
    bool withDefault;
    std::vector<std::wstring> heard;
  } cases[] = {
      {ScratchW(L"bell.wav"), false, {ScratchW(L"bell.wav")}},
      {ScratchW(L"bell.mp3"), true, {fallback}},
      {ScratchW(L"gone.wav"), true, {fallback}},
      {L"", true, {fallback}},
      {ScratchW(L"bell.mp3"), false, {}},
      {L"", false, {}},
  };
  for (const Case& c : cases) {
    // The default is removed and, if wanted, written again for each case, so one left by an
    // earlier row cannot decide a later one.
    fs::remove(sounds + "/Alarm.wav");
    if (c.withDefault) WriteFile(sounds + "/Alarm.wav");
    played.clear();
    panel->SoundEdit()->SetText(c.edit.c_str());
    panel->OnButtonClick(panel->PlayButton(), 1, 0, 0);
    EXPECT_EQ(played, c.heard) << autoorder::WStringToUtf8(c.edit) << " default " << c.withDefault;
  }
}

TEST_F(AutoOrderSettingsPanels, AlarmBrowseStoresTheFolderAndACancelChangesNothing) {
  auto* panel = Host(new TAlarmClockCtrl(NewFrame(), bar.get()), 340, 270);
  panel->SoundEdit()->SetText(L"/old.wav");
  // An empty path stands for a cancelled chooser. Each browse click below has its own scripted
  // answer.
  funcs.ScriptPath(L"");  // cancelled
  panel->OnButtonClick(panel->BrowseButton(), 1, 0, 0);
  EXPECT_EQ(PanelText(panel->SoundEdit()), L"/old.wav");
  EXPECT_EQ(SoundLast(), "<none>");

  funcs.ScriptPath(L"/tmp/s/bell.wav");
  panel->OnButtonClick(panel->BrowseButton(), 1, 0, 0);
  EXPECT_EQ(PanelText(panel->SoundEdit()), L"/tmp/s/bell.wav");
  // Only the folder is remembered: the file name is cut off and the trailing slash kept.
  EXPECT_EQ(SoundLast(), "/tmp/s/");

  // The remembered folder is the chooser's title suffix while it exists.
  fs::create_directories(Scratch("kept"));
  // The key is changed on disk while the panel is already open, so the next click proves that the
  // folder is read at each browse and not once at construction.
  platform::ProfileWriteString(autoorder::SoundSettingsFile(), "Sound", "Sound_Last", Scratch("kept/").c_str());
  funcs.ScriptPath(L"");
  panel->OnButtonClick(panel->BrowseButton(), 1, 0, 0);
  platform::ProfileWriteString(autoorder::SoundSettingsFile(), "Sound", "Sound_Last", Scratch("gone/").c_str());
  funcs.ScriptPath(L"");
  panel->OnButtonClick(panel->BrowseButton(), 1, 0, 0);
  const auto uses = funcs.OpenFileUses();
  // All four browse clicks reached the chooser, the cancelled ones too, so entries 2 and 3 belong
  // to the kept and the gone folder.
  ASSERT_EQ(uses.size(), 4u);
  EXPECT_EQ(uses[2].first, ScratchW(L"kept/"));
  EXPECT_EQ(uses[3].first, L"") << "a folder that is gone";
  EXPECT_EQ(uses[3].second, L".wav");
}

// ---- Main commodities ---------------------------------------------------------------

class AutoOrderSettingsMainList : public AutoOrderSettingsPanels {
 protected:
  void SetUp() override {
    AutoOrderSettingsPanels::SetUp();
    // These are the only two commodities this fixture adds to the fake; the tests use SHFE|F|XX as
    // the code that must be refused.
    link.AddCommodity("SHFE|F|CU", "CU");
    link.AddCommodity("DCE|F|M", "M");
  }
  std::vector<std::wstring> Rows(TMainCtrl* panel) {
    std::vector<std::wstring> out;
    for (int r = 0; r < panel->Grid()->GetRowCount(); ++r) {
      // Zeroed for every row, so a cell that yields no text reads as empty and not as the previous
      // row's text.
      wchar_t cell[101] = {};
      panel->Grid()->GetCellText(r, 0, cell, 101);
      out.push_back(cell);
    }
    return out;
  }
  // Goes through the entry box and the Add button, so the panel's own check decides whether a row
  // appears.
  void Type(TMainCtrl* panel, const wchar_t* code) {
    panel->CodeEntry()->SetText(code);
    panel->OnButtonClick(panel->AddButton(), 1, 0, 0);
  }
};

TEST_F(AutoOrderSettingsMainList, AnEmptyListClosedAtOnceStoresNone) {
  auto* panel = Host(new TMainCtrl(NewFrame()), 340, 270);
  EXPECT_TRUE(Rows(panel).empty());
  // The list is handed back when the panel goes, with no save button involved. An untouched empty
  // list still makes one call, carrying no codes and a null array.
  Unhost();
  const auto sets = link.MainCommoditySets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_TRUE(sets[0].codes.empty());
  EXPECT_TRUE(sets[0].nullArray);
}

TEST_F(AutoOrderSettingsMainList, AddsKnownCodesTwiceRefusesUnknownAndDeletesTheSelection) {
  // Set before the panel is constructed, so the row is there from the start.
  link.SetMainCommodityList({"DCE|F|M"});
  funcs.ScriptBoxAnswer(0);
  auto* panel = Host(new TMainCtrl(NewFrame()), 340, 270);
  EXPECT_EQ(Rows(panel), (std::vector<std::wstring>{L"DCE|F|M"}));
  EXPECT_EQ(PanelText(panel->AddButton()), autoorder::GetLangText(1093));
  Type(panel, L"SHFE|F|CU");
  Type(panel, L"SHFE|F|CU");
  Type(panel, L"SHFE");  // an exchange key
  // The one code refused out of four: it adds no row and brings up the single box checked below,
  // while the repeated code and the bare exchange key are both accepted.
  Type(panel, L"SHFE|F|XX");
  EXPECT_EQ(Rows(panel), (std::vector<std::wstring>{L"DCE|F|M", L"SHFE|F|CU", L"SHFE|F|CU", L"SHFE"}));
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{autoorder::GetLangText(1090)}));
  Shot(Form(), "four");

  panel->Grid()->ClearSelect();
  // Deleting rows 0, 2 and 3 must leave old row 1. Removing from the top with the old indexes
  // would shift the rows: after row 0 goes, index 2 hits SHFE and index 3 hits nothing, leaving
  // two rows instead of one.
  for (int r : {0, 2, 3}) panel->Grid()->SelectCell(r, 0);
  panel->OnButtonClick(panel->DeleteButton(), 1, 0, 0);
  EXPECT_EQ(Rows(panel), (std::vector<std::wstring>{L"SHFE|F|CU"}));
  Unhost();
  const auto sets = link.MainCommoditySets();
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].codes, (std::vector<std::string>{"SHFE|F|CU"}));
}

TEST_F(AutoOrderSettingsMainList, LongEntriesAreCutToTwentyBytesAtACharacterBoundary) {
  // 19 letters and a 3-byte character make 22 bytes; byte 20 falls inside the character, so it is
  // dropped whole and 19 bytes remain.
  EXPECT_EQ(autoorder::CutUtf8("abcdefghijklmnopqrs\xE6\x9C\x9F", 20), "abcdefghijklmnopqrs");
  // 17 letters and 3 bytes make exactly 20, so the limit itself still fits.
  EXPECT_EQ(autoorder::CutUtf8("abcdefghijklmnopq\xE6\x9C\x9F", 20), "abcdefghijklmnopq\xE6\x9C\x9F");
  EXPECT_EQ(autoorder::CutUtf8("\xE7\x9F\xAD", 20), "\xE7\x9F\xAD");
  // A hand-edited list file in GBK: each broken byte pair decodes to
  // replacement characters of 3 bytes in UTF-8, far past 20 bytes.
  std::string gbk;
  for (int i = 0; i < 10; ++i) gbk += "\xB8\xD6";
  link.SetMainCommodityList({"SHFE|F|CU", gbk});
  // The text is read while the panel still shows it; closing then triggers the store, and the two
  // are compared at the end.
  const std::wstring shown = Rows(Host(new TMainCtrl(NewFrame()), 340, 270)).at(1);
  Unhost();
  const auto sets = link.MainCommoditySets();
  ASSERT_EQ(sets.size(), 1u);
  ASSERT_EQ(sets[0].codes.size(), 2u);
  EXPECT_EQ(sets[0].codes[0], "SHFE|F|CU");
  const std::string& cut = sets[0].codes[1];
  EXPECT_LE(cut.size(), 20u);
  // Six replacement characters take 18 bytes and a seventh would need 21, so a cut that uses the
  // room it has ends between 18 and 20.
  EXPECT_GE(cut.size(), 18u);
  const std::wstring decoded = autoorder::Utf8ToWString(cut);
  // A character cut in half would decode to a replacement character and encode back to different
  // bytes, so an exact round trip proves the cut lies on a boundary.
  EXPECT_EQ(autoorder::WStringToUtf8(decoded), cut) << "whole characters only";
  EXPECT_EQ(shown.substr(0, decoded.size()), decoded);
}

// ---- Valid cycles -------------------------------------------------------------------

class AutoOrderSettingsCycles : public AutoOrderSettingsPanels {
 protected:
  // Builds the 154-byte block: 82 bytes of other settings, then 18 switches of 4 bytes each (82 +
  // 18 * 4 = 154). The first part holds 1 to 82, so a lost or shifted byte is visible. Every
  // switch gets the same value.
  static std::vector<uint8_t> Block(int on) {
    std::vector<uint8_t> block(154);
    for (size_t i = 0; i < 82; ++i) block[i] = uint8_t(i + 1);
    // Copied with memcpy because the switches start at offset 82, which is not a multiple of 4.
    for (int i = 0; i < 18; ++i) std::memcpy(&block[size_t(82 + 4 * i)], &on, 4);
    return block;
  }
  TF8Ctrl* Open() { return Host(new TF8Ctrl(NewFrame()), 360, 220); }
  void ClickItem(int i) {
    // The cast holds only while a TF8Ctrl is hosted, so call Open first.
    const D2D_RECT_F& r = static_cast<TF8Ctrl*>(hosted)->Item(i).rect;
    Click(r.left + 40, (r.top + r.bottom) / 2);  // on the label
  }
  // A fixed panel point on the save button, clicked through the form like the switches.
  void ClickSave() { Click(300, 162); }
};

TEST_F(AutoOrderSettingsCycles, AllTickedUntickedAndSavedKeepsTheServerBytesAsReRead) {
  // The block must be in place before Open, because the panel takes its ticks from it on opening.
  GiveQuoteBlock(Block(1));
  auto* panel = Open();
  // The panel listens for configuration while it is open; the last check of this test sees that
  // registration gone with the panel.
  EXPECT_EQ(link.Registered(korvane::kSpiConfig).size(), 1u);
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(panel->Item(i).ticked) << i;
  EXPECT_EQ(std::wstring(panel->Item(0).label), autoorder::GetLangText(1091));
  EXPECT_EQ(std::wstring(panel->Item(5).label), autoorder::GetLangText(655));
  ClickItem(3);
  EXPECT_FALSE(panel->Item(3).ticked) << "a label click toggles its box";
  ClickItem(3);
  EXPECT_TRUE(panel->Item(3).ticked);
  // One click on each of the 18 ticked labels leaves all of them off.
  for (int i = 0; i < 18; ++i) ClickItem(i);
  Shot(Form(), "unticked");
  std::vector<uint8_t> meanwhile = Block(1);
  meanwhile[10] = 0xEE;  // a general setting changed while the panel was open
  // Replaces the block behind the open panel. Its switches are still all on, so the zeros expected
  // below can only come from the panel, while byte 10 as 0xEE can only come from a second read at
  // save time.
  GiveQuoteBlock(meanwhile);
  ClickSave();
  const auto sent = Sent(5);
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].size(), 154u);
  EXPECT_EQ(sent[0].substr(0, 82), std::string(meanwhile.begin(), meanwhile.begin() + 82));
  // 18 unticked switches of 4 bytes make 72 zero bytes.
  EXPECT_EQ(sent[0].substr(82), std::string(72, '\0'));
  EXPECT_FALSE(frame->IsShow());
  Unhost();
  EXPECT_TRUE(link.Registered(korvane::kSpiConfig).empty());
}

TEST_F(AutoOrderSettingsCycles, NothingIsSentWithoutAReadableBlockOrWhenClosedOtherwise) {
  // Never answered, and answered with zeros before the first push.
  for (bool zeros : {false, true}) {
    // The first round runs with no block given at all, the second with 154 zero bytes; saving must
    // treat both as having nothing to write back.
    if (zeros) GiveQuoteBlock(std::vector<uint8_t>(154));
    Open();
    ClickItem(0);
    ClickSave();
    EXPECT_TRUE(Sent(5).empty()) << "zeros " << zeros;
    Unhost();
  }
  // Every switch is off here, yet the first 82 bytes are not zero, so this counts as a real block
  // and the switches show unticked. That makes the missing send below the result of closing
  // without a save.
  GiveQuoteBlock(Block(0));
  auto* panel = Open();
  EXPECT_FALSE(panel->Item(7).ticked);
  ClickItem(7);
  Unhost();  // the close box
  EXPECT_TRUE(Sent(5).empty());
}

// The real ClientLink answers block 5 with zeros until its first push.
TEST_F(AutoOrderSettingsCycles, TheRealClientLinkBeforeAnyPushGetsNoBlock) {
  korvane::IClientLink* real = LoadShippedClientLink();
  ASSERT_NE(real, nullptr);
  // Wraps the real link and collects what is sent, so the test can see that saving sent nothing.
  RecordingLink recording(real);
  autoorder::GetServices().clientLink = &recording;
  auto* panel = Open();
  for (int i = 0; i < 18; ++i) EXPECT_TRUE(panel->Item(i).ticked) << "ClientLink's default, switch " << i;
  ClickItem(0);
  ClickSave();
  EXPECT_TRUE(recording.sent.empty());
  EXPECT_FALSE(frame->IsShow());
  Unhost();
  // The fake is put back only after Unhost, so the panel is gone before the service changes and
  // before the local recording object is destroyed.
  autoorder::GetServices().clientLink = link.Api();
}

TEST_F(AutoOrderSettingsCycles, BoxesAndButtonDrawInTheThemeColours) {
  GiveQuoteBlock(Block(1));
  auto* panel = Open();
  ClickItem(1);  // item 1 unticked, item 0 ticked
  // Compares with a theme entry by nearness and not by equality, which leaves room for small
  // drawing differences.
  const auto is = [](uint32_t p, int entry) { return vorntest::ColorNear(p, autoorder::ThemeColors::Color(entry)); };
  const D2D_RECT_F& on = panel->Item(0).rect;
  const D2D_RECT_F& off = panel->Item(1).rect;
  int filled = 0, mark = 0;
  for (int y = int(on.top + 5); y < int(on.bottom - 3); ++y)
    for (int x = int(on.left + 4); x < int(on.left + 16); ++x) {
      // Samples the middle of each pixel, so the truncation in At does not slip to the
      // neighbouring one through float rounding.
      const uint32_t p = PanelPx(float(x) + 0.5f, float(y) + 0.5f);
      filled += is(p, 20);
      mark += is(p, 19);
    }
  // Both counts are lower bounds and not exact numbers, since blended pixels along the tick's
  // edges match neither colour.
  EXPECT_GT(filled, 40);
  EXPECT_GT(mark, 3);
  EXPECT_TRUE(is(PanelPx(off.left + 10.5f, off.top + 11.5f), 21));
  // The 1-pixel outline on the box's left edge.
  EXPECT_TRUE(is(PanelPx(off.left + 3.5f, off.top + 10.5f), 10) || is(PanelPx(off.left + 4.5f, off.top + 10.5f), 10));
  EXPECT_TRUE(is(PanelPx(262, 152), 30));
  const auto [hx, hy] = At(262, 152);
  // The pointer is moved in form coordinates, and the same button point must then change from
  // entry 30 to entry 31.
  MoveTo(Form(), hx, hy);
  EXPECT_EQ(panel->Hover(), TF8Ctrl::kButtonHover);
  EXPECT_TRUE(is(PanelPx(262, 152), 31));
}

// ---- Hosting from the page and the three languages ------------------------------------

TEST_F(AutoOrderSettingsPanels, EachPageButtonOpensItsPanelCentredOnTheWindow) {
  GiveQuoteBlock(std::vector<uint8_t>(154, 1));
  struct Case {
    unsigned text;
    int w, h, x, y;
  } cases[] = {{751, 340, 270, 270, 155}, {743, 340, 270, 270, 155}, {648, 360, 220, 270, 195}};
  for (int language : {2052, 1028, 1033}) {
    UseLanguage(language);
    OpenWindow();
    for (const Case& c : cases) {
      // The button click below does not return until the panel is closed, so the checks are queued
      // on a stepper and run from inside that modal run.
      auto* stepper = new Stepper();
      // Shows that the queued checks really ran; without it a panel that never opened would pass
      // unnoticed.
      bool ran = false;
      stepper->Then([&] {
        ran = true;
        korvane::IBaseFrm* shown = funcs.LastFrame();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->IsShow());
        int x = 0, y = 0, w = 0, h = 0;
        shown->GetPos(&x, &y);
        shown->GetSize(&w, &h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({c.x, c.y, c.w, c.h})) << c.text;
        auto* form = dynamic_cast<VLForm*>(shown);
        ASSERT_NE(form, nullptr);
        Shot(form, std::to_string(c.text) + "-" + std::to_string(language));
        // Hiding the frame ends the modal run and lets the click below return.
        shown->Hide();
      });
      Page()->OnButtonClick(Page()->PanelButton(c.text), 1, 0, 0);
      EXPECT_TRUE(ran) << c.text;
      // Work left over from closing runs before the stepper is deleted and the next panel opens.
      vorntest::RunUntilIdle();
      delete stepper;
    }
    CloseWindow();
  }
  // One of the three panels is the commodity list, and each of the three languages opens it once,
  // which makes three stores.
  EXPECT_EQ(link.MainCommoditySets().size(), 3u) << "the list is handed back each time the panel goes";
}

}  // namespace
}  // namespace settings_test
