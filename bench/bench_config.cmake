# Saving and loading users and groups as XML against the bare parse.
bx_add_bench(bench_config SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_config.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject wx::base)
