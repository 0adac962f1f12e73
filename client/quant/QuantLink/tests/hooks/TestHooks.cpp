// The test build's controls (never in the shipped plug-in): the folder the
// engine finds Zudev/StrategyHost and log/ in, a unit's send queue filled
// to its end and the same for a back-test worker with the hardware threads
// an optimisation is split for, and the number of insert answers the
// engine keeps for a unit to claim.
#include "engine/QuantEngine.h"

using korvane::quantlink::Engine;

KORVANE_EXPORT void QuantLinkTestSetHostFolder(const char* folder) { Engine().SetHostFolder(folder); }

KORVANE_EXPORT bool QuantLinkTestFillQueue(std::uint32_t id) { return Engine().FillUnitQueue(id); }

KORVANE_EXPORT std::size_t QuantLinkTestPendingAnswers() { return Engine().PendingAnswerCount(); }

KORVANE_EXPORT bool QuantLinkTestFillWorkerQueue(std::uint32_t id) { return Engine().FillWorkerQueue(id); }

KORVANE_EXPORT void QuantLinkTestSetWorkerThreads(std::uint32_t n) { Engine().SetWorkerThreads(n); }
