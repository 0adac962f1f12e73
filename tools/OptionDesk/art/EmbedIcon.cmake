# cmake -DPNG=<file> -DOUT=<file.cpp> -P EmbedIcon.cmake: the dialog's icon
# 128 as bytes of a C++ source.
file(READ ${PNG} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Generated from art/icon128.svg; do not edit.\n#include <cstddef>\n\nnamespace optiondesk {\n"
  "extern const unsigned char kIcon128Png[] = {${bytes}};\nextern const std::size_t kIcon128PngSize = sizeof(kIcon128Png);\n}\n")
