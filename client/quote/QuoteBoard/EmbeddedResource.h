// QuoteBoard's PNG resources, embedded at build time (drawn from the SVGs of
// art/ with rsvg-convert).
#pragma once
#include <cstddef>

namespace quoteboard {

struct EmbeddedResource {
  const unsigned char* data;
  std::size_t size;
};

// 107: the drawing tools' strip (256 x 16); 121: the option grid's strip
// (384 x 24). Null for any other number.
const EmbeddedResource* FindEmbeddedResource(int number);

}  // namespace quoteboard
