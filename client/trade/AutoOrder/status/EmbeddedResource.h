// AutoOrder's embedded pictures: 103 is the about window's 440 x 204 picture
// (drawn from status/art/about103.svg at build time).
#pragma once
#include <cstddef>

namespace autoorder {

struct EmbeddedResource {
  const unsigned char* data;
  std::size_t size;
};

// Null for a number not embedded.
const EmbeddedResource* FindEmbeddedResource(int number);

}  // namespace autoorder
