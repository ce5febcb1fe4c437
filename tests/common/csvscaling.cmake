# Scaling guard of the spreadsheet export: its walks over the pools at 300
# and 3000 users.
bx_add_test(csvexport_scaling_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_csvexport_scaling.cpp
  LIBS oxcommon)
