# Size, time and peak memory of the fullest settings file and of the worst
# files under the size bound (a program of its own, not a benchmark loop).
bx_add_bench(bench_settingsfile SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_settingsfile.cpp
  LIBS oxcommon wx::base)
target_include_directories(bench_settingsfile PRIVATE ${PROJECT_SOURCE_DIR})
