// The small shared routines of the trade views: price and amount texts,
// commodity lookups through ClientLink, text conversions and splitting, the
// message box, the save-file chooser and the monitor under the cursor.
// UI thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

class VLForm;
namespace korvane {
struct TCommodityEntry;
}

namespace tradeviews {

struct PriceFormat {
  std::uint8_t isSigned = 0;
  std::uint8_t fraction = 0;
  char priceKind = 0;
  double step = 1.0;
  std::int32_t precisionOrDenominator = 0;
  std::uint8_t showSign = 1;
};

// The price as text for the contract; returns the wide characters the text
// needs (terminator included) and writes out only when it fits.
int FormatPriceText(const char* contract, double price, wchar_t* out, std::uint32_t outSize, std::uint8_t flag);
int FormatPriceTextEx(const char* contract, double price, wchar_t* out, std::uint32_t outSize,
                      std::uint8_t extraDecimals);
// Two decimals and thousands separators; "%e" beyond +-1e20. Returns 0.
int FormatAmount(double amount, wchar_t out[260]);
void GetPriceFormat(const korvane::TCommodityEntry* commodity, PriceFormat* f);
// The format of a 357-byte order request's contract (a spread's definition
// when the contract is none of ClientLink's).
void GetSpreadPriceFormat(PriceFormat* f, const void* request357);

const korvane::TCommodityEntry* GetCommodityInfo(const char* text);
double GetCommodityRatio(const char* contract);
void LoadGroupNames(const char* key, std::vector<std::string>& out);

int MbToWide(const char* text, wchar_t* out, std::uint32_t capacity, unsigned codePage);
int WideToGbk(const wchar_t* text, char* out, std::uint32_t size);
bool Utf8ToWstring(const char* utf8, std::wstring& out);
void SplitAtBars(const std::string& text, std::vector<std::string>& out);
void SplitAtSpaces(const std::wstring& text, std::vector<std::wstring>& out);
void CopySubString(const char* text, int offset, int length, char out[101]);
void CopySubStringWide(const char* text, int offset, int length, wchar_t out[260]);
void RemoveSpaces(std::wstring& text);
void GetModuleDir(std::wstring& out);

// FuncPanels' message box, centred on the monitor under the cursor; 1 (not
// accepted) without FuncPanels. mode 0 information, 1 question.
int ShowMessageBox(VLForm* form, const wchar_t* title, const wchar_t* text, int mode, int a, int b);
// The order confirmation: style 0x10001 buy, 0x20001 sell, 1 other; cells
// are FuncPanels' 21-character order cells, count of them.
int ShowOrderBox(VLForm* form, const wchar_t* title, const wchar_t* caption, int style, const wchar_t* cells,
                 int count);
bool ChooseSaveFile(VLForm* form, const wchar_t* defaultName, std::wstring& path, const wchar_t* extensions);
// The work area of the monitor under the mouse cursor (toolkit units).
void GetCursorMonitorRect(RECT* out);

// ---- Positions, fills and options: texts and actions the list views share ----
// The name (UTF-8 in ClientLink's record) of the contract's commodity; empty
// for an unknown contract.
std::wstring CommodityNameText(const char* contract);
// ClientLink's display name of the contract (GBK); empty when it has none.
std::wstring ContractNameText(const char* contract);
// Has the server write a view's table as a file at the chosen path (form 0
// or 1); false, logged with `what`, when the path does not fit 2,048 GBK
// bytes or ClientLink refuses.
bool ExportTableTo(const char* table, const std::wstring& path, std::uint8_t form, const char* what);
// Hands a row to another plug-in of the client from the sender name
// "TradeViews": a copy goes on MainShell's board and the command's text is
// "datapointer=<board id>;" (0 without a row), never the row's address; the
// receiver takes the copy by id and drops it. False, logged with `what` and
// nothing sent, when the board refuses the copy.
bool SendBoardCommand(void* senderWindow, const char* command, const void* row, int size, const char* what);

}  // namespace tradeviews
