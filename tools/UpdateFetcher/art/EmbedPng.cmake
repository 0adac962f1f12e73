# cmake -DPNG=<file> -DOUT=<file.cpp> -DNAME=<symbol> -P EmbedPng.cmake: a
# PNG as bytes of a C++ source (updatefetcher::<NAME>, <NAME>Size).
file(READ ${PNG} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUT} "// Generated from art/picture101.svg; do not edit.\n#include <cstddef>\n\nnamespace updatefetcher {\n"
  "extern const unsigned char ${NAME}[] = {${bytes}};\nextern const std::size_t ${NAME}Size = sizeof(${NAME});\n}\n")
