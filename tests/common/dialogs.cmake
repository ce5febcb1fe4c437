# The small dialogs: confirm, reload-last-show, slider and string entry.
bx_add_test(smalldialogs_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_smalldialogs.cpp
  LIBS oxcommon)
