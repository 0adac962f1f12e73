// The IClientLink slots of trade tables, configuration blocks and lists.
#include "DataManager.h"
#include "TablePart.h"

namespace clientlink {

// Each slot here hands its arguments unchanged to the part that Table() returns and gives back its
// result, so checks on null, range and size belong in TTablePart, not here.
int TDataManagerApi::OpenTable(const void* record32) { return Table().OpenTable(record32); }

int TDataManagerApi::QryTable(const korvane::TTableQryReq* query) { return Table().QryTable(query); }

// rows105 is n rows of 105 bytes laid end to end. With n of 0 it may be null, and one frame
// without rows still goes out.
int TDataManagerApi::SetTableConfig(const char* table, std::uint32_t n, const void* rows105) {
  return Table().SetTableConfig(table, n, rows105);
}

int TDataManagerApi::ModifyTable(const void* record32) { return Table().ModifyTable(record32); }

int TDataManagerApi::SendTable4200(const void* record22) { return Table().SendTable4200(record22); }

int TDataManagerApi::ExportTable(const char* table, const char* text, std::uint8_t flag) {
  return Table().ExportTable(table, text, flag);
}

int TDataManagerApi::SendTable4220(const void* record25) { return Table().SendTable4220(record25); }

int TDataManagerApi::SetConfigBlock(std::uint8_t type, const void* block) {
  return Table().SetConfigBlock(type, block);
}

int TDataManagerApi::QryConfigBlock(std::uint8_t type) { return Table().QryConfigBlock(type); }

int TDataManagerApi::SaveConfigList(std::uint8_t type, const void* rows, int n) {
  return Table().SaveConfigList(type, rows, n);
}

int TDataManagerApi::DeleteConfigRows(std::uint8_t type, const void* keys, int n) {
  return Table().DeleteConfigRows(type, keys, n);
}

int TDataManagerApi::QryConfigList(std::uint8_t type) { return Table().QryConfigList(type); }

// out must hold the whole block with its client tail, for example 92 bytes for type 0.
int TDataManagerApi::GetConfigBlock(std::uint8_t type, void* out) { return Table().GetConfigBlock(type, out); }

int TDataManagerApi::GetConfigListCount(std::uint8_t type) { return Table().GetConfigListCount(type); }

// max counts rows, not bytes; at 0 or below nothing is copied.
int TDataManagerApi::GetConfigList(std::uint8_t type, void* out, int max) {
  return Table().GetConfigList(type, out, max);
}

// A null flag is no error: the result is 0 and nothing is sent.
int TDataManagerApi::SetServerFlag610E(const std::uint8_t* flag) { return Table().SetServerFlag610E(flag); }

}  // namespace clientlink
