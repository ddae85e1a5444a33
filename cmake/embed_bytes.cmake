# cmake -DINPUT=<file> -DOUTPUT=<header> -DNAME=<identifier> -P embed_bytes.cmake
# Writes a header holding the file's bytes unchanged as `inline constexpr char NAME[]` (no added
# terminator), so data shared with the pages is compiled in from the one file both sides read.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR byte_count "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
# Sixteen bytes a line keeps the generated header readable in a diff.
string(REGEX REPLACE "(('[^']+',){16})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
     "// Generated from ${INPUT} at build time; do not edit.\n#pragma once\n\n"
     "inline constexpr char ${NAME}[${byte_count}] = {\n${bytes}\n};\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
