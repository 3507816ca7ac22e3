# Writes the bytes of INPUT as the C++ array morvane::RazeImage to OUTPUT.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f])" "\\1\n" hex "${hex}")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE "${OUTPUT}.new"
  "// Generated from the built raze program; do not edit.\n"
  "#include \"exec/RazeImage.h\"\n\n"
  "namespace morvane {\n\n"
  "const unsigned char RazeImage[] = {\n${bytes}\n};\n"
  "const std::size_t RazeImageSize = ${size};\n\n"
  "}  // namespace morvane\n")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
