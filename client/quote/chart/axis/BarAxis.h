// The chart's horizontal coordinate model: which bars of the bound store are
// visible, how wide a bar is at each zoom level, where the plot begins and
// ends, and the time axis' label slots. One per chart control, UI thread.
// Bars are numbered from 0 (oldest); the x of bar i is the plot's left edge
// + BarsToPixels(i - firstBar) + half the bar width.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "SeriesData.h"
#include "korvane/VornApi.h"

namespace korvane {
struct TContractEntry;
struct TSpreadDefEntry;
}

namespace quoteboard {

// What the axis reads of its chart: the period shown (the facade's).
class BarAxisOwner {
 public:
  virtual char AxisPeriodKind() = 0;
  virtual int AxisPeriodValue() = 0;
  virtual bool AxisNatural() = 0;

 protected:
  ~BarAxisOwner() = default;
};

struct AxisLabel {
  std::uint8_t shown = 0;
  std::uint8_t dashedLine = 0;
  std::uint8_t solidLine = 0;
  std::int32_t pos = 0;     // x from the band's left edge (time labels)
  std::uint64_t time = 0;   // yyyymmddHHMMSSmmm, HHMMSSmmm with date 0, or mmdd x 10^9
  std::uint64_t time2 = 0;  // end of a session boundary pair; 0 none
  std::int32_t colour = 0;
  wchar_t text[51] = {};
  double step = 0;
  std::uint8_t role = 0;  // the ChartRole the colour came from (value labels)
};

struct BarWidthRow {
  int width;
  int inset;
  int rightGap;
  bool body;
  int bars;  // bars asked of the history service at this level
};
inline constexpr int kZoomLevels = 24;
const BarWidthRow& BarWidthAt(int level);  // clamped to the table

// Blank pixels right of the newest bar for the RightPixelValue setting.
int RightGapPixels(int setting);

// The text of a time label: periodKind is the chart's period kind, days the
// number of days a time-sharing chart shows.
std::wstring TimeLabelText(const AxisLabel& label, char periodKind, int days);
// A price as ClientLink formats it (fractions for a denominator of 2 or more).
std::wstring FormatPriceText(double price, std::uint8_t decimals, std::uint16_t denominator);

class BarAxis {
 public:
  explicit BarAxis(BarAxisOwner* owner) : owner_(owner) {}
  BarAxisOwner* owner() const { return owner_; }

  void SetContract(const korvane::TContractEntry* contract);
  // A contract known by text (a self-defined spread, or a code ClientLink
  // has no record of yet): ClientLink's record of that code binds when
  // there is one; otherwise nothing else changes.
  void SetSpreadContract(const char* id);
  void SetBarStore(const CSeriesData<korvane::CltHisQuoteData>* store) { barStore = store; }
  void SetRightMargin(int pixels);
  bool ZoomIn();
  bool ZoomOut();
  double BarWidth() const;
  int BarsToPixels(int n) const;
  int PixelsToBars(int pixels) const;
  int VisibleCapacity() const;
  int RightGap() const;
  int BarCount() const;
  const korvane::CltHisQuoteData& BarAt(int index) const;
  std::uint64_t FirstVisibleTime() const;
  std::uint64_t LastVisibleTime() const;
  // The bar index of t relative to firstBar: the first bar not earlier
  // than t (inData true), or past the newest bar by ClientLink's count of
  // periods between the newest bar and t.
  int TimeToIndex(std::uint64_t t, bool* inData, bool byTradingDay) const;
  bool IsTradingTime(std::uint32_t timeOfDay) const;
  bool IsSpread() const;
  void Relayout(bool followNewest);
  // A price in the chart's decimals and denominator (a spread: its own
  // decimals, denominator 1).
  std::wstring PriceText(double price) const;
  // Writes the shown time labels in the band (nothing without a contract).
  void DrawTimeLabels(D2dPainter& painter) const;
  // "%s_%d_%c" of the contract (or spread) text, period length and kind;
  // false, nothing written, without a contract.
  bool MakeKey(char* out, std::size_t size, int periodValue, char periodKind) const;
  // The code the axis is bound to (spread id or the contract's number).
  const char* Code() const;

  std::array<std::uint32_t, 5> tradeDates{};
  std::int32_t firstBar = 0;
  std::int32_t lastBar = 0;
  std::int32_t cursorBar = 0;
  std::int32_t lowBar = 0;
  std::int32_t highBar = 0;
  double tick = 1.0;
  std::uint16_t denominator = 1;
  std::uint8_t precision = 0;
  std::uint8_t spreadPrecision = 0;
  double spreadTick = 1.0;
  char kind = 'K';
  const korvane::TContractEntry* contract = nullptr;
  bool isSpread = true;
  char spreadId[101] = {};
  std::int32_t zoomLevel = 5;
  std::array<AxisLabel, 16> timeLabels{};
  float band[4] = {0, 0, 0, 0};  // left, top, right, bottom
  std::array<std::int32_t, 5> dayBarCounts{};
  const CSeriesData<korvane::CltHisQuoteData>* barStore = nullptr;
  std::int32_t days = 1;
  std::int32_t rightMargin = 0;
  // A time-sharing chart's last minute with data: the store holds every
  // minute of its days' sessions, those after now filled in flat, and the
  // minutes from here on are not shown. -1: every minute held is data (a
  // past day's chart, a series without a day block).
  std::int32_t lastMinute = -1;

 private:
  void BarLayout(bool followNewest);
  void SessionLayout(bool followNewest);
  int PlotWidth() const { return static_cast<int>(band[2] - band[0]); }
  BarAxisOwner* owner_;
};

// The contract entry a spread's definition names (its first leg): whose
// sessions and commodity the chart of the spread takes.
const korvane::TContractEntry* SpreadContractOf(const korvane::TSpreadDefEntry& spread);

}  // namespace quoteboard
