// QuoteBoard: the client's quote controls, fetched as "QuoteBoard"
// "9.5.1.0". Its factory makes the quote grid, quote panel, chart and
// option-strategy controls that other plug-ins place in their frames, and
// gives the shared skin colours. Every operation runs on the UI thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/SettingsStoreApi.h"

namespace korvane {

inline constexpr const wchar_t* kQuoteBoardName = L"QuoteBoard";
inline constexpr const wchar_t* kQuoteBoardVersion = L"9.5.1.0";

// The control facades; each is declared with the controls that implement it.
class QGridCtrlApi;
class QPanelCtrlApi;
class QChartCtrlApi;
class QOptionStrategyApi;

#pragma pack(push, 1)
// The quote settings block: ClientLink's configuration block 5, the settings
// store's quote record followed by one shown-flag per period of the
// multi-period chart view.
struct QuoteSettingsBlock {
  TBaseQuoteCfg Base;
  std::int32_t PeriodShown[18];
};
static_assert(sizeof(QuoteSettingsBlock) == 154);
static_assert(offsetof(QuoteSettingsBlock, PeriodShown) == 82);
#pragma pack(pop)

// GetSkinColours/SetSkinColours: the dark colour set followed by the light
// one (two QuoteColourSet records of FuncPanelsApi.h).
inline constexpr int kSkinColoursSize = 486;

class IQuoteBoardFactoryApi {
 public:
  virtual void ReloadPlates() = 0;                                       // 0
  virtual int GetPlateCount() = 0;                                       // 1
  virtual void GetPlateIds(std::int32_t* ids, int capacity) = 0;         // 2
  virtual std::uint32_t GetUpColour() = 0;                               // 3
  virtual std::uint32_t GetDownColour() = 0;                             // 4
  virtual QGridCtrlApi* CreateGridCtrl() = 0;                            // 5
  virtual QPanelCtrlApi* CreatePanelCtrl() = 0;                          // 6
  virtual QChartCtrlApi* CreateChartCtrl(std::uint8_t quant) = 0;        // 7
  virtual QOptionStrategyApi* CreateOptionStrategyCtrl() = 0;            // 8
  virtual void ReservedOp() = 0;                                         // 9
  virtual void FreeChartCtrl(QChartCtrlApi* chart) = 0;                  // 10
  virtual void* GetSkinColours(void* out486) = 0;                        // 11
  virtual bool SetSkinColours(const void* in486) = 0;                    // 12

 protected:
  ~IQuoteBoardFactoryApi() = default;
};

}  // namespace korvane
