# Unity (batched) compilation of the libraries and the test binaries. A
# target's files are compiled ORVELT_UNITY_BATCH at a time, as one translation
# unit that includes them in turn, so the headers they share are parsed and
# their templates instantiated once per batch instead of once per file: the
# engine builds in about half the compiler time. Changing one file recompiles
# its batch.
#
# Files of one batch share one scope, so names with internal linkage (an
# anonymous namespace, `static`) must differ between the files of a library or
# a test folder: a helper that two files need is written once, in a header
# (the test folder's support header for tests). A file with a using-directive
# at namespace scope would pass it on to the files after it, so it compiles
# alone, as does a file with options of its own (CMake's rule).
#
# ORVELT_UNITY=OFF compiles every file alone.

option(ORVELT_UNITY "Compile the libraries' files in batches" ON)
set(ORVELT_UNITY_BATCH 8)

# orvelt_unity(TARGET SOURCES...): batches the target's files, except those
# with a using-directive.
function(orvelt_unity target)
  if(NOT ORVELT_UNITY)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVELT_UNITY_BATCH})
  foreach(source ${ARGN})
    file(STRINGS ${source} directives REGEX "^using namespace ")
    if(directives)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
