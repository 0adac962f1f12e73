// TradeViews' process-wide state: the plug-ins it reaches, its callback
// sinks, the two list styles, the parameter containers and the colour
// table. Every block is made by its getter on first use and lives to process
// exit; the interface pointers are written only by the start-up.
#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "korvane/DataContainer.h"

class TModuleLoaderApi;
class ILangPack;
namespace korvane {
class IMainShellApi;
class IClientLink;
class IFuncFactory;
class IAutoOrderAPI;
}  // namespace korvane

namespace tradeviews {

class TTradeDataSpi;
class TTradeLoginSpi;
class TConfigSpi;
class TFrameEvent;

struct Rgba {
  float r = 0, g = 0, b = 0, a = 0;
};

// The list colours and fonts of every table view.
struct ListStyle {
  int headerFontSize = 15;
  wchar_t headerFace[101] = L"SimSun";
  int rowHeight = 27;   // nListHeight
  int colourSet = 0;    // emClrSet
  Rgba back[4];
  Rgba text[4];
  wchar_t familyName[32] = L"SimSun";
  int fontWeight = 400;
  int fontStyle = 0;
  float fontSize = 15;
};

struct DisplayGlobals {
  TModuleLoaderApi* manager = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  ILangPack* langPack = nullptr;
  int languageId = 2052;
  korvane::IClientLink* clientLink = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  korvane::IAutoOrderAPI* autoOrder = nullptr;
  ListStyle listStyle[2];  // 0 the light skin, 1 the dark skins
};

DisplayGlobals& GetDisplayGlobals();
inline korvane::IClientLink* TradeLink() { return GetDisplayGlobals().clientLink; }

// Parameter containers: twenty-one shared record lists handed to views, and
// the six configuration lists TConfigSpi refills. A refill builds the new
// list on the reader thread and posts it; the UI thread swaps it in before
// the listeners hear of it, so views only ever read lists on the UI thread.
struct ConfigList {
  std::uint32_t recordSize = 0;
  std::vector<std::uint8_t> bytes;  // count x recordSize
  std::uint32_t Count() const { return recordSize == 0 ? 0 : std::uint32_t(bytes.size() / recordSize); }
  const std::uint8_t* Record(std::uint32_t i) const { return bytes.data() + std::size_t(i) * recordSize; }
};

struct ParamContainers {
  korvane::TContainer container[21];
  ConfigList lists[7];  // by list type; 5 unused
  int state = 0;        // 1 building, 2 ready
};

ParamContainers& GetParamContainers();

// Colour table: one entry per colour id, three skin columns each.
class TColorTable {
 public:
  void Fill();
  // Four zero floats for an unknown id; swap exchanges 4 and 5 when the
  // user chose to exchange rise and fall colours (MainShell option 3).
  Rgba GetColor(int id, unsigned skinColumn, bool swap) const;
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    Rgba column[3];
  };
  std::vector<Entry> entries_;
};

TColorTable& GetColorTable();
// The colour of an id for the current skin; keepLight shows skin 1 light.
Rgba GetThemeColor(int id, bool keepLight);
int CurrentSkin();

// List styles, file config/TradeViews.CommonListCfg.pri beside the program.
void InitListStyleDefaults(ListStyle* style, bool light);
void LoadListStyleConfig();
// One atomic replacement of the file; false (logged) when it fails.
bool SaveListStyleConfig(const ListStyle pair[2]);
std::string ListStyleFile();

// Program folder (the installation), settable by tests.
std::string ProgramFolder();
void SetProgramFolder(const std::string& folder);
void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs "<what> is not built yet" once per text.
void LogOnce(const std::string& what);

}  // namespace tradeviews
