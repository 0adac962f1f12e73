// TradeLog: the hub's trade event log. While the settings store's diagnostic
// switch is on, the intake hands it every event it queues: session changes
// and errors become text lines of the hub's log channel, orders, fills and
// positions are written whole in their packed 911-, 359- and 423-byte forms
// (links written as 0).
#pragma once
#include <string>

#include "korvane/TradeApi.h"

namespace korvane::hub {

class TradeLog final : public ITradeSpi {
 public:
  void OnConnect(const TLogin* login) override;
  void OnDisconnect(int reason, const TLogin* login) override;
  void OnLogin(int error, const TLogin* login) override;
  void OnLogout(int error, const TLogin* login) override;
  void OnInitProgress(int error, int step, const TLogin* login) override;
  void OnOrder(const TOrder* order) override;
  void OnMatch(const TMatch* match) override;
  void OnPosition(const TPosition* position) override;
  void OnError(const TErrorInfo* error) override;

  // The packed forms written to the channel.
  static std::string PackOrder(const TOrder& order);
  static std::string PackMatch(const TMatch& match);
  static std::string PackPosition(const TPosition& position);
};

}  // namespace korvane::hub
