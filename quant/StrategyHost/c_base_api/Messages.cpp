/*
 * Builds the messages the API functions raise and holds their texts in three languages. A function
 * that rejects an argument calls ParamTypeError or ValueErrorOf; both get their text from
 * ApiMessage, set the Python error and return null, which the function returns in turn. ApiMessage
 * finds the three versions of the text, lets the engine pick one, puts in the names and converts
 * the result to UTF-8. The language is asked for at each message, so nothing formatted is kept
 * between calls.
 */
#include "Messages.h"

#include "Module.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {
namespace {

// One message in simplified Chinese, traditional Chinese and English. ApiMessage passes the same
// arguments whichever is picked, so the three must have the same placeholders in the same order.
struct Texts {
  const wchar_t* Zh;
  const wchar_t* Tw;
  const wchar_t* En;
};

// Maps a message key to its texts. The entries are static and hold pointers to literals, so the
// returned reference stays valid. A new key needs an enumerator, an entry here and a case in the
// switch.
const Texts& TextsOf(ApiText text) {
  static const Texts kParamType{L"%ls：函数参数类型错误，请检查！", L"%ls：函數參數錯誤，請檢查！",
                                L"%ls: Function parameter type error, please check!"};
  // The name stands inside the sentence here: with L"SetHedge" the English text begins "Please
  // call SetHedge in the initialization function".
  static const Texts kInitOnly{L"请在初始化函数initialize中调用%ls,此处调用将无法生效！",
                               L"請在初始化函數initialize中調用%ls,此處調用將無法生效！",
                               L"Please call %ls in the initialization function initialize,The call here will not "
                               L"take effect!"};
  static const Texts kKLineType{L"K线类型参数有误，允许的参数值：'D'、'M'、'T'",
                                L"K綫類型參數錯誤，允許的參數值：'D'、'M'、'T'",
                                L"K line type error, Only value 'D', 'M' or 'T' is allowed!"};
  // Two placeholders, first the function and then the parameter. With L"Buy" and L"share" the
  // English text reads "Buy: share must not be less than 0!"; swapped arguments would still
  // format, but read wrongly.
  static const Texts kNotBelowZero{L"%ls: %ls值不能小于0！", L"%ls: %ls值不能小於0！",
                                   L"%ls: %ls must not be less than 0!"};
  // The function's name is part of this text, so it suits HisData alone. The next entry takes the
  // name as an argument and can serve several functions.
  static const Texts kDataType{L"HisData：'dataType'参数值错误，请检查！", L"HisData：'dataType'參數值錯誤，請檢查！",
                               L"HisData: Function parameter 'dataType' value error, please check!"};
  static const Texts kBarType{L"%ls：参数'barType'值错误，可选值为'D'、'M'、'T'！",
                              L"%ls：參數'barType'值錯誤，可選值為'D'、'M'、'T'",
                              L"%ls: Parameter 'barType' value error, Only value 'D', 'M' or 'T' is allowed!"};
  static const Texts kSampleConfig{L"SetBarInterval：参数'SampleConfig'值错误！",
                                   L"SetBarInterval：參數'SampleConfig'值錯誤！",
                                   L"SetBarInterval: parameter 'SampleConfig' value error!"};
  static const Texts kPathEncoding{L"%ls：解析文件路径时遇到编码格式错误！", L"%ls：解析文件路徑時遇到編碼格式錯誤！",
                                   L"%ls: An encoding error occurred when Parsing the file path."};
  static const Texts kOrderQty{L"%ls: 定单数量不能小于0！", L"%ls: 定單數量不能小於0！",
                               L"%ls: The Order Quantity must not be less than 0!"};
  static const Texts kCoverFlag{L"%ls: 参数'coverFlag'值错误，可选值为：'A'、'C'、'T'！",
                                L"%ls: 參數'coverFlag'值錯誤，可选值为：'A'、'C'、'T'！",
                                L"%ls: Paramter 'coverFlag' value error, only value 'A', 'C', 'T'are allowed!"};
  static const Texts kOrderDirect{L"%ls: 定单买卖类型错误！", L"%ls: 定單買賣類型錯誤！", L"%ls: Order direct value error!"};
  static const Texts kOrderOffset{L"%ls: 定单开平仓类型错误！", L"%ls: 定單開平倉類型錯誤！",
                                  L"%ls: Order offset value error!"};
  static const Texts kServerLetter{L"ServerConnectState：参数'Server'值错误，可选值为：'Q'、'T'！",
                                   L"ServerConnectState：參數'Server'值錯誤，可选值为：'Q'、'T'！",
                                   L"ServerConnectState: parameter 'server' value error,  only value 'Q', 'T'are allowed!"};
  // The limit of 6 is written out in each language and not passed in, so a change of the limit
  // must be made in all three texts too.
  static const Texts kSubChartLimit{L"%ls：超出副图上限6个！", L"%ls：超出副圖上限6個！",
                                    L"%ls: Exceeding the upper limit of the secondary diagram(6)"};
  static const Texts kFirstName{L"%ls: 每根K线只支持绘制第一个指标！", L"%ls: 每根K線只支持繪製第一個指標!",
                                L"%ls: Only is the first index drawn for one k line!"};
  static const Texts kAlertLevel{L"Alert：参数'Level'值错误，请检查！", L"Alert：參數'Level'值錯誤，請檢查！",
                                 L"Alert: Parameter 'level' value error, please check!"};
  static const Texts kGreaterThanZero{L"%ls: %ls值应大于0！", L"%ls: %ls值應大於0！",
                          L"%ls: %ls must be greater than 0!"};
  static const Texts kMarginType{L"SetMargin：参数'type'值错误'，可选值为0、1！", L"SetMargin：參數'type'值錯誤，可選值為0、1！",
                          L"SetMargin: Parameter 'type' value error, Only value 0 or 1 is allowed!"};
  static const Texts kFeeType{L"SetTradeFee：参数'type'值错误'，可选值为'A'、'O'、'C'、'T'！", L"SetTradeFee：參數'type'值錯誤，可選值為'A'、'O'、'C'、'T'！",
                          L"SetTradeFee: Parameter 'type' value error, only value 'A', 'O', 'C' and 'T' are allowed!"};
  static const Texts kFeeMode{L"SetTradeFee：参数'feeType'值错误'，可选值为1、2！", L"SetTradeFee：参数'feeType'值錯誤，可選值為1、2！",
                          L"SetTradeFee: Parameter 'feeType' value error, only value 1, 2 are allowed!"};
  static const Texts kOrderWay{L"SetOrderWay：参数'type'值错误，可选值为1、2！", L"SetOrderWay：参数'type'值錯誤，可選值為1、2！",
                          L"SetOrderWay: Parameter 'type' value error, only value 1, 2 are allowed!"};
  static const Texts kDirection{L"SetTradeDirection：参数'tradeDirection'值错误，可选值为0、1、2！", L"SetTradeDirection：参数'tradeDirection'值錯誤，可選值為0、1、2！",
                          L"SetTradeDirection: Parameter 'tradeDirection' value error, only value 0, 1, 2 are allowed!"};
  // The range 1 to 1000 is likewise fixed text and has to agree with the check that raises it.
  static const Texts kMinQty{L"SetMinTradeQuantity：参数'tradeQty'的值应为1-1000之间的整数！", L"SetMinTradeQuantity：參數'tradeQty'的值應爲1-1000之間的整數！",
                          L"SetMinTradeQuantity: The value of the parameter 'tradeQty' should be an integer between 1 and 1000!"};
  static const Texts kHedgeLetter{L"SetHedge：参数'hedge'值错误，可选值为'T'、'B'、'S'、'M'！", L"SetHedge：参数'hedge'值錯誤，可選值為'T'、'B'、'S'、'M'！",
                          L"SetHedge: Parameter 'hedge' value error, only value 'T', 'B', 'S', 'M' are allowed!"};
  static const Texts kTriggerValue{L"SetTriggerType：参数'value'值错误！", L"SetTriggerType：參數'value'值錯誤！",
                          L"SetTriggerType: Value error of 'value'!"};
  static const Texts kLogLevel{L"SetLogLevel: 参数'level'值错误，可选值为1, 2, 3, 4, 5！", L"SetLogLevel: 參數'level'值錯誤，可選值為1， 2， 3， 4， 5！",
                          L"SetLogLevel: Parameter 'level' value error, only value 1, 2, 3, 4, 5 are allowed!"};
  static const Texts kPriceType{L"%ls：参数'nPriceType'值错误, 可选值为0, 1, 2, 3, 4！", L"%ls：參數'nPriceType'值錯誤, 可選值為0, 1, 2, 3, 4！",
                          L"%ls: Parameter 'nPriceType' value error, only value 0, 1, 2, 3, 4 are allowed!"};
  static const Texts kUserNoLimit{L"SetUserNo：最多10个账户，其余的未设置！", L"SetUserNo：最多10個賬戶，其餘的未設置！",
                          L"SetUserNo: at most 10 accounts, the others are not set!"};
  static const Texts kStopOp{L"SetStopWinKtBlack：参数'op'值错误，可选值为0、1！", L"SetStopWinKtBlack：參數'op'值錯誤，可选值为 0、1！",
                          L"SetStopWinKtBlack: Parameter 'op' valueerror, only value 0, 1 are allowed!"};
  static const Texts kStopKLineType{L"SetStopWinKtBlack：参数'kt'值错误，可选值为'D'、'M'、'T'！",
                          L"SetStopWinKtBlack：參數'kt'值錯誤，可选值为'D'、'M'、'T'！",
                          L"SetStopWinKtBlack: Parameter 'kt' value error, only value 'D', 'M', 'T' are allowed!"};
  // Each enumerator has its own case and there is no default, so a compiler that warns about
  // unhandled enumerators can point out a forgotten key.
  switch (text) {
    case ApiText::ParamType: return kParamType;
    case ApiText::InitOnly: return kInitOnly;
    case ApiText::KLineType: return kKLineType;
    case ApiText::NotBelowZero: return kNotBelowZero;
    case ApiText::DataType: return kDataType;
    case ApiText::BarType: return kBarType;
    case ApiText::SampleConfig: return kSampleConfig;
    case ApiText::PathEncoding: return kPathEncoding;
    case ApiText::OrderQty: return kOrderQty;
    case ApiText::CoverFlag: return kCoverFlag;
    case ApiText::OrderDirect: return kOrderDirect;
    case ApiText::OrderOffset: return kOrderOffset;
    case ApiText::ServerLetter: return kServerLetter;
    case ApiText::SubChartLimit: return kSubChartLimit;
    case ApiText::FirstName: return kFirstName;
    case ApiText::AlertLevel: return kAlertLevel;
    case ApiText::GreaterThanZero: return kGreaterThanZero;
    case ApiText::MarginType: return kMarginType;
    case ApiText::FeeType: return kFeeType;
    case ApiText::FeeMode: return kFeeMode;
    case ApiText::OrderWay: return kOrderWay;
    case ApiText::Direction: return kDirection;
    case ApiText::MinQty: return kMinQty;
    case ApiText::HedgeLetter: return kHedgeLetter;
    case ApiText::TriggerValue: return kTriggerValue;
    case ApiText::LogLevel: return kLogLevel;
    case ApiText::PriceType: return kPriceType;
    case ApiText::UserNoLimit: return kUserNoLimit;
    case ApiText::StopOp: return kStopOp;
    case ApiText::StopKLineType: return kStopKLineType;
  }
  // Reached only by a value outside the enum. The general parameter text is returned because the
  // function must give a reference to something.
  return kParamType;
}

}  // namespace

// The choice is made on every call, so an engine set in Refs() later is used from the next call
// on. Engine() is asked only when none is set there.
CStrategy& ApiEngine() { return Refs().Engine ? *Refs().Engine : Engine(); }

// Both arguments are always handed to the formatter. By the printf rules a text with fewer
// placeholders ignores the surplus, so callers may leave out what a text does not use.
std::string ApiMessage(ApiText text, const wchar_t* a, const wchar_t* b) {
  const Texts& t = TextsOf(text);
  const wchar_t* format = ApiEngine().Text(t.Zh, t.Tw, t.En);
  // A null would be undefined for %ls, so a missing name becomes empty text.
  const std::wstring wide = quant::WFormat(format, a ? a : L"", b ? b : L"");
  // PyErr_SetString expects its message in UTF-8.
  return platform::FromWide(wide, platform::kCodePageUtf8);
}

// May be called with an error already pending, as LogLine does when FormatArgs raised: the script
// then sees only this TypeError. The null result lets a caller report and leave in one return
// statement.
PyObject* ParamTypeError(const wchar_t* name) {
  PyErr_Clear();
  PyErr_SetString(PyExc_TypeError, ApiMessage(ApiText::ParamType, name).c_str());
  return nullptr;
}

// The caller must supply the names the chosen text has placeholders for; a name left out leaves a
// gap in the message but does no harm to the formatting. The message string lives until the call
// ends, and Python keeps its own copy.
PyObject* ValueErrorOf(ApiText text, const wchar_t* a, const wchar_t* b) {
  PyErr_SetString(PyExc_ValueError, ApiMessage(text, a, b).c_str());
  return nullptr;
}

}  // namespace korvane::strategyhost
