#include "TablePart.h"

#include "DataManager.h"

namespace clientlink {

TTablePart::TTablePart(TLinkCore& core) : TLinkPart(core) {
  RegisterTableHandlers();
  RegisterConfigHandlers();
}

std::unique_ptr<TLinkPart> CreateTablePart(TLinkCore& core) { return std::make_unique<TTablePart>(core); }

TTablePart& TDataManagerApi::Table() { return static_cast<TTablePart&>(core_->Part(TPartKind::Table)); }

}  // namespace clientlink
