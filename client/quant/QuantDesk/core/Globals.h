// QuantDesk's plug-in globals: the services fetched at start-up, the hidden
// message form, the sender identity on MainShell's command bus, the
// installation folder, and the text formats every QuantDesk window draws
// with. Written once by OnPluginInit (the frame pointer by the frame
// factory), read on the UI thread without locks.
#pragma once
#include <string>

#include "korvane/VornLib.h"

class ILangPack;

namespace platform::gfx {
class TextFormat;
}

namespace korvane {
class IMainShellApi;
class IFuncFactory;
class IQuantApi;
class IClientLink;
class IQuickData;
class IQuoteBoardFactoryApi;
}  // namespace korvane

namespace quantdesk {

class PipRun;
class QMsgFrom;

struct QuantGlobals {
  ::ILangPack* lang = nullptr;
  korvane::IQuoteBoardFactoryApi* quoteBoard = nullptr;
  korvane::IMainShellApi* mainShell = nullptr;
  korvane::IFuncFactory* funcPanels = nullptr;
  korvane::IQuantApi* quant = nullptr;
  korvane::IClientLink* clientLink = nullptr;
  korvane::IQuickData* macroKeys = nullptr;
  QMsgFrom* messages = nullptr;
  // The package installs (one at a time), made with the message form.
  PipRun* pip = nullptr;
  bool layoutLoaded = false;
  // The installation QuantDesk belongs to (Zudev/, config/, log/ below it),
  // without a trailing separator.
  std::string installFolder;
  // "SimSun" 11, 12, 13 (the dialogs' labels), 14 and bold 20.
  platform::gfx::TextFormat* text11 = nullptr;
  platform::gfx::TextFormat* text12 = nullptr;
  platform::gfx::TextFormat* text13 = nullptr;
  platform::gfx::TextFormat* text14 = nullptr;
  platform::gfx::TextFormat* bold20 = nullptr;
  // The icon font in the sizes 13, 14, 15, 20 and 35 (FuncPanels', else
  // QuantDesk's own of the installation's icon font).
  platform::gfx::TextFormat* icon13 = nullptr;
  platform::gfx::TextFormat* icon14 = nullptr;
  platform::gfx::TextFormat* icon15 = nullptr;
  platform::gfx::TextFormat* icon20 = nullptr;
  platform::gfx::TextFormat* icon35 = nullptr;
};

QuantGlobals& Globals();

// The fixed address that stands for "QuantDesk" as a window on the command
// bus.
void* SenderIdentity();

// Makes the five text formats and, for sizes FuncPanels did not give, the
// icon formats (idempotent; tests call it without the plug-in's start).
void EnsureTextFormats();

// A language text of the "QuantDesk" section; empty without LangPack.
std::wstring QuantText(int id);

}  // namespace quantdesk
