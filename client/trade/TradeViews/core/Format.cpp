/*
 * Formats prices and amounts, looks up contract data and wraps the host's dialogs and commands for
 * the views. Price texts first get precision and denominator from the commodity or the spread
 * definition, then go through ClientLink's formatter, or plain decimals when there is no link.
 * Services are fetched again for each call and tested for null, so a missing one leads to a
 * default, an empty result or a failure value. Text helpers convert between wide strings and
 * narrow encodings, and none of them writes a partial result when the buffer is too small.
 */
#include "Format.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "Globals.h"
#include "ScreenRects.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/FuncPanelsApi.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"
#include "platform/Process.h"

namespace tradeviews {

namespace {

constexpr std::uint8_t kMaxPriceDecimals = 10;

// Precision and denominator of a contract: its commodity, else the spread
// definition, else 2 and 1.
void ContractDigits(const char* contract, std::uint8_t& precision, std::uint16_t& denominator) {
  // Set before any return, so the caller gets usable values even for an empty contract or without
  // a link.
  precision = 2;
  denominator = 1;
  if (contract == nullptr || contract[0] == '\0') return;
  if (const korvane::TCommodityEntry* c = GetCommodityInfo(contract)) {
    precision = c->Core.Precision;
    denominator = c->Core.Denominator;
    return;
  }
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr) return;
  // The definition is received as raw bytes and its fields are copied out by offset, because some
  // lie at unaligned positions. The denominator at 347 takes two bytes and so ends exactly at the
  // record's 349.
  std::uint8_t record[349] = {};
  if (link->GetSpreadDefs(contract, reinterpret_cast<korvane::TSpreadDefEntry*>(record), 1, false, 'N') > 0) {
    std::memcpy(&precision, record + 236, 1);
    std::memcpy(&denominator, record + 347, 2);
  }
}

int PriceToWide(double price, std::uint8_t precision, std::uint16_t denominator, std::uint8_t lastArg, wchar_t* out,
                std::uint32_t outSize) {
  // Decimals come from the server's commodity records: at most 10 are shown.
  precision = std::min<std::uint8_t>(precision, kMaxPriceDecimals);
  char narrow[128] = {};
  if (korvane::IClientLink* link = TradeLink()) {
    link->FormatPrice(price, precision, denominator, narrow, 1, lastArg);
  } else {
    // Without a link the denominator is not applied, so a fractional price appears as a plain
    // decimal.
    std::snprintf(narrow, sizeof narrow, "%.*f", int(precision), price);
  }
  const std::wstring wide = platform::ToWide(narrow);
  // Counts the terminator and is returned even when nothing was written, so a caller can pass null
  // to learn the size. "12.50" needs 6; a buffer of 5 is left untouched and 6 still comes back.
  const std::uint32_t need = std::uint32_t(wide.size() + 1);
  if (out != nullptr && outSize >= need) std::wmemcpy(out, wide.c_str(), need);
  return int(need);
}

}  // namespace

int FormatPriceText(const char* contract, double price, wchar_t* out, std::uint32_t outSize, std::uint8_t flag) {
  std::uint8_t precision;
  std::uint16_t denominator;
  ContractDigits(contract, precision, denominator);
  return PriceToWide(price, precision, denominator, flag, out, outSize);
}

int FormatPriceTextEx(const char* contract, double price, wchar_t* out, std::uint32_t outSize,
                      std::uint8_t extraDecimals) {
  std::uint8_t precision;
  std::uint16_t denominator;
  ContractDigits(contract, precision, denominator);
  // Added as int because a byte would wrap: 2 + 255 is 257 and is limited to 10, while in eight
  // bits it would become 1.
  const int decimals = std::min(int(precision) + int(extraDecimals), int(kMaxPriceDecimals));
  return PriceToWide(price, std::uint8_t(decimals), denominator, 0, out, outSize);
}

int FormatAmount(double x, wchar_t out[260]) {
  // Pushes the value away from zero so that halves stored slightly too low still round up: 2.675
  // is held as 2.67499..., and becomes 2.6755 and then "2.68".
  x += x >= 0 ? 0.0005 : -0.0005;
  char text[400];
  // Beyond this size the text switches to exponent form and gets no thousands separators.
  // Infinities take this branch too.
  if (x < -1e20 || x > 1e20) {
    std::snprintf(text, sizeof text, "%e", x);
  } else {
    if (std::fabs(x) < 1e-6) x = 0;
    char plain[400];
    std::snprintf(plain, sizeof plain, "%.2f", x);
    const char* digits = plain;
    std::string grouped;
    // The sign is moved over first, so it does not count as a digit in the grouping.
    if (*digits == '-' || *digits == '+') grouped += *digits++;
    const char* point = std::strchr(digits, '.');
    const std::size_t whole = point != nullptr ? std::size_t(point - digits) : std::strlen(digits);
    for (std::size_t i = 0; i < whole; ++i) {
      // A comma goes in wherever the number of whole digits still to come is a multiple of three.
      // 1234567.89 has 7 of them, so commas precede positions 1 and 4, giving 1,234,567.89. The
      // test on i prevents a leading comma.
      if (i > 0 && (whole - i) % 3 == 0) grouped += ',';
      grouped += digits[i];
    }
    // Appends the decimal point and what follows it; if there is no point, this adds nothing.
    grouped += digits + whole;
    std::snprintf(text, sizeof text, "%s", grouped.c_str());
  }
  const std::wstring wide = platform::ToWide(text);
  if (wide.size() < 260) std::wmemcpy(out, wide.c_str(), wide.size() + 1);
  return 0;
}

// Fills the format in layers: the commodity type sets the sign flags, then the denominator decides
// between decimal and fractional steps. Some fields are not written on every path, so the caller
// should pass an initialised structure. For example, type 'A' with denominator 1 leaves isSigned
// as it was.
void GetPriceFormat(const korvane::TCommodityEntry* c, PriceFormat* f) {
  if (f == nullptr) return;
  f->showSign = 1;
  if (c == nullptr) {
    f->isSigned = 0;
    f->fraction = 0;
    f->step = 1.0;
    f->showSign = 0;
    f->precisionOrDenominator = 0;
    return;
  }
  const korvane::TCommodityCore& core = c->Core;
  if (core.Denominator == 0) {
    f->isSigned = 0;
    f->step = 1.0;
    f->precisionOrDenominator = 0;
  }
  const char type = core.CommodityType;
  // strchr also finds the terminator of its list, so a type of 0 would match without the second
  // test.
  if (std::strchr("OPF", type) != nullptr && type != 0) f->isSigned = 0;
  if (std::strchr("DEGLMQSU", type) != nullptr && type != 0) f->isSigned = 1;
  if (std::strchr("ABFOP", type) != nullptr && type != 0) f->showSign = 0;
  f->priceKind = core.CoverMode;
  // Step and precision already hold their neutral values from above; the type flags and the price
  // kind still had to be set first.
  if (core.Denominator == 0) return;
  // precisionOrDenominator has two meanings, told apart by fraction: the number of decimals when
  // fraction is 0, the denominator when it is 1.
  if (core.Denominator == 1) {
    f->fraction = 0;
    f->step = core.TickSize;
    f->precisionOrDenominator = core.Precision;
  } else {
    f->fraction = 1;
    f->step = core.PriceTickNumerator;
    f->precisionOrDenominator = core.Denominator;
    // For fractional prices these two kinds override the sign flag chosen by commodity type.
    if (f->priceKind == 'N' || f->priceKind == 'U') f->isSigned = 1;
  }
}

void GetSpreadPriceFormat(PriceFormat* f, const void* request357) {
  if (f == nullptr) return;
  *f = PriceFormat{};
  // These values stand when there is no request, no link or no matching definition.
  f->priceKind = 'C';
  f->precisionOrDenominator = 1;
  f->showSign = 0;
  korvane::IClientLink* link = TradeLink();
  if (request357 == nullptr || link == nullptr) return;
  char contract[102] = {};
  // The contract is taken from offset 42 of the request, up to 101 bytes. The array has one byte
  // more and starts zeroed, so the text is terminated even if the field is full.
  std::memcpy(contract, static_cast<const char*>(request357) + 42, 101);
  const korvane::TContractEntry* found = nullptr;
  if (link->GetContracts("", contract, &found, 1, false) > 0 && found != nullptr) {
    GetPriceFormat(found->Commodity, f);
    return;
  }
  std::uint8_t record[349] = {};
  if (link->GetSpreadDefs(contract, reinterpret_cast<korvane::TSpreadDefEntry*>(record), 1, false, 'N') <= 0) return;
  double decimalStep, fractionStep;
  std::uint16_t denominator;
  std::memcpy(&decimalStep, record + 228, 8);
  std::memcpy(&fractionStep, record + 339, 8);
  std::memcpy(&denominator, record + 347, 2);
  f->priceKind = char(record[237]);
  f->isSigned = 1;
  // Zero counts as decimal here, whereas GetPriceFormat gives a zero denominator a neutral step of
  // 1.
  if (denominator <= 1) {
    f->fraction = 0;
    f->step = decimalStep;
    f->precisionOrDenominator = record[236];
  } else {
    f->fraction = 1;
    f->step = fractionStep;
    f->precisionOrDenominator = denominator;
  }
}

// Tries the text as a contract first, then builds a commodity key from its first three parts.
// "AA|F|BB|2501" gives the key "AA|F|BB", searched under "AA". Fewer than three parts give null.
// The caller gets a pointer to ClientLink's entry and does not free it.
const korvane::TCommodityEntry* GetCommodityInfo(const char* text) {
  korvane::IClientLink* link = TradeLink();
  if (text == nullptr || link == nullptr) return nullptr;
  const korvane::TContractEntry* contract = nullptr;
  if (link->GetContracts("", text, &contract, 1, false) > 0 && contract != nullptr) return contract->Commodity;
  std::vector<std::string> parts;
  SplitAtBars(text, parts);
  if (parts.size() < 3) return nullptr;
  std::string key = parts[0] + "|" + parts[1] + "|" + parts[2];
  // The key is limited to 19 characters, so a longer one is searched for in its cut form.
  if (key.size() > 19) key.resize(19);
  const korvane::TCommodityEntry* commodity = nullptr;
  if (link->GetCommodities(parts[0].c_str(), key.c_str(), &commodity, 1, false) > 0) return commodity;
  return nullptr;
}

// Returns the commodity's TickSize, or 1 when the contract is not found. Unlike GetCommodityInfo
// it does not fall back to the parts between the bars.
double GetCommodityRatio(const char* text) {
  korvane::IClientLink* link = TradeLink();
  const korvane::TContractEntry* contract = nullptr;
  if (text == nullptr || link == nullptr || link->GetContracts("", text, &contract, 1, false) <= 0 ||
      contract == nullptr || contract->Commodity == nullptr)
    return 1;
  return contract->Commodity->Core.TickSize;
}

void LoadGroupNames(const char* key, std::vector<std::string>& out) {
  out.clear();
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || key == nullptr) return;
  const int n = link->GetTradeCurrencyCount(key);
  if (n <= 0) return;
  std::vector<char> names(std::size_t(n) * 21, '\0');
  const int given = link->GetTradeCurrencies(key, "", names.data(), n, true);
  // Names lie in slots of 21 bytes. strnlen stops at the slot's end, so a name that fills its slot
  // does not run into the next. The loop is bounded by both counts, because the second call may
  // report a different number than the first.
  for (int i = 0; i < given && i < n; ++i) out.emplace_back(names.data() + std::size_t(i) * 21, strnlen(names.data() + std::size_t(i) * 21, 21));
}

// Returns the characters written including the terminator, so an empty text gives 1. Zero means
// null input or a buffer that is missing or too small; unlike FormatPriceText it does not report
// the size needed.
int MbToWide(const char* text, wchar_t* out, std::uint32_t capacity, unsigned codePage) {
  if (text == nullptr) return 0;
  const std::wstring wide = platform::ToWide(text, codePage);
  if (out == nullptr || capacity < wide.size() + 1) return 0;
  std::wmemcpy(out, wide.c_str(), wide.size() + 1);
  return int(wide.size() + 1);
}

int WideToGbk(const wchar_t* text, char* out, std::uint32_t size) {
  if (text == nullptr) return 0;
  const std::string gbk = platform::FromWide(text);
  if (out == nullptr || size < gbk.size() + 1) return 0;
  std::memcpy(out, gbk.c_str(), gbk.size() + 1);
  return int(gbk.size() + 1);
}

bool Utf8ToWstring(const char* utf8, std::wstring& out) {
  // A null input gives an empty string, and the result is true in either case.
  out = utf8 != nullptr ? platform::ToWide(utf8, platform::kCodePageUtf8) : std::wstring();
  return true;
}

// Empty parts are kept, so the number of parts is the number of bars plus one: "a||b" gives "a",
// "" and "b", and an empty text gives one empty part. GetCommodityInfo relies on these positions.
void SplitAtBars(const std::string& text, std::vector<std::string>& out) {
  out.clear();
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    out.push_back(text.substr(start, bar - start));
  out.push_back(text.substr(start));
}

// Same rule as SplitAtBars: two blanks in a row produce an empty part between them.
void SplitAtSpaces(const std::wstring& text, std::vector<std::wstring>& out) {
  out.clear();
  std::size_t start = 0;
  for (std::size_t blank; (blank = text.find(L' ', start)) != std::wstring::npos; start = blank + 1)
    out.push_back(text.substr(start, blank - start));
  out.push_back(text.substr(start));
}

void CopySubString(const char* text, int offset, int length, char out[101]) {
  std::memset(out, 0, 101);
  if (text == nullptr || offset < 0 || length < 0) return;
  if (std::strlen(text) < std::size_t(offset) + std::size_t(length)) return;
  // A length over 100 is shortened, whereas CopySubText refuses a count that is too large. The
  // full requested range must still lie inside the text, or out stays empty.
  std::memcpy(out, text + offset, std::size_t(std::min(length, 100)));
}

// Offset and length count bytes of the narrow text, not characters, so a range should not cut
// through a double-byte character. At most 100 bytes are converted, which fits the 260 places of
// out.
void CopySubStringWide(const char* text, int offset, int length, wchar_t out[260]) {
  char narrow[101];
  CopySubString(text, offset, length, narrow);
  std::wmemset(out, 0, 260);
  MbToWide(narrow, out, 260, platform::kCodePageGbk);
}

void RemoveSpaces(std::wstring& text) { std::erase(text, L' '); }

void GetModuleDir(std::wstring& out) {
  std::string folder = platform::ExecutableFolder();
  // The result ends in a slash so that names can be appended directly; an unknown folder stays
  // empty rather than becoming the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  out = platform::ToWide(folder, platform::kCodePageUtf8);
}

void GetCursorMonitorRect(RECT* out) { korvane::kit::GetCursorWorkRect(out, true); }

int ShowMessageBox(VLForm* form, const wchar_t* title, const wchar_t* text, int mode, int a, int b) {
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  // Without a message box service nothing is shown and 1 is returned, so callers must expect that
  // value without any user action.
  if (panels == nullptr || panels->GetMessageBox() == nullptr) return 1;
  RECT area{};
  GetCursorMonitorRect(&area);
  // Half the width is added to the left edge, so the centre is right on a second monitor too: 1920
  // to 3840 gives 2880.
  const POINT centre{area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2};
  // a and b are the box's style marks and cell count; only the order
  // confirmation passes them, with its cells as the text (ShowOrderBox).
  (void)a;
  (void)b;
  return panels->GetMessageBox()->Show(form, text, title, &centre, mode == 1 ? korvane::kBoxOkCancel : korvane::kBoxOk,
                                       nullptr, 0);
}

int ShowOrderBox(VLForm* form, const wchar_t* title, const wchar_t* caption, int style, const wchar_t* cells,
                 int count) {
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  if (panels == nullptr || panels->GetMessageBox() == nullptr) return 1;
  RECT area{};
  GetCursorMonitorRect(&area);
  const POINT centre{area.left + (area.right - area.left) / 2, area.top + (area.bottom - area.top) / 2};
  return panels->GetMessageBox()->Show(form, title, caption, &centre, style, cells, count);
}

bool ChooseSaveFile(VLForm* form, const wchar_t* defaultName, std::wstring& path, const wchar_t* extensions) {
  path.clear();
  korvane::IFuncFactory* panels = GetDisplayGlobals().funcPanels;
  if (panels == nullptr || panels->GetSaveFileSel() == nullptr) return false;
  // Starts zeroed, so the path stays empty and the result is false when the dialog writes nothing.
  wchar_t chosen[1024] = {};
  panels->GetSaveFileSel()->Show(chosen, 1024, form, defaultName, extensions, '0');
  path = chosen;
  return !path.empty();
}

// ---- Positions, fills and options: texts and actions the list views share ----

std::wstring CommodityNameText(const char* contract) {
  const korvane::TCommodityEntry* commodity = GetCommodityInfo(contract);
  if (commodity == nullptr) return {};
  // ClientLink's names are GBK, as every narrow text of the system.
  return platform::ToWide(std::string(commodity->Core.Name, strnlen(commodity->Core.Name, sizeof commodity->Core.Name)),
                          platform::kCodePageGbk);
}

std::wstring ContractNameText(const char* contract) {
  char name[101] = {};
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || contract == nullptr || link->GetContractDisplayName(contract, name) < 0) return {};
  // Ends the name at 100 characters even if the field was filled completely.
  name[100] = '\0';
  return platform::ToWide(name, platform::kCodePageGbk);
}

bool ExportTableTo(const char* table, const std::wstring& path, std::uint8_t form, const char* what) {
  char gbk[2048] = {};
  // WideToGbk returns 0 when the converted path and its terminator exceed the buffer, so an export
  // never goes to a shortened path.
  if (path.empty() || WideToGbk(path.c_str(), gbk, sizeof gbk) == 0) {
    LogLine("%s not exported: the chosen path does not fit 2048 bytes", what);
    return false;
  }
  korvane::IClientLink* link = TradeLink();
  if (link == nullptr || link->ExportTable(table, gbk, form) != 0) {
    LogLine("%s not exported: ClientLink refused the request", what);
    return false;
  }
  return true;
}

// Passes a row by reference: the record is put on the shell's board and the command text carries
// its id, for example "datapointer=42;". Without a row the id is 0. True means the command was
// sent and says nothing about how the receiver handled it.
bool SendBoardCommand(void* senderWindow, const char* command, const void* row, int size, const char* what) {
  korvane::IMainShellApi* shell = GetDisplayGlobals().mainShell;
  if (shell == nullptr || command == nullptr) return false;
  std::int64_t id = 0;
  if (row != nullptr) {
    id = shell->PutBoardRecord(row, size);
    // A negative id means the board did not take the record; the command is then not sent, as it
    // would point to nothing.
    if (id < 0) {
      LogLine("%s not handed over: the board refused it", what);
      return false;
    }
  }
  char text[64];
  std::snprintf(text, sizeof text, "datapointer=%lld;", static_cast<long long>(id));
  shell->SendCommand(senderWindow, "TradeViews", command, text);
  return true;
}

}  // namespace tradeviews
