// The trade-table notifications that TradeLedger's table thread triggers:
// a table to reload (0x4006) and the rows a table now holds (0x4222), both
// on the client's table channel. The callbacks take the server object that
// the trade handlers were registered with.
#pragma once
#include <cstdint>

namespace korvane {
class IDataContainer;
}

namespace servicehost {

class TServerManager;

int SendTableReset(TServerManager& manager, const char* tableName);
int SendTableRows(TServerManager& manager, const char* tableName, int32_t kind, korvane::IDataContainer* items);

// TradeLedger's SetResetCallback and SetRowsCallback take these.
bool TradeTableResetCallback(const char* tableName);
bool TradeTableRowsCallback(const char* tableName, int32_t kind, korvane::IDataContainer* items);

}  // namespace servicehost
