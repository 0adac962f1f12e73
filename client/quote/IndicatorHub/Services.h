// The plug-ins IndicatorHub reaches, fetched in OnPluginInit (every one may
// be null but LangPack, and then OnPluginInit fetched nothing), and the
// installation folder the scripts' folders lie in.
#pragma once
#include <string>

#include "korvane/ClientLinkApi.h"
#include "korvane/LangPackApi.h"
#include "korvane/MacroKeysApi.h"
#include "korvane/QuantLinkApi.h"
#include "korvane/QuoteBoardApi.h"

namespace korvane::indicatorhub {

struct Services {
  ILangPack* lang = nullptr;
  IQuickData* macros = nullptr;
  IQuantApi* quant = nullptr;
  IQuoteBoardFactoryApi* board = nullptr;
  IClientLink* link = nullptr;
};

Services& GetServices();

// The installation's root: two levels above the plug-in's own folder
// (plugins/IndicatorHub/IndicatorHub.so), where the program lies.
std::string InstallFolder();

}  // namespace korvane::indicatorhub
