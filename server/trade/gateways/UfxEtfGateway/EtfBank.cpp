// EtfTrade's bank-account answer (331157). The password change, the bank
// transfer and the balance request with their answers are ufx_core's, run
// with this build's widths and follow-up count; the transfer records' answer
// (332250) is dropped by this build.
#include "EtfTrade.h"
#include "GatewaySecrets.h"
#include "GatewayText.h"
#include "UfxRows.h"

namespace ufxetf {

using namespace ufx::rows;

void EtfTrade::OnBankAccountQryRsp(CWrapperUnPackerInterface* u, int error) {
  // The answer's error does not stop it: its rows go with it, and the
  // transfer query follows in every case.
  korvane::TLogin snapshot = Snapshot();
  const std::string sign = FieldText(snapshot.Sign), user = FieldText(snapshot.UserNo);
  gateway::wipe(snapshot);
  std::string position;
  EachRow(u, &position, [&] {
    if (!Has(u, "bank_no") && !Has(u, "bank_account")) return;  // an answer without accounts
    const korvane::TBankAccount account = BankAccountRow(u, sign, user);
    if (spi() != nullptr) spi()->OnBankAccount(this, &account, error, 'Y');
  });
  QryTransferRecords(0, "");
}

}  // namespace ufxetf
