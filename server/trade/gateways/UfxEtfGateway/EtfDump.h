// The answer dump: every dataset, row and column of a received answer as
// readable lines on the adapter's debugger output (gateway::debug_print;
// products set no sink, so the lines reach no log). Secrets are masked.
#pragma once
#include "t2/t2sdkWrapper.h"

namespace ufxetf {

// Writes the answer's rows; the unpacker is left after its last row.
void dump_unpacker(CWrapperUnPackerInterface* u);
// Whether an answer holds a dataset with a row.
bool has_rows(CWrapperUnPackerInterface* u);

}  // namespace ufxetf
