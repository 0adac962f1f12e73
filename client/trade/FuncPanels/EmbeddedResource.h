// FuncPanels' PNG resources, embedded at build time: 107 is the drawing
// tools' icon strip (16 icons of 16 x 16, drawn from QuoteBoard's art, the
// same picture its charts use).
#pragma once
#include <cstddef>

namespace funcpanels {

struct EmbeddedResource {
  const unsigned char* data;
  std::size_t size;
};

// Null for a number not embedded.
const EmbeddedResource* FindEmbeddedResource(int number);

}  // namespace funcpanels
