/* Carrier of the libraries' shared precompiled header, C side. */
typedef int korvane_lib_pch_c;
