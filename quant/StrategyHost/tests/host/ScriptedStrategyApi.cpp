/*
 * Plays a line-based text script against the strategy engine, so that a plain file takes the place
 * of a strategy module. Init parses the file into named sections. The callbacks for run, events,
 * end of history and exit then look up a section by name, and RunSection hands its lines one by
 * one to RunOp, which makes the engine call and appends the outcome to a trace file beside the
 * script. Sections and the last raised text are shared under mutex_, and the trace path under
 * traceMutex_. The closes and the cross state belong to one run and are reset by Run. Init has to
 * come first, since it fills the sections and sets the trace path.
 */
#include "ScriptedStrategyApi.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

namespace {

// Opens and closes the file for each line, so nothing stays buffered if the process ends abruptly.
// Text and line feed go out in one append write, which keeps a line whole.
void AppendLine(const std::string& path, const std::string& line) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  // A line that cannot be written is dropped silently; tracing does not alter the outcome of a
  // run.
  if (fd < 0) return;
  std::string l = line + "\n";
  ssize_t w = ::write(fd, l.data(), l.size());
  (void)w;
  ::close(fd);
}

// The first word of s (removed from s).
std::string Word(std::string& s) {
  // Space is the one separator here; a tab stays part of the word.
  std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) {
    s.clear();
    return {};
  }
  std::size_t e = s.find(' ', b);
  std::string w = s.substr(b, e == std::string::npos ? std::string::npos : e - b);
  // Removes a single space after the word and keeps any further ones, so free text behind the
  // arguments keeps its indentation. From "a  b" with two spaces the word is "a" and s becomes "
  // b".
  s = e == std::string::npos ? std::string() : s.substr(e + 1);
  return w;
}

// Escape sequences of a literal text argument: \n a line feed.
std::string Literal(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Any other backslash, including one at the very end, is copied as it stands. There is no
    // escape for the backslash itself.
    if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// A text argument; "-" stands for the empty text.
std::string Arg(std::string& s) {
  std::string w = Word(s);
  // A missing word gives the empty text too, so trailing arguments may be left out; "-" is needed
  // when another argument follows.
  return w == "-" ? std::string() : w;
}

// First character of the next word, or 0 when the text has run out. Unlike Arg it does not treat
// "-" specially: that yields the character '-'.
char Letter(std::string& s) {
  std::string w = Word(s);
  return w.empty() ? 0 : w[0];
}

// Reads a fixed-width record field that may fill its whole width without a terminator; strnlen
// keeps the read inside the field.
std::string Text(const char* field, std::size_t width) { return std::string(field, strnlen(field, width)); }

}  // namespace

// Uses the engine set on this object, or the process-wide one when there is none. The qualified
// name matters: the member hides the free function, so an unqualified call would recurse.
CStrategy& ScriptedStrategyApi::Engine() { return engine_ ? *engine_ : strategyhost::Engine(); }

// The lock covers the write as well as the path test, so lines from several threads come out one
// after another and the path cannot be cleared halfway. An empty path turns tracing off. The mutex
// is not recursive, so callers must not hold it.
void ScriptedStrategyApi::Trace(const std::string& line) {
  std::lock_guard<std::mutex> lock(traceMutex_);
  if (!tracePath_.empty()) AppendLine(tracePath_, line);
}

// Returns a copy made under the lock, because RaiseError may replace the text from another thread.
std::string ScriptedStrategyApi::RaisedText() {
  std::lock_guard<std::mutex> lock(mutex_);
  return raised_;
}

// Loads the script named by modulePath. If it cannot be opened, the error is traced and logged,
// the engine is told to stop, and loaded_ is not set, so OnExit then skips its section.
void ScriptedStrategyApi::Init(const std::wstring& modulePath) {
  path_ = platform::FromWide(modulePath, platform::kCodePageUtf8);
  // Set before the file is opened, so that a failed open can be traced as well.
  tracePath_ = path_ + ".trace";
  std::ifstream in(path_);
  if (!in) {
    // Saved at once, because Trace makes system calls of its own that may overwrite errno.
    int err = errno;
    Trace("Init " + path_ + " failed " + std::to_string(err));
    CStrategy& e = Engine();
    e.WriteLog(quant::WFormat(e.Text(L"模块初始化失败错误：%d", L"模塊初始化失敗錯誤：%d", L"InitModule failed error: %d"),
                              err),
               'E');
    e.StopOnce();
    return;
  }
  bool quiet = false;
  {
    // Held for the whole parse and released before the trace and engine calls below.
    std::lock_guard<std::mutex> lock(mutex_);
    std::string line, current;
    while (std::getline(in, line)) {
      // Accepts files with CRLF line ends; a leftover carriage return would also hide the closing
      // bracket of a header.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      // A line that passes both tests has at least two characters, so size() - 2 cannot wrap. "[]"
      // selects the section with the empty name.
      if (line.front() == '[' && line.back() == ']') {
        current = line.substr(1, line.size() - 2);
        // Creates the section even if no lines follow. A header that appears again continues the
        // existing section.
        sections_[current];
        continue;
      }
      // Lines ahead of the first header land in the section with the empty name.
      Section& s = sections_[current];
      std::string rest = line;
      // Works on a copy, since Word eats its input and an operation line must be stored complete.
      // "once" and "every" apply to the whole section wherever they stand in it, while "quiet"
      // applies to the whole script.
      std::string w = Word(rest);
      if (w == "quiet") {
        quiet = true;
      } else if (w == "once") {
        s.once = true;
      } else if (w == "every") {
        // The lower bound of 1 matters: a missing or unreadable number parses as 0, and RunSection
        // would then divide by zero in its modulo.
        s.every = std::max(1, std::atoi(rest.c_str()));
      } else {
        s.lines.push_back(line);
      }
    }
  }
  // Set after the sections are complete, as OnExit takes it to mean that they can be run.
  loaded_.store(true);
  Trace("Init " + path_ + " loaded");
  // Quiet starts after the "loaded" line, so that line still reaches the file. The path is cleared
  // under traceMutex_ because Trace reads it there; quiet_ lets OnEvent and RunOp skip building
  // text nobody would see.
  if (quiet) {
    std::lock_guard<std::mutex> lock(traceMutex_);
    tracePath_.clear();
    quiet_.store(true);
  }
  CStrategy& e = Engine();
  e.WriteLog(e.Text(L"模块初始化完成！", L"模塊初始化完成！", L"InitModule Complete!"), 'Y');
}

// Compares the averages of the last fast and last slow closes, and trades when their order flips.
// Returns "bad" for a window below 1, "-" for no cross, "up" or "down" after an order, and "up
// held" or "down held" when that side already has a position. With closes 10, 11, 12 and windows 1
// and 3 the averages are 12 and 11, so the relation is 1. There is one crossRelation_ per run, so
// the result presumes a single pair of windows per script.
std::string ScriptedStrategyApi::MaCross(int fast, int slow, std::uint32_t qty) {
  CStrategy& e = Engine();
  if (fast < 1 || slow < 1) return "bad";
  const std::vector<double>& c = closes_;
  const std::size_t k = c.size();
  // Too few closes for the longer window. This check also keeps k - n in average from wrapping
  // below zero.
  if (k < static_cast<std::size_t>(std::max(fast, slow))) return "-";
  auto average = [&](int n) {
    double sum = 0.0;
    for (std::size_t i = k - static_cast<std::size_t>(n); i < k; ++i) sum += c[i];
    return sum / n;
  };
  const double f = average(fast), s = average(slow);
  const int relation = f > s ? 1 : f < s ? -1 : 0;
  // The cross compares with the latest earlier bar where the averages
  // differed (none while they never did).
  const int before = crossRelation_;
  // Equal averages leave the remembered relation alone. For the relations -1, 0, 1 on three bars,
  // the third is compared with -1 and counts as a cross; storing the 0 would lose it.
  if (relation != 0) crossRelation_ = relation;
  // The first bar with differing averages finds before == 0: it sets the starting side and sends
  // no order.
  if (relation == 0 || before == 0 || before == relation) return "-";
  char hedge;
  {
    // The setting is copied under the data lock, which is released again before the lookups and
    // orders below.
    std::lock_guard<std::recursive_mutex> lock(e.DataLock());
    hedge = e.Config().Hedge;
  }
  const std::string contract = e.GetUnderlyingContract(e.DefaultContract());
  TradePosition p;
  // The lookup's result is ignored below, so a record it does not fill must read as quantity 0,
  // which counts as not held.
  std::memset(&p, 0, sizeof p);
  e.FindTradePosition(e.AccountOf(""), contract, hedge, &p);
  if (relation > 0) {
    if (p.LongQty != 0) return "up held";
    // Sent with price 0 and the cover flag on; the empty first argument leaves the account open.
    e.Buy("", contract, qty, 0, true, hedge);
    return "up";
  }
  if (p.ShortQty != 0) return "down held";
  e.SellShort("", contract, qty, 0, true, hedge);
  return "down";
}

// Clears the closes and the cross state before section "I" runs, so that a repeated run does not
// average over bars of the previous one.
void ScriptedStrategyApi::Run() {
  closes_.clear();
  crossRelation_ = 0;
  Trace("Run");
  RunSection("I");
}

// Handles one trigger: records the close, traces the event with a few fields of its payload, then
// runs the section named after the trigger letter. The letter also decides which record type Data
// is cast to, so both must agree. The return value is false when an operation of the section
// failed.
bool ScriptedStrategyApi::OnEvent(const TriggerRecord& t) {
  if (t.Data && (t.TriggerLetter == 'H' || t.TriggerLetter == 'K')) {
    const auto* bar = static_cast<const BarEntry*>(t.Data);
    // Done before the quiet check and before the section runs, so a "macross" line there already
    // sees this bar. Bars of other series are left out of the averages.
    if (bar->IsDefaultSeries) closes_.push_back(bar->Bar.Close);
  }
  if (quiet_.load()) return RunSection(std::string(1, t.TriggerLetter));
  std::string data = t.Data ? "data" : "none";
  if (t.Data && (t.TriggerLetter == 'H' || t.TriggerLetter == 'K')) {
    const auto* bar = static_cast<const BarEntry*>(t.Data);
    data += quant::FormatString(" index=%u close=%g qty=%llu", bar->Bar.Index, bar->Bar.Close,
                                static_cast<unsigned long long>(bar->Bar.TotalQty));
  } else if (t.Data && t.TriggerLetter == 'O') {
    const auto* o = static_cast<const LiveOrderRecord*>(t.Data);
    // A zero letter is shown as '-', since %c would otherwise put a NUL byte into the trace line.
    data += quant::FormatString(" order=%u state=%c qty=%u", o->OrderId, o->OrderState ? o->OrderState : '-',
                                o->MatchQty);
  } else if (t.Data && t.TriggerLetter == 'N') {
    const auto* r = static_cast<const ServerStateRecord*>(t.Data);
    data += quant::FormatString(" server=%c event=%u user=%s", r->ServerType ? r->ServerType : '-', r->EventType,
                                Text(r->UserNo, sizeof r->UserNo).c_str());
  } else if (t.Data && t.TriggerLetter == 'M') {
    data += " match=" + Text(static_cast<const StrategyFillRecord*>(t.Data)->MatchNo, 21);
  } else if (t.Data && t.TriggerLetter == 'P') {
    data += quant::FormatString(" qty=%d", static_cast<const StrategyPositionRecord*>(t.Data)->PositionQty);
  } else if (t.Data && t.TriggerLetter == 'Z') {
    const auto* r = static_cast<const ExchangeStateRecord*>(t.Data);
    data += quant::FormatString(" state=%c", r->TradeState ? r->TradeState : '-');
  } else if (t.Data && (t.TriggerLetter == 'S' || t.TriggerLetter == 'D')) {
    data += quant::FormatString(" changed=%u", static_cast<const QuoteRecord*>(t.Data)->Head.ChangeCount);
  }
  // The contract is printed with an explicit length, so the field need not be terminated. The
  // payload text comes last because its form varies with the trigger.
  Trace(quant::FormatString("OnEvent %c %c %.*s %c %u %u %llu %s", t.RunPhase ? t.RunPhase : '-',
                            t.TriggerLetter ? t.TriggerLetter : '-', static_cast<int>(strnlen(t.ContractNo, 101)),
                            t.ContractNo, t.KLineType ? t.KLineType : '-', t.KLineSlice, t.TradeDate,
                            static_cast<unsigned long long>(t.DateTimeStamp), data.c_str()));
  bool ok = RunSection(std::string(1, t.TriggerLetter));
  Trace(ok ? "OnEvent -> true" : "OnEvent -> false");
  return ok;
}

// The section's result is dropped: a failing operation ends the section early and has no further
// effect here.
void ScriptedStrategyApi::OnHisOver(const TriggerRecord&) {
  Trace("OnHisOver");
  RunSection("hisover");
}

void ScriptedStrategyApi::OnExit(const TriggerRecord&) {
  Trace("OnExit");
  if (!loaded_.load()) return;  // exit_callback needs the module
  RunSection("exit");
  // Missing from the trace when the script was not loaded, which tells the two cases apart.
  Trace("OnExit done");
}

// Keeps the text as UTF-8 for RaisedText; a later error replaces an earlier one. It takes mutex_,
// which is free here even when called from a "raise" line, because RunSection lets go of it before
// running operations.
int ScriptedStrategyApi::RaiseError(const std::u16string& text) {
  std::string utf8 = platform::FromWide(platform::Utf16ToWide(text), platform::kCodePageUtf8);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    raised_ = utf8;
  }
  Trace("RaiseError " + utf8);
  return 0;
}

// Decides under the lock whether the section is due, copies its lines and runs the copy unlocked.
// Running them under the lock would deadlock on "raise", which takes the same non-recursive mutex,
// and would block other threads during "sleep" or "waitfile".
bool ScriptedStrategyApi::RunSection(const std::string& name) {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = sections_.find(name);
    // A script need not name every trigger: a missing section counts as success.
    if (it == sections_.end()) return true;
    Section& s = it->second;
    // Skipped calls are counted too. With "every 3" the section runs on calls 3, 6, 9 and so on.
    int call = ++s.calls;
    // Leaves call 1 as the sole candidate. Combined with "every 2" the section does not run at
    // all: call 1 fails the modulo below and later calls end here.
    if (s.once && call > 1) return true;
    if (call % s.every != 0) return true;
    lines = s.lines;
  }
  for (const std::string& l : lines) {
    // The first failing operation ends the section; the lines after it are skipped.
    if (!RunOp(l)) return false;
  }
  return true;
}

// Runs one line: the first word picks the operation, and the rest is eaten from left to right as
// arguments. Missing numbers parse as 0 and missing words as empty. The outcome is traced as "op
// -> result", with "done" for operations that report nothing. Just "fail" and "raise" return
// false; an unknown word is traced as "unknown" and the section goes on.
bool ScriptedStrategyApi::RunOp(const std::string& line) {
  CStrategy& e = Engine();
  std::string rest = line;
  std::string op = Word(rest);
  std::string result = "done";
  if (op == "macross") {
    // <fast> <slow> <qty>: the moving-average cross on the default series.
    int fast = std::atoi(Word(rest).c_str());
    int slow = std::atoi(Word(rest).c_str());
    auto qty = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    result = MaCross(fast, slow, qty);
  } else if (op == "fail") {
    Trace("fail");
    return false;
  } else if (op == "raise") {
    // Takes the rest of the line as it is, without the \n escape. RaiseError wants UTF-16, hence
    // the two conversions.
    std::u16string text = platform::WideToUtf16(platform::ToWide(rest, platform::kCodePageUtf8));
    // RaiseError runs while the text is being built, so its own trace line comes before this one.
    Trace("raise -> " + std::to_string(RaiseError(text)));
    return false;
  } else if (op == "sleep") {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(rest.c_str())));
  } else if (op == "SendLogRecord") {
    std::string level = Word(rest);
    int user = std::atoi(Word(rest).c_str());
    // What is left after level and user is the message, inner spaces included.
    result = std::to_string(e.SendLogRecord(level.empty() ? 'U' : level[0], Literal(rest), user));
  } else if (op == "QueueLogLine") {
    e.QueueLogLine(Literal(rest));
  } else if (op == "SendAlert") {
    std::string kind = Word(rest);
    e.SendAlert(kind.empty() ? 'I' : kind[0], Literal(rest));
  } else if (op == "SetLogLevel") {
    e.SetLogLevel(std::atoi(rest.c_str()));
  } else if (op == "SendStrategyBars" || op == "SendStrategyBar") {
    // The single-bar form has no count word, so its first argument is already the index.
    int count = op == "SendStrategyBar" ? 1 : std::atoi(Word(rest).c_str());
    std::size_t first = static_cast<std::size_t>(std::atoi(Word(rest).c_str()));
    // A negative count is raised to 0 first; cast directly it would ask for an enormous vector. A
    // count of 3 gives bars with indexes 1, 2, 3 and closes 100, 101, 102.
    std::vector<BarEntry> bars(static_cast<std::size_t>(std::max(0, count)));
    for (std::size_t i = 0; i < bars.size(); ++i) {
      std::memset(&bars[i], 0, sizeof bars[i]);
      bars[i].Bar.Index = static_cast<std::uint32_t>(i + 1);
      bars[i].Bar.Close = 100.0 + static_cast<double>(i);
    }
    if (op == "SendStrategyBar") {
      if (!bars.empty()) e.SendStrategyBar(bars[0]);
    } else {
      e.SendStrategyBars(bars, first);
    }
  } else if (op == "SendBarsDone") {
    e.SendBarsDone();
  } else if (op == "SendSignalSeries") {
    e.SendSignalSeries();
  } else if (op == "SendPlotItem") {
    PlotDefinition d;
    // Fields not set below stay zero.
    std::memset(&d, 0, sizeof d);
    quant::CopyText(d.Name, sizeof d.Name, Word(rest));
    d.Style = static_cast<std::uint8_t>(std::atoi(Word(rest).c_str()));
    d.Width = 1;
    d.Axis = '1';
    d.Location = '0';
    StrategyPlotPoint p;
    std::memset(&p, 0, sizeof p);
    p.BarIndex = std::atoi(Word(rest).c_str());
    p.Value = std::atof(Word(rest).c_str());
    e.SendPlotItem(d, p);
  } else if (op == "SendStrategyState") {
    e.SendStrategyState();
  } else if (op == "WriteRunLog") {
    // Script text is UTF-8, while this log call is given GBK.
    e.WriteRunLog(platform::Utf8ToGbk(Literal(rest)));
  } else if (op == "StopOnce") {
    e.StopOnce();
  } else if (op == "SetBarInterval") {
    // <contract> <kind> <period> [start type] [end stamp] [trigger]
    BarSeriesSlot slot;
    std::memset(&slot, 0, sizeof slot);
    quant::CopyText(slot.ContractNo, sizeof slot.ContractNo, Word(rest));
    std::string kind = Word(rest);
    slot.KLineType = kind.empty() ? 'M' : kind[0];
    slot.KLineSlice = std::atoi(Word(rest).c_str());
    std::string start = Word(rest);
    // "-" keeps the default, so that an end stamp or trigger can follow. "X M 5 - 0 0" means start
    // type 'A', end stamp 0 and no trigger.
    slot.KLineStartType = start.empty() || start == "-" ? 'A' : start[0];
    slot.KLineEndDate = std::strtoull(Word(rest).c_str(), nullptr, 10);
    std::string trigger = Word(rest);
    // Left out, the trigger is on; in "SetHisData" a missing trigger word means off.
    slot.IsTrigger = trigger.empty() ? 1 : static_cast<std::uint8_t>(std::atoi(trigger.c_str()));
    slot.DataMaxLen = 2000;
    result = e.SetBarInterval(slot) ? "true" : "false";
  } else if (op == "SetHisData") {
    // <contract> <kind> <period> <path> <max len> <trigger>
    std::string contract = Word(rest);
    std::string kind = Word(rest);
    int period = std::atoi(Word(rest).c_str());
    std::string path = Word(rest);
    auto maxLen = static_cast<std::uint32_t>(std::atoi(Word(rest).c_str()));
    bool trigger = std::atoi(Word(rest).c_str()) != 0;
    result = e.SetHisData(contract, kind.empty() ? 'M' : kind[0], period, path, maxLen, trigger) ? "true" : "false";
  } else if (op == "SubQuote") {
    std::vector<std::string> contracts;
    // Word returns the empty text just when the line is used up, so that ends the list.
    for (std::string w = Word(rest); !w.empty(); w = Word(rest)) contracts.push_back(w);
    result = e.SubQuote(contracts) ? "true" : "false";
  } else if (op == "GetHisCount") {
    result = std::to_string(e.GetHisCount(Word(rest)));
  } else if (op == "CopyHisBars" || op == "CopyScriptBars") {
    std::vector<BarEntry> bars;
    std::string key = Word(rest);
    if (op == "CopyHisBars") {
      e.CopyHisBars(key, &bars);
    } else {
      e.CopyScriptBars(key, &bars);
    }
    // The count comes first, then the bar indexes in the order received: "3 1 2 3".
    result = std::to_string(bars.size());
    for (const BarEntry& b : bars) result += " " + std::to_string(b.Bar.Index);
  } else if (op == "CurrentBarNumber") {
    int offset = std::atoi(Word(rest).c_str());
    result = std::to_string(e.CurrentBarNumber(offset, Word(rest)));
  } else if (op == "GetLastPrice") {
    result = quant::FormatString("%g", e.GetLastPrice(Word(rest)));
  } else if (op == "GetLastBar") {
    BarEntry b;
    result = e.GetLastBar(Word(rest), &b) ? quant::FormatString("%u %g", b.Bar.Index, b.Bar.Close) : "none";
  } else if (op == "CalcTradeDate") {
    // Read in a statement of its own, because C++ does not fix the order in which call arguments
    // are evaluated. Two Word calls in one argument list could swap the words.
    std::string contract = Word(rest);
    result = std::to_string(e.CalcTradeDate(contract, std::strtoull(Word(rest).c_str(), nullptr, 10)));
  } else if (op == "GetUnderlyingContract") {
    result = e.GetUnderlyingContract(Word(rest));
  } else if (op == "GetQuoteSnapshot") {
    QuoteRecord q;
    if (!e.GetQuoteSnapshot(Word(rest), &q)) {
      result = "none";
    } else {
      result = "bid";
      for (const TDepthLevel& l : q.Head.BidDepth.Levels) result += quant::FormatString(" %g:%llu", l.Price,
                                                                     static_cast<unsigned long long>(l.Qty));
      result += " ask";
      for (const TDepthLevel& l : q.Head.AskDepth.Levels) result += quant::FormatString(" %g:%llu", l.Price,
                                                                     static_cast<unsigned long long>(l.Qty));
      result += " changed=" + std::to_string(q.Head.ChangeCount);
      // Guarded because a count of 0 would make the index wrap around.
      if (q.Head.ChangeCount) result += " lastid=" + std::to_string(q.ChangedFields[q.Head.ChangeCount - 1]);
    }
  } else if (op == "FindOrderById" || op == "FindOrderByOrderNo") {
    LiveOrderRecord o;
    std::string key = Word(rest);
    // The same word is read as a number for the id lookup and as text for the order number lookup.
    bool found = op == "FindOrderById" ? e.FindOrderById(static_cast<std::uint32_t>(std::strtoul(key.c_str(), nullptr, 10)), &o)
                                       : e.FindOrderByOrderNo(key, &o);
    result = found ? quant::FormatString("%u %c %u %s", o.OrderId, o.OrderState ? o.OrderState : '-', o.MatchQty,
                                         Text(o.Cont, sizeof o.Cont).c_str())
                   : "none";
  } else if (op == "FirstOrderNo" || op == "LastOrderNo" || op == "FirstQueueOrderNo") {
    // Contract first, then account. Declarators are initialised from left to right, so sharing one
    // statement keeps the script's order.
    std::string c = Arg(rest), a = Arg(rest);
    result = std::to_string(op == "FirstOrderNo"  ? e.FirstOrderNoLive(c, a)
                            : op == "LastOrderNo" ? e.LastOrderNoLive(c, a)
                                                  : e.FirstQueueOrderNoLive(c, a));
  } else if (op == "NextOrderNo" || op == "NextQueueOrderNo") {
    auto n = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    std::string c = Arg(rest), a = Arg(rest);
    result = std::to_string(op == "NextOrderNo" ? e.NextOrderNoLive(n, c, a) : e.NextQueueOrderNoLive(n, c, a));
  } else if (op == "AllOrderNo" || op == "AllQueueOrderNo") {
    // Here the account comes before the contract, the other way round from the first, last and
    // next lookups above.
    std::string a = Arg(rest), c = Arg(rest);
    std::vector<std::uint32_t> ids;
    std::size_t n = op == "AllOrderNo" ? e.AllOrderNoLive(a, c, &ids) : e.AllQueueOrderNoLive(a, c, &ids);
    result = std::to_string(n);
    for (std::uint32_t id : ids) result += " " + std::to_string(id);
  } else if (op == "FindAccountPosition") {
    std::string a = Arg(rest), c = Arg(rest);
    // Direction and hedge must be real letters: a "-" reaches the engine as that character.
    char d = Letter(rest), h = Letter(rest);
    StrategyPositionRecord p;
    result = e.FindAccountPosition(a, c, d, h, &p) ? std::to_string(p.PositionQty) : "none";
  } else if (op == "CanCover" || op == "PositionProfit") {
    std::string a = Arg(rest), c = Arg(rest);
    char d = Letter(rest), h = Letter(rest);
    result = op == "CanCover" ? std::to_string(e.CalcCanCoverQty(a, c, d, h))
                              : quant::FormatString("%g", e.CalcAccountPositionProfit(a, c, d, h));
  } else if (op == "ConnectState") {
    char server = Letter(rest);
    result = std::to_string(e.GetServerConnectState(server, Arg(rest)));
  } else if (op == "PositionSymbols") {
    std::set<std::string> symbols;
    result = std::to_string(e.GetAllPositionSymbols(&symbols));
    for (const std::string& sym : symbols) result += " " + sym;
  } else if (op == "AccountMoney") {
    StrategyMoneyRecord m;
    result = e.FindAccountMoney(Arg(rest), &m)
                 ? Text(m.CurrencyNo, sizeof m.CurrencyNo) + quant::FormatString(" %g", m.Available)
                 : "none";
  } else if (op == "LatestFill") {
    std::string c = Arg(rest), a = Arg(rest);
    StrategyFillRecord f;
    result = e.GetLatestFillTimeLive(c, a, &f) ? Text(f.MatchNo, sizeof f.MatchNo) : "none";
  } else if (op == "CalcParam") {
    std::string c = Arg(rest), a = Arg(rest);
    StrategyCalcParamRecord r;
    result = e.GetCalcParam(c, a, &r) ? Text(r.ContractNo, sizeof r.ContractNo) : "none";
  } else if (op == "SetTradeFee") {
    std::string c = Arg(rest);
    char kind = Letter(rest);
    int mode = std::atoi(Word(rest).c_str());
    double value = std::atof(Word(rest).c_str());
    result = e.SetTradeFee(c, kind, mode, value) ? "true" : "false";
  } else if (op == "ContractCost") {
    ContractCost k = e.GetContractCost(Arg(rest));
    result = quant::FormatString("open=%u:%g cover=%u:%g today=%u:%g margin=%u:%g size=%g tick=%g", k.OpenFeeMode,
                                 k.OpenFeeValue, k.CoverFeeMode, k.CoverFeeValue, k.CoverTodayFeeMode,
                                 k.CoverTodayFeeValue, k.MarginMode, k.MarginValue, k.ContractSize, k.PriceTick);
  } else if (op == "SetTriggerType") {
    int type = std::atoi(Word(rest).c_str());
    int value = std::atoi(Word(rest).c_str());
    std::vector<std::uint32_t> times;
    for (std::string w = Word(rest); !w.empty(); w = Word(rest))
      times.push_back(static_cast<std::uint32_t>(std::strtoul(w.c_str(), nullptr, 10)));
    result = e.SetTriggerType(type, value, std::move(times)) ? "true" : "false";
  } else if (op == "ExchangeState") {
    std::string key = Word(rest);
    bool byExchange = std::atoi(Word(rest).c_str()) != 0;
    ExchangeStateRecord r;
    // "-" asks without a key by passing a null pointer. The answer is read from the record, as the
    // call's result is not used.
    e.GetExchangeState(&r, key == "-" ? nullptr : key.c_str(), byExchange);
    result = quant::FormatString("%c %s", r.TradeState ? r.TradeState : 'N',
                                 Text(r.ExchangeNo, sizeof r.ExchangeNo).c_str());
  } else if (op == "TradeSessionTime") {
    std::string c = Arg(rest);
    auto date = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    auto session = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    int end = std::atoi(Word(rest).c_str());
    result = std::to_string(e.GetTradeSessionTime(c, date, session, end));
  } else if (op == "Combinations") {
    auto rows = e.ParamCombinations();
    result = std::to_string(rows.size());
    // 17 significant digits identify a double exactly, so two runs can be compared without
    // rounding. The first two values of a row are shown.
    for (const auto& row : rows) result += quant::FormatString(" (%.17g,%.17g)", row[0], row[1]);
  } else if (op == "User") {
    result = e.FirstUserNo() + " " + e.FirstSign();
  } else if (op == "StoreTradePosition") {
    // <account> <contract> <hedge> <long qty>: a booked position.
    TradePosition p;
    std::memset(&p, 0, sizeof p);
    quant::CopyText(p.UserNo, sizeof p.UserNo, Arg(rest));
    quant::CopyText(p.Cont, sizeof p.Cont, Arg(rest));
    p.Hedge = Letter(rest);
    p.LongQty = std::strtoull(Word(rest).c_str(), nullptr, 10);
    e.StoreTradePosition(p);
  } else if (op == "AppendJournalFill") {
    // <account> <contract>: a booked opening fill.
    SignalFill f;
    std::memset(&f, 0, sizeof f);
    quant::CopyText(f.Order.UserNo, sizeof f.Order.UserNo, Arg(rest));
    quant::CopyText(f.Order.Cont, sizeof f.Order.Cont, Arg(rest));
    // Held across size and append, so the id matches the entry's place counted from 1: with two
    // fills in the journal the new one gets id 3.
    std::lock_guard<std::recursive_mutex> lock(e.Sim().TradeLock);
    f.Order.OrderId = static_cast<std::uint32_t>(e.Sim().Journal.size() + 1);
    e.Sim().Journal.push_back(f);
  } else if (op == "Journal") {
    std::lock_guard<std::recursive_mutex> lock(e.Sim().TradeLock);
    result = std::to_string(e.Sim().Journal.size());
    for (const SignalFill& f : e.Sim().Journal) result += " " + Text(f.Order.UserNo, sizeof f.Order.UserNo);
  } else if (op == "TradePosition") {
    std::string a = Arg(rest), c = Arg(rest);
    char h = Letter(rest);
    TradePosition p;
    result = e.FindTradePosition(a, c, h, &p) ? std::to_string(p.LongQty) : "none";
  } else if (op == "PublishTradePositions") {
    e.PublishTradePositions();
  } else if (op == "SendStrategyPositions") {
    // <count> synthetic positions A<i>, long quantity i.
    std::vector<TradePosition> list(static_cast<std::size_t>(std::max(0, std::atoi(Word(rest).c_str()))));
    for (std::size_t i = 0; i < list.size(); ++i) {
      std::memset(&list[i], 0, sizeof list[i]);
      quant::CopyText(list[i].UserNo, sizeof list[i].UserNo, "A" + std::to_string(i));
      quant::CopyText(list[i].Cont, sizeof list[i].Cont, "SHFE|F|CU|2309");
      list[i].Hedge = 'T';
      list[i].LongQty = i;
    }
    e.SendStrategyPositions(std::move(list));
  } else if (op == "HeldRecords") {
    result = std::to_string(e.HeldRecords());
  } else if (op == "Buy" || op == "SellShort") {
    // <account> <contract> <qty> <price> <cover 0|1> <hedge>
    std::string a = Arg(rest), c = Arg(rest);
    auto qty = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    double price = std::atof(Word(rest).c_str());
    bool cover = std::atoi(Word(rest).c_str()) != 0;
    char hedge = Letter(rest);
    if (op == "Buy") {
      e.Buy(a, c, qty, price, cover, hedge);
    } else {
      e.SellShort(a, c, qty, price, cover, hedge);
    }
  } else if (op == "BuyToCover" || op == "Sell") {
    // <account> <contract> <qty> <price> <cover offset> <hedge> [<order type>]
    std::string a = Arg(rest), c = Arg(rest);
    auto qty = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    double price = std::atof(Word(rest).c_str());
    char offset = Letter(rest), hedge = Letter(rest), type = Letter(rest);
    // The order type is optional; Letter returns 0 when it is missing.
    if (!type) type = '2';
    if (op == "BuyToCover") {
      e.BuyToCover(a, c, qty, price, offset, hedge, type);
    } else {
      e.Sell(a, c, qty, price, offset, hedge, type);
    }
  } else if (op == "SendOrder") {
    // <account> <contract> <type> <direct> <offset> <hedge> <price> <qty>: "<result> <local no>"
    QuantOrderReq r;
    // Fields that the script cannot set, apart from the constants below, go out as zero.
    std::memset(&r, 0, sizeof r);
    quant::CopyText(r.UserNo, sizeof r.UserNo, Arg(rest));
    quant::CopyText(r.Cont, sizeof r.Cont, Arg(rest));
    r.OrderType = Letter(rest);
    r.ValidType = '0';
    r.Direct = Letter(rest);
    r.Offset = Letter(rest);
    r.Hedge = Letter(rest);
    r.OrderPrice = std::atof(Word(rest).c_str());
    r.OrderQty = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    r.StrategyType = 'N';
    r.TriggerMode = 'N';
    r.TriggerCondition = 'N';
    // Zeroed so that a number the engine does not fill in reads as empty and is traced as "-".
    char no[21] = {};
    int code = e.SendOrder(&r, no);
    result = std::to_string(code) + " " + (no[0] ? no : "-");
  } else if (op == "ModifyOrder") {
    // <order id> <qty> <price>: "<result> <local no>"
    auto id = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    auto qty = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    double price = std::atof(Word(rest).c_str());
    char no[21] = {};
    long long code = e.ModifyOrder(id, qty, price, no);
    result = std::to_string(code) + " " + (no[0] ? no : "-");
  } else if (op == "DeleteOrder") {
    // The script's single cancel: refused while trading is stopped.
    auto id = static_cast<std::uint32_t>(std::strtoul(Word(rest).c_str(), nullptr, 10));
    if (e.TradingStopped()) {
      result = "stopped";
    } else {
      e.SendDeleteOrder(id);
    }
  } else if (op == "DeleteAllOrders") {
    std::string a = Arg(rest);
    // The contract is read inside the call; the account had to be taken first, in the line above.
    e.DeleteAllOrders(a, Arg(rest));
  } else if (op == "StopTrade") {
    e.SetTradingStopped(true);
  } else if (op == "StartTrade") {
    e.SetTradingStopped(false);
  } else if (op == "SymbolName") {
    result = "[" + e.GetSymbolName(Arg(rest)) + "]";
  } else if (op == "Position") {
    // <account> <contract> <hedge>: the simulated trade position.
    std::string a = Arg(rest), c = Arg(rest);
    char h = Letter(rest);
    TradePosition p;
    result = e.FindTradePosition(a, c, h, &p)
                 ? quant::FormatString("long %llu/%llu %g short %llu/%llu %g", (unsigned long long)p.LongTodayQty,
                                       (unsigned long long)p.LongQty, p.LongPrice, (unsigned long long)p.ShortTodayQty,
                                       (unsigned long long)p.ShortQty, p.ShortPrice)
                 : "none";
  } else if (op == "Fills") {
    // The journal: "<id><direct><offset> <qty>@<price> rem=<n> profit=<close profit>" each.
    std::lock_guard<std::recursive_mutex> lock(e.Sim().TradeLock);
    result = std::to_string(e.Sim().Journal.size());
    for (const SignalFill& f : e.Sim().Journal)
      result += quant::FormatString(" [%u%c%c %llu@%g rem=%llu profit=%g %s]", f.Order.OrderId, f.Order.Direct,
                                    f.Order.Offset, (unsigned long long)f.Order.Qty, f.Order.Price,
                                    (unsigned long long)f.OpenRemainder, f.CoverProfit,
                                    Text(f.Order.UserNo, sizeof f.Order.UserNo).c_str());
    // The closes' matches: "<index>:<qty>" each after the fill.
    for (const SignalFill& f : e.Sim().Journal)
      for (std::uint64_t m = 0; m < f.MatchCount; ++m)
        result += quant::FormatString(" %u>%u:%llu", f.Order.OrderId, f.Matches[m].OpenIndex,
                                      (unsigned long long)f.Matches[m].Qty);
  } else if (op == "SetStopPoint" || op == "SetWinPoint" || op == "SetFloatStopPoint") {
    // <contract> <points> <price type> <add tick> [<start points>]
    std::string c = Arg(rest);
    // A missing contract or "-" selects the engine's default contract.
    if (c.empty()) c = e.DefaultContract();
    StopPointEntry entry{};
    entry.Points = std::atoi(Word(rest).c_str());
    entry.PriceType = std::atoi(Word(rest).c_str());
    entry.ExtraTicks = std::atoi(Word(rest).c_str());
    // The start distance is read for the floating stop alone; for the other two kinds a fifth word
    // is ignored.
    entry.StartPoints = op == "SetFloatStopPoint" ? std::atoi(Word(rest).c_str()) : 0;
    const CStrategy::StopKind kind = op == "SetStopPoint"  ? CStrategy::StopKind::Loss
                                     : op == "SetWinPoint" ? CStrategy::StopKind::Profit
                                                           : CStrategy::StopKind::Floating;
    e.GetStopPointEntry(kind, entry, c);
  } else if (op == "SetStopWinKtBlack") {
    // <switch 0|1> <kind>
    bool off = std::atoi(Word(rest).c_str()) != 0;
    e.SetStopWinKtBlack(off, Letter(rest));
  } else if (op == "FloatStopActive") {
    result = e.FloatStopActive() ? "1" : "0";
  } else if (op == "report") {
    BacktestReport r;
    e.GetBacktestReport(&r);
    std::size_t points;
    {
      // The journal lock is needed just for the size; the report was fetched before without it.
      std::lock_guard<std::recursive_mutex> lock(e.Sim().TradeLock);
      points = e.Sim().EquityPoints.size();
    }
    result = quant::FormatString("trips=%u win=%u loss=%u net=%.6f fees=%.6f final=%.6f points=%zu", r.Trips,
                                 r.WinTrips, r.LossTrips, r.NetProfit, r.FeeSum, r.FinalFunds, points);
  } else if (op == "ResetSimulatedAccount") {
    e.ResetSimulatedAccount();
  } else if (op == "SetRunPhase") {
    e.SetRunPhase(Letter(rest));
  } else if (op == "unload") {
    // The request does not end the section: RunOp still returns true and the next line runs.
    e.RequestStrategyStop(StrategyMsg::UnloadRequest);
  } else if (op == "reload") {
    e.RequestStrategyStop(StrategyMsg::ReloadRequest);
  } else if (op == "dump") {
    const StrategyConfig& c = e.Config();
    result = quant::FormatString("state=%c phase=%c cont=%u sub=%u default=%s key=%s trigger=%x interval=%d times=%u",
                                 e.ControlState(), e.RunPhase() ? e.RunPhase() : '-', c.ContCount, c.SubContCount,
                                 e.DefaultContract().c_str(), e.DefaultBarKey().c_str(), c.TriggerWay, c.TimeInterVal,
                                 c.TimeCount);
  } else if (op == "waitfile") {
    // Holds the calling thread until the file exists (at most a minute).
    std::string path = Word(rest);
    // 6000 tries of 10 ms make the minute. Running out of time is not an error: the result is
    // "done" either way.
    for (int i = 0; i < 6000 && ::access(path.c_str(), F_OK) != 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } else if (op == "fillqueue") {
    // Records of kind 13 (nothing to deliver) making up exactly <bytes>.
    long long left = std::atoll(rest.c_str());
    // Each record is counted as 6 bytes plus its payload, so a record of at most 65535 bytes
    // carries up to 65529.
    std::vector<std::uint8_t> payload(65529, 0);
    int records = 0;
    while (left >= 6) {
      long long size = std::min<long long>(left, 65535);
      // A rest of 1 to 5 bytes could not hold another record, so this one gives up 6 bytes. For
      // 65538 bytes a full record would leave 3; instead it takes 65529 and leaves 9, which the
      // second record fills with a 3-byte payload. A request below 6 pushes nothing and reports 0.
      if (left - size > 0 && left - size < 6) size -= 6;
      e.StrategyQueue().Push(13, payload.data(), static_cast<std::size_t>(size - 6));
      left -= size;
      ++records;
    }
    result = std::to_string(records);
  } else {
    result = "unknown";
  }
  if (!quiet_.load()) Trace(op + " -> " + result);
  return true;
}

// No bar lists are kept on this side, so updating and releasing them do nothing.
void TestScriptSupport::UpdatePyBarLists(CStrategy&, const BarEntry&) {}

void TestScriptSupport::ReleasePyBarLists() {}

// Places the log beside the module named in the process-wide engine's arguments.
void TestScriptSupport::StrategyLogOpen() { path_ = strategyhost::Engine().Args().ModulePath + ".strategylog"; }

void TestScriptSupport::StrategyLogWrite(const char* gbkLine) {
  // Lines are dropped while no path is set. The bytes are written as given, without conversion,
  // and AppendLine adds the line feed.
  if (!path_.empty()) AppendLine(path_, gbkLine);
}

}  // namespace korvane::strategyhost
