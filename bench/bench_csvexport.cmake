# The spreadsheet export at 300 and 3000 users.
bx_add_bench(bench_csvexport SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_csvexport.cpp
  LIBS oxcommon wx::base)
target_include_directories(bench_csvexport PRIVATE ${PROJECT_SOURCE_DIR})
