/*
 * Turns the engine's fixed-layout records into Python dictionaries for the script. Each Build
 * function returns a new reference, or null when the dictionary itself cannot be made, and adds
 * its items through Put, so a value that fails costs its own key alone. Texts go through
 * TextFieldToPy, which settles on UTF-8 or GBK, and quote fields are named and typed by the table
 * behind QuoteField. These functions create Python objects and so need the interpreter lock held.
 */
#include "TriggerDicts.h"

#include <cstring>
#include <string_view>

#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

// Sets one item and drops the value's reference (a null value leaves the
// key out; the dictionary stays usable).
void Put(PyObject* dict, const char* key, PyObject* value) {
  if (!value) {
    PyErr_Clear();
    return;
  }
  PyDict_SetItemString(dict, key, value);
  Py_DECREF(value);
}

template <std::size_t N>
PyObject* Text(const char (&field)[N]) {
  // N comes from the array type, so the width always fits the field.
  return TextFieldToPy(field, N);
}

PyObject* U64(std::uint64_t v) { return PyLong_FromUnsignedLongLong(v); }
PyObject* I64(std::int64_t v) { return PyLong_FromLongLong(v); }
PyObject* F64(double v) { return PyFloat_FromDouble(v); }

// Decides between UTF-8 and GBK for TextFieldToPy. The bytes E4 B8 AD pass as U+4E2D; D6 D0, the
// same character in GBK, fail because D0 is no continuation byte. Plain ASCII and an empty text
// pass.
bool ValidUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    std::uint32_t cp;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // All n continuation bytes must lie inside the text: a three-byte character cut to two bytes
    // has i + n = 2 and size 2, and is refused.
    if (i + n >= s.size()) return false;
    for (std::size_t k = 1; k <= n; ++k) {
      const unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // Refuses what strict UTF-8 does not allow: overlong forms (C0 80 would give 0), surrogates
    // and values above 0x10FFFF.
    if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// Stands for a number without a field; its null name makes BuildQuoteDict skip it.
constexpr QuoteFieldInfo kNone{nullptr, 0};

struct FieldTable {
  // Indexed by field number. Kind is 'f' for a double, 'i' for an unsigned 64-bit integer, and 0
  // for a field that is named but left out of "Lv1Data".
  QuoteFieldInfo Fields[kQuoteFieldCount];
  FieldTable() {
    for (auto& f : Fields) f = kNone;
    static const char* const kLow[] = {
        "PreClosingPrice", "PreSettlePrice", "PrePositionQty", "OpeningPrice", "LastPrice", "HighPrice",
        "LowPrice", "HisHighPrice", "HisLowPrice", "LimitUpPrice", "LimitDownPrice", "TotalQty", "PositionQty",
        "AveragePrice", "ClosingPrice", "SettlePrice", "LastQty", "BestBidPrice", "BestBidQty", "BestAskPrice",
        "BestAskQty", "ImpliedBidPrice", "ImpliedBidQty", "ImpliedAskPrice", "ImpliedAskQty", "TotalBidQty",
        "TotalAskQty", "TotalTurnover", "Capitalization", "Circulation", "TheoreticalPrice", "Ratio", "Delta",
        "Gamma", "Vega", "Theta", "Rho", "Intrinsicvalue", "UnderlyCont", "SubBidPrice1", "SubBidPrice2",
        "SubBidPrice3", "SubBidPrice4", "SubAskPrice1", "SubAskPrice2", "SubAskPrice3", "SubAskPrice4",
        "SubLaskPrice1", "SubLaskPrice2", "SubLaskPrice3", "SubLaskPrice4", "PreAveragePrice"};
    // Integer fields among 0-51; 38 (UnderlyCont) and 51 (PreAveragePrice)
    // never go into "Lv1Data"; every other one is a float.
    static const int kIntegers[] = {2, 11, 12, 16, 18, 20, 22, 24, 25, 26};
    // The position in kLow is the field number, so a name inserted in the middle would shift all
    // that follow. The pass makes every field a float first; the lines after it correct the
    // exceptions.
    for (int i = 0; i <= 51; ++i) Fields[i] = {kLow[i], 'f'};
    for (int i : kIntegers) Fields[i].Kind = 'i';
    Fields[38].Kind = 0;
    Fields[51].Kind = 0;
    Fields[111] = {"TimeValue", 'f'};
    Fields[112] = {"UpDown", 'f'};
    Fields[113] = {"Growth", 'f'};
    Fields[114] = {"NowInterst", 'i'};
    Fields[115] = {"TurnRate", 'f'};
    Fields[122] = {"Code", 0};
    Fields[123] = {"SrcCode", 0};
    Fields[124] = {"Name", 0};
    Fields[125] = {"DateTime", 'i'};
    Fields[126] = {"SpreadRatio", 0};
  }
};

// Gives [price, quantity] pairs up to the first level with quantity 0: quantities 5, 3, 0, 9 give
// two pairs.
PyObject* DepthList(const TDepth& depth, bool empty) {
  PyObject* list = PyList_New(0);
  if (!list || empty) return list;
  for (const TDepthLevel& level : depth.Levels) {
    if (level.Qty == 0) break;
    PyObject* pair = Py_BuildValue("[dK]", level.Price, static_cast<unsigned long long>(level.Qty));
    if (!pair) {
      PyErr_Clear();
      continue;
    }
    // PyList_Append takes its own reference, so the pair's is dropped afterwards.
    PyList_Append(list, pair);
    Py_DECREF(pair);
  }
  return list;
}

}  // namespace

PyObject* TextFieldToPy(const char* field, std::size_t width) {
  // A field filled to its full width has no terminating zero; strnlen stops at the width.
  const std::string_view text(field, strnlen(field, width));
  if (ValidUtf8(text)) {
    PyObject* s = PyUnicode_DecodeUTF8(text.data(), static_cast<Py_ssize_t>(text.size()), "strict");
    if (s) return s;
    PyErr_Clear();
  }
  // Text that is not valid UTF-8 is read as GBK, so bytes valid in both count as UTF-8. The
  // "replace" mode puts a substitute character for what still does not decode instead of raising.
  const std::string utf8 = platform::GbkToUtf8(text);
  PyObject* s = PyUnicode_DecodeUTF8(utf8.data(), static_cast<Py_ssize_t>(utf8.size()), "replace");
  if (s) return s;
  PyErr_Clear();
  return PyUnicode_FromString("");
}

// The cast keeps a byte above 0x7F positive: 0xD6 becomes 214, where a negative char would raise
// an error. A zero byte gives a string of one NUL character, not an empty one.
PyObject* CharToPy(char c) { return PyUnicode_FromOrdinal(static_cast<unsigned char>(c)); }

const QuoteFieldInfo& QuoteField(int number) {
  // Built at the first call and shared by all later ones.
  static const FieldTable table;
  if (number < 0 || number >= kQuoteFieldCount) return kNone;
  return table.Fields[number];
}

PyObject* BuildTriggerDict(const TriggerRecord& t) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  Put(d, "StrategyState", CharToPy(t.RunPhase));
  Put(d, "TriggerWay", CharToPy(t.TriggerLetter));
  Put(d, "sContractNo", Text(t.ContractNo));
  Put(d, "cKlineType", CharToPy(t.KLineType));
  // Shown to the script as a signed 32-bit number: 0xFFFFFFFF arrives as -1.
  Put(d, "uKlineSlice", I64(static_cast<std::int32_t>(t.KLineSlice)));
  Put(d, "TradeDate", I64(static_cast<std::int32_t>(t.TradeDate)));
  Put(d, "DateTimeStamp", U64(t.DateTimeStamp));
  return d;
}

PyObject* BuildBarDict(const BarEntry& entry) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  const CltHisQuoteData& b = entry.Bar;
  bool tick = false;
  if (entry.Series) {
    const SeriesDesc& s = *entry.Series;
    // 'T' with slice 0 alone means the tick layout; 'T' with another slice, or an entry without a
    // series, is read as a bar. Without a series the three keys below are also missing.
    tick = s.KLineType == 'T' && s.KLineSlice == 0;
    Put(d, "ContractNo", Text(s.ContractNo));
    Put(d, "KLineType", CharToPy(s.KLineType));
    Put(d, "KLineSlice", I64(s.KLineSlice));
  }
  Put(d, "TradeDate", I64(static_cast<std::int32_t>(b.TradeDate)));
  Put(d, "DateTimeStamp", U64(b.DateTimeStamp));
  Put(d, "TotalQty", U64(b.TotalQty));
  Put(d, "PositionQty", U64(b.PositionQty));
  // For a tick as for a bar the last price is read from Close.
  Put(d, "LastPrice", F64(b.Close));
  // The tick fields lie in the same bytes as the bar's and are copied out by offset, which avoids
  // reading them through a type they do not have. The last copy ends at byte 96, so the layout of
  // CltHisQuoteData must not change without these offsets.
  const auto* raw = reinterpret_cast<const std::uint8_t*>(&b);
  if (tick) {
    // The tick layout of the same bytes from offset 40.
    std::uint32_t lastQty;
    std::int32_t positionChg;
    double bid, ask;
    std::uint64_t bidQty, askQty, inner, outer;
    std::memcpy(&lastQty, raw + 40, 4);
    std::memcpy(&positionChg, raw + 44, 4);
    std::memcpy(&bid, raw + 48, 8);
    std::memcpy(&ask, raw + 56, 8);
    std::memcpy(&bidQty, raw + 64, 8);
    std::memcpy(&askQty, raw + 72, 8);
    std::memcpy(&inner, raw + 80, 8);
    std::memcpy(&outer, raw + 88, 8);
    Put(d, "LastQty", U64(lastQty));
    Put(d, "PositionChg", I64(positionChg));
    Put(d, "BuyPrice", F64(bid));
    Put(d, "SellPrice", F64(ask));
    Put(d, "BuyQty", U64(bidQty));
    Put(d, "SellQty", U64(askQty));
    Put(d, "InnerSideQty", U64(inner));
    Put(d, "OutSideQty", U64(outer));
  } else {
    Put(d, "KLineQty", U64(b.Qty));
    Put(d, "OpeningPrice", F64(b.Open));
    Put(d, "HighPrice", F64(b.High));
    Put(d, "LowPrice", F64(b.Low));
    Put(d, "SettlePrice", F64(b.Average));
  }
  return d;
}

PyObject* BuildQuoteDict(const QuoteRecord& quote) {
  const TContractQuoteHead& q = quote.Head;
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  Put(d, "ContractNo", Text(q.ContractNo));
  std::uint64_t stamp;
  // Copied whether or not the field is marked as set.
  std::memcpy(&stamp, q.Snapshot.Fields[kFieldUpdateTime].Value, sizeof stamp);
  Put(d, "UpdateTime", U64(stamp));
  PyObject* lv1 = PyDict_New();
  if (lv1) {
    for (int i = 0; i < kQuoteFieldCount; ++i) {
      const TQuoteField& f = q.Snapshot.Fields[i];
      const QuoteFieldInfo& info = QuoteField(i);
      // Skips fields that are not set, have no name, or have Kind 0.
      if (!f.Set || !info.Name || !info.Kind) continue;
      if (info.Kind == 'f') {
        double v;
        std::memcpy(&v, f.Value, sizeof v);
        Put(lv1, info.Name, F64(v));
      } else {
        std::uint64_t v;
        std::memcpy(&v, f.Value, sizeof v);
        Put(lv1, info.Name, U64(v));
      }
    }
  }
  Put(d, "Lv1Data", lv1);
  // With changed fields listed, both depth lists are empty, so a ChangeCount of 3 gives
  // "Lv2BidData" and "Lv2AskData" as [] and "FidMean" with three numbers. With a count of 0 it is
  // the other way round: the depth is filled and "FidMean" is empty.
  const bool changed = q.ChangeCount != 0;
  Put(d, "Lv2BidData", DepthList(q.BidDepth, changed));
  Put(d, "Lv2AskData", DepthList(q.AskDepth, changed));
  PyObject* fids = PyList_New(0);
  if (fids) {
    // At most the record's room.
    const std::uint32_t n = q.ChangeCount < kMaxChangedFields ? q.ChangeCount : kMaxChangedFields;
    for (std::uint32_t i = 0; i < n; ++i) {
      PyObject* v = PyLong_FromLong(quote.ChangedFields[i]);
      if (!v) continue;
      PyList_Append(fids, v);
      Py_DECREF(v);
    }
  }
  Put(d, "FidMean", fids);
  return d;
}

// The last two arguments are not part of the record: BuildTriggerData passes 0 and an empty text
// for an order the engine does not know, which the script sees as StrategyId 0 and AutoOrderId "".
PyObject* BuildOrderDict(const LiveOrderRecord& o, std::int32_t strategyId, const std::string& autoOrderId) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  Put(d, "SessionId", I64(static_cast<std::int32_t>(o.SessionId)));
  Put(d, "UserNo", Text(o.UserNo));
  Put(d, "Sign", Text(o.Sign));
  Put(d, "Cont", Text(o.Cont));
  Put(d, "OrderType", CharToPy(o.OrderType));
  Put(d, "ValidType", CharToPy(o.ValidType));
  Put(d, "ValidTime", Text(o.ValidTime));
  Put(d, "Direct", CharToPy(o.Direct));
  Put(d, "Offset", CharToPy(o.Offset));
  Put(d, "Hedge", CharToPy(o.Hedge));
  Put(d, "OrderPrice", F64(o.OrderPrice));
  Put(d, "TriggerPrice", F64(o.TriggerPrice));
  Put(d, "TriggerMode", CharToPy(o.TriggerMode));
  Put(d, "TriggerCondition", CharToPy(o.TriggerCondition));
  Put(d, "OrderQty", I64(static_cast<std::int32_t>(o.OrderQty)));
  Put(d, "StrategyType", CharToPy(o.StrategyType));
  Put(d, "Remark", Text(o.Remark));
  Put(d, "AddOneIsValid", CharToPy(o.AddOneIsValid));
  Put(d, "OrderState", CharToPy(o.OrderState));
  Put(d, "OrderId", I64(static_cast<std::int32_t>(o.OrderId)));
  Put(d, "OrderNo", Text(o.OrderNo));
  Put(d, "MatchPrice", F64(o.MatchPrice));
  Put(d, "MatchQty", I64(static_cast<std::int32_t>(o.MatchQty)));
  Put(d, "ErrorCode", I64(o.ErrorCode));
  Put(d, "ErrorText", Text(o.ErrorText));
  Put(d, "InsertTime", Text(o.InsertTime));
  Put(d, "UpdateTime", Text(o.UpdateTime));
  Put(d, "StrategyId", I64(strategyId));
  // A std::string has no fixed width, so its own size serves as the field's; size 0 gives an empty
  // string.
  Put(d, "AutoOrderId", TextFieldToPy(autoOrderId.data(), autoOrderId.size()));
  return d;
}

PyObject* BuildFillDict(const StrategyFillRecord& f, bool coverProfit) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  Put(d, "UserNo", Text(f.UserNo));
  Put(d, "Sign", Text(f.Sign));
  Put(d, "Cont", Text(f.Cont));
  Put(d, "Direct", CharToPy(f.Direct));
  Put(d, "Offset", CharToPy(f.Offset));
  Put(d, "Hedge", CharToPy(f.Hedge));
  Put(d, "OrderNo", Text(f.OrderNo));
  Put(d, "MatchPrice", F64(f.MatchPrice));
  Put(d, "MatchQty", I64(static_cast<std::int32_t>(f.MatchQty)));
  Put(d, "FeeCurrency", Text(f.FeeCurrency));
  Put(d, "MatchFee", F64(f.MatchFee));
  // When coverProfit is false the key is absent rather than 0, so a script has to test for it.
  if (coverProfit) Put(d, "CoverProfit", F64(f.CoverProfit));
  Put(d, "MatchDateTime", Text(f.MatchDateTime));
  Put(d, "AddOne", CharToPy(f.AddOne));
  Put(d, "Deleted", CharToPy(f.Deleted));
  Put(d, "MatchNo", Text(f.MatchNo));
  return d;
}

PyObject* BuildPositionDict(const StrategyPositionRecord& p) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  Put(d, "PositionNo", Text(p.PositionNo));
  Put(d, "UserNo", Text(p.UserNo));
  Put(d, "Sign", Text(p.Sign));
  Put(d, "Cont", Text(p.Cont));
  Put(d, "Direct", CharToPy(p.Direct));
  Put(d, "Hedge", CharToPy(p.Hedge));
  Put(d, "Deposit", F64(p.Deposit));
  // Passed with its sign, unlike the quantities of a bar, which are unsigned.
  Put(d, "PositionQty", I64(p.PositionQty));
  Put(d, "PrePositionQty", I64(p.PrePositionQty));
  Put(d, "PositionPrice", F64(p.PositionPrice));
  Put(d, "ProfitCalcPrice", F64(p.ProfitCalcPrice));
  Put(d, "FloatProfit", F64(p.FloatProfit));
  Put(d, "FloatProfitTBT", F64(p.FloatProfitTBT));
  return d;
}

PyObject* BuildTradeStateDict(const ExchangeStateRecord& s) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  Put(d, "Sign", Text(s.Sign));
  Put(d, "ExchangeNo", Text(s.ExchangeNo));
  Put(d, "ExchangeDateTime", Text(s.ExchangeDateTime));
  Put(d, "LocalDateTime", Text(s.LocalDateTime));
  // A one-character string, while the times above are passed on as the record's text, not as
  // numbers.
  Put(d, "TradeState", CharToPy(s.TradeState));
  Put(d, "CommodityNo", Text(s.CommodityNo));
  return d;
}

PyObject* BuildConnectionDict(const ServerStateRecord& s) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  Put(d, "ServerType", CharToPy(s.ServerType));
  // A number, while ServerType beside it is a one-character string.
  Put(d, "EventType", I64(s.EventType));
  Put(d, "UserNo", Text(s.UserNo));
  return d;
}

PyObject* BuildContractSwitchDict(const UnderlyingChangeRecord& c) {
  PyObject* d = PyDict_New();
  if (!d) return nullptr;
  // The record's ContractNo appears under the key "Cont", as in the order, fill and position
  // dictionaries.
  Put(d, "Cont", Text(c.ContractNo));
  Put(d, "OriginCont", Text(c.OriginCont));
  Put(d, "NewCont", Text(c.NewCont));
  return d;
}

}  // namespace korvane::strategyhost
