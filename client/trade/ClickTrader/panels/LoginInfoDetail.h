// The login page of the click-order settings: who the chosen account is,
// the login it runs under, its trade and backup addresses and the state of
// its login. It holds only the chosen entry: the login record and the
// addresses are looked up in ClientLink at every paint, so a login that was
// published again or dropped is never read through a stale pointer.
#pragma once
#include <string>

#include "korvane/VornCtrl.h"

namespace clicktrader {

struct TAccountChoice;

class TLoginInfoDetail : public VCBaseCtrl {
 public:
  static constexpr int kLineCount = 5;

  TLoginInfoDetail();
  ~TLoginInfoDetail() override = default;

  // The chosen entry (not owned; null shows the headings alone).
  void SetAccount(const TAccountChoice* entry);
  const TAccountChoice* Account() const { return entry_; }
  // Line 0-4 as the next paint draws it: heading and values.
  std::wstring LineText(int line) const;

 protected:
  void MsgDraw(void* renderTarget) override;

 private:
  void BuildLines(std::wstring (&lines)[kLineCount]) const;

  const TAccountChoice* entry_ = nullptr;
};

}  // namespace clicktrader
