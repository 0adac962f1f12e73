// Order display texts: a title naming the kind of order and label/value
// cells (account, contract, direction, offset, quantity, prices ...) in the
// user's language, built from an order record and the reference data.
// Labels and fixed words are language texts of ClientLink's module; narrow
// texts (the user, contract names, formatted prices) are GBK, like every
// narrow text on the pipes, and are decoded as such.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <korvane/ClientLinkRefData.h>
#include <platform/Codepage.h>

#include "LinkCore.h"
#include "OrderPart.h"
#include "refdata/Paging.h"

namespace clientlink {

namespace {

constexpr int kTitleChars = 200;
// Width of one cell including its terminator, so a text shows at most 20 characters. The caller's
// buffer must use the same stride, with cell i starting at i * 21.
constexpr int kCellChars = 21;
// Room for eleven pairs. Kinds '4' and '9' can write nine pairs, and the two optional ones at the
// end of FormatOrderText bring that to 11 pairs, or 22 cells. A pair added to either kind needs a
// larger limit here and in the callers' buffers.
constexpr int kMaxCells = 22;
constexpr std::uint8_t kCoverListType = 0;  // CoverTOrCover: 22-byte rows, key text first
constexpr std::size_t kCoverRowSize = 22;
// Bounds the buffer taken for the rows: at most 4096 * 22 = 90112 bytes, whatever count the link
// reports.
constexpr int kMaxCoverRows = 4096;

// The fields of the order record (the TOrderInsertReq layout) that the texts use.
struct TOrderFields {
  std::string user;
  std::string contract;
  char kind;
  char validType;
  char direct;
  char offset;
  double price;
  std::int32_t qty;
  double price2;
  double triggerPrice;
  char addOne;
  std::uint32_t reqQty2;
  std::uint32_t reqQty3;
};

// Copies bytes because the record is packed: the double at 170 and the integer at 285, for
// example, are not aligned for a direct read.
template <class T>
T At(const std::uint8_t* record, std::size_t offset) {
  T value;
  std::memcpy(&value, record + offset, sizeof value);
  return value;
}

// Stops at the first zero or at the field's width, so a field filled to its last byte is still
// read correctly.
std::string TextAt(const std::uint8_t* record, std::size_t offset, std::size_t size) {
  const char* text = reinterpret_cast<const char*>(record + offset);
  return std::string(text, strnlen(text, size));
}

// The last field read ends at 289 + 4 = 293, so the record must have at least 293 readable bytes.
// The offsets are written by hand and must move together with TOrderInsertReq.
TOrderFields ReadOrder(const void* order) {
  const auto* r = static_cast<const std::uint8_t*>(order);
  return TOrderFields{
      .user = TextAt(r, 0, 21),
      .contract = TextAt(r, 42, 101),
      .kind = At<char>(r, 144),
      .validType = At<char>(r, 145),
      .direct = At<char>(r, 167),
      .offset = At<char>(r, 168),
      .price = At<double>(r, 170),
      .qty = At<std::int32_t>(r, 178),
      .price2 = At<double>(r, 183),
      .triggerPrice = At<double>(r, 217),
      .addOne = At<char>(r, 279),
      .reqQty2 = At<std::uint32_t>(r, 285),
      .reqQty3 = At<std::uint32_t>(r, 289),
  };
}

std::wstring Wide(std::string_view gbk) { return platform::ToWide(gbk, platform::kCodePageGbk); }

// Shows an unknown code as the letter itself; a zero code gives an empty text instead of an
// embedded zero character.
std::wstring Letter(char letter) { return letter ? Wide(std::string_view(&letter, 1)) : std::wstring(); }

// "ZCE|F|AP|605" -> "ZCE|F|AP": cut at the second bar, looked for from three
// characters after the first; a text without both bars stays whole.
std::string CommodityTextOf(const std::string& contract) {
  const std::size_t first = contract.find('|');
  if (first == std::string::npos) return contract;
  // In "ZCE|F|AP|605" the first bar is at 3, so the search starts at 6, passes over the bar at 5
  // and finds the one at 8; the first 8 characters are kept.
  const std::size_t second = contract.find('|', first + 3);
  return second == std::string::npos ? contract : contract.substr(0, second);
}

bool IsHongKongExchange(std::string_view exchange) {
  return exchange == "HKEX" || exchange == "HKFE" || exchange == "HKF" || exchange == "HKIF";
}

// A CoverTOrCover row whose key occurs in the contract text and whose flag
// at 21 is set makes a close read as "close today or close".
bool CoversTodayOrPrevious(korvane::IClientLink& link, const std::string& contract) {
  // A negative or zero count leaves before the buffer is sized, so the cast to size_t below never
  // sees a negative number.
  const int count = std::min(link.GetConfigListCount(kCoverListType), kMaxCoverRows);
  if (count <= 0) return false;
  std::vector<char> rows(static_cast<std::size_t>(count) * kCoverRowSize, 0);
  // The list may have changed since it was counted, so the returned number is held between 0 and
  // the rows allocated.
  const int n = std::clamp(link.GetConfigList(kCoverListType, rows.data(), count), 0, count);
  for (int i = 0; i < n; ++i) {
    const char* row = rows.data() + static_cast<std::size_t>(i) * kCoverRowSize;
    const std::string_view key(row, strnlen(row, kCoverRowSize - 1));
    // An empty key would be found in every contract, hence the first test. The key may stand
    // anywhere in the text: "ZCE|F|AP" matches "ZCE|F|AP|605".
    if (!key.empty() && row[21] != 0 && contract.find(key) != std::string::npos) return true;
  }
  return false;
}

// Writes the title and the cells; cells are filled two at a time and never
// beyond `maxCells`.
class TCellWriter {
 public:
  TCellWriter(wchar_t* cells, int maxCells) : cells_(cells), max_(maxCells) {}
  void Pair(const std::wstring& label, const std::wstring& value) {
    // A pair that doesn't fit is dropped whole, so a label never stands without its value. With
    // room for 5 cells, two pairs are written and the count stays at 4. A zero or negative limit
    // writes nothing.
    if (count_ + 2 > max_) return;
    Put(label);
    Put(value);
  }
  int Count() const { return count_; }

 private:
  void Put(const std::wstring& text) {
    wchar_t* cell = cells_ + static_cast<std::ptrdiff_t>(count_) * kCellChars;
    // Cuts to 20 characters so that the terminator still falls inside the cell; the rest of the
    // cell keeps its old contents.
    const std::size_t n = std::min<std::size_t>(text.size(), kCellChars - 1);
    std::wmemcpy(cell, text.data(), n);
    cell[n] = L'\0';
    ++count_;
  }
  wchar_t* cells_;
  int max_;
  int count_ = 0;
};

}  // namespace

// Returns the number of cells written, or -1 with title and cells untouched when an argument is
// null or the commodity isn't found. The record is read first, then the commodity is looked up,
// since prices and several cells depend on it, and only then is output written.
int TOrderPart::FormatOrderText(korvane::IClientLink& link, const void* order, wchar_t* title, wchar_t* cells,
                                int capacity) {
  if (!order || !title || !cells) return Refuse("FormatOrderText", "空参数");
  const TOrderFields o = ReadOrder(order);

  const korvane::TCommodityEntry* commodity = nullptr;
  const korvane::TContractEntry* contractEntry = nullptr;
  // Asks for one exact entry. If the contract itself is unknown, its text is cut down to the
  // commodity and that is looked up, so an order on an unlisted contract can still be shown.
  if (link.GetContracts("", o.contract.c_str(), &contractEntry, 1, false) == 1 && contractEntry) {
    commodity = contractEntry->Commodity;
  } else {
    const std::string commodityText = CommodityTextOf(o.contract);
    if (link.GetCommodities("", commodityText.c_str(), &commodity, 1, false) != 1) commodity = nullptr;
  }
  if (!commodity) return -1;

  char shortCode[101] = {};
  char displayName[101] = {};
  link.GetContractShortCode(o.contract.c_str(), shortCode);
  link.GetContractDisplayName(o.contract.c_str(), displayName);
  // Formats with the commodity found above, so it must not be used before the null check.
  auto price = [&](double value) {
    char text[128] = {};
    link.FormatContractPrice(value, commodity, text, true, false);
    return Wide(std::string_view(text, strnlen(text, sizeof text)));
  };
  auto text = [&](int number) { return core_.LangText(number); };

  const auto* core = reinterpret_cast<const char*>(&commodity->Core);
  // Only commodities with 'C' or 'T' at this byte get an offset cell; for others the offset is
  // worked out below but not shown.
  const bool showOffset = core[112] == 'C' || core[112] == 'T';

  std::wstring direction;
  switch (o.direct) {
    case 'B': direction = text(0); break;
    case 'S': direction = text(1); break;
    case 'A': direction = text(2); break;
    default: direction = Letter(o.direct); break;
  }
  std::wstring offset;
  switch (o.offset) {
    case 'O': offset = text(3); break;
    // The row list is fetched only for a close, and text 60 replaces the plain text 4 when a row
    // matches.
    case 'C': offset = text(CoversTodayOrPrevious(link, o.contract) ? 60 : 4); break;
    case 'T': offset = text(5); break;
    // Leaves the value empty; where offsets are shown, the label still appears beside an empty
    // cell.
    case 'N': break;
    default: offset = Letter(o.offset); break;
  }
  std::wstring validity;
  switch (o.validType) {
    case '0': validity = text(8); break;
    case '1': validity = text(9); break;
    case '2': validity = text(10); break;
    case '3': validity = text(7); break;
    case '4': validity = text(6); break;
    case '5': validity = text(11); break;
    default: validity = Letter(o.validType); break;
  }
  const std::wstring orderPrice = price(o.price);
  const std::wstring quantity = std::to_wstring(o.qty);

  // The caller's capacity can lower the limit but not raise it above 22.
  TCellWriter w(cells, std::min(capacity, kMaxCells));
  auto A = [&] { w.Pair(text(37), Wide(o.user)); };
  auto B = [&] { w.Pair(text(38), Wide(Field(shortCode))); };
  auto C = [&] { w.Pair(text(39), Wide(Field(displayName))); };
  auto D = [&] { w.Pair(text(40), direction); };
  // The offset pair is skipped entirely when not shown, so later cells move up by two. Readers
  // must go by the labels, not by fixed positions.
  auto O = [&] {
    if (showOffset) w.Pair(text(41), offset);
  };
  auto Q = [&] { w.Pair(text(42), quantity); };
  auto P = [&] { w.Pair(text(43), orderPrice); };
  // Used for kind '1' only: a price of exactly 0 shows text 45 in place of a number, while the
  // other kinds print the zero.
  auto P0 = [&] { w.Pair(text(43), o.price == 0 ? text(45) : orderPrice); };
  auto T = [&] { w.Pair(text(46), price(o.triggerPrice)); };
  auto V = [&] { w.Pair(text(44), validity); };
  auto E = [&] { w.Pair(text(50), orderPrice); };
  auto F = [&] { w.Pair(text(51), price(o.price2)); };
  auto G = [&] { w.Pair(text(47), std::to_wstring(o.reqQty2)); };
  auto H = [&] { w.Pair(text(48), std::to_wstring(o.reqQty3)); };

  int titleText = -1;
  // The order of the calls is the order of the cells. When the capacity is small, the pairs named
  // last are the ones lost.
  switch (o.kind) {
    case '1': titleText = 302; A(); B(); C(); D(); O(); Q(); P0(); break;
    case '2': titleText = 300; A(); B(); C(); D(); O(); Q(); P(); V(); break;
    case '3': titleText = 304; A(); B(); C(); D(); O(); Q(); T(); V(); break;
    case '4': titleText = 303; A(); B(); C(); D(); O(); Q(); P(); T(); V(); break;
    case '5': titleText = 307; A(); B(); C(); Q(); break;
    case '6': titleText = 308; A(); B(); C(); Q(); break;
    case 'F': titleText = 321; A(); B(); C(); Q(); break;
    case 'G': titleText = 322; A(); B(); C(); Q(); break;
    case '7': titleText = 309; A(); B(); C(); break;
    case '8': titleText = 310; A(); B(); C(); D(); Q(); E(); F(); break;
    case '9': titleText = 305; A(); B(); C(); D(); Q(); P(); V(); G(); H(); break;
    case 'A': titleText = 306; A(); B(); C(); D(); Q(); P(); break;
    case 'B': titleText = 301; A(); B(); C(); D(); O(); Q(); P(); V(); break;
    default: break;
  }
  // An unknown kind leaves the title as the caller had it, and only the optional pairs below can
  // still be written, so the caller should set the title beforehand.
  if (titleText >= 0) {
    const std::wstring t = text(titleText);
    // At most 199 characters and the terminator, so `title` needs room for 200.
    const std::size_t n = std::min<std::size_t>(t.size(), kTitleChars - 1);
    std::wmemcpy(title, t.data(), n);
    title[n] = L'\0';
  }

  // Without an exchange entry the name is empty, which matches no Hong Kong code, so the pair
  // below is left out.
  const std::string_view exchange =
      commodity->Exchange ? Field(commodity->Exchange->Info.ExchangeNo) : std::string_view();
  if (o.addOne == 'N' && IsHongKongExchange(exchange)) w.Pair(text(311), text(18));
  // strchr also finds the terminating zero of its string, so a zero commodity type would count as
  // a match without the second test.
  if (std::strchr("DEGMSU", commodity->Core.CommodityType) && commodity->Core.CommodityType != '\0') {
    w.Pair(text(61), text(core[113] == '2' ? 63 : 62));
  }
  return w.Count();
}

}  // namespace clientlink
