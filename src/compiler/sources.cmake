# The chart observer translation lives in a subfolder of the compiler, which
# the per-subsystem glob of the layer table does not reach.
file(GLOB compiler_observer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/compiler/observer/*.cpp)
list(APPEND sources ${compiler_observer_sources})
