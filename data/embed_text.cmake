# Turns a text file into a C++ source defining `std::string_view NAME() noexcept` in namespace zorv.
# cmake -DINPUT=... -DOUTPUT=... -DNAME=... -P embed_text.cmake
file(READ "${INPUT}" content HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${INPUT}; do not edit.\n#include <string_view>\n\nnamespace zorv {\nnamespace {\n"
  "constexpr char kText[] = {${bytes} '\\0'};\n}  // namespace\n\n"
  "std::string_view ${NAME}() noexcept { return {kText, sizeof(kText) - 1}; }\n\n}  // namespace zorv\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
