# Writes INPUT as a C++ byte array named kEmbeddedFont into OUTPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}" "#include <cstddef>\n#include <cstdint>\nnamespace zandrel {\nextern const std::uint8_t kEmbeddedFont[];\nextern const std::size_t kEmbeddedFontSize;\nconst std::uint8_t kEmbeddedFont[] = {\n${bytes}\n};\nconst std::size_t kEmbeddedFontSize = ${size};\n}\n")
