// Kingstar's terminal-information kit (KCC_API): fills the buffer with a
// description of this machine. Loaded at run time from dist/sim/KCC_API.so.
#pragma once

extern "C" {

// buffer must hold at least 521 bytes; *length receives the byte count
// (at most 520; the text ends with a NUL). Answers 0 on success, -1 for a
// null argument.
int KingVovi_GetSystemInfo(char* buffer, int* length);

}
