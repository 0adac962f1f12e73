// QuoteBoard: the client's quote controls, fetched as "QuoteBoard"
// "9.5.1.0". Its factory makes the quote grid, quote panel, chart and
// option-strategy controls that other plug-ins place in their frames, and
// gives the shared skin colours. Every operation runs on the UI thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "korvane/SettingsStoreApi.h"

class VLCtrl;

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

struct TContractEntry;
class QPanelSpi;

// What the quote panel's action sink (QPanelCtrlApi::SetUserData) is given:
// 0 to 3 the context submenu's entries (last to first), 4 the menu's
// frame entry, 5 a double click.
class IPanelActionSink {
 public:
  virtual void OnPanelAction(std::int32_t action) = 0;  // 0

 protected:
  ~IPanelActionSink() = default;
};

// The quote panel (CreatePanelCtrl): one contract's depth, quote fields and
// trades, fed by a server panel page of its own. The caller places GetCtrl()
// in its control tree, which owns and ends it.
class QPanelCtrlApi {
 public:
  virtual void SetSpi(QPanelSpi* spi) = 0;                                     // 0
  virtual void SetClient(std::uint64_t window) = 0;                            // 1
  virtual void SetUserData(IPanelActionSink* sink) = 0;                        // 2
  virtual VLCtrl* GetCtrl() = 0;                                               // 3
  virtual std::int32_t GetWidth() = 0;                                         // 4
  virtual void SetRect(std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) = 0;  // 5
  virtual bool SetContract(const TContractEntry* contract, bool unused) = 0;   // 6
  virtual bool SetContractId(const char* key, bool unused) = 0;                // 7
  virtual bool IsFolded() = 0;                                                 // 8
  virtual void SetFolded(bool folded) = 0;                                     // 9
  virtual std::int32_t GetMinWidth() = 0;                                      // 10
  virtual std::int32_t GetMaxWidth() = 0;                                      // 11
  virtual std::int32_t GetFoldedWidth() = 0;                                   // 12
  virtual void SetLevels(std::uint8_t levels) = 0;                             // 13
  virtual std::uint8_t GetLevels() = 0;                                        // 14
  virtual void Invalidate() = 0;                                               // 15
  virtual void Reserved16() = 0;                                               // 16
  virtual void SetShowDetail(bool show) = 0;                                   // 17
  virtual bool GetShowDetail() = 0;                                            // 18
  virtual bool PickContract(std::uint64_t unused, bool dialog) = 0;            // 19
  virtual const TContractEntry* GetContract() = 0;                             // 20
  virtual void GetContractId(char* out101) = 0;                                // 21
  virtual void SetLinkEnabled(bool enabled) = 0;                               // 22
  virtual bool GetLinkState() = 0;                                             // 23
  virtual void GetPageKey(char* out21) = 0;                                    // 24
  virtual void SetLinkState(bool linked) = 0;                                  // 25
  virtual void OnMenuCommand(void* unused, std::uint32_t command) = 0;         // 26

 protected:
  ~QPanelCtrlApi() = default;
};

// The quote panel's callback, implemented by the frame that holds it.
class QPanelSpi {
 public:
  virtual void OnLayoutChanged() = 0;                 // 0
  virtual bool IsFrameActive() = 0;                   // 1
  virtual void ActivateFrame(std::uint8_t flag) = 0;  // 2
  virtual void OnPanelChanged(std::uint8_t flag) = 0; // 3
  virtual void OnTabChanged() = 0;                    // 4

 protected:
  ~QPanelSpi() = default;
};

}  // namespace korvane
