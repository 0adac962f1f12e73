/*
 * Shows either exchange clocks or contract quotes in one strip, chosen by showType_, and sounds
 * the alarms. Start loads the files, subscribes the quotes and sets the timer, whose Tick rebuilds
 * the clock line, takes in contracts that have become known and checks the alarms. OnExchangeState
 * and OnQuote store what arrives under lock_, and MsgDraw paints from that state and records the
 * item rectangles that MsgMouseUp tests. A change to the contract list runs in a fixed order:
 * unsubscribe, FillEntries under the lock, then Subscribe with the lock released. Settings are
 * written back by SaveConfig, at the latest in the destructor.
 */
#include "TradeStateBar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "Commands.h"
#include "D2dPainter.h"
#include "Globals.h"
#include "Log.h"
#include "Texts.h"
#include "ThemeColors.h"
#include "ThemeTextFormats.h"
#include "Utilities.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/TradeRequestRecords.h"
#include "korvane/MainShellApi.h"
#include "korvane/vorn/VCMenu.h"
#include "platform/Profile.h"

namespace autoorder {

// The index into this table is also the index into exchangeTime_, exchangeAt_, recordLocal_ and
// stateText_, so a new order here must be matched by the order table in Tick.
const char* const TradeStateBarCtrl::kExchanges[kExchangeCount] = {"ZCE", "DCE", "SHFE", "INE", "CFFEX", "GFEX"};

namespace {

// Written as the contract list when the settings file does not exist yet.
constexpr const char* kIndexContracts[] = {"SSE|T|INDEX|000001", "SZSE|T|INDEX|399001"};
// Quote snapshot slots read: last price, price change, change ratio.
constexpr int kFieldLast = 4, kFieldChange = 112, kFieldRatio = 113;

// A fixed-size record field may be filled to its last byte without a terminator; strnlen stops at
// the field's end.
std::string BarField(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

bool IsFile(const std::string& path) {
  struct stat st {};
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::wstring FromU16(const char16_t* text, std::size_t units) {
  std::wstring out;
  for (std::size_t i = 0; i < units && text[i] != 0; ++i) out.push_back(wchar_t(text[i]));
  return out;
}

// One character takes one unit, so anything above 0xFFFF becomes U+FFFD. The last unit is kept for
// the terminator, and the rest is zeroed so that no earlier, longer path remains in the block.
void ToU16(const std::wstring& text, char16_t* out, std::size_t units) {
  std::size_t n = 0;
  for (; n + 1 < units && n < text.size(); ++n) out[n] = char16_t(text[n] > 0xFFFF ? 0xFFFD : text[n]);
  for (; n < units; ++n) out[n] = 0;
}

}  // namespace

std::wstring TradeStateText(char code) {
  switch (code) {
    case 'N': return GetLangText(249);
    case 'I': return GetLangText(250);
    case 'R': return GetLangText(251);
    case '0': return GetLangText(252);
    case '1': case '2': return GetLangText(253);
    case '3': return GetLangText(254);
    case '4': case '6': return GetLangText(255);
    case '5': case '9': return GetLangText(256);
    case '7': case '8': return GetLangText(257);
    default: return L"";
  }
}

std::time_t ParseDateTimeText(const std::string& text) {
  const std::size_t space = text.find(' ');
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // Takes the place of a seventh conversion: any character after the seconds makes sscanf return
  // 7, and the text is rejected.
  char tail = 0;
  if (space == std::string::npos || text.find(' ', space + 1) != std::string::npos ||
      std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &s, &tail) != 6)
    return ClockNow();
  // "2024-03-05 09:30:00" gives tm_year 124 and tm_mon 2. Ranges are not checked; mktime carries
  // excess over, so month 13 becomes January of the next year.
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = s;
  t.tm_isdst = 0;
  return std::mktime(&t);
}

std::wstring FormatClockText(std::time_t when) {
  std::tm t{};
  localtime_r(&when, &t);
  wchar_t out[16];
  std::swprintf(out, 16, L"%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
  return out;
}

// Receives the menu's callback and passes the command id on to the bar. It is declared before
// menu_ in the bar, so the menu is destroyed first and does not outlive its sink.
class TradeStateBarCtrl::MenuSink : public VCCallback {
 public:
  explicit MenuSink(TradeStateBarCtrl* bar) : bar_(bar) {}
  void OnCommand(void*, unsigned int id) { bar_->OnMenuCommand(id); }

 private:
  TradeStateBarCtrl* bar_;
};

TradeStateBarCtrl::TradeStateBarCtrl(const std::string& folder)
    : link_(GetServices().clientLink), folder_(folder.empty() ? InstallFolder() : folder),
      sink_(std::make_unique<MenuSink>(this)) {
  VCBaseCtrl::SetSize(GetLangType() == 2 ? 880 : 750, 20);
  play_ = [](const std::wstring& path) { PlaySoundFile(path.c_str()); };
  // Registered last, when the other members are set, because from here on exchange states may
  // arrive on a reader thread.
  if (link_ != nullptr) link_->RegisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
}

TradeStateBarCtrl::~TradeStateBarCtrl() {
  if (menu_ != nullptr) menu_->Hide();
  // An unstarted bar has an empty contract list, which would overwrite the file.
  if (started_) SaveConfig();
  if (link_ != nullptr) {
    link_->UnsubscribeAllQuotes(static_cast<korvane::ISwtQuoteSpi*>(this));
    link_->UnregisterSpi(korvane::kSpiClientTrade, static_cast<korvane::IClientTradeSpi*>(this));
  }
}

std::string TradeStateBarCtrl::ConfigFile() const { return folder_ + "/config/DavevudiDezid.Config.pri"; }
std::string TradeStateBarCtrl::ContractFile() const { return folder_ + "/config/DavevudiDezid.StateContract.pri"; }

void TradeStateBarCtrl::Start() {
  if (started_) return;
  started_ = true;
  LoadConfig();
  SetTimer(1000);
}

bool TradeStateBarCtrl::KnownContract(const std::string& code, const korvane::TContractEntry** entry) const {
  *entry = nullptr;
  // One entry is asked for, and its number must equal the code exactly; a near match counts as
  // unknown. Without a link nothing is known. Callers use *entry only when the result is true.
  if (link_ == nullptr || code.empty()) return false;
  return link_->GetContracts("", code.c_str(), entry, 1, false) > 0 && *entry != nullptr &&
         BarField((*entry)->ContractNo, sizeof(*entry)->ContractNo) == code;
}

void TradeStateBarCtrl::LoadConfig() {
  const std::string config = ConfigFile();
  if (!IsFile(config)) {
    // With no settings file, the defaults are written out and then read back by the same code as
    // any other start. SaveConfig writes the contract file too, so a list already there is
    // replaced.
    stateContracts_.assign(std::begin(kIndexContracts), std::end(kIndexContracts));
    showType_ = 1;
    SaveConfig();
    stateContracts_.clear();
  }
  showType_ = platform::ProfileGetInt(config, "StateConfig", "ShowType", 1) != 0 ? 1 : 0;
  stateContracts_.clear();
  // Every text is kept, also one ClientLink does not list yet (the bar
  // starts before the base data have arrived): dropping it would lose the
  // trader's choice from the file at the next save.
  for (std::string line : ReadCodeLines(ContractFile(), 100))
    if (!line.empty()) stateContracts_.push_back(line);
  {
    // FillEntries expects the lock to be held and must not take it itself, since std::mutex is not
    // recursive. The lock is released before Subscribe, so a quote arriving during the query does
    // not have to wait for it.
    std::lock_guard<std::mutex> guard(lock_);
    FillEntries();
  }
  Subscribe();
  for (int i = 0; i < 12; ++i)
    alarm_.AlarmTime[i] = platform::ProfileGetInt(config, "AlarmInfo", "Clock" + std::to_string(i), 0);
  const std::wstring sound = platform::ProfileGetStringW(config, L"AlarmInfo", L"Sound_Path", L"");
  ToU16(sound.substr(0, 1023), alarm_.SoundPath, 1024);
}

void TradeStateBarCtrl::FillEntries() {
  // Entries are packed from the front, which lets OnQuote stop at the first empty one. Prices
  // start at zero until a quote comes in.
  for (StateEntry& e : entries_) e = StateEntry{};
  requests_.clear();
  unlisted_ = false;
  knownAtFill_ = 0;
  int shown = 0;
  for (const std::string& code : stateContracts_) {
    const korvane::TContractEntry* known = nullptr;
    if (!KnownContract(code, &known)) {
      unlisted_ = true;  // shown once ClientLink lists it
      continue;
    }
    // Counted beyond the four shown, because Tick compares this with the known texts of the whole
    // list. With six texts of which five are known, a count stopped at 4 would make Tick see 5 > 4
    // and refill the bar every second.
    ++knownAtFill_;
    if (shown >= kMaxEntries) continue;
    StateEntry& e = entries_[shown++];
    // The entry was zeroed above, so after 100 copied characters byte 101 still ends the string.
    std::strncpy(e.Contract, code.c_str(), 100);
    std::wstring name = ContractDisplayName(link_, code.c_str());
    if (name.empty()) name = Utf8ToWString(code);
    WStrCopyN(e.Name, 101, name.c_str());
    e.Precision = known->Commodity != nullptr ? known->Commodity->Core.Precision : 2;
    requests_.push_back(code);
  }
}

void TradeStateBarCtrl::Subscribe() {
  if (link_ == nullptr || requests_.empty()) return;
  // The keys lie in one block at a stride of 101 bytes, each zero-terminated: the second begins at
  // byte 101, the third at 202.
  std::vector<char> keys(requests_.size() * 101, '\0');
  for (std::size_t i = 0; i < requests_.size(); ++i) std::strncpy(&keys[i * 101], requests_[i].c_str(), 100);
  std::uint32_t sequence = 0;
  link_->QrySnapshots(keys.data(), int(requests_.size()), static_cast<korvane::ISwtQuoteSpi*>(this), &sequence);
}

void TradeStateBarCtrl::SaveConfig() {
  const std::string config = ConfigFile();
  bool ok = platform::ProfileWriteString(config, "StateConfig", "ShowType", showType_ != 0 ? "1" : "0");
  std::string lines;
  for (const std::string& code : stateContracts_) lines += code.substr(0, 100) + "\n";
  std::string why;
  if (!platform::ReplaceFileContents(ContractFile(), lines, &why))
    AutoOrderLog().Line(("the state contracts could not be saved: " + why).c_str());
  // The write stands before "&& ok", so the remaining values are still written after one has
  // failed.
  for (int i = 0; i < 12; ++i)
    ok = platform::ProfileWriteString(config, "AlarmInfo", "Clock" + std::to_string(i),
                                      std::to_string(alarm_.AlarmTime[i]).c_str()) && ok;
  const std::wstring sound = FromU16(alarm_.SoundPath, 1024);
  ok = platform::ProfileWriteStringW(config, L"AlarmInfo", L"Sound_Path", sound.c_str()) && ok;
  if (!ok) AutoOrderLog().Line(("the state bar's settings could not be written to " + config).c_str());
}

void TradeStateBarCtrl::GetAlarmInfo(TAlarmInfo* out) const {
  if (out != nullptr) std::memcpy(out, &alarm_, sizeof alarm_);
}

void TradeStateBarCtrl::SetAlarmInfo(const TAlarmInfo* in) {
  if (in == nullptr) return;
  std::memcpy(&alarm_, in, sizeof alarm_);
  // The block comes from outside and may lack a terminator.
  alarm_.SoundPath[1023] = 0;
  // An alarm that is off keeps its old check time. Last checked at 90000, switched off and set to
  // 100000 at 11:00:00, it would sound at once, as 100000 lies between 90000 and 110000. Zero
  // makes the next check merely record the time.
  std::fill(std::begin(lastCheck_), std::end(lastCheck_), 0);
}

StateEntry TradeStateBarCtrl::Entry(int i) const {
  std::lock_guard<std::mutex> guard(lock_);
  return i >= 0 && i < kMaxEntries ? entries_[i] : StateEntry{};
}

std::wstring TradeStateBarCtrl::ClockLine() const {
  std::lock_guard<std::mutex> guard(lock_);
  return clockLine_;
}

// ---- Reader threads ----

void TradeStateBarCtrl::OnExchangeState(const void* records, std::uint16_t count, std::uint32_t) {
  if (records == nullptr || count == 0) return;
  korvane::TExchangeStateData r;
  // Copied out first, so the fields are read from a properly aligned record whatever the address
  // of the incoming bytes.
  std::memcpy(&r, records, sizeof r);
  std::lock_guard<std::mutex> guard(lock_);
  // Kept even for an exchange missing from the table. Tick and MsgDraw hold the clock line back
  // until byte 21 is nonzero.
  std::memcpy(lastRecord_, &r, sizeof lastRecord_);
  const std::string exchange = BarField(r.ExchangeNo, sizeof r.ExchangeNo);
  for (int i = 0; i < kExchangeCount; ++i) {
    if (exchange != kExchanges[i]) continue;
    const std::string at = BarField(r.StateTime, sizeof r.StateTime);
    exchangeTime_[i] = Utf8ToWString(at);
    // Only the difference between this and the record's local time is used later, as the exchange
    // clock's lead over the local one.
    exchangeAt_[i] = ParseDateTimeText(at);
    recordLocal_[i] = ParseDateTimeText(BarField(r.LocalTime, sizeof r.LocalTime));
    stateText_[i] = TradeStateText(r.State);
    break;
  }
}

void TradeStateBarCtrl::OnQuote(const void* record, std::uint32_t) {
  if (record == nullptr) return;
  const char* bytes = static_cast<const char*>(record);
  const std::string code = BarField(bytes, 101);
  // A slot is nine bytes after the 101-byte contract: a presence byte, then a double. Slot 4
  // starts at 137 and its value at 138, which is unaligned, hence memcpy. A zero presence byte
  // leaves the previous value standing. Slot 113 ends at byte 1127, so the record must be at least
  // that long.
  auto slot = [&](int k, double& value) {
    const char* at = bytes + 101 + 9 * k;
    if (at[0] == 0) return;
    std::memcpy(&value, at + 1, sizeof value);
  };
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (StateEntry& e : entries_) {
      if (e.Contract[0] == 0) break;
      if (code != e.Contract) continue;
      slot(kFieldLast, e.LastPrice);
      slot(kFieldChange, e.Change);
      slot(kFieldRatio, e.ChangeRatio);
      break;
    }
  }
  // Read without the lock, which is why showType_ is atomic.
  if (showType_ != 0) RedrawLater();
}

// ---- The one-second step ----

void TradeStateBarCtrl::Tick() {
  const std::time_t now = ClockNow();
  if (unlisted_ && started_) {
    // Contracts ClientLink did not list at the start: taken in once it does
    // (the entries and their quotes stay as they are until then).
    int known = 0;
    for (const std::string& code : stateContracts_) {
      const korvane::TContractEntry* entry = nullptr;
      known += KnownContract(code, &entry) ? 1 : 0;
    }
    // Only a growing count triggers the refill, since it resets the shown prices. Entries follow
    // the list's order, so a newly known contract can push out the one shown fourth.
    if (known > knownAtFill_) {
      if (link_ != nullptr) link_->UnsubscribeAllQuotes(static_cast<korvane::ISwtQuoteSpi*>(this));
      {
        std::lock_guard<std::mutex> guard(lock_);
        FillEntries();
      }
      Subscribe();
      RedrawLater();
    }
  }
  if (showType_ == 0) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      if (lastRecord_[21] != 0) {
        std::wstring shown[kExchangeCount];
        // The lead taken from the last record is added to the current time: exchange time 09:00:03
        // against local 09:00:00 is 3 seconds, so at 09:05:10 the line shows 09:05:13. An exchange
        // without a record yet shows dashes.
        for (int i = 0; i < kExchangeCount; ++i)
          shown[i] = exchangeTime_[i].empty() ? L"--:--:--" : FormatClockText(now + (exchangeAt_[i] - recordLocal_[i]));
        // Fields: ZCE DCE SHFE INE CFFEX GFEX; the line: ZCE DCE SHFE CFFEX INE GFEX.
        const int order[kExchangeCount] = {0, 1, 2, 4, 3, 5};
        // Time and state alternate: k = 3 maps to index 4, so args[6] and args[7] belong to CFFEX.
        // The strings are held here because the format call receives bare pointers into them.
        std::wstring args[12];
        for (int k = 0; k < kExchangeCount; ++k) {
          args[2 * k] = shown[order[k]];
          args[2 * k + 1] = stateText_[order[k]];
        }
        clockLine_ = FormatChecked(GetLangText(258),
                                   {args[0].c_str(), args[1].c_str(), args[2].c_str(), args[3].c_str(),
                                    args[4].c_str(), args[5].c_str(), args[6].c_str(), args[7].c_str(),
                                    args[8].c_str(), args[9].c_str(), args[10].c_str(), args[11].c_str()});
        if (clockLine_.size() > 1023) clockLine_.resize(1023);
      }
    }
    RedrawLater();
  }
  CheckAlarms();
}

void TradeStateBarCtrl::CheckAlarms() {
  const std::time_t when = ClockNow();
  std::tm t{};
  localtime_r(&when, &t);
  // No alarm sounds on Sunday (0) or Saturday (6).
  if (t.tm_wday == 0 || t.tm_wday == 6) return;
  const std::int32_t now = t.tm_hour * 10000 + t.tm_min * 100 + t.tm_sec;
  bool sound = false;
  for (int i = 0; i < 12; ++i) {
    const std::int32_t at = alarm_.AlarmTime[i];
    if (at == 0) continue;
    // An alarm sounds at the first check after its time. For 93000, checks at 92959 and 93000 stay
    // quiet; at 93001 the last check, 93000, is not past the alarm and it sounds, while at 93002
    // the last check is already beyond it. A late timer, say 92958 then 93002, still catches it.
    // After midnight the new time is smaller than the last check, so nothing matches.
    if (lastCheck_[i] != 0 && lastCheck_[i] <= at && at < now) sound = true;
    lastCheck_[i] = now;
  }
  // Alarms falling due in the same check share one sound.
  if (!sound) return;
  const std::wstring path = AlarmSoundPath();
  if (!path.empty() && play_) play_(path);
}

std::wstring TradeStateBarCtrl::AlarmSoundPath() const {
  // Paths are the file system's own bytes: tested and played as they are.
  const std::wstring configured = FromU16(alarm_.SoundPath, 1024);
  // The file is tested at each alarm, so a configured sound that has since been removed gives way
  // to the default. The ".wav" test is case-sensitive; with neither file present the result is
  // empty and CheckAlarms plays nothing.
  if (!configured.empty() && configured.find(L".wav") != std::wstring::npos &&
      IsFile(WStringToUtf8(configured)))
    return configured;
  const std::string fallback = folder_ + "/server/config/SharedServices/Alarm.wav";
  if (IsFile(fallback)) return Utf8ToWString(fallback);
  return L"";
}

// ---- Drawing and the mouse ----

void TradeStateBarCtrl::MsgDraw(void* renderTarget) {
  if (renderTarget == nullptr) return;
  D2dPainter painter(renderTarget);
  float w = 0, h = 0;
  GetSize(w, h);
  painter.FillRect(MakeRectF(0, 0, w, h), ThemeColors::Color(75));
  platform::gfx::TextFormat* format = ThemeTextFormats::Get(2);
  if (showType_ != 0) {
    std::lock_guard<std::mutex> guard(lock_);
    float x = 0;
    for (int i = 0; i < kMaxEntries; ++i) {
      const StateEntry& e = entries_[i];
      if (e.Contract[0] == 0) {
        // Clears the rectangle of an entry no longer shown, so that a click there does not match
        // its old place.
        itemRects_[i] = {};
        continue;
      }
      // printf treats a negative precision as absent and would print six decimals; the upper bound
      // keeps the text short.
      const int precision = std::clamp(int(e.Precision), 0, 10);
      wchar_t text[512];
      std::swprintf(text, 512, L"%ls %.*f  %.*f %.2f%%    ", e.Name, precision, e.LastPrice, precision, e.Change,
                    e.ChangeRatio);
      const D2D_SIZE_F size = MeasureText(text, format, 1024, 25);
      itemRects_[i] = MakeRectF(x, 1, x + size.width, h - 1);
      // The next item starts at the whole-number part of the width: 120.7 advances x by 120. The
      // four spaces ending each text form the gap between items.
      x += float(int(size.width));
      const D3DCOLORVALUE colour = e.Change > 0   ? ThemeColors::Color(59)
                                   : e.Change < 0 ? ThemeColors::Color(60)
                                                  : ThemeColors::Color(40);
      painter.DrawText(text, std::wcslen(text), format, itemRects_[i], 0x09, colour, false);
    }
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  // The line is built by Tick in clock mode, so it is empty until the first such step; after a
  // switch back from quotes the old line may show for up to a second.
  if (lastRecord_[21] == 0 || clockLine_.empty()) return;
  const D2D_SIZE_F size = MeasureText(clockLine_.c_str(), format, 1024, 25);
  painter.DrawText(clockLine_.c_str(), clockLine_.size(), format, MakeRectF(2, 0, 2 + size.width, h), 0x09,
                   ThemeColors::Color(15), false);
}

void TradeStateBarCtrl::MsgMouseUp(unsigned short keys, int x, int y) {
  if ((keys & 2) != 0) {
    // An earlier menu may still be open, so it is hidden before being replaced.
    if (menu_ != nullptr) menu_->Hide();
    menu_ = std::make_unique<VCMenu>(nullptr, VC_MENUTEMP_0);
    menu_->SetOnCommand(sink_.get(), static_cast<VCOnMenuCommand>(&MenuSink::OnCommand));
    if (showType_ == 0) {
      menu_->InsertMenu(-1, GetLangText(442), 0);
    } else {
      menu_->InsertMenu(-1, GetLangText(443), 0);
      menu_->InsertMenu(-1, GetLangText(606), 1);
    }
    // The mouse position is relative to the control; adding its place in the form and the form's
    // own position gives screen coordinates. The menu is shifted left by one item height per item,
    // so a height of 22 with two items moves it 44.
    float fx = 0, fy = 0;
    GetFormPos(fx, fy);
    int wx = 0, wy = 0;
    if (VLForm* form = GetOwnerForm()) form->GetPos(wx, wy);
    const float itemHeight = VCMenuTheme::GetMenuTheme(VC_MENUTEMP_0)->GetItemHeight();
    const int sx = int(float(x) - itemHeight * float(menu_->GetCount()) + fx) + wx;
    const int sy = int(float(y) + fy) + wy;
    menu_->Show(sx, sy);
    return;
  }
  if (showType_ == 0) return;
  // The code is copied under the lock and broadcast after its release, so the receivers do not
  // hold up the reader threads.
  std::string code;
  {
    std::lock_guard<std::mutex> guard(lock_);
    for (int i = 0; i < kMaxEntries; ++i) {
      if (!PtInRectF(itemRects_[i], x, y)) continue;
      code = entries_[i].Contract;
      break;
    }
  }
  if (code.empty()) return;
  if (korvane::IMainShellApi* shell = GetServices().mainShell) shell->BroadcastCommand(nullptr, "CRadarResult", "TLINE", code.c_str());
}

void TradeStateBarCtrl::OnMenuCommand(unsigned id) {
  if (id == 0) {
    // The new mode reaches the settings file at the next SaveConfig.
    showType_ = showType_.load() != 0 ? 0 : 1;
    RedrawLater();
  } else if (id == 1) {
    // The bar is passed as the dialog's ICodeSelectSpi: GetSelectedCodes supplies the present list
    // and OnCodeSelected takes the new one.
    CodeSelectMenu menu(GetOwnerForm(), this, folder_);
    if (menu.Build()) menu.Run();
  }
}

// ---- The contract selection ----

int TradeStateBarCtrl::GetSelectedCodes(int start, char (*codes)[101], int max) {
  // A start equal to the list's size is valid and yields 0. With five texts, start 3 and max 4,
  // two rows are filled and 2 is returned; codes must have room for max rows.
  if (start < 0 || std::size_t(start) > stateContracts_.size() || codes == nullptr) return 0;
  int n = 0;
  for (std::size_t i = std::size_t(start); i < stateContracts_.size() && n < max; ++i, ++n) {
    std::memset(codes[n], 0, 101);
    std::strncpy(codes[n], stateContracts_[i].c_str(), 100);
  }
  return n;
}

void TradeStateBarCtrl::OnCodeSelected(const korvane::SelContractItem* items, int count) {
  // The selection replaces the whole list, so null items or a count of zero leave the bar without
  // contracts. The file is not written here; SaveConfig does that later.
  stateContracts_.clear();
  for (int i = 0; items != nullptr && i < count; ++i) {
    const std::string code = ItemContractText(items[i]);
    if (!code.empty()) stateContracts_.push_back(code.substr(0, 100));
  }
  if (link_ != nullptr) link_->UnsubscribeAllQuotes(static_cast<korvane::ISwtQuoteSpi*>(this));
  {
    std::lock_guard<std::mutex> guard(lock_);
    FillEntries();
  }
  Subscribe();
  RedrawLater();
}

void RegisterTradeStateBar() {
  // Bars made by this factory use the default folder, the plug-in's own installation.
  SetWindowFactory(Window::kTradeStateBar, [](const WindowArgs&) -> WindowRole* { return new TradeStateBarCtrl(); });
}

}  // namespace autoorder
