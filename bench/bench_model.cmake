bx_add_bench(bench_model SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_model.cpp
  LIBS bxpropertygridbaseclasses bxobject)
target_include_directories(bench_model PRIVATE ${PROJECT_SOURCE_DIR})
