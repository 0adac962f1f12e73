// Page keys of the server pages QuoteBoard's controls open (quote panels,
// charts, grids): "%u" of one process-wide counter, never an address (a
// freed control's address comes back at once, and 64-bit addresses do not
// fit the 20 characters). Any thread.
#pragma once
#include <array>
#include <string>

namespace quoteboard {

std::string NextPageKey();

// The id ClientLink's CreatePage and FreePage take: the page's kind, then
// its key (at most 20 characters), zero-filled.
std::array<char, 22> PageId(char kind, const std::string& key);

}  // namespace quoteboard
