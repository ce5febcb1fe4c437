# Timing guard of the spreadsheet export: kept in its own program so that it
# runs on its own.
bx_add_test(csvexport_scaling_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_csvexport_scaling.cpp
  LIBS oxcommon)
set_tests_properties(csvexport_scaling_test PROPERTIES RUN_SERIAL TRUE)
