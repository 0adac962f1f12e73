// The GB2312 initials tables made at build time (tools/MakeInitials.cpp):
// 87 rows (lead bytes 0xA1-0xF7) of 94 entries (trail bytes 0xA1-0xFE),
// indexed by (lead - 0xA1) * 94 + (trail - 0xA1); a blank where a position
// has no letter. They differ only in row 0xA3: LoginDesk's gives the letter
// of the full-width capitals and small letters, MacroKeys' the full-width
// digits and capitals. Each plug-in keeps its own walk over a text.
#pragma once

namespace korvane::common {

inline constexpr int kInitialsRows = 87;
inline constexpr int kInitialsColumns = 94;

extern const char kLoginInitials[kInitialsRows * kInitialsColumns + 1];
extern const char kMacroInitials[kInitialsRows * kInitialsColumns + 1];

}  // namespace korvane::common
