// The stock-option build's small rules: its task-kind table, the display
// names of the plug-in, the currency text its requests pack,
// the position key and the terminal identity (public address, MAC). No
// state; safe on any thread. Texts are GBK.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "NetInfo.h"

namespace ufxetf {

// The IUfxReq operation (the futures build's slot of the same role) a task
// kind runs, -1 for none: kinds 16 and 17 close the main connection, kinds
// from 24 on run nothing.
int etf_task_slot(int kind);

// The plug-in's display name in a language (2052, 1028, anything else 1033).
const char* display_name(uint16_t language);

// "HKD" "2", "USD" "1", anything else "0".
std::string etf_money_type(std::string_view currency);
// The futures build's position key without its leading type letter and blank.
std::string format_position_key(std::string_view a, std::string_view b, std::string_view third,
                                std::string_view fourth, char flag5, char flag6);

// The address between the first "<code>" of a line and the "</code>" after
// it, at most 20 characters; empty when no line holds both.
std::string address_in_page(std::string_view page);
// The page's address (an http or https address, 3 s at most, 64 KiB at
// most read, nothing without an address); empty on any failure.
std::string fetch_public_address(const std::string& url);

struct TerminalIdentity {
  std::string ip;   // at most 20 characters
  std::string mac;  // "%02X-..." of the first adapter, empty without one
};
// The public address of the page, the MAC of the first adapter that is not
// loopback and, when the page gave none, that adapter's first address.
TerminalIdentity terminal_identity(const std::string& publicIpUrl, gateway::CNetInfo& adapters);

}  // namespace ufxetf
