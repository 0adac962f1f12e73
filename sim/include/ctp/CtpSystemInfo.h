// The terminal-information collector of the CTP builds (WinDataCollect):
// fills the buffer with the client system information submitted with
// SubmitUserSystemInfo. Loaded at run time from WinDataCollect.so.
#pragma once

extern "C" {

// buffer must hold at least 521 bytes; *length receives the byte count.
// Answers 0 on success.
int CTP_GetSystemInfo(char* buffer, int* length);

}
