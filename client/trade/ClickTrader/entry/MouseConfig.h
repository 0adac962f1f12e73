// The settings block: copies of ClientLink's configuration blocks 0, 1, 2
// and 4 and of its commodity lists 1 and 2 (written on ClientLink's reader
// threads, so kept under one lock and read by copying out), and the layout
// values of the three profile files under the installation's config folder.
#pragma once
#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class VLCtrl;

namespace clicktrader {

inline constexpr int kBlock0Size = 92, kBlock1Size = 89, kBlock2Size = 200, kBlock4Size = 91;
inline constexpr int kList1RecordSize = 113, kList2RecordSize = 109;

// Fields of configuration block 0 that ClickTrader reads.
namespace block0 {
inline constexpr int kSaveClickTraderPos = 61;   // u8
inline constexpr int kShowTipNormalOrder = 65;   // u8
inline constexpr int kFillQtyByClkPos = 66;      // u16
inline constexpr int kMultiAccountList = 74;     // u8
inline constexpr int kFillQtyByClkQte = 79;      // u16
inline constexpr int kClearOrderQty = 86;        // u8
}  // namespace block0

using Block0 = std::array<std::uint8_t, kBlock0Size>;
std::uint8_t Byte(const Block0& block, int offset);
std::uint16_t U16(const Block0& block, int offset);

// The layout values (UI thread only); zero before the file is read, except
// the three the panels need at once.
struct MouseLayout {
  bool expand = false;
  int priceType = 0;
  bool compact = false;
  bool expandRight = false;
  int rightSize = 0;
  int posPendHeight = 65;
  bool bShowStrategy = true;
  int nHeightTrim = 0;
  bool bShowButton = true;
  int nGridSizeX = 0;
  int nGridSizeY = 0;
  int nOffsetIndex = 0;
  int nHedgeIndex = 0;
  int nValidIndex = 0;
  int nCenterIndex = 0;
  int savedWidth = 0;
  int savedHeight = 0;
  VLCtrl* compactControl = nullptr;
  wchar_t compactText[101] = {};
};

class MouseConfig {
 public:
  MouseLayout layout;

  // Copies a pushed block (0, 1, 2, 4; other types ignored). Any thread.
  void StoreBlock(int type, const void* block);
  Block0 GetBlock0() const;
  std::vector<std::uint8_t> GetBlock(int type) const;
  // Reloads list 1 or 2 from ClientLink. Any thread.
  void ReloadList(int type);
  // The commodity's record of list 1 or 2: the first named by the key, else
  // the last "Default", else zeros.
  std::vector<std::uint8_t> FindCommodityConfig(int listType, const std::string& commodityKey) const;
  void ResetForTest();

 private:
  mutable std::mutex lock_;  // guards the blocks and lists below
  Block0 block0_{};
  std::array<std::uint8_t, kBlock4Size> block4_{};
  std::array<std::uint8_t, kBlock1Size> block1_{};
  std::array<std::uint8_t, kBlock2Size> block2_{};
  std::vector<std::vector<std::uint8_t>> list1_, list2_;
};
MouseConfig& GetMouseConfig();

// "DivezUziver.Config.pri": read once at start-up, written at shut-down.
void LoadLayoutConfig();
void SaveLayoutConfig();
// A pair of "WndPos" keys; false unless neither value is "###".
bool ReadWndPos(const char* key1, int& value1, const char* key2, int& value2);
void WriteWndPos(const char* key1, int value1, const char* key2, int value2);

// The cloud spread panel's parameters ("DivezUziver.CloudSpdParam.pri").
struct TCloudSpdParam {
  bool bCancelOrder = false;
  int nCancelOrder = 0;
  bool bSplitOrder = false;
  bool bSpdLongValid = false;
  bool bValidPeriod = false;
  int PeriodBegin[4] = {};
  int PeriodEnd[4] = {};
  int nFixTriggerLots = 0;
};
void LoadCloudSpdParam(TCloudSpdParam& param);
void SaveCloudSpdParam(const TCloudSpdParam& param);

std::string ConfigFilePath(const char* name);

}  // namespace clicktrader
