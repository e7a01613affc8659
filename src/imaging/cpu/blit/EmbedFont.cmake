# Writes a font file out as a C++ byte array: cmake -DINPUT=f -DOUTPUT=f.cpp -DSYMBOL=name -P EmbedFont.cmake
# The source defines Blit::BuiltinFonts::<SYMBOL> and <SYMBOL>Size.
file(READ "${INPUT}" _hex HEX)
string(LENGTH "${_hex}" _length)
math(EXPR _bytes "${_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _array "${_hex}")
file(WRITE "${OUTPUT}.tmp"
    "// Generated from ${INPUT} at build time; do not edit.\n"
    "#include <cstddef>\n\n"
    "namespace Blit::BuiltinFonts {\n"
    "extern const unsigned char ${SYMBOL}[];\n"
    "extern const std::size_t ${SYMBOL}Size;\n"
    "alignas(16) const unsigned char ${SYMBOL}[] = {${_array}};\n"
    "const std::size_t ${SYMBOL}Size = ${_bytes};\n"
    "} // namespace Blit::BuiltinFonts\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
