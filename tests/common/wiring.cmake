# The main window with its real list panes and side panes.
bx_add_test(framepanes_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_framepanes_gui.cpp
  LIBS oxcommon)
# The device list as drawn on the display; reads pixels back, so alone.
bx_add_test(deviceviewlook_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_deviceviewlook_gui.cpp
  LIBS oxcommon)
set_tests_properties(deviceviewlook_test PROPERTIES RUN_SERIAL TRUE)
