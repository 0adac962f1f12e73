/*
 * Chooses the source class by type number: 2 and 4 have their own, and every other value falls
 * back to TVornApiCom2.
 */
#include "Com2Source.h"
#include "CtpSource.h"
#include "HundsunSource.h"
#include "QuoteAdapter.h"

namespace marketfeed {


std::unique_ptr<IQuoteApi> MakeQuoteSource(char type, IVornApiEx* owner, const std::string& serverFolder) {
  if (type == 2) return std::make_unique<TVornApiCtp>(owner, serverFolder);
  if (type == 4) return std::make_unique<TVornApiHS>(owner, serverFolder);
  return std::make_unique<TVornApiCom2>(owner, serverFolder);
}

}  // namespace marketfeed
