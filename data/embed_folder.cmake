# Turns every *.json file of a folder (sorted by name) into a C++ source defining
# `std::span<const std::pair<std::string_view, std::string_view>> NAME() noexcept` in namespace
# zorv: each file's name without its extension, and its text.
# cmake -DFOLDER=... -DOUTPUT=... -DNAME=... -P embed_folder.cmake
file(GLOB files "${FOLDER}/*.json")
list(SORT files)
set(arrays "")
set(entries "")
set(index 0)
foreach(f IN LISTS files)
  file(READ "${f}" content HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${content}")
  get_filename_component(stem "${f}" NAME_WE)
  string(APPEND arrays "constexpr char kFile${index}[] = {${bytes} '\\0'};\n")
  string(APPEND entries "    {\"${stem}\", {kFile${index}, sizeof(kFile${index}) - 1}},\n")
  math(EXPR index "${index} + 1")
endforeach()
if(index EQUAL 0)
  message(FATAL_ERROR "no *.json files in ${FOLDER}")
endif()
file(WRITE "${OUTPUT}.tmp"
  "// Generated from ${FOLDER}; do not edit.\n#include <span>\n#include <string_view>\n#include <utility>\n\n"
  "namespace zorv {\nnamespace {\n${arrays}"
  "constexpr std::pair<std::string_view, std::string_view> kFiles[] = {\n${entries}};\n}  // namespace\n\n"
  "std::span<const std::pair<std::string_view, std::string_view>> ${NAME}() noexcept { return kFiles; }\n\n"
  "}  // namespace zorv\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
