// The trade commands and the strategy's control: the four strategy-level
// signals, the account-level order functions (send, modify, cancel, look
// up, cancel all), the trading switch, unload and reload, and the
// connection state of a server. They check and convert the arguments and
// fill defaults; the trading rules are the engine's.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Args.h"
#include "Messages.h"
#include "Module.h"
#include "Results.h"
#include "Strategy.h"
#include "TimeText.h"

namespace korvane::strategyhost {
namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// strchr also matches the terminating zero of its list, so a state of 0 is tested first; without
// that test an order with no state would count as final.
bool FinalState(char state) { return state != 0 && std::strchr("69ABFI", state) != nullptr; }

// The contract's record (empty: the default contract) copied; false when
// unknown.
bool OrderContractOf(const std::string& text, ContractRecord* out) {
  CStrategy& engine = ApiEngine();
  const std::string key = text.empty() ? engine.DefaultContract() : text;
  // FindContract gives a pointer into the engine's data, so the record is copied out while the
  // lock is held and the caller works on its own copy.
  Lock lock(engine.DataLock());
  const ContractRecord* c = engine.FindContract(key);
  if (!c) return false;
  *out = *c;
  return true;
}

// Null and empty text both give 0, which SendOrder refuses for the direction and offset and passes
// on as "not given" for the other letters.
char LetterOf(const char* s) { return s ? s[0] : 0; }

// ---- Strategy-level signals ----

enum class Signal { Buy, SellShort, BuyToCover, Sell };

// One body serves all four commands. The enum value indexes kNames, so both lists must keep the
// same order.
template <Signal What>
PyObject* SignalCommand(PyObject*, PyObject* args, PyObject*) {
  static const wchar_t* const kNames[] = {L"Buy", L"SellShort", L"BuyToCover", L"Sell"};
  const wchar_t* name = kNames[static_cast<int>(What)];
  return Guarded([&]() -> PyObject* {
    constexpr bool opens = What == Signal::Buy || What == Signal::SellShort;
    int qty = 0, cover = 0;
    double price = 0.0;
    const char* contract = nullptr;
    const char* account = nullptr;
    const char* hedge = nullptr;
    const char* coverFlag = nullptr;
    // The two layouts differ after the contract: openings take the integer cover switch and then
    // the account, closes take the account and then the cover letter. The addresses must follow
    // the format letters one for one.
    const bool parsed = opens ? ParseArgs(args, name, "i|dsiss", &qty, &price, &contract, &cover, &account, &hedge)
                              : ParseArgs(args, name, "i|dssss", &qty, &price, &contract, &account, &coverFlag, &hedge);
    if (!parsed) return nullptr;
    // A negative count would become a huge unsigned number in the cast below. Zero passes and is
    // left to the engine.
    if (qty < 0) return ValueErrorOf(ApiText::OrderQty, name);
    char flag = 'A';
    if (!opens && coverFlag) {
      flag = coverFlag[0];
      // Only the first character counts. An empty string yields 0, which strchr would find as the
      // end of its list, hence the separate test.
      if (!flag || !std::strchr("ACNTU", flag)) return ValueErrorOf(ApiText::CoverFlag, name);
    }
    const std::string c = TextArg(contract);
    const char h = HedgeLetterOf(TextArg(hedge), c);
    CStrategy& engine = ApiEngine();
    const auto q = static_cast<std::uint32_t>(qty);
    switch (What) {
      case Signal::Buy: engine.Buy(TextArg(account), c, q, price, cover != 0, h); break;
      case Signal::SellShort: engine.SellShort(TextArg(account), c, q, price, cover != 0, h); break;
      case Signal::BuyToCover: engine.BuyToCover(TextArg(account), c, q, price, flag, h, '2'); break;
      case Signal::Sell: engine.Sell(TextArg(account), c, q, price, flag, h, '2'); break;
    }
    Py_RETURN_NONE;
  });
}

// ---- Account-level orders ----

PyObject* CodeAndText(long long code, const char* text) {
  // The null test matters because Py_BuildValue turns a null string into None, while scripts get
  // text in the second place here.
  return Py_BuildValue("(Ls)", code, text ? text : "");
}

// A price on the tick grid; a tick of 0 or below (or not a number) has no
// grid to test.
bool OnTickGrid(double price, double tick) {
  // Written as a negated comparison because every comparison with NaN is false, so NaN takes this
  // exit too.
  if (!(tick > 0)) return true;
  // The remainder of an exact multiple can land just under the tick: 0.3 with a tick of 0.1 leaves
  // about 0.09999, which only the second test accepts. 0.35 leaves about 0.05 and fails both.
  const double r = std::fmod(price, tick);
  return std::fabs(r) < 1e-6 || std::fabs(r - tick) < 1e-6;
}

// One byte is kept for the terminating zero, so a field of 21 bytes takes at most 20 bytes of
// text. The width must be at least 1, or width - 1 wraps.
void CopyCut(char* field, std::size_t width, const std::string& text) {
  const std::string_view cut = CutUtf8(text, width - 1);
  std::memcpy(field, cut.data(), cut.size());
  field[cut.size()] = 0;
}

PyObject* SendOrder(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* account = nullptr;
    const char* contract = nullptr;
    const char* direct = nullptr;
    const char* offset = nullptr;
    unsigned int qty = 0;
    double price = 0.0, triggerPrice = 0.0;
    const char* orderType = nullptr;
    const char* validType = nullptr;
    const char* hedge = nullptr;
    const char* strategyType = nullptr;
    const char* triggerMode = nullptr;
    const char* triggerCondition = nullptr;
    const char* remark = nullptr;
    // Only the account is required by the format, but leaving out the direction or the offset
    // still fails, since their letter is then 0 and the checks below refuse it.
    if (!ParseArgs(args, L"A_SendOrder", "s|sssIdssssssds", &account, &contract, &direct, &offset, &qty, &price,
                   &orderType, &validType, &hedge, &strategyType, &triggerMode, &triggerCondition, &triggerPrice,
                   &remark))
      return nullptr;
    // Read as a signed number, everything from 2147483648 up is negative, so a -1 that arrives as
    // 4294967295 is refused here.
    if (static_cast<std::int32_t>(qty) < 0) return ValueErrorOf(ApiText::OrderQty, L"A_SendOrder");
    const char d = LetterOf(direct);
    if (d != 'B' && d != 'S') return ValueErrorOf(ApiText::OrderDirect, L"A_SendOrder");
    const char o = LetterOf(offset);
    if (!o || !std::strchr("12CNOT", o)) return ValueErrorOf(ApiText::OrderOffset, L"A_SendOrder");
    CStrategy& engine = ApiEngine();
    // An empty contract is the default contract, as everywhere in the module.
    std::string cont = TextArg(contract);
    if (cont.empty()) cont = engine.DefaultContract();
    ContractRecord c;
    // A contract the engine doesn't know skips both the offset and the tick check, and the order
    // goes on to the engine as it is.
    if (OrderContractOf(cont, &c)) {
      if (o == 'N' && (c.CoverMode == 'T' || c.CoverMode == 'C')) return ValueErrorOf(ApiText::OrderOffset, L"A_SendOrder");
      if (!OnTickGrid(price, c.PriceTick)) {
        engine.WriteLog(quant::WFormat(L"[ERROR][%d]: %ls", static_cast<int>(engine.Args().StrategyId),
                                       engine.Text(L"非最小变动价位倍数!", L"非最小變動價位倍數!",
                                                   L"Not a multiple of the tick size!")),
                        'E');
        // An off-grid price raises no exception: the script gets -6 with an empty order number,
        // and the reason stands only in the log.
        return CodeAndText(-6, "");
      }
    }
    QuantOrderReq r;
    // Clears the fields not set below along with the padding, so the engine never reads leftover
    // stack bytes.
    std::memset(&r, 0, sizeof r);
    CopyCut(r.UserNo, sizeof r.UserNo, TextArg(account));
    CopyCut(r.Cont, sizeof r.Cont, cont);
    r.OrderType = LetterOf(orderType);
    r.ValidType = LetterOf(validType);
    r.Direct = d;
    r.Offset = o;
    r.Hedge = LetterOf(hedge);
    r.OrderPrice = price;
    r.TriggerPrice = triggerPrice;
    r.TriggerMode = LetterOf(triggerMode);
    r.TriggerCondition = LetterOf(triggerCondition);
    r.OrderQty = qty;
    r.StrategyType = LetterOf(strategyType);
    CopyCut(r.Remark, sizeof r.Remark, TextArg(remark));
    char localNo[21] = {};
    const int code = engine.SendOrder(&r, localNo);
    // Ends the text at 20 characters even if the whole buffer was filled.
    localNo[20] = 0;
    return CodeAndText(code, localNo);
  });
}

// The order an OrderRef names; false when there is none.
bool FindOrder(const OrderRef& ref, LiveOrderRecord* out) {
  CStrategy& engine = ApiEngine();
  return ref.IsId ? engine.FindOrderById(ref.Id, out) : engine.FindOrderByOrderNo(ref.Text, out);
}

PyObject* ModifyOrder(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    PyObject* order = nullptr;
    int qty = 0;
    double price = 0.0;
    if (!ParseArgs(args, L"A_ModifyOrder", "O|id", &order, &qty, &price)) return nullptr;
    OrderRef ref;
    if (!OrderArg(order, L"A_ModifyOrder", &ref, true)) return nullptr;
    LiveOrderRecord o;
    if (!FindOrder(ref, &o)) return CodeAndText(-7, "");
    char localNo[21] = {};
    // Whichever way the script named the order, the change goes out under the engine's own order
    // id. An omitted quantity or price goes along as 0.
    const std::int64_t code = ApiEngine().ModifyOrder(o.OrderId, static_cast<std::uint32_t>(qty), price, localNo);
    localNo[20] = 0;
    // The engine answers a sent change with its request number; the script's
    // code for "sent to QuantLink" is 0, as E_A_SendOrder's.
    return CodeAndText(code > 0 ? 0 : code, localNo);
  });
}

// Answers 1 once the cancel request is handed to the engine, which doesn't mean the order is
// cancelled. Every refusal after the arguments are read answers 0, and only bad arguments raise an
// exception.
PyObject* DeleteOrder(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* account = nullptr;
    PyObject* order = nullptr;
    if (!ParseArgs(args, L"A_DeleteOrder", "s|O", &account, &order)) return nullptr;
    if (!order) return PyLong_FromLong(0);
    OrderRef ref;
    if (!OrderArg(order, L"A_DeleteOrder", &ref)) return nullptr;
    CStrategy& engine = ApiEngine();
    LiveOrderRecord o;
    if (!FindOrder(ref, &o)) return PyLong_FromLong(0);
    if (engine.TradingStopped()) {
      engine.WriteLog(engine.Text(L"当前已暂停实盘发单！", L"當前已暫停實盤發單！", L"Realtime sending order is suspended!"),
                      'E');
      return PyLong_FromLong(0);
    }
    const std::uint32_t id = o.OrderId;
    // Read again by id, so the state tested next is the one the engine holds now and not the one
    // from the first lookup.
    if (!engine.FindOrderById(id, &o)) return PyLong_FromLong(0);
    if (o.OrderState == '0' || FinalState(o.OrderState)) {
      // Goes through unsigned char so that a byte above 127 isn't sign-extended when widened.
      const auto state = static_cast<wchar_t>(static_cast<unsigned char>(o.OrderState));
      // The English line prints only the state, the Chinese ones the id and the state, so the
      // argument lists differ and need separate calls.
      const std::wstring text =
          engine.Language() == 2
              ? quant::WFormat(L"Order canceled failed: this status[%lc] does not allow canceling order!", state)
              : quant::WFormat(engine.Text(L"[%d]定单撤单失败：该状态[%lc]不允许撤单！",
                                           L"[%d]定單撤單失敗：該狀態[%lc]不允許撤單！", L""),
                               static_cast<int>(id), state);
      engine.WriteLog(text, 'E');
      return PyLong_FromLong(0);
    }
    // The mode is copied in its own block so that the data lock taken here is released before the
    // sound plays and the request is sent.
    std::uint8_t runMode;
    {
      Lock lock(engine.DataLock());
      runMode = engine.Config().RunMode;
    }
    // The installation's sound, found from the program's folder as the
    // engine's other order sounds are.
    if ((runMode & 2) && !engine.PlayOrderSound("Delete.wav"))
      engine.WriteLog(engine.Text(L"撤单预警播放声音失败!", L"撤單預警播放聲音失敗！",
                                  L"Failed to play alerting sound when canceling order!"),
                      'E');
    engine.SendDeleteOrder(id);
    return PyLong_FromLong(1);
  });
}

PyObject* GetOrderNo(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* localNo = nullptr;
    if (!ParseArgs(args, L"A_GetOrderNo", "s", &localNo)) return nullptr;
    LiveOrderRecord o;
    if (!ApiEngine().FindOrderByOrderNo(TextArg(localNo), &o)) return Py_BuildValue("(Is)", 0u, "");
    const std::string no = KV_FIELD(o, OrderNo);
    // Bytes that aren't valid UTF-8 are replaced rather than raising an error, so the order id
    // still reaches the script.
    PyObject* text = PyUnicode_DecodeUTF8(no.data(), static_cast<Py_ssize_t>(no.size()), "replace");
    if (!text) return nullptr;
    // The N code hands the reference to the tuple, so text must not be released here. An order
    // that isn't found gave (0, "") above.
    return Py_BuildValue("(IN)", static_cast<unsigned int>(o.OrderId), text);
  });
}

PyObject* DeleteAllOrders(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* contract = nullptr;
    const char* account = nullptr;
    if (!ParseArgs(args, L"DeleteAllOrders", "s|s", &contract, &account)) return nullptr;
    // The script names the contract first, the engine takes the account first.
    ApiEngine().DeleteAllOrders(TextArg(account), TextArg(contract));
    Py_RETURN_NONE;
  });
}

// ---- Trading switch, unload and reload ----

PyObject* StartTrade(PyObject*, PyObject*, PyObject*) {
  ApiEngine().SetTradingStopped(false);
  Py_RETURN_NONE;
}

PyObject* StopTrade(PyObject*, PyObject*, PyObject*) {
  ApiEngine().SetTradingStopped(true);
  Py_RETURN_NONE;
}

PyObject* IsTradeAllowed(PyObject*, PyObject*, PyObject*) {
  CStrategy& engine = ApiEngine();
  // All three conditions must hold, so E_StartTrade alone, which only clears the stop switch,
  // doesn't make this answer 1.
  const bool allowed = engine.RunPhase() == 'C' && engine.ControlState() == '0' && !engine.TradingStopped();
  return PyLong_FromLong(allowed ? 1 : 0);
}

template <int Kind>
PyObject* StopRequest(PyObject*, PyObject*, PyObject*) {
  return Guarded([&]() -> PyObject* {
    ApiEngine().RequestStrategyStop(Kind);
    // The request may leave a Python exception set, and returning None with one pending would make
    // the interpreter raise a SystemError instead.
    if (PyErr_Occurred()) return nullptr;
    Py_RETURN_NONE;
  });
}

PyObject* ServerConnectState(PyObject*, PyObject* args, PyObject*) {
  return Guarded([&]() -> PyObject* {
    const char* server = nullptr;
    const char* account = nullptr;
    if (!ParseArgs(args, L"ServerConnectState", "s|s", &server, &account)) return nullptr;
    // Two or more characters are a type error. An empty string passes this test and fails the next
    // one as a wrong letter, since its first byte is 0.
    if (std::strlen(server) >= 2) return ParamTypeError(L"ServerConnectState");
    const char letter = server[0];
    if (letter != 'Q' && letter != 'T') return ValueErrorOf(ApiText::ServerLetter);
    return PyLong_FromLong(ApiEngine().GetServerConnectState(letter, TextArg(account)));
  });
}

std::vector<ApiMethod> BuildTradeMethods() {
  return {
      Method(66, "E_Buy", SignalCommand<Signal::Buy>),
      Method(67, "E_BuyToCover", SignalCommand<Signal::BuyToCover>),
      Method(68, "E_Sell", SignalCommand<Signal::Sell>),
      Method(69, "E_SellShort", SignalCommand<Signal::SellShort>),
      Method(70, "E_StartTrade", StartTrade),
      Method(71, "E_StopTrade", StopTrade),
      Method(72, "E_IsTradeAllowed", IsTradeAllowed),
      Method(73, "E_UnloadStrategy", StopRequest<StrategyMsg::UnloadRequest>),
      Method(74, "E_ReloadStrategy", StopRequest<StrategyMsg::ReloadRequest>),
      Method(75, "E_ServerConnectState", ServerConnectState),
      Method(200, "E_A_SendOrder", SendOrder),
      Method(201, "E_A_ModifyOrder", ModifyOrder),
      Method(202, "E_A_DeleteOrder", DeleteOrder),
      Method(203, "E_A_GetOrderNo", GetOrderNo),
      Method(204, "E_DeleteAllOrders", DeleteAllOrders),
  };
}

}  // namespace

// The table is static because the caller gets a pointer into it. It is built on the first call and
// stays in place until the program ends.
ApiMethods TradeMethods() {
  static const std::vector<ApiMethod> methods = BuildTradeMethods();
  return {methods.data(), methods.size()};
}

}  // namespace korvane::strategyhost
