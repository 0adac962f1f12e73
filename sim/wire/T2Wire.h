// The Hundsun T2 stand-in's business messages on the wire to simfront (both
// ways, after a greeting of session kind T2Quote). Message T2Message, the
// earlier fixed record, is retired.
#pragma once
#include <cstdint>

namespace sim {


// Message T2Variable carries one business message of variable size: i32
// function, packet type (0 request, 1 answer), issue type, error number and
// return code; u32 error-text length (at most kT2MaxText) and the text; u32
// key length and the key; u32 content length and the content. The lengths
// add up to the record's size exactly. The frame's request id is the send
// handle: a request carries the one its sender gave it, an answer echoes
// it and a push carries 0.
constexpr uint32_t kT2VariableMinimum = 5 * 4 + 3 * 4;
constexpr uint32_t kT2MaxText = 1023;

}  // namespace sim
