// The kit's PNG resources, embedded at build time (drawn from the SVGs of
// art/ with rsvg-convert).
#pragma once
#include <cstddef>

namespace korvane::kit {

struct EmbeddedResource {
  const unsigned char* data;
  std::size_t size;
};

// 105: the date edit's calendar symbol (13 x 12). Null for any other number.
const EmbeddedResource* FindEmbeddedResource(int number);

}  // namespace korvane::kit
