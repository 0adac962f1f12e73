#include "TickStatistics.h"

#include <algorithm>
#include <cwchar>

#include "Utf16Field.h"

namespace funcpanels {

namespace {

constexpr int kTickWidth = 640, kTickHeight = 520;
constexpr unsigned kMsgTicks = 0x5F10;
constexpr std::uint64_t kTickDateScale = 1000000000ull;

// Kinds of a tick row ('0'..'8'), their names and their count group
// (0 opening, 1 closing, 2 changing hands, 3 other).
struct KindInfo {
  int text;
  const wchar_t* fallback;
  int group;
};
const KindInfo& Kind(std::uint8_t code) {
  static const KindInfo kinds[10] = {
      {1210, L"Other", 3},       {1211, L"Long swap", 2},  {1212, L"Short swap", 2}, {1213, L"Dual open", 0},
      {1214, L"Long open", 0},   {1215, L"Short open", 0}, {1216, L"Dual close", 1}, {1217, L"Long close", 1},
      {1218, L"Short close", 1}, {1210, L"Other", 3}};
  return kinds[code >= '0' && code <= '8' ? code - '0' : 9];
}

std::int64_t Volume(const korvane::TickStatRow& row) {
  const std::wstring text = ReadUtf16(row.Volume, 21);
  return std::wcstoll(text.c_str(), nullptr, 10);
}

}  // namespace

std::wstring TimeText(const SYSTEMTIME& t) {
  wchar_t text[16];
  std::swprintf(text, 16, L"%02u:%02u:%02u", unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond));
  return text;
}

bool ParseTimeText(const std::wstring& text, SYSTEMTIME* t) {
  unsigned h = 0, m = 0, s = 0;
  wchar_t tail = 0;
  const int n = std::swscanf(text.c_str(), L"%u:%u:%u%lc", &h, &m, &s, &tail);
  if (n != 3 || h > 23 || m > 59 || s > 59) return false;
  t->wHour = std::uint16_t(h);
  t->wMinute = std::uint16_t(m);
  t->wSecond = std::uint16_t(s);
  t->wMilliseconds = 0;
  return true;
}

SYSTEMTIME StampTime(std::uint64_t stamp) {
  const std::uint64_t date = stamp / kTickDateScale, time = stamp % kTickDateScale;
  SYSTEMTIME t{};
  t.wYear = std::uint16_t(date / 10000);
  t.wMonth = std::uint16_t(date / 100 % 100);
  t.wDay = std::uint16_t(date % 100);
  t.wHour = std::uint16_t(time / 10000000);
  t.wMinute = std::uint16_t(time / 100000 % 100);
  t.wSecond = std::uint16_t(time / 1000 % 100);
  t.wMilliseconds = std::uint16_t(time % 1000);
  return t;
}

std::uint64_t TimeStamp(const SYSTEMTIME& t) {
  const std::uint64_t date = std::uint64_t(t.wYear) * 10000 + std::uint64_t(t.wMonth) * 100 + t.wDay;
  const std::uint64_t time = std::uint64_t(t.wHour) * 10000000 + std::uint64_t(t.wMinute) * 100000 +
                             std::uint64_t(t.wSecond) * 1000 + t.wMilliseconds;
  return date * kTickDateScale + time;
}

// ---- the object --------------------------------------------------------------

// Lives for the process: messages posted to it from any thread find it.
class TickStatistics::Relay : public VLForm {
 public:
  explicit Relay(TickStatistics* owner) : VLForm(nullptr), owner_(owner) {}
  char OnCloseQuery() override { return 0; }

 protected:
  void OnUserMsg(unsigned int id, uint64_t, uint64_t) override {
    if (id == kMsgTicks) owner_->TakePending();
  }

 private:
  TickStatistics* owner_;
};

TickStatistics& TickStatistics::Instance() {
  static TickStatistics* dialog = new TickStatistics();  // never freed: callers keep its address
  return *dialog;
}

TickStatistics::TickStatistics() : relay_(new Relay(this)) {}

bool TickStatistics::Closed() {
  std::lock_guard<std::mutex> lock(lock_);
  return closed_;
}

TickStatistics* TickStatistics::Open(VLForm* owner) {
  CloseForOwner();
  onClose_ = nullptr, onRange_ = nullptr, onQuery_ = nullptr;
  closeUser_ = rangeUser_ = queryUser_ = nullptr;
  futures_ = 0;
  totalQty_ = 0;
  title_.clear();
  rows_.clear();
  shown_.clear();
  start_ = end_ = SYSTEMTIME{};
  userRange_ = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    pending_.clear();
    pendingReplace_ = false;
    closed_ = false;
  }
  form_ = new TickStatForm(owner, this);
  form_->Refresh();
  return this;
}

// Closes the form for its present owner, who hears it once.
void TickStatistics::CloseForOwner() {
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (closed_) return;
    closed_ = true;
    pending_.clear();
  }
  if (form_ != nullptr) {
    form_->FreeLater();
    form_ = nullptr;
  }
  const korvane::TickStatFlagFn onClose = onClose_;
  void* user = closeUser_;
  onClose_ = nullptr, onRange_ = nullptr, onQuery_ = nullptr;
  if (onClose != nullptr) onClose(user, 1);
}

void TickStatistics::CloseByUser() { CloseForOwner(); }

void TickStatistics::SetTitle(const wchar_t* title) {
  if (!OnUiThread("ITickStatistics::SetTitle") || form_ == nullptr) return;
  title_ = Cut(title, 120);
  form_->SetTitle(title_);
}

void TickStatistics::SetCloseCallback(void* user, korvane::TickStatFlagFn callback) {
  if (!OnUiThread("ITickStatistics::SetCloseCallback") || form_ == nullptr) return;
  closeUser_ = user;
  onClose_ = callback;
}

void TickStatistics::SetRangeCallback(void* user, korvane::TickStatRangeFn callback) {
  if (!OnUiThread("ITickStatistics::SetRangeCallback") || form_ == nullptr) return;
  rangeUser_ = user;
  onRange_ = callback;
}

void TickStatistics::SetQueryCallback(void* user, korvane::TickStatFlagFn callback) {
  if (!OnUiThread("ITickStatistics::SetQueryCallback") || form_ == nullptr) return;
  queryUser_ = user;
  onQuery_ = callback;
}

void TickStatistics::SetFuturesFlag(std::int32_t flag) {
  if (!OnUiThread("ITickStatistics::SetFuturesFlag") || form_ == nullptr) return;
  futures_ = flag;
  form_->Refresh();
}

void TickStatistics::SetTotalQty(std::int64_t quantity) {
  if (!OnUiThread("ITickStatistics::SetTotalQty") || form_ == nullptr) return;
  totalQty_ = quantity;
  form_->Refresh();
}

void TickStatistics::SetTicks(const korvane::TickStatRow* rows, int count, int flag) {
  if (rows == nullptr || count < 0) count = 0;
  bool post = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    if (closed_) return;
    if (flag != 0) {
      pending_.assign(rows, rows + count);
      pendingReplace_ = true;
    } else {
      pending_.insert(pending_.end(), rows, rows + count);
    }
    post = !posted_;
    posted_ = true;
  }
  // The relay lives for the process; a full queue leaves posted_ clear for
  // the next call to try again.
  if (post && !relay_->PostUserMsg(kMsgTicks, 0, 0)) {
    std::lock_guard<std::mutex> lock(lock_);
    posted_ = false;
    LogError("tick statistics: the UI queue is full, %d rows wait for the next call", count);
  }
}

void TickStatistics::TakePending() {
  std::vector<korvane::TickStatRow> taken;
  bool replace = false;
  {
    std::lock_guard<std::mutex> lock(lock_);
    posted_ = false;
    if (closed_) return;
    taken.swap(pending_);
    replace = pendingReplace_;
    pendingReplace_ = false;
  }
  if (form_ == nullptr) return;
  if (replace) {
    rows_ = std::move(taken);
    if (!rows_.empty() && !userRange_) {
      start_ = StampTime(rows_.front().Time);
      end_ = StampTime(rows_.back().Time);
      CallRange();
      if (form_ == nullptr) return;  // the callback closed it
    }
  } else {
    rows_.insert(rows_.end(), taken.begin(), taken.end());
  }
  Filter();
  form_->Refresh();
}

// Tells the link the interval; it may put dates on the two times.
void TickStatistics::CallRange() {
  if (onRange_ == nullptr) return;
  Filter();
  onRange_(rangeUser_, &start_, &end_, std::int64_t(shown_.size()));
}

void TickStatistics::Filter() {
  shown_.clear();
  const bool dated = start_.wYear != 0 && end_.wYear != 0;
  const std::uint64_t from = TimeStamp(start_), to = TimeStamp(end_) + 999;
  const std::uint64_t fromTime = from % kTickDateScale, toTime = to % kTickDateScale;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const std::uint64_t t = rows_[i].Time;
    const bool in = dated ? t >= from && t <= to : t % kTickDateScale >= fromTime && t % kTickDateScale <= toTime;
    if (in) shown_.push_back(i);
  }
}

void TickStatistics::Query(const std::wstring& startText, const std::wstring& endText) {
  SYSTEMTIME start = start_, end = end_;
  if (!ParseTimeText(startText, &start) || !ParseTimeText(endText, &end)) {
    LogInfo("tick statistics: an interval of \"%ls\" to \"%ls\" is not HH:MM:SS: kept as it was", startText.c_str(),
            endText.c_str());
    if (form_ != nullptr) form_->Refresh();
    return;
  }
  start_ = start;
  end_ = end;
  userRange_ = true;
  CallRange();
  if (form_ == nullptr) return;
  Filter();
  form_->Refresh();
  if (onQuery_ != nullptr) onQuery_(queryUser_, 1);
}

void TickStatistics::Show() {
  if (!OnUiThread("ITickStatistics::Show") || form_ == nullptr) return;
  if (!form_->IsShow()) {
    form_->PlaceCentred(nullptr);
    form_->Show();
    form_->FocusBody();
    NotifyShown(form_);
  }
}

// ---- the form -----------------------------------------------------------------

TickStatForm::TickStatForm(VLForm* owner, TickStatistics* dialog)
    : DialogForm(owner, kTickWidth, kTickHeight), dialog_(dialog) {
  DialogForm::SetTitle(Text(1200, L"Tick statistics"));
  Box* body = Body();
  PlaceLabel(body, 12, 10, 40, 28, Text(1201, L"From"), true);
  start_ = Place<VCEdit>(body, 52, 10, 90, 28);
  StyleField(start_);
  start_->SetMaxLength(8);
  PlaceLabel(body, 154, 10, 30, 28, Text(1202, L"to"), true);
  end_ = Place<VCEdit>(body, 184, 10, 90, 28);
  StyleField(end_);
  end_->SetMaxLength(8);
  query_ = PlaceButton(body, 286, 10, 84, 28, Text(1203, L"Query"), true,
                       static_cast<VCOnMouse>(&TickStatForm::OnQuery));
  close_ = PlaceButton(body, kTickWidth - 2 - 12 - 84, 10, 84, 28, Text(1204, L"Close"), false,
                       static_cast<VCOnMouse>(&TickStatForm::OnClose));
  summaryLabel_ = PlaceLabel(body, 12, 44, kTickWidth - 26, 24, L"", true);
  table_ = Place<TableView>(body, 12, 74, kTickWidth - 26, kTickHeight - kTitleHeight - 1 - 74 - 12);
  table_->cell = [this](size_t row, int column) { return Cell(row, column); };
  table_->onKey = [this](unsigned vkey) { return OnKey(vkey); };
}

void TickStatForm::OnSize(unsigned int width, unsigned int height) {
  DialogForm::OnSize(width, height);
  if (table_ != nullptr) table_->SetSize(float(width) - 26, float(height) - kTitleHeight - 1 - 74 - 12);
}

bool TickStatForm::OnKey(unsigned vkey) {
  if (vkey == VK_RETURN) {
    OnQuery(nullptr, 0, 0, 0);
    return true;
  }
  return DialogForm::OnKey(vkey);
}

void TickStatForm::OnQuery(void*, unsigned short, int, int) {
  wchar_t from[16] = {}, to[16] = {};
  start_->GetText(from, 16);
  end_->GetText(to, 16);
  dialog_->Query(from, to);  // may close this form: nothing after it
}

TableView::Cell TickStatForm::Cell(size_t row, int column) const {
  const auto& shown = dialog_->Shown();
  if (row >= shown.size()) return {};
  const korvane::TickStatRow& r = dialog_->Rows()[shown[row]];
  const Palette& p = Colours();
  auto direction = [&](std::uint8_t d) -> const D3DCOLORVALUE* {
    return d == '0' ? &p.buy : d == '1' ? &p.sell : nullptr;
  };
  switch (column) {
    case 0: {
      const SYSTEMTIME t = StampTime(r.Time);
      wchar_t text[24];
      std::swprintf(text, 24, L"%02u:%02u:%02u.%03u", unsigned(t.wHour), unsigned(t.wMinute), unsigned(t.wSecond),
                    unsigned(t.wMilliseconds));
      return {text};
    }
    case 1: return {ReadUtf16(r.Price, 21), direction(r.PriceDirection)};
    case 2: return {ReadUtf16(r.Volume, 21), direction(r.VolumeDirection)};
    case 3: return {ReadUtf16(r.OpenInterestChange, 21)};
    case 4: return {Text(Kind(r.Kind).text, Kind(r.Kind).fallback), direction(r.VolumeDirection)};
    default: return {};
  }
}

void TickStatForm::Refresh() {
  std::vector<TableView::Column> columns = {{Text(1205, L"Time"), 130, false},
                                            {Text(1206, L"Price"), 130, true},
                                            {Text(1207, L"Volume"), 110, true}};
  if (dialog_->Futures()) {
    columns.push_back({Text(1208, L"OI change"), 110, true});
    columns.push_back({Text(1209, L"Kind"), 0, false});
  }
  table_->SetColumns(std::move(columns));
  table_->SetRowCount(dialog_->Shown().size());
  start_->SetText(TimeText(dialog_->Start()).c_str());
  end_->SetText(TimeText(dialog_->End()).c_str());
  std::int64_t volume = 0;
  std::int64_t groups[4] = {};
  for (size_t i : dialog_->Shown()) {
    const korvane::TickStatRow& r = dialog_->Rows()[i];
    volume += Volume(r);
    ++groups[Kind(r.Kind).group];
  }
  wchar_t text[256];
  const std::wstring rows = Text(1220, L"Ticks"), vol = Text(1221, L"Volume");
  int n = std::swprintf(text, 256, L"%ls %zu    %ls %lld", rows.c_str(), dialog_->Shown().size(), vol.c_str(),
                        static_cast<long long>(volume));
  if (dialog_->TotalQty() > 0 && n > 0)
    n += std::swprintf(text + n, size_t(256 - n), L" (%.1f%%)", 100.0 * double(volume) / double(dialog_->TotalQty()));
  if (dialog_->Futures() && n > 0) {
    const std::wstring open = Text(1222, L"Open"), close = Text(1223, L"Close"), swap = Text(1224, L"Swap");
    std::swprintf(text + n, size_t(256 - n), L"    %ls %lld    %ls %lld    %ls %lld", open.c_str(),
                  static_cast<long long>(groups[0]), close.c_str(), static_cast<long long>(groups[1]), swap.c_str(),
                  static_cast<long long>(groups[2]));
  }
  summary_ = text;
  summaryLabel_->SetText(summary_.c_str());
  Redraw();
}

}  // namespace funcpanels
