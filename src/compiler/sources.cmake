# The chart observer translation lives in a subfolder of the compiler, which
# the per-subsystem glob of the top-level list does not reach.
file(GLOB compiler_observer_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/compiler/observer/*.cpp)
list(APPEND ORVELT_SOURCES ${compiler_observer_sources})
