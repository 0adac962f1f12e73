// The IClientLink slots of trade tables, configuration blocks and lists.
#include "DataManager.h"
#include "TablePart.h"

namespace clientlink {

int TDataManagerApi::OpenTable(const void* record32) {
  NotYet("OpenTable");
  return -1;
}

int TDataManagerApi::QryTable(const korvane::TTableQryReq* query) {
  NotYet("QryTable");
  return -1;
}

int TDataManagerApi::SetTableConfig(const char* table, std::uint32_t n, const void* rows105) {
  NotYet("SetTableConfig");
  return -1;
}

int TDataManagerApi::ModifyTable(const void* record32) {
  NotYet("ModifyTable");
  return -1;
}

int TDataManagerApi::SendTable4200(const void* record22) {
  NotYet("SendTable4200");
  return -1;
}

int TDataManagerApi::ExportTable(const char* table, const char* text, std::uint8_t flag) {
  NotYet("ExportTable");
  return -1;
}

int TDataManagerApi::SendTable4220(const void* record25) {
  NotYet("SendTable4220");
  return -1;
}

int TDataManagerApi::SetConfigBlock(std::uint8_t type, const void* block) {
  NotYet("SetConfigBlock");
  return -1;
}

int TDataManagerApi::QryConfigBlock(std::uint8_t type) {
  NotYet("QryConfigBlock");
  return -1;
}

int TDataManagerApi::SaveConfigList(std::uint8_t type, const void* rows, int n) {
  NotYet("SaveConfigList");
  return -1;
}

int TDataManagerApi::DeleteConfigRows(std::uint8_t type, const void* keys, int n) {
  NotYet("DeleteConfigRows");
  return -1;
}

int TDataManagerApi::QryConfigList(std::uint8_t type) {
  NotYet("QryConfigList");
  return -1;
}

int TDataManagerApi::GetConfigBlock(std::uint8_t type, void* out) {
  NotYet("GetConfigBlock");
  return -1;
}

int TDataManagerApi::GetConfigListCount(std::uint8_t type) {
  NotYet("GetConfigListCount");
  return -1;
}

int TDataManagerApi::GetConfigList(std::uint8_t type, void* out, int max) {
  NotYet("GetConfigList");
  return -1;
}

int TDataManagerApi::SetServerFlag610E(const std::uint8_t* flag) {
  NotYet("SetServerFlag610E");
  return -1;
}

}  // namespace clientlink
