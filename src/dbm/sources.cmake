# The closure loops of the zone library are written branch-free so that they
# vectorise; ask for the vectoriser with a cost model that takes loops of
# unknown length (the default -O2 model leaves them scalar).
set_source_files_properties(${CMAKE_SOURCE_DIR}/src/dbm/matrix.cpp
    PROPERTIES COMPILE_OPTIONS "-ftree-vectorize;-fvect-cost-model=dynamic")
