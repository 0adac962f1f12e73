/*
 * Runs a replay session for one chart: dialog events become requests on the client link, and the
 * link's answers return as relay messages that update the dialog and the chart. StartReview claims
 * the session by storing this control in g_sessionOwner; from then on OnEvent serves the dialog
 * and OnMessage the server. The link's callbacks change no member; they post their arguments, so
 * the session's fields change on the UI thread alone. Progress can only be shown once the bar
 * count has been fetched, which happens when the server reports state 0. The last part turns the
 * statistic and the order rows into a GBK text file.
 */
#include "ReviewTraining.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "BoardContext.h"
#include "BoardLog.h"
#include "ContractText.h"
#include "DateAndScreen.h"
#include "InfoWindows.h"
#include "CheckedFormat.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/MainShellApi.h"
#include "platform/Codepage.h"

namespace quoteboard {
namespace {

// The replay's relay messages, by what they carry.
enum : unsigned int {
  // The payload noted at each id is the contract between Post, which is given a length, and
  // OnMessage, which gets no length and copies that many bytes out of the block. Both ends must
  // change together.
  kReviewEnded = 2055,      // no data
  kReviewBarCount = 2056,   // u32
  kReviewProgress = 2057,   // i32 bars replayed
  kReviewProfit = 2058,     // f64
  kReviewStat = 2059,       // TReviewStat
  kReviewOrderRow = 2060,   // TReviewOrder
  kReviewOrderRsp = 2061,   // one character
  kReviewSeekTime = 2062,   // u64
  kReviewOrdersEmpty = 2063,  // no data
  kReviewNoData = 2064,     // no data
};

// Set once StartReview has a dialog, and cleared by close event 4 and by the destructor, so it
// does not outlive the control it points to.
ReviewTrainingCtrl* g_sessionOwner = nullptr;  // UI thread

VLForm* MainForm() {
  korvane::IMainShellApi* shell = Context().mainShell;
  return shell ? shell->GetMainForm() : nullptr;
}

std::string Gbk(const std::wstring& text) { return platform::FromWide(text, platform::kCodePageGbk); }

std::wstring Printf(const wchar_t* format, double value) {
  wchar_t text[64];
  std::swprintf(text, 64, format, value);
  return text;
}
std::wstring Int(std::int32_t v) { return std::to_wstring(v); }

// Copies the bytes instead of casting the pointer, because offsets such as 4 and 28 put a double
// on an address that need not suit its alignment. The caller must name the type that lies at the
// offset.
template <class T>
T At(const korvane::TReviewStat& stat, int offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const char*>(&stat) + offset, sizeof(T));
  return v;
}

// The time is a yyyymmdd date followed by nine digits HHMMSSmmm: 20240315093005000 splits into
// 20240315 and 93005000 and prints as 2024/03/15 09:30:05, without the milliseconds. With a zero
// time part the nonzero date parts choose the form: 315 gives 03/15, 20240300 gives 2024/03.
std::wstring OrderTime(std::uint64_t time) {
  const std::uint64_t d = time / 1000000000ULL, t = time % 1000000000ULL;
  if (d == 0) return L"";
  const int year = int(d / 10000), month = int(d / 100 % 100), day = int(d % 100);
  wchar_t text[64];
  if (t != 0)
    std::swprintf(text, 64, L"%04d/%02d/%02d %02d:%02d:%02d", year, month, day, int(t / 10000000),
                  int(t / 100000 % 100), int(t / 1000 % 100));
  else if (year == 0) std::swprintf(text, 64, L"%02d/%02d", month, day);
  else if (day != 0) std::swprintf(text, 64, L"%04d/%02d/%02d", year, month, day);
  else if (month != 0) std::swprintf(text, 64, L"%04d/%02d", year, month);
  else std::swprintf(text, 64, L"%04d", year);
  return text;
}

}  // namespace

ReviewTrainingCtrl* ReviewSessionOwner() { return g_sessionOwner; }

ReviewTrainingCtrl::ReviewTrainingCtrl(IReviewChart* owner) : owner_(owner) {
  // The registration lasts as long as the control, not just for a session, so notifications can
  // arrive with no dialog open; OnMessage drops them.
  if (korvane::IClientLink* link = Context().clientLink)
    link->RegisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
  RelayAddReceiver(this);
}

ReviewTrainingCtrl::~ReviewTrainingCtrl() {
  RelayRemoveReceiver(this);
  korvane::IClientLink* link = Context().clientLink;
  if (link) link->UnregisterSpi(korvane::kSpiQuoteDataCenter, static_cast<korvane::IQuoteDataCenterSpi*>(this));
  if (dialog_) {
    // FuncPanels keeps the dialog: nothing of it may reach this control.
    dialog_->SetCallback(nullptr, nullptr);
    // With the callback gone, event 4 cannot come back, so the stop request and the release of
    // g_sessionOwner are made here directly, and the chart is not called.
    dialog_->Close();
    dialog_ = nullptr;
    if (link) link->StopReview();
  }
  if (g_sessionOwner == this) g_sessionOwner = nullptr;
}

std::wstring ReviewTrainingCtrl::ContractName() {
  const korvane::TContractEntry* contract = owner_ ? owner_->GetContract() : nullptr;
  if (!contract) return L"";
  wchar_t name[101] = {};
  if (GetContractNameW(contract->ContractNo, name) && name[0]) return name;
  // Without a display name the contract number serves; strnlen bounds the read in case the field
  // has no terminator.
  return platform::ToWide(std::string(contract->ContractNo, strnlen(contract->ContractNo, 101)));
}

void ReviewTrainingCtrl::StartReview(std::uint8_t mode) {
  korvane::IClientLink* link = Context().clientLink;
  korvane::IFuncFactory* panels = Context().funcPanels;
  if (!owner_ || !link || !panels) return;
  // The server replays one session per client: another chart's ends first.
  if (g_sessionOwner && g_sessionOwner != this) g_sessionOwner->CloseFrame();
  active_ = true;
  mode_ = mode;
  char contract[21] = {}, panelKey[21] = {};
  owner_->GetContractId(contract);
  owner_->GetPanelPageKey(panelKey);
  // Ends both texts after at most 20 characters, even if the chart filled all 21 bytes.
  contract[20] = panelKey[20] = 0;
  link->StartReview(contract, panelKey, mode);
  dialog_ = panels->CreateReviewTraining(MainForm(), mode);
  // The server's replay was already requested above, so a dialog that could not be created has to
  // be answered with a stop. The session is not claimed in that case.
  if (!dialog_) {
    active_ = false;
    link->StopReview();
    return;
  }
  g_sessionOwner = this;
  dialog_->SetCallback(this, &ReviewTrainingCtrl::DialogEvent);
  if (const std::uint32_t start = owner_->GetStartTime()) dialog_->SetDate(start);
  if (owner_->GetContract()) dialog_->SetContractName(ContractName().c_str());
  owner_->AddTradePoints();
  dialog_->Show();
  // Event 0 is raised by hand and comes last: it sends the dialog's start date to the server, so
  // SetDate must have run before it.
  OnEvent(0);
}

// Sends the server to position 0 while the dialog shows 100 percent. Setting finished_ keeps late
// progress messages from moving the display and makes the next play event clear the old orders and
// signals first.
void ReviewTrainingCtrl::ResetReplay() {
  if (!dialog_) return;
  dialog_->SetProgress(100);
  if (korvane::IClientLink* link = Context().clientLink) link->SendReview5B12(0, 0);
  finished_ = true;
}

void ReviewTrainingCtrl::CloseFrame() {
  if (!dialog_) return;
  korvane::IReviewTrainingDlg* dialog = dialog_;
  dialog->Close();  // reports event 4 before it returns
  // Event 4 has normally cleared this already; the assignment covers OnEvent returning early for
  // want of a link or a chart.
  dialog_ = nullptr;
}

// The dialog's plain callback, turned into a member call: user is the control given to
// SetCallback. A null user, which the destructor leaves behind, is ignored.
void ReviewTrainingCtrl::DialogEvent(void* user, korvane::IReviewTrainingDlg* dialog, int event) {
  auto* self = static_cast<ReviewTrainingCtrl*>(user);
  if (!self || !dialog) return;
  self->OnEvent(event);
}

void ReviewTrainingCtrl::OnEvent(int event) {
  korvane::IClientLink* link = Context().clientLink;
  if (!link || !owner_) return;
  // Reads interval, trade kind and value from the dialog at the moment of sending. It runs before
  // each StartReplay, so a replay starts with what the dialog shows, and again on event 9.
  auto sendParams = [&] {
    if (dialog_) link->SendReview5B06(dialog_->GetIntervalMs(), dialog_->GetTradeKind(), dialog_->GetTradeValue());
  };
  switch (event) {
    case 0:
      if (dialog_) {
        link->PrepareReview(dialog_->GetStartDate());
        dialog_->ClearOrders();
      }
      owner_->ClearSignals();
      currentBar_ = 0;
      break;
    case 1:
      // Playing after a finished run starts over, so the old rows and signals go first. After a
      // mere pause finished_ is false and they stay.
      if (finished_ && dialog_) {
        dialog_->ClearOrders();
        owner_->ClearSignals();
        currentBar_ = 0;
      }
      finished_ = false;
      sendParams();
      link->StartReplay();
      break;
    case 2: link->PauseReview(); break;
    case 4:
      link->StopReview();
      active_ = false;
      // No bar may stay hidden once the session ends, so the hidden count is reset before the
      // chart reloads its data.
      owner_->SetStartBar(0);
      owner_->ReloadData();
      owner_->RemoveTradePoints();
      dialog_ = nullptr;
      if (g_sessionOwner == this) g_sessionOwner = nullptr;
      break;
    // Events 5 to 8 become the action characters '0' to '3'; event 6, for example, sends '1'.
    case 5: case 6: case 7: case 8: SimulatedOrder(char('0' + event - 5)); break;
    case 9: sendParams(); break;
    case 10: link->GetReviewStat(); break;
    case 11:
      if (dialog_) {
        // The percentage becomes a bar position, truncated: 50 percent of 240 bars is 120. At 100
        // percent the result equals barCount_, which marks the replay finished just as reaching
        // the last bar does.
        const auto position = std::uint32_t(barCount_ * (dialog_->GetProgress() / 100.0));
        link->SendReview5B12(position, 0);
        if (position == barCount_) finished_ = true;
      }
      break;
    case 12:
      // The same conversion for the preview slider, sent with 1 as second argument; a preview
      // leaves finished_ alone.
      if (dialog_) link->SendReview5B12(std::uint32_t(barCount_ * (dialog_->GetPreviewProgress() / 100.0)), 1);
      break;
    default: break;
  }
}

void ReviewTrainingCtrl::MessageBox(int text) {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::TMessageBox* box = panels ? panels->GetMessageBox() : nullptr;
  if (box) box->Show(MainForm(), Text(text), Text(137), nullptr, 0, nullptr, 0);
}

// An order takes its time and price from the bar under the cursor and its quantity from the
// dialog. While the replay is not playing the user gets text 556 instead; without a bar nothing is
// sent.
void ReviewTrainingCtrl::SimulatedOrder(char action) {
  if (!dialog_) return;
  if (!dialog_->IsPlaying()) {
    MessageBox(556);
    return;
  }
  unsigned char bar[96] = {};
  if (!owner_->GetCursorBar(bar)) return;
  std::int32_t time;
  double price;
  std::memcpy(&time, bar, 4);
  std::memcpy(&price, bar + 32, 8);
  if (korvane::IClientLink* link = Context().clientLink)
    link->ReviewOrder(price, std::uint64_t(dialog_->GetQuantity()), time, static_cast<std::uint8_t>(action));
}

// ---- Reader thread: copies to the UI thread only ----------------------------------

void ReviewTrainingCtrl::Post(unsigned int id, const void* data, std::uint32_t length) {
  RelayPost(id, this, data, length);
}

void ReviewTrainingCtrl::OnReviewOrders(const char*, const void* records, std::uint32_t n) {
  if (n == 0) {
    // An empty list carries no record: the message has no data.
    Post(kReviewOrdersEmpty, nullptr, 0);
    return;
  }
  // A count with its top bit set reads as negative and is refused, as is a missing array.
  // Otherwise each record travels as a message of its own.
  if (!records || std::int32_t(n) < 0) return;
  for (std::uint32_t i = 0; i < n; ++i)
    Post(kReviewOrderRow, static_cast<const char*>(records) + i * sizeof(korvane::TReviewOrder),
         sizeof(korvane::TReviewOrder));
}

void ReviewTrainingCtrl::OnReviewState(const char*, std::uint32_t state) {
  // One number carries three meanings: 0 is the end state, 0xFFFFFFFF reads as -1 and means no
  // data, and other values are the bars replayed so far.
  const auto value = std::int32_t(state);
  if (value == 0) Post(kReviewEnded, nullptr, 0);
  else if (value == -1) Post(kReviewNoData, nullptr, 0);
  else Post(kReviewProgress, &value, 4);
}

void ReviewTrainingCtrl::OnReviewNtf5B23(const char*, double profit) { Post(kReviewProfit, &profit, 8); }

void ReviewTrainingCtrl::OnReviewStat(const char*, const void* record) {
  if (record) Post(kReviewStat, record, sizeof(korvane::TReviewStat));
}

void ReviewTrainingCtrl::OnReviewBarCount(const char*, std::uint32_t count) { Post(kReviewBarCount, &count, 4); }

void ReviewTrainingCtrl::OnReviewOrderRsp(const char*, std::uint8_t result) { Post(kReviewOrderRsp, &result, 1); }

void ReviewTrainingCtrl::OnReviewRsp5B13(const char*, std::uint32_t, std::uint64_t barTime) {
  Post(kReviewSeekTime, &barTime, 8);
}

// ---- UI thread ------------------------------------------------------------------

void ReviewTrainingCtrl::OnMessage(unsigned int id, const void* block) {
  // Only the session's owner acts: other charts' controls got the same
  // notification.
  if (!dialog_ || g_sessionOwner != this) return;
  korvane::IClientLink* link = Context().clientLink;
  switch (id) {
    case kReviewEnded:
      // The count comes back later as kReviewBarCount. Until then barCount_ keeps its previous
      // value, 0 in a new control, and with 0 the progress is recorded but not shown.
      if (link) link->GetReviewBarCount();
      dialog_->OnReplayFinished();
      break;
    case kReviewBarCount: std::memcpy(&barCount_, block, 4); break;
    case kReviewProgress: {
      std::int32_t value;
      std::memcpy(&value, block, 4);
      currentBar_ = std::uint32_t(value);
      // Guards the division below, and keeps progress that arrives after the end from moving the
      // dialog or the chart.
      if (barCount_ == 0 || finished_) break;
      const float percent = float(currentBar_) / float(barCount_) * 100.0f;
      dialog_->SetProgress(int(percent));
      if (currentBar_ == barCount_) finished_ = true;
      // Mode 0 hides the bars still to come: at bar 60 of 240 the dialog shows 25 percent and 180
      // bars stay hidden. Other modes hide none, nor does a position beyond the count, where the
      // unsigned subtraction would wrap.
      const int hidden = currentBar_ > barCount_ || mode_ != 0 ? 0 : int(barCount_ - currentBar_);
      if (owner_) owner_->SetStartBar(hidden);
      break;
    }
    case kReviewProfit: {
      double profit;
      std::memcpy(&profit, block, 8);
      dialog_->SetProfit(profit);
      break;
    }
    case kReviewStat: {
      korvane::TReviewStat stat;
      std::memcpy(&stat, block, sizeof(stat));
      ShowReviewReport(owner_ ? owner_->GetChartForm() : nullptr, stat);
      break;
    }
    case kReviewOrderRow: dialog_->AddOrder(block); break;
    // Only the answers '1' and '2' have a message; others pass silently.
    case kReviewOrderRsp: {
      const char result = *static_cast<const char*>(block);
      if (result == '1') MessageBox(557);
      else if (result == '2') MessageBox(558);
      break;
    }
    case kReviewSeekTime: {
      std::uint64_t value;
      std::memcpy(&value, block, 8);
      dialog_->SetSeekTime(value);
      break;
    }
    case kReviewOrdersEmpty: dialog_->ClearOrders(); break;
    case kReviewNoData: dialog_->ShowNoData(); break;
    default: break;
  }
}

// Without a dialog the order pointer is null and the report ends after the statistic. With a
// dialog that lists no orders, the order headings are still written.
void ReviewTrainingCtrl::WriteReport(const korvane::TReviewStat* stat) {
  std::vector<korvane::TReviewOrder> orders;
  if (dialog_) dialog_->GetOrders(&orders);
  SaveReport(owner_ ? owner_->GetChartForm() : MainForm(), stat, dialog_ ? &orders : nullptr, ContractName());
}

// ---- The report file --------------------------------------------------------------

std::string PadColumn(const std::string& gbk, int width) {
  // Each byte of text counts as one and a half spaces, so padded columns differ in byte length: at
  // width 20, 4 bytes get 24 spaces and 8 bytes get 18. From 20 bytes on there are none, and the
  // next column follows directly.
  const int n = int(gbk.size());
  const int spaces = width - (3 * n) / 2 + 10;
  return gbk + std::string(std::size_t(spaces > 0 ? spaces : 0), ' ');
}

// Items with a single value return an empty text for second. The fields are read by byte offset,
// so a change to the record's layout must be followed here.
std::wstring ReviewStatText(const korvane::TReviewStat& s, int item, bool second) {
  switch (item) {
    case 0: return second ? L"" : Int(At<std::int32_t>(s, 0));
    case 1: return second ? L"" : Printf(L"%.2f", At<double>(s, 4));
    case 2: return second ? L"" : Printf(L"%.2f%%", At<float>(s, 12) * 100.0);
    case 3: return second ? L"" : Printf(L"%.2f", At<double>(s, 16));
    case 4: {
      if (second) return L"";
      const float v = At<float>(s, 24);
      // Positive infinity has no useful number to print and is shown as dashes.
      return std::isinf(v) && v > 0 ? L"--" : Printf(L"%.2f", v);
    }
    case 5: return second ? L"" : Printf(L"%.2f", At<double>(s, 28));
    case 7: return second ? L"" : Int(At<std::int32_t>(s, 36));
    case 8: return Printf(L"%.2f", At<float>(s, second ? 44 : 40));
    case 9: return second ? L"" : Printf(L"%.2f", At<double>(s, 48));
    case 10: return second ? L"" : Printf(L"%.2f%%", At<float>(s, 56) * 100.0);
    case 11: return second ? L"" : Printf(L"%.2f", At<float>(s, 60));
    case 12: return Int(At<std::int32_t>(s, second ? 68 : 64));
    case 13: return Int(At<std::int32_t>(s, second ? 76 : 72));
    case 15: return Int(At<std::int32_t>(s, second ? 84 : 80));
    case 16: return Printf(L"%.2f", At<double>(s, second ? 96 : 88));
    case 17: return Printf(L"%.2f", At<double>(s, second ? 112 : 104));
    case 18: return Printf(L"%.2f", At<double>(s, second ? 128 : 120));
    case 19: return Int(At<std::int32_t>(s, second ? 140 : 136));
    default: return L"";
  }
}

// Must name the same items for which ReviewStatText reads a second field; otherwise a value would
// lose its label or a label its value.
static bool HasSecondStatField(int item) {
  return item == 8 || item == 12 || item == 13 || (item >= 15 && item <= 19);
}

std::string BuildReport(const korvane::TReviewStat* stat, const std::vector<korvane::TReviewOrder>* orders,
                        const std::wstring& contractName) {
  std::string out;
  // The item number also selects the labels: 524 + i for the first value and 536 + i for the
  // second, whose lowest is 544, just past the first range's 543. Items 6 and 14 are empty lines
  // between groups.
  for (int i = 0; i < 20; ++i) {
    if (i != 6 && i != 14) {
      out += PadColumn(Gbk(Text(524 + i)), 30);
      out += PadColumn(stat ? Gbk(ReviewStatText(*stat, i, false)) : std::string(), 20);
      if (HasSecondStatField(i)) {
        out += PadColumn(Gbk(Text(536 + i)), 30);
        out += PadColumn(stat ? Gbk(ReviewStatText(*stat, i, true)) : std::string(), 20);
      }
    }
    out += "\n";
  }
  out += "\n";
  if (!orders) return out;
  // Seven headings, matching the seven columns written for each order below.
  for (int t = 582; t <= 588; ++t) out += PadColumn(Gbk(Text(t)), 20);
  out += "\n";
  const std::string name = Gbk(contractName);
  for (const korvane::TReviewOrder& o : *orders) {
    out += PadColumn(Gbk(OrderTime(o.BarTime)), 20);
    out += PadColumn(name, 20);
    out += PadColumn(o.Direction == 'B' ? Gbk(Text(574)) : o.Direction == 'S' ? Gbk(Text(575)) : "", 20);
    out += PadColumn(o.Offset == 'O'   ? Gbk(Text(576))
                     : o.Offset == 'C' ? Gbk(Text(577))
                     : o.Offset == 'B' ? Gbk(Text(581))
                                       : "",
                     20);
    // Only the larger side of the position after the order is named: 3 long against 1 short fills
    // text 579 with 3. Equal sides leave the blank.
    std::wstring counter = L" ";
    // The language text is the user's to edit: filled through the checked
    // formatter, never handed to printf.
    if (o.LongAfter > o.ShortAfter) counter = korvane::common::FormatChecked(Text(579), {(long long)o.LongAfter});
    else if (o.LongAfter < o.ShortAfter) counter = korvane::common::FormatChecked(Text(580), {(long long)o.ShortAfter});
    out += PadColumn(Gbk(counter), 20);
    out += PadColumn(Gbk(Printf(L"%.2f", o.Price)), 20);
    out += PadColumn(Gbk(Printf(L"%.2f", o.GrossProfit)), 20);
    out += "\n";
  }
  return out;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes) {
  const std::string temp = path + ".tmp";
  // The temporary file lies in the target's directory because rename cannot cross file systems.
  // Truncating discards what an earlier attempt may have left.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    // A write may take fewer bytes than asked, so the loop goes on from done; an error or zero
    // ends it with done short, which counts as failure.
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  // The data is flushed before the rename, so the final name is not given to contents that have
  // yet to reach the disk. On failure the previous file stays as it was.
  const bool ok = done == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

void SaveReport(VLForm* form, const korvane::TReviewStat* stat, const std::vector<korvane::TReviewOrder>* orders,
                const std::wstring& contractName) {
  korvane::IFuncFactory* panels = Context().funcPanels;
  korvane::TSaveFileSel* chooser = panels ? panels->GetSaveFileSel() : nullptr;
  if (!chooser) return;
  wchar_t today[21] = {};
  FormatToday(today);
  const std::wstring name = std::wstring(Text(523)) + today;
  // Starts empty, so a chooser that writes nothing into it counts as a cancel.
  wchar_t path[1024] = {};
  chooser->Show(path, 1024, form, name.c_str(), L".txt", '0');
  if (!path[0]) return;
  // The path is opened by its own bytes (the file system's UTF-8).
  const std::string file = platform::FromWide(path, platform::kCodePageUtf8);
  if (!WriteFileAtomically(file, BuildReport(stat, orders, contractName)))
    Log("review report: %s could not be written", file.c_str());
}

}  // namespace quoteboard
