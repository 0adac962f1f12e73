// QuoteFrames' shared state: the services fetched at start-up, the frame
// singletons, the tab and splitter colours, the plug-in's copy of the quote
// skin, the text format the tab strip draws with and the quote settings
// block ClientLink delivers. One object for the process; UI thread, except
// the settings block, which ClientLink's reader threads write under a lock.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>
#include <mutex>
#include <string>

#include "korvane/ClientLinkApi.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "korvane/QuoteBoardApi.h"

class ILangPack;
class TModuleLoaderApi;
namespace platform::gfx {
class TextFormat;
}

namespace quoteframes {

class QuoteFrame;
class SelfQuoteFrame;
class PanelFrame;
class SpreadQuoteFrame;
class OptionFrame;
class OptionStrategyFrame;

inline constexpr const wchar_t* kSection = L"QuoteFrames";
inline constexpr const wchar_t* kQuoteFrameName = L"QuoteFrames";
inline constexpr const char* kSenderName = "QuoteFrames";

// Eight 0xRRGGBB colours, dark or light by MainShell's skin id.
struct FrameColours {
  std::uint32_t tabBack;
  std::uint32_t tabText;
  std::uint32_t selectedFill;
  std::uint32_t selectedText;
  std::uint32_t tabBorder;
  std::uint32_t splitLine;
  std::uint32_t subChartBack;
  std::uint32_t chartSplitFill;  // field +72 of the theme's skin set
};

// What the option chain of the option frame answers the strategy panel;
// set by the option frame while it lives, null otherwise.
class OptionChainService {
 public:
  virtual void GetStrategy(korvane::StrategyRecord* out, int flag) = 0;
  virtual korvane::UnderlyingField GetUnderlyingField(std::uint8_t fieldId) = 0;
  virtual void GetStrikeInterest(void* out, int size) = 0;
  virtual void GetStrikeVolatility(void* out, int size) = 0;
  virtual void PrepareStrikeTables() = 0;

 protected:
  ~OptionChainService() = default;
};

struct PluginContext {
  ILangPack* langPack = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  korvane::IQuoteBoardFactoryApi* quoteBoard = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  korvane::IClientLink* clientLink = nullptr;

  QuoteFrame* quoteFrame = nullptr;
  SpreadQuoteFrame* spreadFrame = nullptr;
  OptionFrame* optionFrame = nullptr;
  OptionStrategyFrame* strategyFrame = nullptr;
  // Every live frame of the classes "QuotePlate" and "PanelFrame", in
  // creation order; a frame leaves its list as it ends.
  std::vector<SelfQuoteFrame*> selfFrames;
  std::vector<PanelFrame*> panelFrames;
  // Link type per link group of the self-selected frames; filled from the
  // link-type file at every self frame's construction, only ever grows.
  std::map<std::int32_t, std::int32_t> linkTypes;
  // The option frame's chain and the option-strategy frame's panel, while
  // those frames live.
  OptionChainService* optionChain = nullptr;
  korvane::QOptionStrategyApi* strategyPanel = nullptr;

  FrameColours colours{};
  korvane::QuoteColourSet skin[4]{};  // dark, light, dark defaults, light defaults
  std::unique_ptr<platform::gfx::TextFormat> textFormat;
  int defaultPanelWidth = 300;
  std::string programFolder;
};

PluginContext& Context();
// The installation folder the plug-in reads its files from.
std::string ProgramFolder();
// Text `id` of the plug-in's LangPack section; empty without LangPack.
const wchar_t* Text(int id);
int LangId();  // 2052 without LangPack

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Logs only the first time a key is seen (keys are static texts).
void LogOnce(const char* key, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Start-up with the loader's services (OnPluginInit's body).
int InitPlugin(TModuleLoaderApi* loader);
// Reads the quote skin file into the skin copy (defaults without a file).
void LoadSkin();
// The colour set for MainShell's current skin id.
void ChooseColours();
FrameColours ColoursFor(bool dark, const korvane::QuoteColourSet& set);

// ---- The quote settings block (configuration block 5) ----
// Takes a block ClientLink delivered (any thread).
void StoreQuoteSettings(const void* block);
// The 18 multi-period flags as one copy (all set before the first block):
// a block may arrive between two reads, so a caller that reads several
// flags takes one copy and reads that.
using PeriodFlags = std::array<bool, 18>;
PeriodFlags EnabledPeriods();
// How many of the flags are set.
int EnabledPeriodCount();
bool PeriodEnabled(int index);
korvane::IConfigSpi* ConfigQuoteSpi();
korvane::IFrameEvent* FrameEventSink();

// Restores the state of a freshly loaded library (tests).
void ResetForTest(const std::string& programFolder);

}  // namespace quoteframes
