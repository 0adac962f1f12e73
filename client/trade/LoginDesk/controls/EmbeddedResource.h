// LoginDesk's PNG resources, drawn from the SVGs of art/ at build time and
// embedded in the plug-in by number.
#pragma once
#include <cstddef>

namespace logindesk {

struct EmbeddedResource {
  const unsigned char* data;
  std::size_t size;
};

// 102/108 login banner (light/dark), 104/105 QR icon (normal/highlighted),
// 109 IPv6 badge, 110/111/112 keyboard key (pressed/normal/hover), 113 the
// password edit's keyboard button. Null for any other number.
const EmbeddedResource* FindEmbeddedResource(int number);

}  // namespace logindesk
