// The option panel's summary line: premiums paid and received, the margin
// the sold options and the underlying need, the sensitivity sums, and for
// a stock-option series the account's locked-stock quantities.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "OptionSendOrderCtrl.h"
#include "Texts.h"
#include "Utilities.h"

namespace autoorder {

namespace {

// The last three texts are filled from one shared argument list of eight values, so their
// placeholders must agree; kLockedSummary has its own list of ten.
constexpr unsigned kLockedSummary = 1835, kPaidSummary = 1927, kReceivedSummary = 1928, kEvenSummary = 1929;
constexpr std::size_t kSummaryChars = 260;

}  // namespace

// Runs on the reader thread and keeps the first record that matches both the panel's code and
// account; the rest of the batch is then ignored.
void OptionSendOrderCtrl::OnTrade3196(const void* body, std::uint16_t count, std::uint32_t, bool) {
  if (body == nullptr) return;
  std::string user;
  {
    // The account is copied and this lock released before rowsLock_ is taken, so the two locks are
    // not nested here.
    std::lock_guard<std::mutex> guard(positionsLock_);
    user = positionsUser_;
  }
  const auto* records = static_cast<const korvane::TTrade3196Data*>(body);
  std::lock_guard<std::mutex> guard(rowsLock_);
  for (std::uint16_t i = 0; i < count; ++i) {
    const korvane::TTrade3196Data& r = records[i];
    if (user.empty() || FixedText(r.ContractNo) != lockCode_ ||
        FixedText(r.UserNo) != user)
      continue;
    std::memcpy(&lockRecord_, &r, sizeof lockRecord_);
    // The UI thread recomputes and draws; the message carries nothing.
    if (!lockPosted_ && postForm_ != nullptr) lockPosted_ = postForm_->PostUserMsg(kOptionLockMsg, 0, 0) != 0;
    return;
  }
}

korvane::TTrade3196Data OptionSendOrderCtrl::LockRecord() const {
  std::lock_guard<std::mutex> guard(rowsLock_);
  return lockRecord_;
}

void OptionSendOrderCtrl::UpdateSummary() {
  const double A = underlyingMargin_, S = underlyingPrice_;
  double margin = 0, received = 0, paid = 0, sums[4] = {};
  for (const LegEntry& leg : legs_) {
    OptionListInfo* row = leg.row;
    int q = 0;
    // A quantity that can't be read counts as zero, so the row adds nothing to the sums.
    if (!row->GetQty(q, false)) q = 0;
    double p = 0;
    const bool priced = row->GetPrice(p, false);
    const double m = row->GetCommodityInfo().Core.ContractSize;
    const double premium = priced ? p * q * m : 0;
    const korvane::TOptionValueRecord& values = row->GetValueRecord();
    double signedQty = q;
    if (row->GetDirect() == 'S') {
      received += premium;
      const double strike = row->GetStrike();
      // A call with strike 6000 and S at 5900 is 100 out of the money; in the money this is 0.
      const double outOfMoney = std::max(row->GetCallPut() == 'C' ? strike - S : S - strike, 0.0);
      char offset = 0;
      // Only sold legs that open need margin. With slot value 50, m 10, A 3000 and 100 out of the
      // money, one lot needs 500 + 3000 - 1000 / 2 = 3000.
      if (row->GetOffset(offset) && offset == 'O')
        margin += q * (values.Slots[3].Value * m + A - std::min(outOfMoney * m, A) / 2);
      signedQty = -q;
    } else {
      paid += premium;
    }
    for (int k = 0; k < 4; ++k) sums[k] += values.Slots[5 + k].Value * signedQty;
  }
  // Without an underlying margin the legs' partial figure is dropped, not shown.
  if (A == 0) margin = 0;
  if (targetRow_ != nullptr) {
    int t = 0;
    if (!targetRow_->GetQty(t, false)) t = 0;
    margin += A * t;
    // The underlying adds margin in either direction, but only the first sum takes it, negative
    // when sold.
    sums[0] += targetRow_->GetValueRecord().Slots[5].Value * (targetRow_->GetDirect() == 'S' ? -t : t);
  }

  korvane::TTrade3196Data lock;
  {
    std::lock_guard<std::mutex> guard(rowsLock_);
    lock = lockRecord_;
  }
  const std::string user = WStringToGbk(ui_.account->GetCurText());
  const double d = paid - received;
  wchar_t text[kSummaryChars + 1] = {};
  // Checked again here because the series or account may have changed since the record was stored.
  if (!targetCode_.empty() && FixedText(lock.ContractNo) == targetCode_ &&
      FixedText(lock.UserNo) == user) {
    const std::wstring code = GbkToWString(targetCode_);
    FormatCheckedTo(text, kSummaryChars + 1, GetLangText(kLockedSummary),
                    {code.c_str(), lock.Values[0], lock.Values[1], paid, received, margin, sums[0], sums[1], sums[2],
                     sums[3]});
  } else {
    // Paid 300 and received 500 gives d = -200, shown as 200 with the received text.
    unsigned number = kReceivedSummary;
    double first = -d;
    if ((paid == 0 && received == 0) || std::fabs(d) < 1e-7) {
      number = kEvenSummary;
      first = 0;
    } else if (paid > received) {
      number = kPaidSummary;
      first = d;
    }
    FormatCheckedTo(text, kSummaryChars + 1, GetLangText(number),
                    {first, paid, received, margin, sums[0], sums[1], sums[2], sums[3]});
  }
  summaryText_ = text;
  RedrawLater();
}

}  // namespace autoorder
