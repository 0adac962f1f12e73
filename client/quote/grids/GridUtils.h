// The quote grids' free helpers, shared with the charts, drawing tools and
// panels: bounded copies and conversions, price and amount texts, contract
// rules (main contract, option-series key, quote rights), drawing-tool
// tables, weekday stepping and the drawing tools' hit geometry. Stateless;
// those that take ClientLink return false or 0 at once for a null link.
#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class VLCtrl;
class VCMenu;

namespace korvane {
class IClientLink;
struct TContractEntry;
struct TCommodityEntry;
}  // namespace korvane

namespace quoteboard {

// ---- Copies and conversions ---------------------------------------------
int SafeStrCopy(char* dst, std::size_t n, const char* src);
int SafeWcsCopy(wchar_t* dst, std::size_t n, const wchar_t* src);
// Into a 101-byte buffer; a longer source is cut to 100 characters.
void StrCopy101(char* dst, const char* src);
// UTF-8 text into at most max - 1 characters; false for max 0.
bool Utf8ToWideBuf(const char* text, wchar_t* dst, unsigned max);
bool WideToUtf8Buf(const wchar_t* text, char* dst, unsigned max);
std::vector<std::wstring> SplitWString(const std::wstring& text, wchar_t sep);
void TrimTrailingZerosW(wchar_t* text);

// ---- Number and contract texts (out buffers of 21 characters) -------------
int FormatPriceW(korvane::IClientLink* link, double price, std::uint8_t precision, std::uint16_t denominator,
                 wchar_t* out, bool showDenominator);
int FormatPriceByCommodity(korvane::IClientLink* link, double price, const korvane::TCommodityEntry* commodity,
                           wchar_t* out);
int FormatDecimalW(double value, std::uint8_t decimals, wchar_t* out);
void FormatAmountW(wchar_t* out, std::size_t size, double value);
int FirstNonZeroDecimal(double value);
bool GetCommodityNameW(korvane::IClientLink* link, const char* commodityKey, wchar_t* out101);
bool FormatContractMonthW(const char* key, wchar_t* out, int max);
bool ExtractStrikeText(const char* optionKey, char* out11);

// ---- Contract and commodity rules ---------------------------------------
// out holds 51 bytes; a key of 51 characters or more gives no key (false).
bool ToOptionKey(const char* key, char* out51);
bool HasOptions(const korvane::TContractEntry* contract);
// The self-selected plates of plate group 1 as menu items (ids 1 to 20,
// Alt+n hot keys), as the grids' and the charts' context menus list them.
void AddSelfPlateItems(VCMenu* plates);
// 0 none, 1 the main contract itself, 2 a listed spread; out holds 101 bytes.
int CheckMainContract(korvane::IClientLink* link, const char* key, char* out101);
wchar_t GetContractMarkChar(int mark);
bool IsDelayedCommodity(const korvane::TContractEntry* contract);
bool IsSpreadCommodity(const korvane::TContractEntry* contract);
bool IsChinaFuturesExchange(const char* exchange);
bool SameContractBody(const char* a, const char* b);
bool IsInCommodityList(std::map<std::string, std::vector<std::string>> lists, const char* name, const char* text);

// ---- Chart periods and drawing tools ------------------------------------
int GetPeriodId(char kind, unsigned length, bool fixedPeriod);
wchar_t GetTypeIconChar(unsigned toolType);
int GetToolOrder(int toolType);

// ---- Dates (yyyymmdd) ----------------------------------------------------
int DayOfWeek(int year, int month, int day);  // 0 Monday .. 6 Sunday
bool IsWeekend(int year, int month, int day);
int NextWeekday(int date);
int PrevWeekday(int date);

// ---- Geometry ------------------------------------------------------------
struct RegressionStats {
  double regressionSum;
  double residualSum;
  double regressionMean;
  double residualMean;
};
// With A equal to B the foot is A.
D2D_POINT_2F FootOfPerpendicular(D2D_POINT_2F a, D2D_POINT_2F b, D2D_POINT_2F p);
int PointLineDistance(D2D_POINT_2F p, D2D_POINT_2F a, D2D_POINT_2F b);
bool HitTestLine(D2D_POINT_2F p, D2D_POINT_2F a, D2D_POINT_2F b, bool extend);
// False for a rectangle with a zero half axis.
bool HitTestEllipseOutline(D2D_POINT_2F p, const D2D_RECT_F& r, bool upper);
// -1 for bad arguments or points that all share one x; residualMean 0 for
// two points or fewer.
int LinearRegression(const double (*xy)[2], int count, double* intercept, double* slope, RegressionStats* stats);
bool OffsetRectF(D2D_RECT_F* r, float dx, float dy);
bool PtInRectStrict(const D2D_RECT_F* r, int x, int y);
bool CtrlToScreenChecked(VLCtrl* ctrl, int* x, int* y);
double FabsF(float v);
double FabsD(double v);

// ---- Other ---------------------------------------------------------------
// A fixed-size text field up to its first NUL.
std::string FixedText(const char* text, std::size_t size);
// A contract's number ("" for none).
std::string ContractNumber(const korvane::TContractEntry* c);
std::uint32_t GetInvertedSkinColour();
bool ComGetAsyncKeyStateB(short virtualKey);

}  // namespace quoteboard
