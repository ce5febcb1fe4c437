# The group and user lists: their window-free logic, and the panes.
bx_add_test(listlogic_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_listlogic.cpp
  LIBS oxcommon)
