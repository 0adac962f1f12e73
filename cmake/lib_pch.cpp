// Carrier of the libraries' shared precompiled header (korvane_lib_pch).
