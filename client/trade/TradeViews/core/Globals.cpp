/*
 * Creates the process-wide state on first use, turns colour ids into colours for the skin in
 * force, and reads and writes the two list styles. Default styles copy their colours out of the
 * colour table, so the table has to be filled before LoadListStyleConfig runs. The program folder
 * is held by the log object, and the path of the style file is derived from it on every call.
 */
#include "Globals.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>

#include "PluginLogFile.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"
#include "platform/Process.h"
#include "platform/Profile.h"

namespace tradeviews {

DisplayGlobals& GetDisplayGlobals() {
  static DisplayGlobals globals;
  return globals;
}

// The block is handed out only after the initialiser has finished, so a caller sees state 2.
ParamContainers& GetParamContainers() {
  static ParamContainers* block = [] {
    auto* made = new ParamContainers();  // lives to process exit
    made->state = 1;
    // Indexed by list type. A size has to match what the readers take from a record: type 2 is 109
    // bytes, a 101-byte name followed by 4-byte numbers at 101 and 105, which GetCloseOrderDefault
    // reads. Size 0 for type 5 makes Count() return 0 instead of dividing by it.
    const std::uint32_t sizes[7] = {22, 113, 109, 113, 121, 0, 113};
    for (int i = 0; i < 7; ++i) made->lists[i].recordSize = sizes[i];
    made->state = 2;
    return made;
  }();
  return *block;
}

// ---- Logging and folders ------------------------------------------------------

namespace {
korvane::common::PluginLog& TradeViewsLog() {
  static korvane::common::PluginLog* log = new korvane::common::PluginLog("TradeViews");  // lives to process exit
  return *log;
}
}  // namespace

std::string ProgramFolder() { return TradeViewsLog().Folder(); }
void SetProgramFolder(const std::string& folder) { TradeViewsLog().SetFolder(folder); }

// Text beyond 1,023 characters is cut off, since the buffer also holds the terminator.
void LogLine(const char* format, ...) {
  char line[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  TradeViewsLog().Line(line);
}

void LogOnce(const std::string& what) { TradeViewsLog().Once(what, " is not built yet"); }

// ---- Colours ------------------------------------------------------------------

void TColorTable::Fill() {
  struct Row {
    std::uint8_t light[3], dark[3];
  };
  // A row's position is its colour id, so a row inserted in the middle would shift the ids after
  // it. Ids 4 and 5 are the pair that GetColor can exchange.
  static const Row kRows[] = {
      {{250, 250, 250}, {8, 8, 8}},       {{220, 220, 220}, {220, 220, 220}}, {{238, 238, 238}, {238, 238, 238}},
      {{255, 255, 255}, {255, 255, 255}}, {{255, 117, 105}, {255, 117, 105}}, {{44, 154, 77}, {44, 154, 77}},
      {{51, 51, 51}, {200, 200, 200}},    {{151, 151, 151}, {151, 151, 151}}, {{216, 216, 216}, {59, 60, 70}},
      {{135, 103, 165}, {112, 111, 112}}, {{203, 203, 203}, {16, 18, 19}},    {{230, 232, 236}, {24, 26, 29}},
      {{244, 244, 244}, {21, 22, 28}},    {{255, 225, 225}, {79, 26, 27}},    {{200, 237, 206}, {10, 58, 72}},
      {{175, 175, 175}, {175, 175, 175}}, {{218, 218, 218}, {213, 213, 213}}, {{200, 200, 200}, {193, 193, 193}},
      {{255, 255, 255}, {68, 69, 88}},    {{135, 103, 165}, {68, 69, 88}},    {{203, 203, 203}, {68, 69, 88}},
      {{220, 220, 220}, {68, 69, 88}},    {{250, 250, 250}, {29, 30, 40}},    {{253, 185, 29}, {60, 60, 74}},
      {{226, 162, 24}, {108, 108, 108}},  {{74, 144, 226}, {74, 144, 226}},   {{244, 244, 244}, {230, 232, 236}},
      {{255, 255, 255}, {230, 232, 236}}, {{135, 103, 165}, {60, 60, 74}},    {{203, 203, 203}, {60, 60, 74}},
      {{51, 51, 51}, {51, 51, 51}},
  };
  auto colour = [](const std::uint8_t* c) { return Rgba{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f}; };
  // Rows are appended, so a second call would double the table; StartTradeViews therefore checks
  // Size() first. The dark colour fills both remaining columns.
  for (const Row& row : kRows) entries_.push_back({{colour(row.light), colour(row.dark), colour(row.dark)}});
}

Rgba TColorTable::GetColor(int id, unsigned skinColumn, bool swap) const {
  // The sign is tested before the cast, which would turn -1 into a huge index. As long as the
  // table is empty, every id ends here.
  if (id < 0 || std::size_t(id) >= entries_.size()) return {};
  // Without MainShell the option cannot be asked for and the ids stay as they are.
  if (swap && (id == 4 || id == 5)) {
    korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
    if (shell != nullptr && shell->GetOption(3) == 1) id = id == 4 ? 5 : 4;
  }
  // All skins above 1 share the dark column: skin 3 reads column 1.
  if (skinColumn > 1) skinColumn = 1;
  return entries_[std::size_t(id)].column[skinColumn];
}

TColorTable& GetColorTable() {
  static TColorTable* table = new TColorTable();  // lives to process exit
  return *table;
}

// Skin 0, the light one, when MainShell is absent.
int CurrentSkin() {
  korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
  return shell != nullptr ? shell->GetSkinId() : 0;
}

// Only skin 1 can be kept light; skin 2 and above stay dark even with keepLight. A negative skin
// becomes 0 first, because as an unsigned number it would be clamped to the dark column.
Rgba GetThemeColor(int id, bool keepLight) {
  int skin = CurrentSkin();
  if (skin == 1 && keepLight) skin = 0;
  return GetColorTable().GetColor(id, unsigned(skin < 0 ? 0 : skin), true);
}

// ---- List styles ----------------------------------------------------------------

void InitListStyleDefaults(ListStyle* style, bool light) {
  if (style == nullptr) return;
  style->rowHeight = 27;
  std::wcscpy(style->headerFace, L"SimSun");
  style->colourSet = 0;
  style->headerFontSize = 15;
  const TColorTable& table = GetColorTable();
  const Rgba white{1, 1, 1, 1}, black{0, 0, 0, 1};
  // The dark style reads column 1 whatever skin is in force: background 8,8,8 from id 0 and text
  // 200,200,200 from id 6.
  for (int i = 0; i < 3; ++i) {
    style->back[i] = light ? white : table.GetColor(0, 1, false);
    style->text[i] = light ? black : table.GetColor(6, 1, false);
  }
  const int skin = CurrentSkin();
  // The fourth background follows the skin in force at the time of the call, not the light
  // argument.
  style->back[3] = table.GetColor(9, unsigned(skin < 0 ? 0 : skin), false);
  style->text[3] = light ? black : table.GetColor(6, 1, false);
  std::wcscpy(style->familyName, L"SimSun");
  style->fontWeight = 400;
  style->fontStyle = 0;
  style->fontSize = 15;
}

std::string ListStyleFile() { return ProgramFolder() + "/config/TradeViews.CommonListCfg.pri"; }

namespace {

// Same order as DisplayGlobals::listStyle: 0 light, 1 dark.
const char* const kStyleSections[2] = {"CommonListCfg", "CommonListCfg_Black"};

// Reads three keys per colour, for example clrBack_2_R, clrBack_2_G and clrBack_2_B. A missing
// part takes the fallback, and the mask keeps a part within 0 to 255, so 300 becomes 44. Alpha is
// not in the file and is set to 1.
Rgba ReadStyleColour(const std::string& file, const char* section, const char* stem, int k, int fallback) {
  char key[32];
  auto part = [&](const char* suffix) {
    std::snprintf(key, sizeof key, "%s_%d_%s", stem, k, suffix);
    return float(platform::ProfileGetInt(file, section, key, fallback) & 255) / 255.0f;
  };
  Rgba c;
  c.r = part("R");
  c.g = part("G");
  c.b = part("B");
  c.a = 1;
  return c;
}

// The stem already carries the index here (clrBack_2), so the keys come out as ReadStyleColour
// builds them.
void AppendColourKeys(std::string& out, const std::string& stem, const Rgba& colour) {
  char line[96];
  std::snprintf(line, sizeof line, "%s_R=%d\n%s_G=%d\n%s_B=%d\n", stem.c_str(), int(colour.r * 255), stem.c_str(),
                int(colour.g * 255), stem.c_str(), int(colour.b * 255));
  out += line;
}

}  // namespace

void LoadListStyleConfig() {
  const std::string file = ListStyleFile();
  DisplayGlobals& g = GetDisplayGlobals();
  for (int s = 0; s < 2; ++s) {
    ListStyle& style = g.listStyle[s];
    const char* section = kStyleSections[s];
    // The emClrSet key stands for the whole section: without it the other keys are ignored and the
    // full defaults apply.
    if (platform::ProfileGetString(file, section, "emClrSet", "__KEY_NOT_EXIST__") == "__KEY_NOT_EXIST__") {
      InitListStyleDefaults(&style, s == 0);
      continue;
    }
    style.colourSet = platform::ProfileGetInt(file, section, "emClrSet", 0);
    // From here each missing key has its own fallback, and these differ from
    // InitListStyleDefaults: row height 25 rather than 27, font size 13 rather than 15, and black
    // on white for both sections. The header font is not in the file and keeps its value.
    style.rowHeight = platform::ProfileGetInt(file, section, "nListHeight", 25);
    for (int k = 0; k < 4; ++k) {
      style.back[k] = ReadStyleColour(file, section, "clrBack", k, 255);
      style.text[k] = ReadStyleColour(file, section, "clrText", k, 0);
    }
    const std::wstring family =
        platform::ProfileGetStringW(file, platform::ToWide(section), L"familyName", L"SimSun");
    // wcsncpy writes no terminator when the name has 31 characters or more, so the next line sets
    // it.
    std::wcsncpy(style.familyName, family.c_str(), 31);
    style.familyName[31] = L'\0';
    style.fontWeight = 400;  // the file's weight is not read
    style.fontStyle = platform::ProfileGetInt(file, section, "fontStyle", 0);
    style.fontSize = float(platform::ProfileGetInt(file, section, "fontSize", 13));
  }
}

// Writes the pair it is given and leaves the styles in DisplayGlobals alone. Font sizes are stored
// as whole numbers, so 13.5 is written as 13.
bool SaveListStyleConfig(const ListStyle pair[2]) {
  // The whole file is built first and replaces the old one in one step: a
  // failure midway leaves the user's previous styles, never an empty file.
  std::string text;
  char line[160];
  for (int s = 0; s < 2; ++s) {
    const ListStyle& style = pair[s];
    text += std::string("[") + kStyleSections[s] + "]\n";
    std::snprintf(line, sizeof line, "emClrSet=%d\nnListHeight=%d\n", style.colourSet, style.rowHeight);
    text += line;
    for (int k = 0; k < 4; ++k) AppendColourKeys(text, "clrBack_" + std::to_string(k), style.back[k]);
    for (int k = 0; k < 4; ++k) AppendColourKeys(text, "clrText_" + std::to_string(k), style.text[k]);
    // The length is bounded by the array, so a name without a terminator is not read past its 32
    // characters.
    text += "familyName=" + platform::FromWide(std::wstring(style.familyName, wcsnlen(style.familyName, 32))) + "\n";
    std::snprintf(line, sizeof line, "fontWeight=%d\nfontStyle=%d\nfontSize=%d\n", style.fontWeight, style.fontStyle,
                  int(style.fontSize));
    text += line;
  }
  std::string error;
  if (!platform::ReplaceFileContents(ListStyleFile(), text, &error)) {
    LogLine("list styles not saved to %s: %s", ListStyleFile().c_str(), error.c_str());
    return false;
  }
  return true;
}

}  // namespace tradeviews
