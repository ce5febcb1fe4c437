# The main window with its real list panes and side panes.
bx_add_test(framepanes_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_framepanes_gui.cpp
  LIBS oxcommon)
