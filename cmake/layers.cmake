# One library per subsystem folder, stacked in the order of ORVELT_LAYERS.
#
# Layer L builds src/L/*.cpp (without main.cpp) into orvelt_L, which links the
# library of the layer below it. Its headers are included as "sub/name.h", and
# the only include directory a layer gets is its own tree
# ${CMAKE_BINARY_DIR}/include/L, holding one symbolic link per subsystem at or
# below L (include/runtime/dbm -> src/dbm, ...). A header of a higher layer is
# therefore not found: `#include "explore/css.h"` in src/runtime fails with
# "No such file or directory". Generated headers (the reader's grammar) come
# from ${CMAKE_BINARY_DIR}/generated, seen by the generating layer and above.
#
# A layer without .cpp files is an interface library (headers only); a folder
# that does not exist is skipped. `orvelt` is the whole stack (the engine and
# the benchmarks link it); ORVELT_SUBSYSTEMS lists the layers that exist.

function(orvelt_add_layers)
  set(visible "")
  set(lower "")
  set(subsystems "")
  file(REMOVE_RECURSE ${CMAKE_BINARY_DIR}/include)
  foreach(sub ${ORVELT_LAYERS})
    set(dir ${CMAKE_SOURCE_DIR}/src/${sub})
    # Globbed before the folder check, so that a folder appearing later (a
    # merge) makes the next build configure again and take it in.
    file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    list(APPEND visible ${sub})
    list(APPEND subsystems ${sub})

    set(tree ${CMAKE_BINARY_DIR}/include/${sub})
    file(MAKE_DIRECTORY ${tree})
    foreach(seen ${visible})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${seen} ${tree}/${seen} SYMBOLIC)
    endforeach()

    list(REMOVE_ITEM sources ${dir}/main.cpp)
    # A subsystem with generated sources (grammar, scanner) adds them in its own fragment.
    set(ORVELT_GENERATED_SOURCES "")
    if(EXISTS ${dir}/sources.cmake)
      include(${dir}/sources.cmake)
    endif()

    set(target orvelt_${sub})
    if(sources OR ORVELT_GENERATED_SOURCES)
      add_library(${target} STATIC ${sources} ${ORVELT_GENERATED_SOURCES})
      orvelt_unity(${target} ${sources})
      set(scope PUBLIC)
    else()
      add_library(${target} INTERFACE)
      set(scope INTERFACE)
    endif()
    target_include_directories(${target} ${scope} ${tree})
    if(ORVELT_GENERATED_SOURCES)
      target_include_directories(${target} ${scope} ${CMAKE_BINARY_DIR}/generated)
    endif()
    target_link_libraries(${target} ${scope} ${lower} ${ORVELT_EXTERNAL_${sub}})
    set(lower ${target})
  endforeach()

  add_library(orvelt INTERFACE)
  target_link_libraries(orvelt INTERFACE ${lower})
  set(ORVELT_SUBSYSTEMS ${subsystems} PARENT_SCOPE)
endfunction()
