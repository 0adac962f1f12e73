// The general page's trade-sound rows against the sound settings file on
// disk and the installation's default sounds, and its macro-code block
// against MacroKeys' shared fake; both drawn in the three languages.
#include <filesystem>

#include "FakeFuncPanels.h"
#include "FakeMacroKeys.h"
#include "SettingsFixture.h"
#include "SettingsPanels.h"
#include "platform/Profile.h"

namespace settings_test {
namespace {

namespace fs = std::filesystem;

// Builds a catalogue record. The record starts zeroed and each copy stops one byte short of its
// field, so a text that is too long is cut but still ends with a terminator. The second argument
// fills ShownKey, the code the user sees; Key stays the record's identity.
korvane::TMacroRecord Macro(const char* key, const char* code, const char* name, int kind) {
  korvane::TMacroRecord r{};
  std::strncpy(r.Key, key, sizeof r.Key - 1);
  std::strncpy(r.ShownKey, code, sizeof r.ShownKey - 1);
  std::strncpy(r.Name, name, sizeof r.Name - 1);
  r.Kind = kind;
  return r;
}

// Runs the general page against fake file choosers and a fake MacroKeys. The macro fake is not
// connected here: a test that wants macros assigns it to the services before opening the window.
class AutoOrderSettingsSounds : public SettingsFixture {
 protected:
  void SetUp() override {
    SettingsFixture::SetUp();
    sounds = UseFuncPanels(funcs, played);
    // Leaves the fill event without a default sound until a test writes one.
    fs::remove(sounds + "/Fill.wav");
  }
  void TearDown() override {
    autoorder::SetSettingsSoundPlayer(nullptr);
    SettingsFixture::TearDown();
  }
  std::wstring Key(const char* key) {
    return platform::ProfileGetStringW(autoorder::SoundSettingsFile(), L"Sound", autoorder::Utf8ToWString(key), L"<none>");
  }
  static std::wstring Text(VCPanel* edit) { return autoorder::PanelEditText(edit, 1024); }
  // Reads the grid as shown, one row per macro with its name, code and type text.
  std::vector<std::vector<std::wstring>> Grid() {
    std::vector<std::vector<std::wstring>> rows;
    autoorder::CFGridCtrl* grid = Page()->MacroGrid();
    for (int r = 0; r < grid->GetRowCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < 3; ++c) {
        wchar_t cell[101] = {};
        grid->GetCellText(r, c, cell, 101);
        rows.back().push_back(cell);
      }
    }
    return rows;
  }
  // Turns the wheel until the section's top is within a pixel of the window's top or the page's
  // end is reached. PageY is negative once scrolled: a section at 900 stops the loop at -899 or
  // below, and 1500 pixels of content stop it at -1030, as 470 pixels stay visible.
  void ScrollTo(int section) {
    while (PageY() > -Page()->SectionTop(section) + 1 && PageY() > -(Page()->GetContentHeight() - 470)) {
      const float before = PageY();
      Page()->DoMsgMouseWheel(0, -120);
      // Ends the loop when a wheel step no longer moves the page, which would otherwise repeat
      // forever.
      if (PageY() == before) break;
    }
    vorntest::RunUntilIdle();
  }

  fakes::FakeFuncPanels funcs;
  fakes::FakeMacroKeys macros;
  std::vector<std::wstring> played;
  std::string sounds;
};

TEST_F(AutoOrderSettingsSounds, PathsLoadIntoTheRowsAndAllSevenAreWrittenBack) {
  for (int i = 0; i < 7; ++i)
    platform::ProfileWriteStringW(autoorder::SoundSettingsFile(), L"Sound", L"Sound_" + std::to_wstring(i),
                                  (L"/snd/事件" + std::to_wstring(i) + L".wav").c_str());
  // The files are written first because the rows are filled when the window opens.
  OpenWindow();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Text(Page()->Sound(i).path), L"/snd/事件" + std::to_wstring(i) + L".wav");
  // Set in the edit without the chooser, so closing the window is what must store it.
  Page()->Sound(3).path->SetText(L"/typed/by/hand.wav");
  Page()->Sound(5).path->SetText(L"");
  CloseWindow();
  for (int i = 0; i < 7; ++i) {
    const std::string key = "Sound_" + std::to_string(i);
    const std::wstring want = i == 3 ? L"/typed/by/hand.wav" : i == 5 ? L"" : L"/snd/事件" + std::to_wstring(i) + L".wav";
    EXPECT_EQ(Key(key.c_str()), want) << key;
  }
}

TEST_F(AutoOrderSettingsSounds, PlayFallsBackToTheEventsDefaultAndBrowseWritesAtOnce) {
  fs::create_directories(Scratch(""));
  std::ofstream(Scratch("bell.mp3")) << "ID3";
  OpenWindow();
  // The file exists but is not a .wav, so the row must turn to its event's default and stay silent
  // while there is none.
  Page()->Sound(2).path->SetText(ScratchW(L"bell.mp3").c_str());
  Page()->OnButtonClick(Page()->Sound(2).play, 1, 0, 0);
  EXPECT_TRUE(played.empty()) << "no default Fill.wav: silence";
  std::ofstream(sounds + "/Fill.wav") << "RIFF";
  Page()->OnButtonClick(Page()->Sound(2).play, 1, 0, 0);
  EXPECT_EQ(played, (std::vector<std::wstring>{autoorder::Utf8ToWString(sounds + "/Fill.wav")}));

  funcs.ScriptPath(L"");
  Page()->OnButtonClick(Page()->Sound(4).browse, 1, 0, 0);
  EXPECT_EQ(Key("Sound_4"), L"<none>") << "a cancelled chooser writes nothing";
  funcs.ScriptPath(L"/tmp/wav/bell.wav");
  Page()->OnButtonClick(Page()->Sound(4).browse, 1, 0, 0);
  EXPECT_EQ(Text(Page()->Sound(4).path), L"/tmp/wav/bell.wav");
  // Browsing stores at once, unlike typing, which is stored on closing.
  EXPECT_EQ(Key("Sound_4"), L"/tmp/wav/bell.wav") << "written before the window closes";
  EXPECT_EQ(Key("Sound_Last"), L"/tmp/wav/");
  // Only the two browse clicks count here; playing opened no chooser.
  ASSERT_EQ(funcs.OpenFileUses().size(), 2u);
  EXPECT_EQ(funcs.OpenFileUses()[1].second, L".wav");
  Shot(win, "section1");
}

TEST_F(AutoOrderSettingsSounds, MacrosListByTypeAndACodeChangeReachesMacroKeys) {
  macros.SetReady(true);
  // Put in the order 8, 1, 7, 7, while the grid must show 1, 7, 7, 8 with the two equal names
  // still in the order they were put. Grid rows and catalogue indexes therefore differ: row 1 is
  // catalogue entry 2.
  macros.Put(Macro("k8", "P8", "Custom", 8));
  macros.Put(Macro("k1", "MA", "Moving average", 1));
  macros.Put(Macro("k7", "AU", "Auto", 7));
  macros.Put(Macro("k7b", "AV", "Auto", 7));  // the same name: the first one shown is kept
  autoorder::GetServices().macroKeys = macros.Api();
  OpenWindow();
  const std::wstring t1 = autoorder::GetLangText(1092), t7 = autoorder::GetLangText(1959),
                     t8 = autoorder::GetLangText(1873);
  using Rows = std::vector<std::vector<std::wstring>>;
  const Rows listed{{L"Moving average", L"MA", t1}, {L"Auto", L"AU", t7}, {L"Auto", L"AV", t7}, {L"Custom", L"P8", t8}};
  EXPECT_EQ(Grid(), listed);

  Page()->OnGridClick(Page()->MacroGrid(), false, 1, 2, 1);
  EXPECT_EQ(Text(Page()->MacroNameEdit()), L"Auto");
  EXPECT_EQ(Text(Page()->MacroCodeEdit()), L"AU");
  // Typed in lower case; the code reaches MacroKeys as "AB".
  Page()->MacroCodeEdit()->SetText(L"ab");
  Page()->OnButtonClick(Page()->PanelButton(1034), 1, 0, 0);
  ASSERT_EQ(macros.Catalogue()[2].Kind, 7);
  EXPECT_STREQ(macros.Catalogue()[2].ShownKey, "AB");
  // The key is unchanged, so the edit altered the shown code of the same record, not the second
  // "Auto".
  EXPECT_STREQ(macros.Catalogue()[2].Key, "k7");
  EXPECT_EQ(Grid()[1][1], L"AB");

  // Refusals: the text of each answer, the grid as it was.
  const Rows before = Grid();
  // Three refusals but only two box texts below, so one of these answers passes without a message.
  // Each scripted answer serves one update: the later edit succeeds with none scripted.
  for (int answer : {2, 3, 5}) {
    macros.ScriptUpdateAnswer(answer);
    Page()->MacroCodeEdit()->SetText(L"zz");
    Page()->OnButtonClick(Page()->PanelButton(1034), 1, 0, 0);
    EXPECT_EQ(Grid(), before) << answer;
  }
  EXPECT_EQ(funcs.BoxTexts(), (std::vector<std::wstring>{autoorder::GetLangText(279), autoorder::GetLangText(280)}));

  // 21 characters, 43 bytes of UTF-8: cut to 30 bytes of whole characters.
  Page()->OnGridClick(Page()->MacroGrid(), false, 0, 0, 1);
  Page()->MacroCodeEdit()->SetText((L"ABCDEFGHIJ" + std::wstring(11, L'均')).c_str());
  Page()->OnButtonClick(Page()->PanelButton(1034), 1, 0, 0);
  std::string cut = "ABCDEFGHIJ";
  // The ten letters leave 20 bytes, room for six 3-byte characters (28 bytes in all); a seventh
  // would make 31.
  for (int i = 0; i < 6; ++i) cut += "\xE5\x9D\x87";
  EXPECT_STREQ(macros.Catalogue()[1].ShownKey, cut.c_str());
  ScrollTo(7);
  Shot(win, "section7");
}

TEST_F(AutoOrderSettingsSounds, WithoutMacroKeysTheGridIsEmptyAndTheRestIsSaved) {
  OpenWindow();
  EXPECT_TRUE(Grid().empty());
  // With no macros there is no selected row, so the click must do nothing and leave the page
  // usable.
  Page()->OnButtonClick(Page()->PanelButton(1034), 1, 0, 0);  // finds nothing
  Page()->Sound(0).path->SetText(L"/kept.wav");
  CloseWindow();
  EXPECT_EQ(Key("Sound_0"), L"/kept.wav");
  // This row was never touched, yet its key exists and is empty, because closing writes all seven
  // rows.
  EXPECT_EQ(Key("Sound_6"), L"");
}

TEST_F(AutoOrderSettingsSounds, SectionsOneAndSevenInTheThreeLanguages) {
  macros.SetReady(true);
  macros.Put(Macro("k1", "MA", "\xE5\x9D\x87\xE7\xBA\xBF", 1));
  macros.Put(Macro("k2", "KX", "K\xE7\xBA\xBF", 2));
  autoorder::GetServices().macroKeys = macros.Api();
  for (int language : {2052, 1028, 1033}) {
    // The language is set before each opening, so the window is built anew with that language's
    // texts.
    UseLanguage(language);
    OpenWindow();
    Shot(win, "s1-" + std::to_string(language));
    ScrollTo(7);
    Shot(win, "s7-" + std::to_string(language));
    // The grid is filled again at every opening and must hold just these two macros, with no rows
    // carried over from the last language.
    EXPECT_EQ(Grid().size(), 2u);
    CloseWindow();
  }
}

}  // namespace
}  // namespace settings_test
