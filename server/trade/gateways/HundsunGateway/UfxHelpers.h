// The UFX adapters' small rules: texts of the answers and the error map,
// the entrust way of a site's text, the keys and names the requests pack,
// and the task kinds the query pool runs. No state; safe on any thread.
// Texts are GBK.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ufx {

// The longest prefix of text of at most maxBytes bytes that ends on a whole
// GBK character.
std::string cut_gbk(std::string_view text, size_t maxBytes);
// An answer's error text: a text of 200 bytes or fewer as it is; a longer one
// cut before its first '(' (when it has one), then to 200.
std::string answer_error_text(std::string_view text);
// The SDK's text where the error map has none: one longer than width bytes
// with a '(' is cut before the '('; then to width (50 in the futures build).
std::string unmapped_error_text(std::string_view text, size_t width = 50);
// The entrust way of a site's authentication text: the one character after
// its third '_', when exactly one follows it.
bool entrust_way_of(std::string_view authText, char* way);
// Removes the leading '0's, unless the text is only '0's.
void strip_leading_zeros(std::string& text);
// The position key "%c %8s%8s %s %s %c %c", or "%c %16s %s %s %c %c" when the
// trimmed second text is longer than 8; at most 50 characters.
std::string position_key_text(char type, std::string_view first, std::string_view second, std::string_view third,
                              std::string_view fourth, char flag1, char flag2);
// "Linux " and the kernel release, at most 31 characters.
std::string os_name_text();
// Host and port of "host:port" (the last ':'); false when nothing follows it.
bool split_host_port(std::string_view text, std::string* host, int* port);
// The index of the first decimal digit among length bytes, or -1.
int first_digit_pos(const char* text, size_t length);
// "%04d-%02d-%02d" of a yyyymmdd integer.
std::string date_int_to_text(int yyyymmdd);
// The local time now plus offset seconds in a strftime format (at most 31
// characters).
std::string local_clock_text(const char* format, int64_t offsetSeconds = 0);

// The query pool's task kinds and the IUfxReq operation each runs: the slot,
// or -1 when the kind runs nothing.
int task_slot(int kind);

}  // namespace ufx
