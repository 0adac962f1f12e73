// The local arbitrage tab's small input rules: a mouse-wheel step on its
// price and count edits, the side a direction swap shows the spread with,
// and the hint beside a ticked leg option. UI thread.
#pragma once
#include <optional>
#include <string>

#include "korvane/ClientLinkApi.h"
#include "korvane/ClientLinkRefData.h"
#include "korvane/SettingsStoreApi.h"

namespace autoorder {

// A price edit's text one tick up (positive delta) or down (negative),
// written with `precision` decimals; none for a zero delta.
std::optional<std::wstring> WheelPrice(const std::wstring& text, int delta, double tick, int precision);
// A count edit's integer moved by one; none for a zero delta or a result
// outside 0..99999.
std::optional<std::wstring> WheelCount(const std::wstring& text, int delta);

// The side after the legs were swapped: 'S' when leg A's new direction is
// the configuration's leg A direction (without one: 'B'), else 'B'.
char SwapSide(char newLegA, const korvane::TSpreadConfig* config);

// The option hint of a leg: the setting GetConfigValue (3, the leg's
// contract) gives picks text 178, 179 or 180 by its type (i32 at 101),
// filled with the option number's text and the setting's count (i32 at
// 109); none without a setting or for another type.
std::optional<std::wstring> OptionHint(korvane::IClientLink* link, const char* legContract,
                                       const std::wstring& optionNumber);

}  // namespace autoorder
