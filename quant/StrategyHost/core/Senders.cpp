// The records StrategyHost reports to QuantLink: log lines and their copy
// for the strategy's log file, alerts, the strategy's bars, plot series and
// points, the signal series, trade marks and the state notice.
#include <cstring>
#include <ctime>

#include "FrameBuild.h"
#include "Strategy.h"
#include "TimeText.h"
#include "platform/Codepage.h"

namespace korvane::strategyhost {

namespace {

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

// What a back-test worker of an optimisation never sends.
bool DroppedInBatch(std::uint16_t id) {
  switch (id) {
    case StrategyMsg::AlertNotice:
    case StrategyMsg::StrategyBars:
    case StrategyMsg::StrategyBar:
    case StrategyMsg::PlotSeriesNotice:
    case StrategyMsg::PlotPointNotice:
    case StrategyMsg::SignalNotice:
    case StrategyMsg::TradeMark:
    case StrategyMsg::BarsDone:
    case StrategyMsg::StrategyPositions:
    case StrategyMsg::OrderRequest:
    case StrategyMsg::OrderModify:
    case StrategyMsg::OrderCancel:
      return true;
    default:
      return false;
  }
}

// A UTF-8 text into a record's text field of 501 bytes: at most 500 bytes
// ending at a whole character, line feeds as blanks.
void FillText(char (&field)[501], std::string_view utf8) {
  std::string_view cut = CutUtf8(utf8, sizeof field - 1);
  std::memcpy(field, cut.data(), cut.size());
  for (std::size_t i = 0; i < cut.size(); ++i) {
    if (field[i] == '\n') field[i] = ' ';
  }
}

}  // namespace

void CStrategy::SendFrame(const std::uint8_t* frame, std::uint32_t length) {
  if (length < sizeof(FrameHead)) return;
  FrameHead head;
  std::memcpy(&head, frame, sizeof head);
  if (BatchMode() && DroppedInBatch(head.ProtocolId)) return;
  if (!write_ || !write_->IsOpen()) return;
  write_->Send(frame, length);
}

int CStrategy::SendLogRecord(char level, std::string_view utf8, int userLevel) {
  if (BatchMode() && level != 'E') return -1;
  StrategyLogRecord r;
  std::memset(&r, 0, sizeof r);
  r.Level = level;
  std::tm t = LocalNow();
  quant::FormatInto(r.Time, sizeof r.Time, "%02d-%02d %02d:%02d:%02d", t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min,
                    t.tm_sec);
  FillText(r.Text, utf8);
  if (level != 'U' || userLevel >= LogLevel()) {
    quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
    b.Begin(StrategyMsg::EZQU_TRD_LogRecordNotice, 0, sizeof r, 1);
    b.Append(&r, sizeof r);
    SendFrame(b.Finish(), b.Length());
  }
  QueueLogLine(utf8);
  return 0;
}

int CStrategy::WriteLog(std::wstring_view text, char level, int userLevel) {
  return SendLogRecord(level, platform::FromWide(text, platform::kCodePageUtf8), userLevel);
}

void CStrategy::QueueLogLine(std::string_view utf8) {
  std::string gbk = platform::Utf8ToGbk(utf8);
  std::string_view cut = CutGbk(gbk, 2040);
  std::string payload(cut);
  payload.push_back('\0');
  logQueue_->Push(kEventLogLine, payload.data(), payload.size());
}

void CStrategy::SendAlert(char kind, std::string_view utf8) {
  StrategyAlertRecord r;
  std::memset(&r, 0, sizeof r);
  r.Kind = kind;
  quant::NowText(r.Time);
  FillText(r.Text, utf8);
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::AlertNotice, 0, sizeof r, 1);
  b.Append(&r, sizeof r);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::SendStrategyBars(const std::vector<BarEntry>& bars, std::size_t first) {
  // 340 bars are the most one frame holds (25 + 8 + 340 x 96 bytes); a
  // longer range goes on in further frames that QuantLink appends while
  // Chain is 1.
  constexpr std::size_t kPerFrame = 340;
  static_assert(sizeof(FrameHead) + sizeof(StrategyBarsHead) + kPerFrame * sizeof(CltHisQuoteData) <=
                kMaxStrategyFrameLength);
  if (!BatchMode()) {
    quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
    std::size_t at = first < bars.size() ? first : bars.size();
    do {
      std::size_t n = std::min(kPerFrame, bars.size() - at);
      bool more = at + n < bars.size();
      b.Begin(StrategyMsg::StrategyBars, 0, sizeof(CltHisQuoteData), 1, more ? 1 : 0);
      StrategyBarsHead h{args_.StrategyId, static_cast<std::uint32_t>(n)};
      b.Append(&h, sizeof h);
      for (std::size_t i = 0; i < n; ++i) b.Append(&bars[at + i].Bar, sizeof(CltHisQuoteData));
      SendFrame(b.Finish(), b.Length());
      at += n;
    } while (at < bars.size());
  }
  SendBarsDone();
}

void CStrategy::SendStrategyBar(const BarEntry& bar) {
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::StrategyBar, 0, sizeof(CltHisQuoteData), 1);
  StrategyBarsHead h{args_.StrategyId, 1};
  b.Append(&h, sizeof h);
  b.Append(&bar.Bar, sizeof(CltHisQuoteData));
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::SendBarsDone() {
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  std::uint32_t id = args_.StrategyId;
  b.Begin(StrategyMsg::BarsDone, 0, sizeof id, 1);
  b.Append(&id, sizeof id);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::SendPlotItem(PlotDefinition definition, const StrategyPlotPoint& point) {
  std::string name(definition.Name, strnlen(definition.Name, sizeof definition.Name));
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  bool isNew;
  {
    std::lock_guard<std::mutex> lock(plotMutex_);
    isNew = plotNames_.insert(name).second;
  }
  if (isNew) {
    definition.StrategyId = args_.StrategyId;
    b.Begin(StrategyMsg::PlotSeriesNotice, 0, sizeof definition, 1);
    b.Append(&definition, sizeof definition);
    SendFrame(b.Finish(), b.Length());
  }
  PlotPointNoticeBody body;
  std::memset(&body, 0, sizeof body);
  body.StrategyId = args_.StrategyId;
  quant::CopyText(body.Name, sizeof body.Name, std::string(CutUtf8(name, sizeof body.Name - 1)));
  body.PointCount = 1;
  body.Point = point;
  b.Begin(StrategyMsg::PlotPointNotice, 0, sizeof(StrategyPlotPoint), 1);
  b.Append(&body, sizeof body);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::SendSignalSeries() {
  PlotDefinition d;
  std::memset(&d, 0, sizeof d);
  quant::CopyText(d.Name, sizeof d.Name, "ZquantSignal");
  d.Style = 1;
  d.Color = 0;
  d.Width = 1;
  d.Axis = '1';
  quant::CopyText(d.Group, sizeof d.Group, "Zquant");
  d.Location = '0';
  d.StrategyId = args_.StrategyId;
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::SignalNotice, 0, sizeof d, 1);
  b.Append(&d, sizeof d);
  SendFrame(b.Finish(), b.Length());
}

void CStrategy::SendTradeMark(const TradeMarkBody& mark) {
  quant::FrameBuilder b(quant::FrameSide::StrategyHost, ownPid_);
  b.Begin(StrategyMsg::TradeMark, 0, sizeof(TradeMarkItem), 1);
  b.Append(&mark, sizeof mark);
  SendFrame(b.Finish(), b.Length());
}

}  // namespace korvane::strategyhost
