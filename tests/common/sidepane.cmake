# A list's side pane and the settings panel it holds.
bx_add_test(sidepane_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_sidepane_gui.cpp
  LIBS oxcommon)
