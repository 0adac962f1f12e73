/*
 * Walks a received answer through its datasets, either to find out whether it holds a row or to
 * print what it holds. Both functions move the unpacker's current dataset, and the dump moves its
 * row as well, so a reader that follows must set its own position first.
 */
#include "EtfDump.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "GatewayText.h"

namespace ufxetf {

namespace {

// A column whose value is a secret: the passwords, and the session token
// that stands for a login.
bool Secret(const char* name) { return std::strstr(name, "password") != nullptr || std::strstr(name, "token") != nullptr; }

}  // namespace

// The null test sits in the loop condition, so a null unpacker gives false. On true the dataset
// with the row stays current.
bool has_rows(CWrapperUnPackerInterface* u) {
  for (int d = 0; u != nullptr && d < u->GetDatasetCount(); ++d) {
    u->SetCurrentDatasetByIndex(d);
    if (u->GetRowCount() > 0) return true;
  }
  return false;
}

void dump_unpacker(CWrapperUnPackerInterface* u) {
  if (u == nullptr) return;
  for (int d = 0; d < u->GetDatasetCount(); ++d) {
    u->SetCurrentDatasetByIndex(d);
    const int rows = u->GetRowCount();
    u->First();
    // Both the count and the end mark can stop the loop, so a row count that is too high does not
    // read past the last row.
    for (int row = 1; row <= rows && !u->IsEOF(); ++row) {
      gateway::debug_print("\t第%d/%d条记录：", row, rows);
      for (int c = 0; c < u->GetColCount(); ++c) {
        const char* name = u->GetColName(c);
        // Secret searches the name and the formats print it, and both need a real text.
        if (name == nullptr) name = "";
        switch (u->GetColType(c)) {
          case 'I': gateway::debug_print("\t【整数】%20s = %35d", name, u->GetInt(name)); break;
          case 'C': gateway::debug_print("\t【字符】%20s = %35c", name, u->GetChar(name)); break;
          case 'S': {
            const char* value = u->GetStr(name);
            // The stars are the same for every masked value, so not even its length shows.
            gateway::debug_print("\t【字串】%20s = %35s", name, Secret(name) ? "******" : value != nullptr ? value : "");
            break;
          }
          case 'F': gateway::debug_print("\t【数值】%20s = %35f", name, u->GetDouble(name)); break;
          case 'R': {
            int length = 0;
            const auto* raw = static_cast<const unsigned char*>(u->GetRaw(name, &length));
            if (raw == nullptr || length <= 0) {
              gateway::debug_print("\t【数据】%20s = %35s", name, "(N/A)");
              break;
            }
            std::string line = gateway::format_text("\t【数据】%20s = 0x", name);
            // "%3x" takes three columns a byte, so each byte short of 11 adds three blanks and
            // short values line up on the right: 4 bytes get 21 blanks.
            for (int i = length; i < 11; ++i) line += "   ";
            // A long value is cut once the line reaches 1000 characters.
            for (int i = 0; i < length && line.size() < 1000; ++i) line += gateway::format_text("%3x", raw[i]);
            gateway::debug_print("%s", line.c_str());
            break;
          }
          default: gateway::debug_print("未知数据类型。"); break;
        }
      }
      gateway::debug_print("%s", "");
      u->Next();
    }
    gateway::debug_print("%s", "");
  }
}

}  // namespace ufxetf
