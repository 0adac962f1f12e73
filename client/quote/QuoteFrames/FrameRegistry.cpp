// QuoteFrames' start-up sequence and the quote frame's factory.
#include "CustomPeriods.h"
#include "FrameBase.h"
#include "FrameCommands.h"
#include "FramesContext.h"
#include "OptionFrames.h"
#include "PanelFrame.h"
#include "QuoteFrame.h"
#include "SelfQuoteFrame.h"
#include "SpreadQuoteFrame.h"
#include "korvane/LangPackApi.h"
#include "korvane/PluginApi.h"
#include "platform/gfx/Gfx.h"

namespace quoteframes {

VLCtrlZone* CreateQuoteFrame(void*, int group, void* layout, int) {
  if (!ReloadPlatesForFrame()) return nullptr;
  PluginContext& ctx = Context();
  if (!ctx.quoteFrame) ctx.quoteFrame = new QuoteFrame();
  QuoteFrame* frame = ctx.quoteFrame;
  VLCtrlZone* zone = frame;
  frame->SetGroup(group);
  if (ctx.mainShell) {
    ctx.mainShell->SetLinkReceiver(zone, group, &OnQuoteFrameCommand);
    ctx.mainShell->RegisterHotKey(1, 0, 0, 'V', 0, &OnHotKey);
    ctx.mainShell->RegisterHotKey(0, 0, 1, 0x70, 0, &OnHotKey);
  }
  if (!ApplyStoredLayout(*frame, layout) && !frame->readyToSave()) frame->ApplyDefaults();
  return zone;
}

int InitPlugin(TModuleLoaderApi* loader) {
  PluginContext& ctx = Context();
  if (!loader) return 0;
  ctx.langPack = static_cast<ILangPack*>(loader->CreatePluginApi(kLangPackName, kLangPackVersion));
  if (!ctx.langPack) return 0;
  ctx.langPack->SetModule(kSection);
  ctx.mainShell = static_cast<korvane::IMainShellApi*>(loader->CreatePluginApi(L"MainShell", L"9.5.1.1"));
  ctx.quoteBoard = static_cast<korvane::IQuoteBoardFactoryApi*>(
      loader->CreatePluginApi(korvane::kQuoteBoardName, korvane::kQuoteBoardVersion));
  ctx.funcPanels = static_cast<korvane::IFuncFactory*>(loader->CreatePluginApi(L"FuncPanels", L"9.5.1.1"));
  ctx.clientLink = static_cast<korvane::IClientLink*>(loader->CreatePluginApi(L"ClientLink", L"9.5.0.1"));
  if (ctx.mainShell) {
    ctx.mainShell->RegisterFrameClass(1, 3, kQuoteFrameName, Text(0), &CreateQuoteFrame);
    ctx.mainShell->RegisterFrameClass(0, 52, L"QuotePlate", Text(7), &CreateSelfQuoteFrame);
    ctx.mainShell->RegisterFrameClass(0, 53, L"PanelFrame", Text(19), &CreatePanelFrame);
    ctx.mainShell->RegisterFrameClass(3, 12, L"SpreadQuote", Text(8), &CreateSpreadQuoteFrame);
    ctx.mainShell->RegisterFrameClass(7, 22, L"OptionQuote", Text(11), &CreateOptionFrame);
    ctx.mainShell->RegisterFrameClass(7, 23, L"OptionStrategy", Text(12), &CreateOptionStrategyFrame);
    if (ctx.clientLink) ctx.clientLink->RegisterSpi(korvane::kSpiConfig, ConfigQuoteSpi());
    ctx.mainShell->AddFrameEventSink(FrameEventSink());
    ctx.mainShell->SetLinkReceiver(&ctx, 0, &OnGlobalCommand);
  }
  LoadSkin();
  ChooseColours();
  ctx.textFormat = std::make_unique<platform::gfx::TextFormat>(
      L"SimSun", static_cast<DWRITE_FONT_WEIGHT>(400), platform::gfx::FontStyle::Normal,
      platform::gfx::FontStretch::Normal, 13.0f, L"en-us");
  LoadCustomPeriods();
  return 0;
}

}  // namespace quoteframes
