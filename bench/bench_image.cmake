# Encoding and decoding the configuration image at 300 and 3000 users.
bx_add_bench(bench_image SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_image.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject bxnetwork wx::base)
target_include_directories(bench_image PRIVATE ${PROJECT_SOURCE_DIR})
