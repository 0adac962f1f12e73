// A plate's rows, columns and option underlyings: the three plain-text files
// under config/QuoteFrames and the ClientLink lookups that turn their codes
// (and the quote server's plate lists) into rows and commodity tabs. UI
// thread only. Files are narrow text with CR LF line ends; every file error
// is silent, as the grids' users expect, except that a write that fails
// leaves the old file whole (written to a temporary file, then renamed).
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "BoardContext.h"
#include "BoardLog.h"
#include "D2dPainter.h"
#include "GridUtils.h"
#include "NameDecoder.h"
#include "PlateData.h"
#include "PlateManager.h"
#include "QuoteSkin.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/LangPackApi.h"
#include "platform/Profile.h"

namespace quoteboard {
namespace {

using korvane::TCommodityEntry;
using korvane::TContractEntry;

// PlateItems sizes its buffer by this and passes it on as the limit, so a plate's list yields at
// most 1024 items.
constexpr int kPlateListMax = 1024;
// LoadRows drops longer codes. AddOneSpread in QuotationControl.cpp applies the same 100, so a
// spread it accepts is not dropped for its length at the next load.
constexpr std::size_t kMaxCodeLength = 100;


std::string ContractCode(const TContractEntry* c) { return c ? FixedText(c->ContractNo, sizeof(c->ContractNo)) : ""; }

std::string CommodityKey(const TCommodityEntry* c) {
  return c ? FixedText(c->Core.CommodityNo, sizeof(c->Core.CommodityNo)) : "";
}

// Without a '|' find gives npos and substr returns the whole text, so "DCE" and "DCE|F|A" both
// answer "DCE".
std::string ExchangeOf(const std::string& code) { return code.substr(0, code.find('|')); }

// A code needs a '|' followed by at least two more characters.
bool HasTypePart(const std::string& code) {
  // "ZCE|F|" passes, with 6 characters against 3 + 3; "ZCE|F" has 5 and does not.
  const std::size_t bar = code.find('|');
  return bar != std::string::npos && code.size() >= bar + 3;
}

// The position of the third '|' (the one before the contract part), or npos.
std::size_t ContractBar(const std::string& code) {
  // In "ZCE|F|SR|501" the bars stand at 3, 5 and 8, so the answer is 8. "ZCE|F|SR" runs out after
  // two and gives npos, which LoadRows takes as a whole commodity. The npos test in the loop
  // matters: npos + 1 wraps to 0 and would start the search over.
  std::size_t at = code.find('|');
  for (int i = 0; i < 2 && at != std::string::npos; ++i) at = code.find('|', at + 1);
  return at;
}

// Asks for one exact match (the last argument, next, is false). A count of zero or below becomes
// null, so callers need to test only the pointer.
const TCommodityEntry* FindCommodity(korvane::IClientLink* link, const std::string& key) {
  const TCommodityEntry* c = nullptr;
  return link->GetCommodities("", key.c_str(), &c, 1, false) > 0 ? c : nullptr;
}

const TContractEntry* FindContract(korvane::IClientLink* link, const std::string& code) {
  const TContractEntry* c = nullptr;
  return link->GetContracts("", code.c_str(), &c, 1, false) > 0 ? c : nullptr;
}

// Every contract of a commodity in ClientLink's order, `batch` at a time,
// each request continuing after the last code returned. The first asks for
// a page from the start (no key, next): an empty key without next is an
// exact lookup of nothing, which ClientLink answers with no contract.
std::vector<const TContractEntry*> CommodityContracts(korvane::IClientLink* link, const std::string& commodity,
                                                      int batch) {
  std::vector<const TContractEntry*> all;
  std::vector<const TContractEntry*> page(batch);
  std::string from;
  for (;;) {
    // With a batch of 16, 40 contracts take three requests (16, 16 and 8) and the short page ends
    // the loop; 32 contracts take a third request that brings nothing.
    const int n = link->GetContracts(commodity.c_str(), from.empty() ? nullptr : from.c_str(), page.data(), batch, true);
    if (n <= 0) break;
    // The count is capped before it indexes page, which holds only batch entries.
    const int taken = std::min(n, batch);
    for (int i = 0; i < taken; ++i)
      if (page[i]) all.push_back(page[i]);
    // The last entry gives the key for the next request, so a page that ends in a null entry
    // cannot be continued.
    if (taken < batch || !page[taken - 1]) break;
    const std::string last = ContractCode(page[taken - 1]);
    // A page that ends on the code it started from has made no progress; without this stop the
    // loop would ask for it forever.
    if (last.empty() || last == from) break;
    from = last;
  }
  return all;
}

// The quote server's item list of a plate (kind letter and code each).
std::vector<const korvane::TPlateContract*> PlateItems(korvane::IClientLink* link, const std::string& key) {
  std::vector<const void*> raw(kPlateListMax);
  // A negative count becomes 0 and one above the limit becomes 1024, so the loop below stays
  // inside raw.
  const int n = std::clamp(link->GetPlateContracts(key.c_str(), 0, raw.data(), kPlateListMax), 0, kPlateListMax);
  std::vector<const korvane::TPlateContract*> items;
  for (int i = 0; i < n; ++i)
    if (raw[i]) items.push_back(static_cast<const korvane::TPlateContract*>(raw[i]));
  return items;
}

std::string ItemCode(const korvane::TPlateContract* item) { return FixedText(item->Code, sizeof(item->Code)); }

void AppendContract(PlateInfo& plate, const void* contract) {
  PlateRow row{};
  row.Contract = contract;
  row.IsSpread = 0;
  // Taken before the push, so it equals the row's own position: the first row gets 0.
  row.Index = plate.Rows.size();
  plate.Rows.push_back(row);
}

// Contract stays null in a spread row and the code is kept as text instead, so whoever reads a row
// must test IsSpread before using Contract.
void AppendSpread(PlateInfo& plate, const std::string& code) {
  PlateRow row{};
  CopyKey(row.SpreadCode, sizeof(row.SpreadCode), code);
  row.IsSpread = 1;
  row.Index = plate.Rows.size();
  plate.Rows.push_back(row);
}

// Characters outside [A-Za-z0-9._-] become %XX, and a '.' that starts the
// text or follows another '.' too, so the name never walks up nor holds a
// separator. Ordinary keys ("SELF1", "ZCE") stay as they are.
std::string SafeFilePart(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Unsigned, since isalnum is undefined for negative values other than EOF and %02X would print
    // a sign-extended one with more than two digits.
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    // "A B" becomes "A%20B" and ".." becomes "%2E%2E". The '%' is itself escaped, as %25, so two
    // different keys never give the same text.
    const bool plain = std::isalnum(ch) || ch == '_' || ch == '-' || (ch == '.' && i > 0 && text[i - 1] != '.');
    if (plain) {
      out += static_cast<char>(ch);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof(hex), "%%%02X", ch);
      out += hex;
    }
  }
  return out;
}

std::string QuoteFramesFolder() { return ProgramFolder() + "/config/QuoteFrames"; }

// Replaces a file whole; the old one stays when the write fails.
void WriteWhole(const std::string& path, const std::string& bytes) {
  std::error_code ignored;
  // The result is ignored because a folder that could not be made shows up as a failed write
  // below, which is logged.
  std::filesystem::create_directories(QuoteFramesFolder(), ignored);
  if (!platform::ReplaceFileContents(path, bytes)) Log("plate file %s could not be written", path.c_str());
}

// The file's lines without their line ends; false when it cannot be opened.
bool ReadLines(const std::string& path, std::size_t maxLength, std::vector<std::string>& lines) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string line;
  // getline takes off only the LF, so in a CR LF file each line still ends in '\r' and the callers
  // have to strip it.
  while (std::getline(in, line)) {
    // An overlong line is cut and its rest dropped; the rest is not read as a line of its own.
    if (line.size() > maxLength) line.resize(maxLength);
    lines.push_back(line);
  }
  return true;
}

bool KnownSpread(const std::string& code) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || code.empty()) return false;
  korvane::TSpreadDefEntry def{};
  // One definition under the exact code is enough; def only receives the record and is then
  // discarded.
  return link->GetSpreadDefs(code.c_str(), &def, 1, false, 'S') > 0;
}

}  // namespace

// A null commodity counts as not hidden, so callers can pass a contract's Commodity without
// testing it. A plate with no entry in the manager's map hides nothing.
bool IsHiddenCommodity(const std::string& plateKey, const void* commodity) {
  if (!commodity) return false;
  const auto& hidden = PlateManager::Instance().hiddenCommodities();
  auto found = hidden.find(plateKey);
  if (found == hidden.end()) return false;
  const std::string key = CommodityKey(static_cast<const TCommodityEntry*>(commodity));
  for (const std::string& item : found->second)
    if (SameContractBody(item.c_str(), key.c_str())) return true;
  return false;
}

std::string ColumnFilePath(const PlateInfo& plate, bool shipped) {
  std::string key = plate.KeyText();
  // Keys that differ only in '*' share one column file. RowFilePath keeps the '*', escaped as %2A,
  // so their row files stay apart.
  key.erase(std::remove(key.begin(), key.end(), '*'), key.end());
  return QuoteFramesFolder() + "/QuoteFrames.QuoteField." + SafeFilePart(key) + (shipped ? ".pub" : ".pri");
}

std::string RowFilePath(const PlateInfo& plate) {
  return QuoteFramesFolder() + "/QuoteFrames.PlateRow." + SafeFilePart(plate.KeyText()) + ".pri";
}

std::string OptionTargetFilePath() { return QuoteFramesFolder() + "/QuoteFrames.OptionTarget.pri"; }

// ---- Rows and columns in memory ---------------------------------------------

std::uint32_t PlateInfo::GetRowCount() const {
  // Option and hot-spot plates carry their own counts, so for them the answer may differ from
  // Rows.size() and is no bound for indexing Rows.
  if (IsOption) return OptionRowCount;
  if (IsHotSpot) return HotSpotRowCount;
  return static_cast<std::uint32_t>(Rows.size());
}

int PlateInfo::VisibleColumnCount() const {
  int n = 0;
  for (int i = 0; i < ColumnCount; ++i) n += Columns[i].Visible == 1;
  return n;
}

int PlateInfo::VisibleColumnsWidth() const {
  int w = 0;
  for (int i = 0; i < ColumnCount; ++i)
    if (Columns[i].Visible == 1) w += Columns[i].Width;
  return w;
}

// Sums the n visible columns that follow the first visible one, which is left out. With visible
// widths 80, 60, 50 and 40 and n = 2 the answer is 60 + 50 = 110; a larger n than there are
// columns just adds them all.
int PlateInfo::VisibleColumnsWidthFrom(int n) const {
  int w = 0, visible = 0;
  for (int i = 0; i < ColumnCount; ++i) {
    if (Columns[i].Visible != 1) continue;
    if (visible >= 1 && visible <= n) w += Columns[i].Width;
    ++visible;
  }
  return w;
}

// Finds the column at w, measured from the end of the first visible column and counted from 0
// after it. With visible widths 80, 60, 50 and 40, w = 60 still gives 0 and w = 100 gives 1, as 60
// + 50 reaches it. An offset past them all gives the number of visible columns, the first
// included: 4.
int PlateInfo::ColumnAtOffset(int w) const {
  int sum = 0, visible = 0;
  for (int i = 0; i < ColumnCount; ++i) {
    if (Columns[i].Visible != 1) continue;
    if (visible >= 1) {
      sum += Columns[i].Width;
      if (sum >= w) return visible - 1;
    }
    ++visible;
  }
  return visible;
}

void PlateInfo::ClearRows() {
  // Swapping with an empty vector gives the memory back, which clear() need not do. The tabs go
  // with the rows because their FirstRow points into Rows.
  std::vector<PlateRow>().swap(Rows);
  CommodityTabCount = 0;
}

// ---- Column files ---------------------------------------------------------

void PlateInfo::LoadQuoteFields(bool shipped) {
  PlateManager& manager = PlateManager::Instance();
  const korvane::PlateColumn* catalogue[kMaxPlateColumns];
  // The list also tracks what is left to place: an entry is set to null once the file has used its
  // field.
  for (int f = 0; f < kMaxPlateColumns; ++f) catalogue[f] = manager.DefaultColumn(f);

  std::vector<std::string> lines;
  if (!ReadLines(ColumnFilePath(*this, shipped), 255, lines)) {
    std::string key = KeyText();
    key.erase(std::remove(key.begin(), key.end(), '*'), key.end());
    // This plate keeps the columns it already has in memory when its file cannot be read; the
    // others take the manager's default set.
    if (key == "SELFSPREAD") return;
    const int n = std::clamp(manager.defaultColumnCount(), 0, kMaxPlateColumns);
    std::copy(manager.defaultColumns(), manager.defaultColumns() + n, Columns);
    ColumnCount = static_cast<std::uint8_t>(n);
    return;
  }
  ColumnCount = 0;
  for (std::string& line : lines) {
    if (ColumnCount >= kMaxPlateColumns) break;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Four values in double quotes: after the first character, each ending
    // at the next quote, the next one three characters on.
    std::string values[4];
    std::size_t start = 1;
    bool whole = true;
    for (int v = 0; v < 4; ++v) {
      const std::size_t close = start <= line.size() ? line.find('"', start) : std::string::npos;
      if (close == std::string::npos) {
        whole = false;
        break;
      }
      values[v] = line.substr(start, close - start);
      // In "12","80","0","1" the first value closes at position 3, so the next starts at 6, past
      // the quote, comma and quote.
      start = close + 3;
    }
    if (!whole) continue;
    // The mask keeps a negative number from indexing the catalogue: -1 becomes 255 and then meets
    // the range test below. A field already placed has a null entry there, so the first line for a
    // field wins.
    const int field = static_cast<int>(std::strtol(values[0].c_str(), nullptr, 10)) & 0xFF;
    if (field >= kMaxPlateColumns || !catalogue[field]) continue;
    // Starts from the catalogue's column, so the file decides only width, flag, visibility and
    // order.
    korvane::PlateColumn column = *catalogue[field];
    column.Width = static_cast<std::uint16_t>(std::strtol(values[1].c_str(), nullptr, 10));
    column.Flag = static_cast<std::uint8_t>(std::strtol(values[2].c_str(), nullptr, 10));
    column.Visible = !values[3].empty() && values[3][0] == '1';
    Columns[ColumnCount++] = column;
    catalogue[field] = nullptr;
  }
  // A hot-spot plate shows just the columns its file lists. For other plates the fields the file
  // does not name follow in field order with their catalogue settings, so an older file does not
  // lose a newer field.
  if (IsHotSpot) return;
  for (int f = 0; f < kMaxPlateColumns && ColumnCount < kMaxPlateColumns; ++f)
    if (catalogue[f]) Columns[ColumnCount++] = *catalogue[f];
}

void PlateInfo::SaveQuoteFields() {
  if (IsHotSpot) return;
  std::string text;
  for (int i = 0; i < ColumnCount; ++i) {
    char line[64];
    std::snprintf(line, sizeof(line), "\"%d\",\"%d\",\"%d\",\"%d\"\r\n", Columns[i].FieldId, Columns[i].Width,
                  Columns[i].Flag, Columns[i].Visible ? 1 : 0);
    text += line;
  }
  // Goes to the .pri file, so the shipped .pub file is never written here. Line order is column
  // order, which LoadQuoteFields restores; hidden columns are written as well, or loading would
  // append them with catalogue settings.
  WriteWhole(ColumnFilePath(*this, false), text);
}

// ---- Row files and rows ------------------------------------------------------

void PlateInfo::SaveRows() {
  // Matches the test in LoadRows, so a row file is written only for a plate that reads one.
  if ((!IsUserRows && !IsSelfSpread) || IsMainPlate()) return;
  std::string text;
  for (const PlateRow& row : Rows) {
    const std::string code = row.IsSpread ? FixedText(row.SpreadCode, sizeof(row.SpreadCode))
                                          : ContractCode(static_cast<const TContractEntry*>(row.Contract));
    text += "\"" + code + "\"\r\n";
  }
  WriteWhole(RowFilePath(*this), text);
}

void PlateInfo::LoadRows() {
  Rows.clear();
  korvane::IClientLink* link = Context().clientLink;
  const std::string key = KeyText();

  if ((IsUserRows || IsSelfSpread) && !IsMainPlate()) {
    std::vector<std::string> lines;
    if (!ReadLines(RowFilePath(*this), 1023, lines)) return;
    std::vector<std::string> codes;
    std::set<std::string> virtualCodes;
    for (std::string& line : lines) {
      if (line.empty() || line[0] == '#' || line.size() <= 2) continue;
      for (int i = 0; i < 2 && !line.empty() && (line.back() == '\n' || line.back() == '\r'); ++i) line.pop_back();
      const std::size_t open = line.find('"');
      const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
      if (close == std::string::npos) continue;
      const std::string code = line.substr(open + 1, close - open - 1);
      if (code.size() > kMaxCodeLength) continue;  // no contract key is that long
      const std::string after = line.substr(close + 1);
      // In "ZCE|F|SR|501","1" the text after the closing quote is a comma, a quote, 1 and a quote,
      // so the flag is its third character. The set is keyed by code: one flagged line makes all
      // lines with that code virtual.
      if (after.size() > 3 && after[2] == '1') virtualCodes.insert(code);
      codes.push_back(code);
    }
    if (link) {
      for (const std::string& code : codes) {
        if (!HasTypePart(code)) continue;
        const std::size_t bar = ContractBar(code);
        if (bar != std::string::npos) {
          const std::string part = code.substr(bar + 1);
          // The sign only suggests a spread; ClientLink must know a definition for it. Otherwise
          // the code goes on to the contract lookups below.
          if (part.find_first_of("-/+") != std::string::npos && KnownSpread(code)) {
            AppendSpread(*this, code);
            continue;
          }
          if (virtualCodes.count(code)) {
            // A virtual lookup that finds nothing falls through to the ordinary one, so the row is
            // not lost.
            if (const TContractEntry* v = link->GetVirtualContract(code.c_str())) {
              AppendContract(*this, v);
              continue;
            }
          }
          if (const TContractEntry* c = FindContract(link, code)) AppendContract(*this, c);
        } else if (FindCommodity(link, code)) {
          // A code with fewer than three bars names a commodity and becomes one row per contract.
          // SaveRows writes those rows out as contracts, not as the commodity line they came from.
          for (const TContractEntry* c : CommodityContracts(link, code, 16)) AppendContract(*this, c);
        }
      }
    }
  } else if (IsHotSpot) {
    if (link)
      for (const TContractEntry* c : CommodityContracts(link, "TVFI|F|FUNDS", 1024)) AppendContract(*this, c);
  } else if (key != "MAININDEX") {
    if (link) LoadServerRows(*this, link);
  } else if (link) {
    // This plate's list goes by "MAIN" at the quote server, not by the plate's own key;
    // GetExchangeCommodities makes the same switch.
    for (const korvane::TPlateContract* item : PlateItems(link, "MAIN")) {
      if (item->Kind != 'V') continue;
      const std::string code = ItemCode(item);
      const TContractEntry* c = FindContract(link, code);
      if (c && !IsHiddenCommodity(key, c->Commodity)) AppendContract(*this, c);
    }
    std::string codes;
    for (const PlateRow& row : Rows) codes += (codes.empty() ? "" : ",") + ContractCode(static_cast<const TContractEntry*>(row.Contract));
    Log("plate MAININDEX: %zu contracts: %s", Rows.size(), codes.c_str());
  }
  // Has to follow the last append: the tabs point at elements of Rows, which may move when it
  // grows.
  BuildCommodityTabs();
}

// Keeps the server's order except for DCE contracts ending in 'F', which wait in pending. If
// commodity X brings X2501 and X2505F and commodity Y comes next, X2501 is added at once, X2505F
// when Y arrives, and then Y's own contracts.
void LoadServerRows(PlateInfo& plate, korvane::IClientLink* link) {
  const std::string key = plate.KeyText();
  std::vector<const TContractEntry*> pending;  // DCE contracts ending in 'F', held behind their commodity
  const TCommodityEntry* lastDce = nullptr;
  for (const korvane::TPlateContract* item : PlateItems(link, key)) {
    const std::string code = ItemCode(item);
    if (!HasTypePart(code)) continue;
    std::vector<const TContractEntry*> contracts;
    bool isVirtual = false;
    const TCommodityEntry* dceCommodity = nullptr;
    if (item->Kind == 'C') {
      const TCommodityEntry* commodity = FindCommodity(link, code);
      if (!commodity) continue;
      contracts = CommodityContracts(link, code, 16);
      if (ExchangeOf(code) == "DCE") dceCommodity = commodity;
    } else {
      const std::size_t bar = ContractBar(code);
      if (bar == std::string::npos) continue;
      if (code.find_first_of("-/", bar + 1) != std::string::npos && KnownSpread(code)) {
        AppendSpread(plate, code);
        continue;
      }
      isVirtual = item->Kind == 'V';
      const TContractEntry* c = isVirtual ? link->GetVirtualContract(code.c_str()) : nullptr;
      if (!c) c = FindContract(link, code);
      if (c) contracts.push_back(c);
    }
    // Runs before this item's contracts are added; later, the held ones would land among the next
    // commodity's rows.
    if (dceCommodity && !pending.empty() && dceCommodity != lastDce) {
      for (const TContractEntry* c : pending) AppendContract(plate, c);
      pending.clear();
    }
    for (const TContractEntry* c : contracts) {
      if (IsHiddenCommodity(key, c->Commodity)) continue;
      const std::string number = ContractCode(c);
      // Virtual contracts are exempt and keep their place in the list.
      if (!isVirtual && ExchangeOf(number) == "DCE" && !number.empty() && number.back() == 'F')
        pending.push_back(c);
      else
        AppendContract(plate, c);
    }
    if (dceCommodity) lastDce = dceCommodity;
  }
  // No further DCE commodity came to release these, so they close the plate.
  for (const TContractEntry* c : pending) AppendContract(plate, c);
}

void PlateInfo::BuildCommodityTabs() {
  // Only a plate with neither parent nor sub-plates gets tabs; for the others the count is left as
  // it was.
  if (Parent || !SubPlates.empty()) return;
  CommodityTabCount = 0;
  const std::string key = KeyText();
  const bool english = Context().langPack && Context().langPack->GetLangId() == 1033;
  const TCommodityEntry* previous = nullptr;
  const void* lastRelated = nullptr;
  for (const PlateRow& row : Rows) {
    // A spread row has no contract to take a commodity from, so the tabs end at the first one,
    // whatever follows it.
    if (row.IsSpread) break;
    if (CommodityTabCount >= kMaxCommodityTabs) break;
    const auto* contract = static_cast<const TContractEntry*>(row.Contract);
    const TCommodityEntry* commodity = contract ? contract->Commodity : nullptr;
    if (!commodity || IsHiddenCommodity(key, commodity)) continue;
    const std::string commodityKey = CommodityKey(commodity);
    // Skipped before previous is updated, so rows of one commodity on both sides of such a row
    // still share a tab.
    if (commodityKey.find("SUMF") != std::string::npos || commodityKey.find("SUMO") != std::string::npos) continue;
    const void* related = commodity->Related[0];
    const bool dceGrouped = ExchangeOf(commodityKey) == "DCE" && related && related == lastRelated;
    // lastRelated is Related[0] of the commodity that opened the latest tab. If A opens a tab and
    // its Related[0] is B, B's rows right after it stay under A's tab. DCE commodities that share
    // one non-null Related[0] are also put under one tab.
    if (commodity != previous && commodity != lastRelated && !dceGrouped) {
      CommodityTab& tab = CommodityTabs[CommodityTabCount++];
      tab.FirstRow = &row;
      lastRelated = related;
      std::wstring text;
      if (english) {
        const std::size_t bar = commodityKey.rfind('|');  // the commodity part of EXCH|T|COMM
        text = korvane::common::DecodeName(commodityKey.substr(bar == std::string::npos ? 0 : bar + 1).c_str());
      } else {
        text = korvane::common::DecodeName(commodity->Core.Name, sizeof(commodity->Core.Name));
        if (text.size() > 50) text.resize(50);
      }
      // The text is needed here only for its width, measured in the skin's own format.
      D2D_SIZE_F size{};
      MeasureText(text, QuoteSkinConfig::Instance().Format(3), size);
      tab.Width = size.width;
    }
    previous = commodity;
  }
}

// ---- Option targets ----------------------------------------------------------

void PlateInfo::LoadOptionTargets() {
  if (!IsOption) return;
  korvane::IClientLink* link = Context().clientLink;
  std::vector<std::string> lines;
  if (!link || !ReadLines(OptionTargetFilePath(), 1023, lines) || lines.empty()) return;
  bool fellBack = false;
  // The first line sets OptionTarget1 and the second OptionTarget2; a line that leads to no series
  // leaves its target as it was.
  for (int i = 0; i < 2 && i < static_cast<int>(lines.size()); ++i) {
    std::string line = lines[i];
    if (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    const korvane::TSeriesEntry* series = nullptr;
    if (line.empty() || link->GetOptionSeries("", line.c_str(), &series, 1, false) <= 0) series = nullptr;
    if (!series) {
      const std::size_t bar = line.rfind('|');
      if (bar != std::string::npos && bar > 0) {
        fellBack = true;
        const std::string commodity = line.substr(0, bar);
        // The saved series is not found, so the first one of its commodity takes its place:
        // "DCE|O|M|2501" is cut to "DCE|O|M" and asked for from the start.
        if (link->GetOptionSeries(commodity.c_str(), nullptr, &series, 1, true) <= 0) series = nullptr;
      }
    }
    if (series) (i == 0 ? OptionTarget1 : OptionTarget2) = series;
  }
  if (fellBack) SaveOptionTargets();
}

void PlateInfo::SaveOptionTargets() {
  if (!IsOption) return;
  std::string text;
  for (const void* target : {OptionTarget1, OptionTarget2}) {
    if (!target) continue;
    const auto* series = static_cast<const korvane::TSeriesEntry*>(target);
    text += FixedText(series->SeriesNo, sizeof(series->SeriesNo)) + "\n";
  }
  WriteWhole(OptionTargetFilePath(), text);
}

// ---- Commodities of a plate ---------------------------------------------------

void GetExchangeCommodities(const std::string& plateKey, std::vector<const void*>& out) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link) return;
  const std::string listKey = plateKey == "MAININDEX" ? "MAIN" : plateKey;
  // Only neighbours are compared, and the comparison starts from what out already holds, so a run
  // that continues from an earlier call is not listed twice.
  const void* last = out.empty() ? nullptr : out.back();
  for (const korvane::TPlateContract* item : PlateItems(link, listKey)) {
    const std::string code = ItemCode(item);
    if (!HasTypePart(code)) continue;
    const TCommodityEntry* commodity = nullptr;
    if (item->Kind == 'C') {
      commodity = FindCommodity(link, code);
      const TContractEntry* first = nullptr;
      // Asking for a single contract from the start is enough to leave out a commodity that has
      // none.
      if (!commodity || link->GetContracts(code.c_str(), nullptr, &first, 1, true) <= 0) continue;
    } else {
      const std::size_t bar = ContractBar(code);
      // Commodity codes without a contract part and spreads are passed over; a plain contract
      // stands for its commodity.
      if (bar == std::string::npos || code.find_first_of("-/", bar + 1) != std::string::npos) continue;
      const TContractEntry* c = FindContract(link, code);
      if (!c) continue;
      commodity = c->Commodity;
    }
    if (commodity && commodity != last) {
      out.push_back(commodity);
      last = commodity;
    }
  }
}

}  // namespace quoteboard
