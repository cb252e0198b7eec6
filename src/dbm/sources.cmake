# The closure loops of the zone library are written branch-free so that they
# vectorise; ask for the vectoriser with a cost model that takes loops of
# unknown length (the default -O2 model leaves them scalar). The cost model
# option is GCC's; clang (the fuzz build) vectorises such loops by default.
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/dbm/matrix.cpp
    PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;$<$<CXX_COMPILER_ID:GNU>:-fvect-cost-model=dynamic>")
