// Hundsun's terminal-information kit as the Hundsun gateways call it
// (HsFutuSystemInfo, loaded at run time; plain C names).
#pragma once

extern "C" {
// The terminal information and its integrity text, each at most 300 bytes
// and a terminating zero (the callers' buffers hold at least 301 bytes);
// the lengths receive the texts' lengths. Answers the abnormal type, 0 to 3
// (0: the information is whole).
int hundsun_getsysteminfo(char* info, int* infoLength, char* integrity, int* integrityLength);
// Encrypts the text (of its length) with the key: the HMAC-SHA256 of the
// text keyed by the key, in lower-case hexadecimal, and a zero. length
// holds the output's room and receives the bytes written (without the
// zero). 0 on success, -1 when a pointer is null or the room is too small.
int hundsun_encrypt(const char* text, int textLength, char* out, int* length, const char* key);
// The detail of the last abnormal result, at most length - 1 bytes and a zero.
int hundsun_getdetailerror(char* buffer, int length);
}

using HundsunGetSystemInfoFn = int (*)(char*, int*, char*, int*);
using HundsunEncryptFn = int (*)(const char*, int, char*, int*, const char*);
using HundsunGetDetailErrorFn = int (*)(char*, int);
