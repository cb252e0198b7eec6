# Generated sources of the model reader: the grammar (bison) and the scanner
# (flex), generated into ${CMAKE_BINARY_DIR}/generated/reader.
find_package(BISON 3.8 REQUIRED)
find_package(FLEX 2.6 REQUIRED)

set(READER_SOURCE_DIR ${CMAKE_SOURCE_DIR}/src/reader)
set(READER_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated/reader)
file(MAKE_DIRECTORY ${READER_GENERATED_DIR})

add_custom_command(
  OUTPUT ${READER_GENERATED_DIR}/grammar.cpp ${READER_GENERATED_DIR}/grammar.hpp
  COMMAND ${BISON_EXECUTABLE} -Wall -Wno-other
          -o ${READER_GENERATED_DIR}/grammar_raw.cpp
          --header=${READER_GENERATED_DIR}/grammar.hpp
          ${READER_SOURCE_DIR}/grammar.y
  COMMAND ${CMAKE_COMMAND} -DINPUT=${READER_GENERATED_DIR}/grammar_raw.cpp
          -DOUTPUT=${READER_GENERATED_DIR}/grammar.cpp
          -P ${READER_SOURCE_DIR}/name_undefined_token.cmake
  DEPENDS ${READER_SOURCE_DIR}/grammar.y ${READER_SOURCE_DIR}/name_undefined_token.cmake
  COMMENT "Generating the model grammar"
  VERBATIM)

add_custom_command(
  OUTPUT ${READER_GENERATED_DIR}/scanner.cpp
  COMMAND ${FLEX_EXECUTABLE} -o ${READER_GENERATED_DIR}/scanner.cpp ${READER_SOURCE_DIR}/scanner.l
  DEPENDS ${READER_SOURCE_DIR}/scanner.l
  COMMENT "Generating the model scanner"
  VERBATIM)

# Generated code is not held to the project's warning set. The parser frees
# its stacks only when they were moved off the initial arrays, which never
# happens with fixed stacks; some builds still warn about it.
set(READER_GENERATED_OPTIONS -Wno-unused-function -Wno-sign-compare -Wno-unused-parameter)
set_source_files_properties(${READER_GENERATED_DIR}/scanner.cpp
  PROPERTIES COMPILE_OPTIONS "${READER_GENERATED_OPTIONS}")
set_source_files_properties(${READER_GENERATED_DIR}/grammar.cpp
  PROPERTIES COMPILE_OPTIONS "${READER_GENERATED_OPTIONS};-Wno-free-nonheap-object")

list(APPEND ORVELT_GENERATED_SOURCES
  ${READER_GENERATED_DIR}/grammar.cpp ${READER_GENERATED_DIR}/scanner.cpp)
