# cmake -DINPUT=file -DOUTPUT=header -DSYMBOL=name -P Embed.cmake
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_len)
math(EXPR size "${hex_len} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n  " bytes "${bytes}")
file(WRITE ${OUTPUT} "// Generated from ${INPUT}; do not edit.\n#pragma once\n#include <cstddef>\ninline constexpr unsigned char ${SYMBOL}[] = {\n  ${bytes}\n};\ninline constexpr std::size_t ${SYMBOL}_size = ${size};\n")
