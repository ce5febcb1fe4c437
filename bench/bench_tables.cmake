# The channel tables under many owners: a mass deselect and Ctrl+A in the
# user list, at 300 and 3000 users. Needs a display (Xvfb).
bx_add_bench(bench_tables SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_tables.cpp
  LIBS oxcommon oxsettingspanel oxorvaneobjects bxpropertygridbaseclasses bxobject wx::gui)
target_include_directories(bench_tables PRIVATE ${PROJECT_SOURCE_DIR})
