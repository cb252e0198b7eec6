# Precompiled headers. Nearly every translation unit of the libraries parses
# the same standard library and boost headers (about 100,000 lines) before a
# line of its own, so those are compiled once, into one precompiled header
# that the libraries share. Only outside headers go in: a change to the
# project's own headers never rebuilds it, and a layer still sees only the
# headers of its own layers. A target that reuses the header must compile with
# the same options as the target that builds it, which the libraries do.
#
# The test binaries do without: their files spend most of their time in their
# own code, and GCC 12 reports -Warray-bounds false positives in the standard
# string code it inlines from a precompiled header.
#
# ORVELT_PCH=OFF builds without them (the fuzz build does: clang checks the
# command-line macros of a reused header strictly).

if(ORVELT_FUZZ)
  set(pch_default OFF)
else()
  set(pch_default ON)
endif()
option(ORVELT_PCH "Precompile the common standard and library headers" ${pch_default})

# The lowest layers (small files that include little) compile faster without:
# loading the header costs them more than it saves.
set(ORVELT_PCH_SKIP_LAYERS base dbm)

set(ORVELT_PCH_HEADERS
  <algorithm> <cassert> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <deque> <functional> <iostream> <limits> <list> <map> <memory> <optional>
  <ostream> <set> <span> <sstream> <stdexcept> <string> <string_view>
  <unordered_map> <utility> <vector>
  <boost/format.hpp>)

# orvelt_precompile(TARGET): the first library compiles ORVELT_PCH_HEADERS
# into the precompiled header, the later ones reuse it; libraries of the
# layers in ORVELT_PCH_SKIP_LAYERS get none.
function(orvelt_precompile target)
  if(NOT ORVELT_PCH)
    return()
  endif()
  string(REGEX REPLACE "^orvelt_" "" layer ${target})
  if(layer IN_LIST ORVELT_PCH_SKIP_LAYERS)
    return()
  endif()
  get_property(owner GLOBAL PROPERTY ORVELT_PCH_OWNER)
  if(owner)
    target_precompile_headers(${target} REUSE_FROM ${owner})
  else()
    target_precompile_headers(${target} PRIVATE ${ORVELT_PCH_HEADERS})
    set_property(GLOBAL PROPERTY ORVELT_PCH_OWNER ${target})
  endif()
endfunction()
