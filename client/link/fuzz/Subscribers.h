// Subscribers of all nine callback categories for the intake fuzzer. Each
// callback reads every byte of what it is handed, as far as the interface
// says the record reaches, so a hand-over past a buffer shows under ASan;
// a record that points into the frame being handled must also lie inside
// that frame's body, or the run stops with the callback's name.
#pragma once
#include <cstdint>

#include <korvane/ClientLinkApi.h>

#include "Dispatch.h"

namespace clientlink::fuzz {

// The frame whose handler is running (set around each handler call by the
// harness); null outside a handler.
void SetCurrentFrame(const TFrame* frame);

// Registers one subscriber per category on the link.
void RegisterSubscribers(korvane::IClientLink& link);
void UnregisterSubscribers(korvane::IClientLink& link);

}  // namespace clientlink::fuzz
