// The trade state bar: a strip of the main window's status bar that shows
// either the clocks and trading states of the six exchanges (clock mode) or
// up to four state contracts with their last price, change and change ratio
// (quote mode, a click opens the contract's time-sharing chart). It also
// runs the twelve alarm clocks of the trading settings. Exchange states and
// quotes arrive on ClientLink's reader threads and are kept under the bar's
// lock; everything else runs on the UI thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "CodeSelectMenu.h"
#include "WindowSlots.h"
#include "korvane/ClientLinkApi.h"
#include "korvane/VornCtrl.h"

class VCMenu;

namespace autoorder {

// The alarm settings block the trading settings' alarm page exchanges whole
// with the bar: twelve times of day as hour * 10000 + minute * 100 + second
// (0 = off) and the sound file's full path (empty = the default sound).
struct TAlarmInfo {
  std::int32_t AlarmTime[12];
  char16_t SoundPath[1024];
};
static_assert(sizeof(TAlarmInfo) == 2096);

// One shown state contract.
struct StateEntry {
  char Contract[101];
  double LastPrice;
  double Change;
  double ChangeRatio;  // percent
  wchar_t Name[101];
  std::int32_t Precision;
};

// The trading state code's text (LangPack texts 249-257; empty for an
// unknown code).
std::wstring TradeStateText(char code);
// "YYYY-MM-DD HH:MM:SS" as a local calendar time; any other shape gives now.
std::time_t ParseDateTimeText(const std::string& text);
// HH:MM:SS of a local time.
std::wstring FormatClockText(std::time_t when);

class TradeStateBarCtrl : public VCBaseCtrl,
                          public korvane::IClientTradeSpi,
                          public korvane::ISwtQuoteSpi,
                          public ICodeSelectSpi,
                          public ControlRole {
 public:
  // The exchanges in the order of the bar's fields.
  static constexpr int kExchangeCount = 6;
  static const char* const kExchanges[kExchangeCount];  // ZCE DCE SHFE INE CFFEX GFEX
  static constexpr int kMaxEntries = 4;

  // folder: the installation whose config/ holds the bar's files (empty:
  // the plug-in's installation).
  explicit TradeStateBarCtrl(const std::string& folder = "");
  ~TradeStateBarCtrl() override;

  // ControlRole
  VLCtrl* Ctrl() override { return this; }
  void Hide() override { VCBaseCtrl::Hide(); }
  void ApplyTheme() override { RedrawLater(); }
  // Reads the files, subscribes the quotes and starts the one-second timer;
  // only the first call does anything.
  void Start() override;
  // SaveConfig once started (a bar that never read its files keeps them).
  void SaveSettings() override {
    if (started_) SaveConfig();
  }

  void LoadConfig();
  void SaveConfig();
  void GetAlarmInfo(TAlarmInfo* out) const;
  void SetAlarmInfo(const TAlarmInfo* in);
  void OnMenuCommand(unsigned id);

  // The one-second step: the clock line (clock mode) and the alarm check.
  void Tick();
  // How an alarm sound is played (a file path; PlaySoundFile by default).
  void SetSoundPlayer(std::function<void(const std::wstring&)> player) { play_ = std::move(player); }

  std::string ConfigFile() const;
  std::string ContractFile() const;
  // Read-outs of what the bar shows.
  bool QuoteMode() const { return showType_ != 0; }
  std::vector<std::string> StateContracts() const { return stateContracts_; }
  StateEntry Entry(int i) const;
  std::wstring ClockLine() const;
  D2D_RECT_F ItemRect(int i) const { return itemRects_[i]; }
  VCMenu* Menu() const { return menu_.get(); }

  // ICodeSelectSpi
  void OnCodeSelected(const korvane::SelContractItem* items, int count) override;
  int GetSelectedCodes(int start, char (*codes)[101], int max) override;

  // IClientTradeSpi (reader thread)
  void OnExchangeState(const void* records, std::uint16_t count, std::uint32_t sequence) override;
  // ISwtQuoteSpi (reader thread)
  void OnQuote(const void* record, std::uint32_t sequence) override;

 protected:
  void OnTimer() override { Tick(); }
  void MsgDraw(void* renderTarget) override;
  void MsgMouseUp(unsigned short keys, int x, int y) override;

 private:
  class MenuSink;
  void FillEntries();  // under lock_: the first four texts, and the request list
  void Subscribe();
  void CheckAlarms();
  std::wstring AlarmSoundPath() const;
  bool KnownContract(const std::string& code, const korvane::TContractEntry** entry) const;

  korvane::IClientLink* link_;
  std::string folder_;
  std::atomic<std::uint8_t> showType_{0};  // read by the quote callback
  bool started_ = false;
  mutable std::mutex lock_;
  std::wstring exchangeTime_[kExchangeCount];
  std::time_t recordLocal_[kExchangeCount] = {};
  std::time_t exchangeAt_[kExchangeCount] = {};
  std::wstring stateText_[kExchangeCount];
  std::wstring clockLine_;
  unsigned char lastRecord_[96] = {};
  std::vector<std::string> stateContracts_;
  StateEntry entries_[kMaxEntries] = {};
  std::vector<std::string> requests_;
  bool unlisted_ = false;  // a text among the list that ClientLink did not list
  int knownAtFill_ = 0;     // texts ClientLink listed when the entries were filled
  D2D_RECT_F itemRects_[kMaxEntries] = {};
  TAlarmInfo alarm_ = {};
  std::int32_t lastCheck_[12] = {};
  std::function<void(const std::wstring&)> play_;
  std::unique_ptr<MenuSink> sink_;
  std::unique_ptr<VCMenu> menu_;
};

// Sets the state bar's factory.
void RegisterTradeStateBar();

}  // namespace autoorder
