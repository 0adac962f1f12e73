// Argument conventions of c_base_api's functions: a fixed format over the
// positional tuple (keyword arguments are ignored), a failed parse the
// parameter-type TypeError naming the function.
#pragma once
#include <Python.h>

#include <cstdint>
#include <string>

namespace korvane::strategyhost {

// Format letters: "s" a str as UTF-8 (None refused), "b" an int as an
// unsigned char, "i" an int as a C int, "I" an int as an unsigned int (no
// overflow check), "K" an int as an unsigned 64-bit integer (no overflow
// check), "d" a float (ints taken), "O" any object; "|" starts the optional
// ones, which keep what the caller put in them when left out. The pointers
// follow in letter order ("s": const char**, "O": PyObject**, borrowed).
// False with the TypeError set (an int outside its letter's range, a
// missing required argument or a wrong type).
bool ParseArgs(PyObject* args, const wchar_t* name, const char* format, ...);

// A text argument left out reads as empty.
inline std::string TextArg(const char* s) { return s ? std::string(s) : std::string(); }

// The hedge letter of a position or signal: the argument's first letter;
// else 'N' for a known contract (empty: the default one) without the
// open/close distinction; else the configured letter.
char HedgeLetterOf(const std::string& hedge, const std::string& contract);

// An order given as an object: a numeric id or an order-number text.
struct OrderRef {
  bool IsId = false;
  std::uint32_t Id = 0;
  std::string Text;
};
// An int, numpy.int32 or numpy.int64 is an id, a str a text; anything else
// the parameter-type TypeError. With pythonIntOnly only a Python int is an
// id and every other object is read as a str (a non-str still refused).
bool OrderArg(PyObject* object, const wchar_t* name, OrderRef* out, bool pythonIntOnly = false);

}  // namespace korvane::strategyhost
